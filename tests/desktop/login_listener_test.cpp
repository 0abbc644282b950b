#include "desktop/login_listener.h"
#include "desktop/login_request.h"

#include "test_helpers.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/socket.h>

#include <atomic>

namespace desktop {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::wait_until;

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
    set_io_timeout(*connection, 5s);
    send_all(*connection, request);
    std::string answer;
    char chunk[4096];
    for (;;) {
        auto got = ::recv(connection->get(), chunk, sizeof chunk, 0);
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

bool port_closed(std::uint16_t port)
{
    return wait_until([&] { return !connect_loopback(port).has_value(); });
}

TEST(LoginListener, FirstTokenIsDeliveredThenTheListenerStops)
{
    testing::LogCapture log(logging::oauth);
    auto attempt = start();
    auto port = attempt.listener.port();
    EXPECT_NE(port, 0);

    auto answer = get(port, "/done?token=se%2Bcret-1");
    EXPECT_THAT(answer, StartsWith(http_response("200 OK", login_page(PageKind::SignedIn))));
    EXPECT_EQ(answer, http_response("200 OK", login_page(PageKind::SignedIn)));

    auto& tokens = attempt.listener.tokens();
    EXPECT_EQ(tokens.receive_for(5s), std::optional<std::string>("se+cret-1"));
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
    EXPECT_THAT(get(port, "/?token=real"), HasSubstr("Signed in"));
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
    send_all(*slow, "GET /?token=slow HTTP/1.1\r\nHost: 127.0.0.1");
    set_io_timeout(*slow, 5s);
    char byte;
    // Closed without any answer once the time-out passed.
    EXPECT_EQ(::recv(slow->get(), &byte, 1, 0), 0);
    EXPECT_FALSE(attempt.listener.tokens().try_receive().has_value());

    EXPECT_THAT(get(port, "/?token=fast"), HasSubstr("Signed in"));
    EXPECT_EQ(attempt.listener.tokens().receive_for(5s), std::optional<std::string>("fast"));
}

TEST(LoginListener, TimeLimitClosesThePortAndTheQueue)
{
    LoginListenerOptions options;
    options.time_limit = 200ms;
    auto attempt = start(options);
    auto& tokens = attempt.listener.tokens();
    EXPECT_TRUE(wait_until([&] { return tokens.is_finished(); }));
    EXPECT_FALSE(tokens.try_receive().has_value());
    EXPECT_TRUE(wait_until([&] { return *attempt.repaints >= 1; }));
    EXPECT_TRUE(port_closed(attempt.listener.port()));
}

TEST(LoginListener, ReplacedAttemptClosesItsPort)
{
    auto first = start();
    auto old_port = first.listener.port();
    first.listener = start().listener;
    EXPECT_NE(first.listener.port(), old_port);
    EXPECT_TRUE(port_closed(old_port));
    EXPECT_THAT(get(first.listener.port(), "/?token=new"), HasSubstr("Signed in"));
    EXPECT_EQ(first.listener.tokens().receive_for(5s), std::optional<std::string>("new"));
}

TEST(LoginListener, DroppingTheAttemptStopsAStalledRead)
{
    auto attempt = std::make_optional(start());
    auto port = attempt->listener.port();
    auto stalled = connect_loopback(port);
    ASSERT_TRUE(stalled.has_value());
    send_all(*stalled, "GET /?tok");
    std::this_thread::sleep_for(50ms);
    attempt.reset();
    // The ten-second read time-out is not waited for.
    EXPECT_TRUE(wait_until([&] { return !connect_loopback(port).has_value(); }, 2s));
}

}
}
