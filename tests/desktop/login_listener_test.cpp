/*
 * Runs the loopback login listener against real sockets: a browser's callback must deliver its
 * token once, and other requests must be turned away without ending the attempt. start() creates a
 * listener with its repaint counter, callback() builds the target from the listener's own state,
 * and send_request() returns the raw answer for comparison. Tokens come out of the listener's
 * queue, which finishes after a token or when the time limit passes. Closing happens in the
 * background, so the tests poll for the closed port and the finished queue.
 */
#include "desktop/login_listener.h"
#include "desktop/login_request.h"

#include "test_helpers.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>
#include <vector>

namespace desktop {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::wait_until;

// Keeps a listener together with the counter its repaint callback raises. The counter is atomic
// and shared because the callback runs outside the test's own flow and holds its own reference.
struct Attempt {
    LoginListener listener;
    std::shared_ptr<std::atomic<int>> repaints;
};

Attempt start(LoginListenerOptions options = {})
{
    auto repaints = std::make_shared<std::atomic<int>>(0);
    auto listener = start_login_listener([repaints] { ++*repaints; }, options);
    EXPECT_TRUE(listener.has_value());
    return { std::move(*listener), repaints };
}

// Sends the bytes and reads the whole answer until the listener closes.
std::string send_request(std::uint16_t port, std::string_view request)
{
    auto connection = connect_loopback(port);
    if (!connection)
        return "<connect failed>";
    // Set before the first read, so a listener that neither answers nor closes makes the test fail
    // rather than hang.
    set_io_timeout(*connection, 5s);
    send_all(*connection, request);
    std::string answer;
    char chunk[4096];
    for (;;) {
        auto got = ::recv(connection->get(), chunk, sizeof chunk, 0);
        // Zero means the listener closed the connection, a negative value an error or time-out.
        // Both end the loop, and whatever arrived so far is returned.
        if (got <= 0)
            break;
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    return answer;
}

std::string get(std::uint16_t port, std::string_view target)
{
    return send_request(port, fmt::format("GET {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nUser-Agent: test\r\n\r\n", target, port));
}

// The target the service sends the browser back to.
std::string callback(Attempt const& attempt, std::string_view token, std::string_view path = "/")
{
    // The token is inserted as given, so callers pass it already percent-encoded: "se%2Bcret-1" is
    // received as "se+cret-1".
    return fmt::format("{}?token={}&state={}", path, token, attempt.listener.state());
}

bool port_closed(std::uint16_t port)
{
    // Polls, since the listener closes its port some time after the answer. While the port is
    // still open, each try is a real connection to it.
    return wait_until([&] { return !connect_loopback(port).has_value(); });
}

TEST(LoginListener, FirstTokenIsDeliveredThenTheListenerStops)
{
    // Installed before the listener starts, so the final check covers the whole attempt. That
    // check looks for "cret", which occurs in both the encoded and the decoded form of the token.
    testing::LogCapture log(logging::oauth);
    auto attempt = start();
    auto port = attempt.listener.port();
    EXPECT_NE(port, 0);

    auto answer = get(port, callback(attempt, "se%2Bcret-1", "/done"));
    EXPECT_THAT(answer, StartsWith(http_response("200 OK", login_page(PageKind::SignedIn))));
    EXPECT_EQ(answer, http_response("200 OK", login_page(PageKind::SignedIn)));

    auto& tokens = attempt.listener.tokens();
    EXPECT_EQ(tokens.receive_for(5s), std::optional<std::string>("se+cret-1"));
    // Taking the one token empties the queue; it must then also be closed, which is how a reader
    // learns that no more will come.
    EXPECT_TRUE(wait_until([&] { return tokens.is_finished(); }));
    EXPECT_TRUE(wait_until([&] { return *attempt.repaints >= 1; }));
    // A following request (a site icon, say) finds the port closed.
    EXPECT_TRUE(port_closed(port));
    EXPECT_THAT(log.text(), ::testing::Not(HasSubstr("cret")));
}

TEST(LoginListener, RequestsWithoutAUsableTokenLeaveItListening)
{
    struct Case {
        char const* name;
        std::string request;
        std::string status;
    };
    auto attempt = start();
    auto port = attempt.listener.port();
    auto host = fmt::format("Host: 127.0.0.1:{}\r\n", port);
    // The two cases without a usable token get 200 with the neutral page, although they carry no
    // state. The "stolen" requests lack a state as well, yet the method, host and syntax errors
    // decide their status. The two oversized cases put a full limit's worth of filler behind a
    // prefix, so they exceed the limit whatever its value.
    Case const cases[] = {
        { "no query", "GET / HTTP/1.1\r\n" + host + "\r\n", "200 OK" },
        { "empty token", "GET /?token= HTTP/1.1\r\n" + host + "\r\n", "200 OK" },
        { "bare line ends", "GET /favicon.ico HTTP/1.1\n" + fmt::format("Host: 127.0.0.1:{}\n\n", port), "200 OK" },
        { "wrong method", "POST /?token=stolen HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", "405 Method Not Allowed" },
        { "another site's host", "GET /?token=stolen HTTP/1.1\r\nHost: evil.test\r\n\r\n", "403 Forbidden" },
        { "a name for the loopback", fmt::format("GET /?token=stolen HTTP/1.1\r\nHost: localhost:{}\r\n\r\n", port), "403 Forbidden" },
        { "no host", "GET /?token=stolen HTTP/1.0\r\n\r\n", "403 Forbidden" },
        { "no target", "GET\r\n" + host + "\r\n", "400 Bad Request" },
        { "folded header", "GET /?token=stolen HTTP/1.1\r\n" + host + " folded\r\n\r\n", "400 Bad Request" },
        { "request line too long", "GET /?token=" + std::string(max_request_line, 'a') + " HTTP/1.1\r\n" + host + "\r\n", "414 URI Too Long" },
        { "head too long", "GET / HTTP/1.1\r\n" + host + "X: " + std::string(max_request_head, 'b') + "\r\n\r\n", "431 Request Header Fields Too Large" },
    };
    for (auto const& c : cases) {
        auto answer = send_request(port, c.request);
        EXPECT_THAT(answer, StartsWith("HTTP/1.1 " + c.status + "\r\n")) << c.name;
        EXPECT_THAT(answer, HasSubstr("Nothing to do here")) << c.name;
        EXPECT_FALSE(attempt.listener.tokens().try_receive().has_value()) << c.name;
    }
    // The same listener has refused all the requests above, so this shows that none of them used
    // up the attempt.
    EXPECT_THAT(get(port, callback(attempt, "real")), HasSubstr("Signed in"));
    EXPECT_EQ(attempt.listener.tokens().receive_for(5s), std::optional<std::string>("real"));
}

TEST(LoginListener, SlowClientIsDroppedWithoutStallingTheNextOne)
{
    LoginListenerOptions options;
    options.read_timeout = 150ms;
    auto attempt = start(options);
    auto port = attempt.listener.port();

    auto slow = connect_loopback(port);
    ASSERT_TRUE(slow.has_value());
    // The head stops in the middle of the Host line. Without the blank line that ends a head there
    // is nothing to judge, and only the read time-out can end this connection.
    send_all(*slow, "GET /?token=slow HTTP/1.1\r\nHost: 127.0.0.1");
    // Far longer than the listener's 150 ms, so the read below returns 0 from the listener's
    // close; the test's own time-out would give -1.
    set_io_timeout(*slow, 5s);
    char byte;
    // Closed without any answer once the time-out passed.
    EXPECT_EQ(::recv(slow->get(), &byte, 1, 0), 0);
    EXPECT_FALSE(attempt.listener.tokens().try_receive().has_value());

    EXPECT_THAT(get(port, callback(attempt, "fast")), HasSubstr("Signed in"));
    EXPECT_EQ(attempt.listener.tokens().receive_for(5s), std::optional<std::string>("fast"));
}

TEST(LoginListener, ForgedCallbacksAreRefusedAndTheAttemptGoesOn)
{
    // What a page on any site can make the browser send to the loopback
    // port: a picture, a fetch, a navigation of its own with a token of the
    // attacker's account; none of them signs the App in.
    auto attempt = start();
    auto port = attempt.listener.port();
    auto const host = fmt::format("Host: 127.0.0.1:{}\r\n", port);
    auto const state = attempt.listener.state();
    auto const cross_site = "Origin: https://evil.example\r\nSec-Fetch-Site: cross-site\r\n";
    struct Case {
        char const* name;
        std::string request;
        std::string status;
    };
    // The image and the fetch carry the right state, which shows that the state alone is not
    // enough: the Sec-Fetch headers must not contradict a navigation. The last two cases have the
    // right state and no such headers, and fail on the decoded bytes of the token.
    Case const cases[] = {
        { "a cross-site navigation without the state",
            "GET /?token=ATTACKER HTTP/1.1\r\n" + host + cross_site + "Sec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n\r\n",
            "403 Forbidden" },
        { "a cross-site navigation with a guessed state",
            "GET /?token=ATTACKER&state=00000000000000000000000000000000 HTTP/1.1\r\n" + host + cross_site + "\r\n",
            "403 Forbidden" },
        { "an image with the right state",
            "GET /?token=ATTACKER&state=" + state + " HTTP/1.1\r\n" + host + cross_site + "Sec-Fetch-Mode: no-cors\r\nSec-Fetch-Dest: image\r\n\r\n",
            "403 Forbidden" },
        { "a fetch with the right state",
            "GET /?token=ATTACKER&state=" + state + " HTTP/1.1\r\n" + host + cross_site + "Sec-Fetch-Mode: cors\r\nSec-Fetch-Dest: empty\r\n\r\n",
            "403 Forbidden" },
        { "a control character in the token",
            "GET /?token=A%0D%0ASet-Cookie:%20x&state=" + state + " HTTP/1.1\r\n" + host + "\r\n", "400 Bad Request" },
        { "a NUL in the token", "GET /?token=A%00B&state=" + state + " HTTP/1.1\r\n" + host + "\r\n", "400 Bad Request" },
    };
    for (auto const& c : cases) {
        auto answer = send_request(port, c.request);
        EXPECT_THAT(answer, StartsWith("HTTP/1.1 " + c.status + "\r\n")) << c.name;
        EXPECT_THAT(answer, HasSubstr("Nothing to do here")) << c.name;
        EXPECT_FALSE(attempt.listener.tokens().try_receive().has_value()) << c.name;
    }
    // The service's own redirect: a cross-site navigation with the state.
    auto answer = send_request(port,
        "GET /?token=mine&state=" + state + " HTTP/1.1\r\n" + host
            + "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n\r\n");
    // Sec-Fetch-Site: cross-site must not be a ground for refusal, because the genuine redirect
    // also comes from another site.
    EXPECT_THAT(answer, HasSubstr("Signed in"));
    EXPECT_EQ(attempt.listener.tokens().receive_for(5s), std::optional<std::string>("mine"));

    // Each attempt has a state of its own.
    EXPECT_NE(start().listener.state(), state);
}

TEST(LoginListener, SlowPeersHoldUpNoOther)
{
    // Five peers that send a byte a second and twenty that send nothing:
    // the browser's request is answered at once all the same.
    auto attempt = start();
    auto port = attempt.listener.port();
    // Owns the connections, which keeps all 25 open until the test ends.
    std::vector<Fd> idle;
    for (int i = 0; i < 25; ++i) {
        auto connection = connect_loopback(port);
        ASSERT_TRUE(connection.has_value());
        idle.push_back(std::move(*connection));
    }
    std::atomic<bool> done { false };
    // Sends the 27 bytes of the text one per second to each of the first five peers. The text has
    // no blank line, so these requests never become complete.
    std::thread trickle([&] {
        std::string const text = "GET /?token=slow HTTP/1.1\r\n";
        for (std::size_t i = 0; i < text.size() && !done; ++i) {
            for (int peer = 0; peer < 5; ++peer)
                send_all(idle[static_cast<std::size_t>(peer)], text.substr(i, 1));
            std::this_thread::sleep_for(1s);
        }
    });
    // By now the trickling peers have normally sent their first two bytes, at about 0 s and 1 s,
    // so the timed request meets connections in mid-read.
    std::this_thread::sleep_for(1500ms);
    auto started = std::chrono::steady_clock::now();
    EXPECT_THAT(get(port, callback(attempt, "fast")), HasSubstr("Signed in"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_EQ(attempt.listener.tokens().receive_for(5s), std::optional<std::string>("fast"));
    // Must be set before the join, which would otherwise wait for the rest of the 27 seconds. The
    // thread uses idle and done by reference, so it has to end before they go away.
    done = true;
    trickle.join();
}

TEST(LoginListener, TimeLimitClosesThePortAndTheQueue)
{
    LoginListenerOptions options;
    options.time_limit = 200ms;
    auto attempt = start(options);
    auto& tokens = attempt.listener.tokens();
    // No request is sent in this test, so the time limit alone must finish the queue. The repaint
    // is still expected, as the ending has to become visible without a token.
    EXPECT_TRUE(wait_until([&] { return tokens.is_finished(); }));
    EXPECT_FALSE(tokens.try_receive().has_value());
    EXPECT_TRUE(wait_until([&] { return *attempt.repaints >= 1; }));
    EXPECT_TRUE(port_closed(attempt.listener.port()));
}

TEST(LoginListener, ReplacedAttemptClosesItsPort)
{
    auto first = start();
    auto old_port = first.listener.port();
    // The new listener is fully started before the assignment drops the old one. Both ports are
    // therefore open for a moment, which is why they must differ. The repaint counter in first
    // stays the old one; the new callback keeps its own alive.
    first.listener = start().listener;
    EXPECT_NE(first.listener.port(), old_port);
    EXPECT_TRUE(port_closed(old_port));
    EXPECT_THAT(get(first.listener.port(), callback(first, "new")), HasSubstr("Signed in"));
    EXPECT_EQ(first.listener.tokens().receive_for(5s), std::optional<std::string>("new"));
}

TEST(LoginListener, DroppingTheAttemptStopsAStalledRead)
{
    // Held in an optional so that the attempt can be destroyed in the middle of the test.
    auto attempt = std::make_optional(start());
    auto port = attempt->listener.port();
    auto stalled = connect_loopback(port);
    ASSERT_TRUE(stalled.has_value());
    send_all(*stalled, "GET /?tok");
    // Gives the listener time to accept the connection and block in reading the partial head, the
    // situation this test is about.
    std::this_thread::sleep_for(50ms);
    attempt.reset();
    // The ten-second read time-out is not waited for.
    EXPECT_TRUE(wait_until([&] { return !connect_loopback(port).has_value(); }, 2s));
}

}
}
