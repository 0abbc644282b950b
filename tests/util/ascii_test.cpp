#include "util/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Ascii, LowersOnlyAsciiLetters)
{
    // The bytes next to each letter range, and bytes of a UTF-8 sequence
    // whose lower bits look like letters, stay as they are.
    struct Case {
        std::string text;
        std::string lowered;
    };
    Case const cases[] = {
        { "", "" },
        { "HTTPS://Example.ORG", "https://example.org" },
        { "@AZ[`az{", "@az[`az{" },
        { "\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89" },
        { "Text/HTML; Charset=UTF-8", "text/html; charset=utf-8" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(util::ascii_lowered(c.text), c.lowered) << c.text;
        for (std::size_t i = 0; i < c.text.size(); ++i)
            EXPECT_EQ(util::ascii_lower(c.text[i]), c.lowered[i]) << c.text << " at " << i;
    }
}

TEST(Ascii, ReadsHexDigitsOfEitherCase)
{
    for (int byte = 0; byte < 256; ++byte) {
        char c = static_cast<char>(byte);
        int expected = -1;
        if (std::string_view("0123456789").find(c) != std::string_view::npos)
            expected = byte - '0';
        else if (auto at = std::string_view("abcdef").find(c); at != std::string_view::npos)
            expected = 10 + static_cast<int>(at);
        else if (auto at = std::string_view("ABCDEF").find(c); at != std::string_view::npos)
            expected = 10 + static_cast<int>(at);
        EXPECT_EQ(util::hex_digit_value(c), expected) << byte;
    }
}

}
