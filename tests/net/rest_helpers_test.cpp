/*
 * Checks how HTTP outcomes become values, error texts and posted events. The first tests hand
 * finished replies straight to the helpers and need no server. The later ones run coroutines on a
 * runtime against a loopback server, or send commands to a service with faults set, and read the
 * events at the far end of a channel. Events are read by index there, so a test first waits until
 * the expected number has arrived. For replies that are parsed or judged by status, the server's
 * own error string wins over the status line, even when it is empty.
 */
#include "net/rest_helpers.h"
#include "net/runtime.h"

#include "support/events.h"
#include "support/loopback_http.h"
#include "support/net_fixture.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;
namespace event = net::event;

net::HttpResponse response(int status, std::string body, std::string type = "application/json")
{
    net::HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    r.content_type = std::move(type);
    return r;
}

TEST(RestHelpers, FailureTextsOfJsonReplies)
{
    struct Case {
        char const* name;
        net::HttpOutcome sent;
        std::optional<std::string> text; // None: the reply is read.
        // When set, text is only the start of the expected error, because what follows is the
        // wording of the JSON parser or the transfer.
        bool prefix { false };
    };
    // The body alone would read as an empty list, so body_error is the one thing that can make
    // this reply fail.
    auto cut = response(200, "[]");
    cut.body_error = "transfer closed with 10 bytes remaining";
    // An error member counts only when it is a string: an object there falls back to the status
    // line, while an empty string is kept and gives an empty text. 599 has no standard phrase,
    // hence the placeholder after the number. White space may follow the JSON value, as the last
    // row shows, but other text may not.
    Case const cases[] = {
        { "no response", util::unexpected(net::HttpError { "Connection refused" }), "Could not reach the server: Connection refused" },
        { "404 with an error string", response(404, R"({"error":"No such room."})"), "No such room." },
        { "404 whose error is an object", response(404, R"({"error":{"text":"x"}})"), "HTTP 404 Not Found" },
        { "404 with an HTML page", response(404, "<html>missing</html>", "text/html"), "HTTP 404 Not Found" },
        { "500 with an empty error", response(500, R"({"error":""})"), "" },
        { "599 without an error", response(599, "{}"), "HTTP 599 <unknown status code>" },
        { "401 with an error beside other members", response(401, R"({"field":"x","error":"Sign in again."})"), "Sign in again." },
        { "200 with an empty body", response(200, ""), "Unexpected reply: ", true },
        { "200 with text after the value", response(200, "[] x"), "Unexpected reply: ", true },
        { "200 with a wrong shape", response(200, R"({"rooms":[]})"), "Unexpected reply: invalid type: map, expected a sequence", true },
        { "200 whose body broke off", cut, "Unexpected reply: ", true },
        { "200 with trailing white space", response(200, "[] \t\r\n"), std::nullopt },
    };
    for (auto const& c : cases) {
        auto rooms = net::request_json<std::vector<records::RoomInfo>>(c.sent);
        if (!c.text) {
            EXPECT_TRUE(rooms) << c.name;
            continue;
        }
        ASSERT_FALSE(rooms) << c.name;
        if (c.prefix)
            EXPECT_TRUE(rooms.error().starts_with(*c.text)) << c.name << ": " << rooms.error();
        else
            EXPECT_EQ(rooms.error(), *c.text) << c.name;
    }
}

TEST(RestHelpers, StatusOnlyReplies)
{
    // On a success status the body is not parsed, so an empty one and one that is no JSON both
    // pass.
    EXPECT_TRUE(net::request_ok(response(204, "")));
    EXPECT_TRUE(net::request_ok(response(200, "not json at all")));
    EXPECT_EQ(net::request_ok(response(304, "")).error(), "HTTP 304 Not Modified");
    EXPECT_EQ(net::request_ok(response(403, R"({"error":"No."})")).error(), "No.");
    EXPECT_EQ(net::request_ok(util::unexpected(net::HttpError { "timed out" })).error(), "Could not reach the server: timed out");
}

