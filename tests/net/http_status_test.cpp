/*
 * Pins the text for a status code, the range that counts as success, and the decoding of reply
 * bytes to UTF-8 by the charset in the content type.
 */
#include "net/http_status.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpStatus, Texts)
{
    EXPECT_EQ(net::status_text(404), "404 Not Found");
    EXPECT_EQ(net::status_text(304), "304 Not Modified");
    EXPECT_EQ(net::status_text(403), "403 Forbidden");
    EXPECT_EQ(net::status_text(413), "413 Payload Too Large");
    EXPECT_EQ(net::status_text(599), "599 <unknown status code>");
    // Success runs from 200 to 299 inclusive, so both ends and their outer neighbours are tried.
    EXPECT_FALSE(net::is_success_status(199));
    EXPECT_TRUE(net::is_success_status(200));
    EXPECT_TRUE(net::is_success_status(299));
    EXPECT_FALSE(net::is_success_status(300));
}

TEST(HttpStatus, BodyTextFollowsTheCharset)
{
    struct Case {
        std::string bytes;
        char const* content_type;
        std::string text;
    };
    // In Latin-1, E9 becomes C3 A9. The cut-off E2 82 gives one replacement character, but the
    // encoded surrogate ED A0 80 gives three, one for each byte.
    Case const cases[] = {
        { "caf\xc3\xa9", "application/json", "caf\xc3\xa9" },
        { "caf\xe9", "text/plain; charset=ISO-8859-1", "caf\xc3\xa9" },
        { "caf\xe9", "text/plain; charset=\"latin1\"", "caf\xc3\xa9" },
        // Bytes that are not UTF-8 become replacement characters.
        { "a\xff" "b", "", "a\xef\xbf\xbd" "b" },
        { "a\xe2\x82", "", "a\xef\xbf\xbd" },
        { "\xed\xa0\x80", "application/json; charset=utf-8", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "\xf0\x9f\x98\x80", "", "\xf0\x9f\x98\x80" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(net::body_text(c.bytes, c.content_type), c.text) << c.content_type;
}

}
