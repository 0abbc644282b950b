#include "desktop/login_request.h"

#include <gtest/gtest.h>

namespace desktop {
namespace {

TEST(LoginRequest, PercentDecoding)
{
    struct Case {
        char const* raw;
        char const* decoded;
    };
    Case const cases[] = {
        { "abc", "abc" },
        { "a%2Bb", "a+b" },
        { "a%2bb", "a+b" },
        { "a+b", "a+b" },
        { "%", "%" },
        { "abc%", "abc%" },
        { "%4", "%4" },
        { "%zz", "%zz" },
        { "%4g", "%4g" },
        { "100%%41", "100%A" },
        { "%41%61", "Aa" },
        { "%E2%82%AC", "\xE2\x82\xAC" },
        { "\xE2\x82\xAC", "\xE2\x82\xAC" },
        { "%ff", "\xEF\xBF\xBD" },
        { "%c3%28", "\xEF\xBF\xBD(" },
        { "%e2%82x", "\xEF\xBF\xBDx" },
        { "%ed%a0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "%c0%af", "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "%F0%9F%98%80", "\xF0\x9F\x98\x80" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(percent_decode(c.raw), c.decoded) << c.raw;
}

TEST(LoginRequest, TokenFromTarget)
{
    struct Case {
        char const* target;
        std::optional<std::string> token;
    };
    Case const cases[] = {
        { "/?token=abc", "abc" },
        { "/callback/any/path?token=abc", "abc" },
        { "/?token=a%2Bb+c", "a+b+c" },
        { "/?token=&token=second", "second" },
        { "/?token=%zz", "%zz" },
        { "/?a=1&token=abc&b=2", "abc" },
        { "/?token=a%26b", "a&b" },
        { "/", std::nullopt },
        { "/?", std::nullopt },
        { "/?token=", std::nullopt },
        { "/?token", std::nullopt },
        { "/?Token=abc", std::nullopt },
        { "/?xtoken=abc", std::nullopt },
        { "/token=abc", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(token_from_target(c.target), c.token) << c.target;
}

TEST(LoginRequest, MalformedHeadsAreErrors)
{
    char const* heads[] = {
        "",
        "GET",
        "   ",
        "GET /\r\n folded: header",
        "GET /\r\nNoColonHere",
        "GET /\r\n: no name",
        "GET /\r\nHost : 127.0.0.1:1",
    };
    for (auto const* head : heads)
        EXPECT_FALSE(parse_request_head(head).has_value()) << head;
}

TEST(LoginRequest, OnlyGetWithThisHostDeliversAToken)
{
    struct Case {
        char const* head;
        RequestVerdict verdict;
    };
    Case const cases[] = {
        { "GET /?token=t HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::Token },
        { "GET /?token=t HTTP/1.1\nhOsT:   127.0.0.1:4242  \nAccept: */*", RequestVerdict::Token },
        { "GET\t/?token=t\tHTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::Token },
        { "GET / HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::NoToken },
        { "POST /?token=t HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::WrongMethod },
        { "get /?token=t HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::WrongMethod },
        { "GET /?token=t HTTP/1.1", RequestVerdict::WrongHost },
        { "GET /?token=t HTTP/1.1\r\nHost: localhost:4242", RequestVerdict::WrongHost },
        { "GET /?token=t HTTP/1.1\r\nHost: 127.0.0.1:4243", RequestVerdict::WrongHost },
        { "GET /?token=t HTTP/1.1\r\nHost: 127.0.0.1", RequestVerdict::WrongHost },
        { "GET /?token=t HTTP/1.1\r\nHost: evil.test", RequestVerdict::WrongHost },
        { "GET /?token=t HTTP/1.1\r\nHost: 127.0.0.1:4242\r\nHost: evil.test", RequestVerdict::WrongHost },
        { "GET /?token=t HTTP/1.1\r\nX-Host: 127.0.0.1:4242", RequestVerdict::WrongHost },
    };
    for (auto const& c : cases) {
        auto head = parse_request_head(c.head);
        ASSERT_TRUE(head.has_value()) << c.head;
        auto judged = judge_request(*head, 4242);
        EXPECT_EQ(judged.verdict, c.verdict) << c.head;
        EXPECT_EQ(judged.token, c.verdict == RequestVerdict::Token ? "t" : "") << c.head;
    }
}

TEST(LoginRequest, ResponseLengthCountsBytes)
{
    std::string page = "caf\xC3\xA9 \xF0\x9F\x98\x80";
    EXPECT_EQ(http_response("200 OK", page),
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 10\r\nConnection: close\r\n\r\n" + page);
    EXPECT_EQ(login_page(PageKind::SignedIn),
        "<!doctype html><meta charset=\"utf-8\"><title>Moravine</title><body style=\"margin:0;height:100vh;display:flex;"
        "align-items:center;justify-content:center;background:#0a0918;color:#ecebf7;font:15px/1.5 system-ui,sans-serif;"
        "text-align:center\"><div><div style=\"font-size:22px;font-weight:700;color:#a29bfe;margin-bottom:6px\">Signed in</div>"
        "<div style=\"color:#a9a4c9\">You can close this tab and return to Moravine.</div></div></body>");
}

}
}