TEST(RestHelpers, SmallTextHelpers)
{
    // The friendly sentence replaces only a text that starts with HTTP and a blank, the mark of a
    // bare status line. "HTTP" alone and "HTTPS is required" lack that blank and stay as they are.
    EXPECT_EQ(net::prefer_message("HTTP 500 Internal Server Error", "Could not leave."), "Could not leave.");
    EXPECT_EQ(net::prefer_message("HTTP", "friendly"), "HTTP");
    EXPECT_EQ(net::prefer_message("HTTPS is required", "friendly"), "HTTPS is required");
    EXPECT_EQ(net::prefer_message("Room is full", "friendly"), "Room is full");
    // An empty string and no value mean different things: the first is an error member without
    // words, the second says that no string of that name was found. A number, an array and an HTML
    // page all give the second.
    EXPECT_EQ(net::reply_error_field(R"({"error":"x"})"), "x");
    EXPECT_EQ(net::reply_error_field(R"({"error":""})"), "");
    EXPECT_EQ(net::reply_error_field(R"({"error":5})"), std::nullopt);
    EXPECT_EQ(net::reply_error_field(R"(["error"])"), std::nullopt);
    EXPECT_EQ(net::reply_error_field("<html>"), std::nullopt);
    EXPECT_EQ(net::default_error_text(std::nullopt), "An error occurred. Please try again.");
    EXPECT_EQ(net::default_error_text("Nope"), "Nope");
    EXPECT_EQ(net::owned_text(std::string_view("a")), "a");
    // The members go in as password, name, is_private and come out sorted by key. A null member is
    // written as null, not left out.
    EXPECT_EQ(net::json_body(json::JsonValue::object({ { "password", json::JsonValue() }, { "name", "R" }, { "is_private", true } })),
        R"({"is_private":true,"name":"R","password":null})");
}

// Runs one helper coroutine to its end on a run time.
template<typename T>
T run(net::Runtime& runtime, boost::asio::awaitable<T> task)
{
    // get() blocks the test thread until the coroutine has ended and rethrows an exception that
    // escaped it. The executor must be served by another thread, or this wait would not end.
    return boost::asio::co_spawn(runtime.executor(), std::move(task), boost::asio::use_future).get();
}

