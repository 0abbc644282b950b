/*
 * Tests the parts of the login callback that need no socket: decoding a target, parsing a request
 * head, judging it, and building the answer. parse_request_head() turns raw text into a head or
 * fails, and judge_request() weighs that head against the expected port and state and yields a
 * verdict with a token. The tables fix the exact edges of each step, so a change in leniency shows
 * up as one named input.
 */
#include "desktop/login_request.h"

#include <gtest/gtest.h>

#include <set>

namespace desktop {
namespace {

TEST(LoginRequest, PercentDecoding)
{
    struct Case {
        char const* raw;
        char const* decoded;
    };
    // A plus sign stays a plus and does not become a space. A percent sign without two hex digits
    // is kept and scanning goes on at the next character, so "100%%41" gives "100%" and then "A".
    // Decoded bytes that are not valid UTF-8 turn into U+FFFD, the bytes EF BF BD: "%e2%82x" is
    // one cut-off sequence and gives one mark, while "%ed%a0%80", an encoded surrogate, gives
    // three.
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
    // The query is split at "&" before decoding, so "a%26b" stays one value and becomes "a&b". An
    // empty token is passed over in favour of a later one. The name must match whole and in case,
    // and "/token=abc" has no query at all.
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
    // The first three lack a method or a target. The others break the header rules: a continuation
    // line, a line without a colon, an empty name, and a space between name and colon.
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

TEST(LoginRequest, OnlyThisAttemptsNavigationWithThisHostDeliversAToken)
{
    struct Case {
        std::string head;
        RequestVerdict verdict;
        std::string token;
    };
    // Acceptable as it stands and without a final line end, so a case can append headers by
    // starting them with a line break.
    std::string const ok = "GET /?token=t&state=ab12 HTTP/1.1\r\nHost: 127.0.0.1:4242";
    // Where several things are wrong, the expected verdict also fixes the order of the checks. The
    // favicon request has neither token nor state but is judged NotNavigation, so the fetch
    // headers come before the token. "GET /" without a state is NoToken, not WrongState. A second
    // Host header spoils a request whose first one is right. The state is compared after decoding,
    // so "%61b12" equals "ab12", while the comparison itself respects case.
    Case const cases[] = {
        { ok, RequestVerdict::Token, "t" },
        { "GET /?state=ab12&token=t HTTP/1.1\nhOsT:   127.0.0.1:4242  \nAccept: */*", RequestVerdict::Token, "t" },
        { "GET\t/?token=t&state=ab12\tHTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::Token, "t" },
        { "GET / HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::NoToken, "" },
        { "POST /?token=t&state=ab12 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::WrongMethod, "" },
        { "get /?token=t&state=ab12 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::WrongMethod, "" },
        { "GET /?token=t&state=ab12 HTTP/1.1", RequestVerdict::WrongHost, "" },
        { "GET /?token=t&state=ab12 HTTP/1.1\r\nHost: localhost:4242", RequestVerdict::WrongHost, "" },
        { "GET /?token=t&state=ab12 HTTP/1.1\r\nHost: 127.0.0.1:4243", RequestVerdict::WrongHost, "" },
        { "GET /?token=t&state=ab12 HTTP/1.1\r\nHost: 127.0.0.1", RequestVerdict::WrongHost, "" },
        { "GET /?token=t&state=ab12 HTTP/1.1\r\nHost: evil.test", RequestVerdict::WrongHost, "" },
        { ok + "\r\nHost: evil.test", RequestVerdict::WrongHost, "" },
        { "GET /?token=t&state=ab12 HTTP/1.1\r\nX-Host: 127.0.0.1:4242", RequestVerdict::WrongHost, "" },
        // What a browser says of a top-level navigation, and of the rest.
        { ok + "\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\nSec-Fetch-Site: cross-site", RequestVerdict::Token, "t" },
        { ok + "\r\nsec-fetch-mode: Navigate", RequestVerdict::Token, "t" },
        { ok + "\r\nSec-Fetch-Mode: no-cors\r\nSec-Fetch-Dest: image", RequestVerdict::NotNavigation, "" },
        { ok + "\r\nSec-Fetch-Mode: cors", RequestVerdict::NotNavigation, "" },
        { ok + "\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: iframe", RequestVerdict::NotNavigation, "" },
        { ok + "\r\nSec-Fetch-Dest: script", RequestVerdict::NotNavigation, "" },
        { "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1:4242\r\nSec-Fetch-Dest: image", RequestVerdict::NotNavigation, "" },
        // The attempt's state, exactly.
        { "GET /?token=t HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::WrongState, "" },
        { "GET /?token=t&state= HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::WrongState, "" },
        { "GET /?token=t&state=ab13 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::WrongState, "" },
        { "GET /?token=t&state=AB12 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::WrongState, "" },
        { "GET /?token=t&state=ab123 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::WrongState, "" },
        { "GET /?token=t&xstate=ab12 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::WrongState, "" },
        { "GET /?token=t&state=%61b12 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::Token, "t" },
        // A token that could break a header or a log line.
        { "GET /?token=t%00x&state=ab12 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::BadToken, "" },
        { "GET /?token=t%0D%0AX-Evil:%201&state=ab12 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::BadToken, "" },
        { "GET /?token=t%0Ax&state=ab12 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::BadToken, "" },
        { "GET /?token=t%1Bx&state=ab12 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::BadToken, "" },
        { "GET /?token=t%7Fx&state=ab12 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::BadToken, "" },
        { "GET /?token=t%09x&state=ab12 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::BadToken, "" },
        { "GET /?token=a+b%2Bc&state=ab12 HTTP/1.1\r\nHost: 127.0.0.1:4242", RequestVerdict::Token, "a+b+c" },
    };
    for (auto const& c : cases) {
        auto head = parse_request_head(c.head);
        // Has to be an ASSERT, because the head is dereferenced on the next line.
        ASSERT_TRUE(head.has_value()) << c.head;
        auto judged = judge_request(*head, 4242, "ab12");
        EXPECT_EQ(judged.verdict, c.verdict) << c.head;
        // Refused requests expect an empty token, so a caller that ignores the verdict still gets
        // nothing to use.
        EXPECT_EQ(judged.token, c.token) << c.head;
    }
    // Without a state of its own nothing can match.
    auto head = parse_request_head("GET /?token=t&state= HTTP/1.1\r\nHost: 127.0.0.1:4242");
    // Here the request's state and the expected one are both empty and would compare equal. An
    // empty expected state must be refused outright.
    EXPECT_EQ(judge_request(*head, 4242, "").verdict, RequestVerdict::WrongState);
}

TEST(LoginRequest, EveryAttemptHasAStateOfItsOwn)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        auto state = new_sign_in_state();
        EXPECT_EQ(state.size(), 32u);
        // npos means that no character falls outside the lower-case hex digits, so the state can
        // go into a URL without escaping.
        EXPECT_EQ(state.find_first_not_of("0123456789abcdef"), std::string::npos) << state;
        seen.insert(state);
    }
    // The set drops duplicates, so a size of 100 means that no two states were the same.
    EXPECT_EQ(seen.size(), 100u);
}

TEST(LoginRequest, ResponseLengthCountsBytes)
{
    // Six characters but ten bytes: 3 for "caf", 2 for the accented letter, 1 for the space and 4
    // for the emoji. A length counted in characters would make the browser cut the page short.
    std::string page = "caf\xC3\xA9 \xF0\x9F\x98\x80";
    EXPECT_EQ(http_response("200 OK", page),
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 10\r\nConnection: close\r\n\r\n" + page);
    // Pins the page byte for byte, so a change to its wording or style has to be made here too.
    EXPECT_EQ(login_page(PageKind::SignedIn),
        "<!doctype html><meta charset=\"utf-8\"><title>Moravine</title><body style=\"margin:0;height:100vh;display:flex;"
        "align-items:center;justify-content:center;background:#0a0918;color:#ecebf7;font:15px/1.5 system-ui,sans-serif;"
        "text-align:center\"><div><div style=\"font-size:22px;font-weight:700;color:#a29bfe;margin-bottom:6px\">Signed in</div>"
        "<div style=\"color:#a9a4c9\">You can close this tab and return to Moravine.</div></div></body>");
}

}
}
