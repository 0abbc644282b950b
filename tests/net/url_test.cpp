/*
 * Checks the URL functions with tables and single calls: parsing, moves to another origin,
 * same-origin comparison, the three encoders, and the query and form builders. Each table loop
 * streams its input into the assertion, so a failure names the row. The tests share no state and
 * can run in any order.
 */
#include "net/url.h"

#include <gtest/gtest.h>

namespace {

TEST(Url, ParsesTheAddressesTheClientOpens)
{
    struct Case {
        char const* text;
        char const* scheme;
        char const* host;
        int port;
        char const* target;
        char const* host_header;
    };
    Case const cases[] = {
        { "https://chat.example.org", "https", "chat.example.org", 443, "/", "chat.example.org" },
        { "http://127.0.0.1:8080/ws?token=a%26b", "http", "127.0.0.1", 8080, "/ws?token=a%26b", "127.0.0.1:8080" },
        { "wss://Host.Example:9443//ws?x", "wss", "host.example", 9443, "//ws?x", "host.example:9443" },
        { "ws://[::1]:81/", "ws", "::1", 81, "/", "[::1]:81" },
        { "WS://h?q", "ws", "h", 80, "/?q", "h" },
    };
    for (auto const& c : cases) {
        auto url = net::parse_url(c.text);
        // Fatal, because the checks below dereference the result.
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->scheme, c.scheme) << c.text;
        EXPECT_EQ(url->host, c.host) << c.text;
        EXPECT_EQ(url->port, c.port) << c.text;
        EXPECT_EQ(url->target, c.target) << c.text;
        EXPECT_EQ(url->host_header(), c.host_header) << c.text;
    }
}

TEST(Url, RefusesWhatItCannotOpenSafely)
{
    // Ports run from 1 to 65535, digits only, so 0, 65536 and "12a" all fail. User info,
    // fragments, raw blanks and a host starting with a hyphen are refused outright, not stripped
    // or repaired.
    for (auto text : { "", "chat.example.org", "ftp://h/", "https://", "https://user:pw@h/", "https://h:0/",
             "https://h:65536/", "https://h:12a/", "https://h/a b", "https://h/#frag", "https://[zz]/", "https://-h/" })
        EXPECT_FALSE(net::parse_url(text)) << text;
}

TEST(Url, OriginMoves)
{
    using net::OriginMove;
    struct Case {
        char const* configured;
        char const* candidate;
        OriginMove expected;
    };
    // Host and port may change freely between https origins, and plain http may move up to https.
    // A colon with no port after it is refused too.
    Case const cases[] = {
        { "https://a.example", "https://b.example", OriginMove::Allowed },
        { "https://a.example", "https://b.example:8443", OriginMove::Allowed },
        { "http://127.0.0.1:5000", "http://127.0.0.1:5001", OriginMove::Allowed },
        { "http://127.0.0.1:5000", "https://b.example", OriginMove::Allowed },
        // Never down from https to plain http.
        { "https://a.example", "http://b.example", OriginMove::Refused },
        // Nothing but scheme, host and port.
        { "https://a.example", "https://b.example/path", OriginMove::Refused },
        { "https://a.example", "https://b.example?x=1", OriginMove::Refused },
        { "https://a.example", "https://evil@b.example", OriginMove::Refused },
        { "https://a.example", "https://b.example:", OriginMove::Refused },
        { "https://a.example", "https://", OriginMove::Refused },
        { "https://a.example", "b.example", OriginMove::Refused },
        { "https://a.example", "javascript://b.example", OriginMove::Refused },
        { "https://a.example", "https://b example", OriginMove::Refused },
    };
    for (auto const& c : cases)
        EXPECT_EQ(net::check_origin_move(c.configured, c.candidate), c.expected) << c.candidate;
}

TEST(Url, SameOriginComparesSchemeHostAndPort)
{
    EXPECT_TRUE(net::same_origin("https://a.example/rooms", "https://a.example"));
    // Upper case in the host and a written-out default port make no difference.
    EXPECT_TRUE(net::same_origin("https://A.example:443/x", "https://a.example"));
    // A plain prefix comparison would accept this one.
    EXPECT_FALSE(net::same_origin("https://a.example.evil/x", "https://a.example"));
    EXPECT_FALSE(net::same_origin("http://a.example/x", "https://a.example"));
    EXPECT_FALSE(net::same_origin("https://a.example:444/x", "https://a.example"));
    EXPECT_FALSE(net::same_origin("not a url", "https://a.example"));
}

TEST(Url, Encodings)
{
    EXPECT_EQ(net::encode_path_segment("db-12"), "db-12");
    // Dots stay as they are inside a longer segment; only a segment that is exactly "." or ".."
    // has them encoded, as the next two lines show.
    EXPECT_EQ(net::encode_path_segment("guest/../x y"), "guest%2F..%2Fx%20y");
    EXPECT_EQ(net::encode_path_segment(".."), "%2E%2E");
    EXPECT_EQ(net::encode_path_segment("."), "%2E");
    EXPECT_EQ(net::encode_path_segment("Zoë"), "Zo%C3%AB");
    // Form encoding turns a blank into "+", so a literal plus must become %2B. It also encodes
    // "~", which percent_encode leaves alone.
    EXPECT_EQ(net::form_encode("a b&c=d+é~"), "a+b%26c%3Dd%2B%C3%A9%7E");
    EXPECT_EQ(net::percent_encode("a&b#c d~"), "a%26b%23c%20d~");
}

TEST(Url, QueriesLeaveOutAbsentValues)
{
    // With every value absent not even the "?" is added.
    EXPECT_EQ(net::with_query("https://h/rooms/1/history", { { "before", std::nullopt }, { "before_ts", std::nullopt } }),
        "https://h/rooms/1/history");
    // The absent middle pair leaves no doubled "&" behind.
    EXPECT_EQ(net::with_query("https://h/x", { { "before", "m 1" }, { "before_ts", std::nullopt }, { "q", "a&b" } }),
        "https://h/x?before=m+1&q=a%26b");
    EXPECT_EQ(net::with_query("https://h/x?a=1", { { "b", "2" } }), "https://h/x?a=1&b=2");
    EXPECT_EQ(net::form_body({ { "name", "Ann Lee" }, { "accept_terms", "on" } }), "name=Ann+Lee&accept_terms=on");
}

}