TEST(RestHelpers, DownloadsAndSaving)
{
    nettest::LoopbackHttp server([](nettest::SeenRequest const& request) {
        if (request.target == "/files/1")
            return nettest::reply(200, "file bytes", "application/octet-stream");
        if (request.target == "/files/2")
            return nettest::reply(403, R"({"error":"not yours"})");
        // The header promises 50 bytes but only the three of "cut" follow, so the transfer ends 47
        // bytes short in spite of its 200.
        nettest::Reply r;
        r.raw = "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\ncut";
        return r;
    });
    auto runtime = std::move(*net::Runtime::create());
    auto client = std::move(*net::HttpClient::create({}));
    net::Credentials credentials { "tok", server.origin() };

    auto bytes = run(*runtime, net::download_bytes(*client, server.origin() + "/files/1", credentials));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "file bytes");
    EXPECT_EQ(server.requests().at(0).headers["authorization"], "Bearer tok");
    // A download reports the status line and not the error member, so "not yours" does not show up
    // in the text.
    EXPECT_EQ(run(*runtime, net::download_bytes(*client, server.origin() + "/files/2", credentials)).error(), "Download failed: HTTP 403 Forbidden");
    // A body that breaks off fails as well, but without the prefix that a refusal or an
    // unreachable server gets.
    auto cut = run(*runtime, net::download_bytes(*client, server.origin() + "/files/3", credentials));
    ASSERT_FALSE(cut);
    EXPECT_FALSE(cut.error().starts_with("Download failed"));
    EXPECT_TRUE(run(*runtime, net::download_bytes(*client, "http://127.0.0.1:1/x", { "tok", "http://127.0.0.1:1" })).error().starts_with("Download failed: "));

    auto [tx, rx] = net::make_channel<net::PostedEvent>();
    nettest::EventLog log(std::move(rx));
    net::EventSink sink(tx, nullptr);
    auto folder = std::filesystem::temp_directory_path() / fmt::format("moravine-net-{}", ::getpid());
    std::filesystem::create_directories(folder);
    auto target = folder / "saved.bin";
    // Four calls post one event each: a good save, no target, a target whose parent folder does
    // not exist, and a refused download. run() waits for each call to end, so the events keep this
    // order and the indexes below hold.
    run(*runtime, net::download_and_save(target, *client, server.origin() + "/files/1", credentials, "moravine-data.json", sink));
    run(*runtime, net::download_and_save(std::nullopt, *client, server.origin() + "/files/1", credentials, "x", sink));
    run(*runtime, net::download_and_save(folder / "missing" / "x.bin", *client, server.origin() + "/files/1", credentials, "x", sink));
    run(*runtime, net::download_and_save(target, *client, server.origin() + "/files/2", credentials, "x", sink));
    ASSERT_TRUE(log.wait_for([](auto const& e) { return e.size() == 4; }));
    EXPECT_EQ(std::get<event::Notice>(log.events()[0]).text, "Saved moravine-data.json");
    EXPECT_EQ(std::get<event::ErrorNotice>(log.events()[1]).text, "Not available here");
    EXPECT_TRUE(std::get<event::ErrorNotice>(log.events()[2]).text.starts_with("Could not save: "));
    EXPECT_EQ(std::get<event::ErrorNotice>(log.events()[3]).text, "Download failed: HTTP 403 Forbidden");
    // The refused download had the same target, so this also shows that it left the bytes of the
    // first save in place.
    std::ifstream saved(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "file bytes");
    std::filesystem::remove_all(folder);

    // The contact reload posts nothing when the server is out of reach.
    run(*runtime, net::reload_contacts(*client, "http://127.0.0.1:1", { "tok", "http://127.0.0.1:1" }, sink));
    // An event that must not come cannot be waited for, so a stray one gets 20 ms to turn up
    // before the count is compared.
    log.settle(20ms);
    EXPECT_EQ(log.events().size(), 4u);
    client->shutdown();
}

TEST(RestHelpers, TaskListAndAdminOutcomes)
{
    auto [tx, rx] = net::make_channel<net::PostedEvent>();
    nettest::EventLog log(std::move(rx));
    net::EventSink sink(tx, nullptr);
    net::request_task_list(response(404, "{}"), 3, sink);
    // An empty array was a good list of rooms above, but the task list expects another shape, so
    // this 200 still ends as an error.
    net::request_task_list(response(200, "[]"), std::nullopt, sink);
    // The empty outcome stands for success and posts the message with its section. On failure the
    // error text is posted as it is, and the "x" does not replace it.
    net::post_admin_outcome({}, "Room deleted", "rooms", sink);
    net::post_admin_outcome(util::unexpected(std::string("HTTP 500 Internal Server Error")), "x", "users", sink);
    ASSERT_TRUE(log.wait_for([](auto const& e) { return e.size() == 4; }));
    auto const& first = std::get<event::TaskError>(log.events()[0]);
    EXPECT_EQ(first.text, "HTTP 404 Not Found");
    EXPECT_EQ(first.room_id, 3);
    auto const& second = std::get<event::TaskError>(log.events()[1]);
    EXPECT_TRUE(second.text.starts_with("Unexpected reply: "));
    EXPECT_EQ(second.room_id, std::nullopt);
    auto const& done = std::get<event::AdminActionDone>(log.events()[2]);
    EXPECT_EQ(done.message, "Room deleted");
    EXPECT_EQ(done.section, "rooms");
    EXPECT_EQ(std::get<event::ErrorNotice>(log.events()[3]).text, "HTTP 500 Internal Server Error");
}

TEST(EventSink, RepaintsPerEventAndDropsEventsOfAGoneApp)
{
    auto gui = std::make_shared<nettest::CountingGui>();
    auto [tx, rx] = net::make_channel<net::PostedEvent>();
    net::EventSink sink(tx, gui);
    for (int i = 0; i < 5; ++i)
        sink.post(event::Notice { std::to_string(i) });
    EXPECT_EQ(gui->repaints, 5);
    auto events = rx.drain();
    ASSERT_EQ(events.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::get<event::Notice>(events[static_cast<std::size_t>(i)].event).text, std::to_string(i));
    // This drops the channel's receiving end. The next post has nobody to take the event and asks
    // for no repaint, so the count stays at 5.
    rx = {};
    sink.post(event::Notice { "nobody listens" });
    EXPECT_EQ(gui->repaints, 5);
}

// The helpers over a real exchange: every REST kind reports its failures
// through them, so one kind shows the matrix end to end.
class RestFailures : public nettest::NetFixture {
};

TEST_F(RestFailures, StatusAndBodyMatrix)
{
    start_net();
    ASSERT_TRUE(sign_in("alice", "alice-pass"));
    struct Case {
        char const* name;
        char const* rule;
        // A text that ends in a colon and a blank is compared as a prefix, any other as the whole
        // message.
        std::string text;
    };
    Case const cases[] = {
        { "error member", R"({"target":"http","action":"status","path":"/rooms","status":404,"body":{"error":"Gone fishing."}})", "Gone fishing." },
        { "error object", R"({"target":"http","action":"status","path":"/rooms","status":404,"body":{"error":{}}})", "HTTP 404 Not Found" },
        { "html page", R"({"target":"http","action":"status","path":"/rooms","status":502,"content_type":"text/html","body":"<h1>bad</h1>"})", "HTTP 502 Bad Gateway" },
        { "empty error", R"({"target":"http","action":"status","path":"/rooms","status":500,"body":{"error":""}})", "" },
        { "unknown status", R"({"target":"http","action":"status","path":"/rooms","status":599,"body":{}})", "HTTP 599 <unknown status code>" },
        { "malformed success", R"({"target":"http","action":"malformed","path":"/rooms"})", "Unexpected reply: " },
        { "empty success", R"({"target":"http","action":"status","path":"/rooms","status":200,"body":""})", "Unexpected reply: " },
        // Every try dropped: libcurl sends a GET again on another connection
        // when a reused one dies, as often as it finds one in its pool.
        { "dropped connection", R"({"target":"http","action":"close","path":"/rooms"})", "Could not reach the server: " },
    };
    for (auto const& c : cases) {
        service.clear_faults();
        service.add_fault(c.rule);
        // The log keeps the notices of earlier rows, so the wait is for one more than before: in
        // the third row before is 2 and the wait ends at 3.
        auto before = log().count("ErrorNotice");
        send(net::command::Rest { net::rest::LoadRooms {} });
        ASSERT_TRUE(log().wait_for_kind("ErrorNotice", before + 1)) << c.name;
        auto text = log().all<event::ErrorNotice>().back()->text;
        if (c.text.ends_with(": "))
            EXPECT_TRUE(text.starts_with(c.text)) << c.name << ": " << text;
        else
            EXPECT_EQ(text, c.text) << c.name;
    }
    service.clear_faults();
    send(net::command::Rest { net::rest::LoadRooms {} });
    ASSERT_TRUE(log().wait_for_kind("RoomList"));
    EXPECT_FALSE(log().first<event::RoomList>()->rooms.empty());
    // Nothing else broke along the way: no other kind of event arrived.
    EXPECT_EQ(log().events().size(), 1u + std::size(cases) + 1u);
}

}
