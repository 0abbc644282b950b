/*
 * Runs REST requests as coroutines on a real network run time and turns their results into plain
 * values that tests can compare. A run builds a context from the shared client, a token and a
 * fresh event channel, starts the coroutine, blocks the test thread until it ends and then drains
 * the channel. A second group of methods reads the service's request log and installs fault rules,
 * so a test can check what was sent as well as what was reported. `SetUp` must have succeeded
 * before any of this, because the runs use the run time and client it creates.
 */
#include "rest_harness.h"

#include "net/event_sink.h"
#include "net/rest_task.h"

#include <boost/asio/co_spawn.hpp>

#include <chrono>
#include <fstream>
#include <unistd.h>
#include <future>
#include <thread>

namespace resttest {

using namespace std::chrono_literals;

std::vector<std::string> kinds(Events const& events)
{
    std::vector<std::string> out;
    for (auto const& event : events)
        out.emplace_back(net::kind_name(event));
    return out;
}

// A missing field and one that is not a string both give an empty result, so callers cannot tell
// the two apart.
std::string text_of(json::JsonValue const& value, std::string_view key)
{
    auto const* member = value.find(key);
    if (!member || member->kind() != json::JsonValue::Kind::String)
        return {};
    return member->as_string();
}

std::string text_of_event(net::NetEvent const& event)
{
    return std::visit(
        [](auto const& e) -> std::string {
            // Chosen at compile time by whether the event type has a `text` member, so a new event
            // type with one is covered without a change here.
            if constexpr (requires { e.text; })
                return std::string(e.text);
            else
                return {};
        },
        event);
}

void RestFixture::SetUp()
{
    TestServiceFixture::SetUp();
    // A fatal assertion in the base class only returns from that function, so its failure has to
    // be checked before the service is used.
    if (HasFatalFailure())
        return;
    auto made = net::Runtime::create();
    ASSERT_TRUE(made) << made.error();
    runtime = std::move(*made);
    net::HttpSettings settings;
    // Set when the service runs with TLS, so that the client accepts the test certificate.
    if (!service.ca_file().empty())
        settings.ca_file = service.ca_file();
    auto http = net::HttpClient::create(settings);
    ASSERT_TRUE(http) << http.error();
    client = std::move(*http);
}

// Builds the settings anew, so the CA file has to be set again here. Later runs pick up the new
// client because each context copies the pointer when it is made.
void RestFixture::use_limits(net::HttpLimits limits)
{
    client->shutdown();
    net::HttpSettings settings;
    if (!service.ca_file().empty())
        settings.ca_file = service.ca_file();
    settings.limits = limits;
    auto http = net::HttpClient::create(settings);
    ASSERT_TRUE(http) << http.error();
    client = std::move(*http);
}

void RestFixture::TearDown()
{
    if (!m_scratch.empty()) {
        // The error code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(m_scratch, ignored);
    }
    // The client is null when `SetUp` stopped early. Otherwise it is shut down first, and the
    // fixture drops its reference only after the run time is gone, so the client object outlives
    // the run time.
    if (client)
        client->shutdown();
    runtime.reset();
    client.reset();
    TestServiceFixture::TearDown();
}

std::filesystem::path RestFixture::scratch()
{
    if (m_scratch.empty()) {
        auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep test processes running side by side out of each
        // other's folders. The folder is created on first use, so tests that never ask for it
        // leave nothing to remove.
        m_scratch = std::filesystem::temp_directory_path() / ("moravine-rest-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::create_directories(m_scratch);
    }
    return m_scratch;
}

std::string tiny_gif()
{
    // The length is given because the data contains zero bytes. Without it the string would end at
    // the first one, after 7 of the 43 bytes.
    return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00\x00"
                       "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
        43);
}

// A file that cannot be opened also reads as empty, so a test that cares about the difference must
// check that the file exists.
std::string file_content(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Asks the service once for each login and reuses that token for the rest of the test.
std::string RestFixture::token_for(std::string_view login)
{
    for (auto const& [who, token] : m_tokens)
        if (who == login)
            return token;
    auto token = service.issue_token(login);
    EXPECT_FALSE(token.empty()) << "no token for " << login;
    m_tokens.emplace_back(std::string(login), token);
    return token;
}

Events RestFixture::run_as(std::string_view login, net::RestRequest request)
{
    // Passes no live session, so requests that need one must go through `run_with`.
    return run_with(token_for(login), std::move(request));
}

std::future<void> RestFixture::spawn(net::RestContext context, net::RestRequest request)
{
    // The completion handler shares ownership of the promise, so it can still be fulfilled after a
    // caller has stopped waiting.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    // The handler ignores how the coroutine ended. The future says only that it is over, and the
    // outcome has to be read from the events.
    boost::asio::co_spawn(runtime->executor(), net::run_rest_request(std::move(context), std::move(request)),
        [done](std::exception_ptr) { done->set_value(); });
    return finished;
}

namespace {

// Takes what is queued at this moment, so it must be called after the requests have ended or
// events would be missed.
Events take_all(net::Receiver<net::PostedEvent>& receiver)
{
    Events events;
    for (auto& posted : receiver.drain())
        events.push_back(std::move(posted.event));
    return events;
}

}

Events RestFixture::run_with(std::string token, net::RestRequest request,
    std::optional<net::Sender<protocol::ClientMessage>> live_session)
{
    // A new channel for each run keeps late events of an earlier request out of this result.
    auto [sender, receiver] = net::make_channel<net::PostedEvent>();
    net::RestContext context { client, service.base_url(), std::move(token), std::move(live_session),
        net::EventSink(std::move(sender), nullptr) };
    // A timeout fails the test without stopping it, and the events posted so far are still
    // returned.
    if (spawn(std::move(context), std::move(request)).wait_for(30s) != std::future_status::ready)
        ADD_FAILURE() << "the request did not end";
    return take_all(receiver);
}

Events RestFixture::run_together(std::vector<net::RestRequest> requests)
{
    auto [sender, receiver] = net::make_channel<net::PostedEvent>();
    std::vector<std::future<void>> finished;
    for (auto& request : requests) {
        // The sender is copied for each request, so all of them post into one channel and the
        // result shows their real interleaving.
        net::RestContext context { client, service.base_url(), token_for("alice"), std::nullopt, net::EventSink(sender, nullptr) };
        finished.push_back(spawn(std::move(context), std::move(request)));
    }
    // Waiting starts only after the last request was started, otherwise they would run one after
    // another. The 30 seconds apply to each wait in turn, not to the group.
    for (auto& one : finished)
        if (one.wait_for(30s) != std::future_status::ready)
            ADD_FAILURE() << "a request did not end";
    return take_all(receiver);
}

// Nothing here removes a rule again, so one installed for an earlier case may still be in place
// for the later ones.
void RestFixture::expect_failures(std::vector<FailureCase> const& cases, std::vector<std::string> const& expected)
{
    for (auto const& failure : cases) {
        SCOPED_TRACE(failure.label);
        if (!failure.rule.empty())
            fault(failure.rule);
        auto events = run_as(failure.login, failure.request);
        // Fatal, because `front` below needs at least one event. It also ends the table at the
        // first case that does not match.
        ASSERT_EQ(kinds(events), expected);
        EXPECT_EQ(text_of_event(events.front()), failure.text);
    }
}

namespace {

Recorded to_recorded(json::JsonValue const& entry)
{
    Recorded out;
    out.method = text_of(entry, "method");
    out.path = text_of(entry, "path");
    if (auto const* query = entry.find("query"))
        out.query = *query;
    out.authorization = text_of(entry, "authorization");
    out.user = text_of(entry, "user");
    out.user_agent = text_of(entry, "user_agent");
    out.content_type = text_of(entry, "content_type");
    // The body stays unset unless the log holds a string, which keeps a request without a body
    // distinct from one with an empty body.
    if (auto const* body = entry.find("body"); body && body->kind() == json::JsonValue::Kind::String)
        out.body = body->as_string();
    if (auto const* parts = entry.find("parts"))
        out.parts = *parts;
    // A status that is absent, not a number or not an integer leaves 0, which is no HTTP status.
    if (auto const* status = entry.find("status"); status && status->kind() == json::JsonValue::Kind::Number)
        out.status = static_cast<int>(status->as_number().to_integer<std::int64_t>().value_or(0));
    if (auto const* sent = entry.find("body_sent"); sent && sent->kind() == json::JsonValue::Kind::Number)
        out.body_sent = sent->as_number().to_integer<std::int64_t>().value_or(0);
    out.body_end = text_of(entry, "body_end");
    return out;
}

}

std::vector<Recorded> RestFixture::recorded(std::string_view method, std::string_view path)
{
    auto reply = service.recorded_requests();
    EXPECT_TRUE(reply.ok()) << reply.error;
    auto log = json::parse_json_value(reply.body);
    EXPECT_TRUE(log && log->kind() == json::JsonValue::Kind::Array) << reply.body;
    std::vector<Recorded> out;
    // Fatal assertions cannot be used in a function that returns a value, so the failed check is
    // repeated here before the log is read as an array.
    if (!log || log->kind() != json::JsonValue::Kind::Array)
        return out;
    for (auto const& entry : log->as_array()) {
        auto one = to_recorded(entry);
        if ((method.empty() || one.method == method) && (path.empty() || one.path == path))
            out.push_back(std::move(one));
    }
    return out;
}

Recorded RestFixture::only(std::string_view method, std::string_view path)
{
    auto found = recorded(method, path);
    EXPECT_EQ(found.size(), 1u) << method << " " << path;
    // The failure above does not stop the test, so an empty record is returned instead of reading
    // from an empty list.
    return found.empty() ? Recorded {} : found.front();
}

Recorded RestFixture::when_body_ended(std::string_view method, std::string_view path)
{
    // The client may be done with a reply while the service is still writing
    // what the connection took before it went away.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (true) {
        auto found = recorded(method, path);
        // After the deadline the entry is returned with `body_end` still empty, so the caller's
        // own check on it fails.
        if (found.size() == 1 && (!found.front().body_end.empty() || std::chrono::steady_clock::now() > deadline))
            return found.front();
        // A wrong number of entries fails at once, without waiting. The request must therefore
        // already be in the log when this is called.
        if (found.size() != 1) {
            ADD_FAILURE() << found.size() << " requests of " << method << " " << path;
            return {};
        }
        std::this_thread::sleep_for(20ms);
    }
}

void RestFixture::forget_requests()
{
    EXPECT_TRUE(service.control("DELETE", "/requests").ok());
}

void RestFixture::fault(std::string_view rule_json)
{
    auto reply = service.add_fault(rule_json);
    ASSERT_EQ(reply.status, 201) << reply.body;
}

// The new rule goes in last, as clearing the faults afterwards would remove it. A fatal failure in
// here ends only this method, and the calling test continues.
void RestFixture::begin_case(std::string_view rule_json)
{
    ASSERT_TRUE(service.clear_faults());
    forget_requests();
    if (!rule_json.empty())
        fault(rule_json);
}

// Goes straight to the service with the token of the given login, bypassing the client under test.
// A reply that is not JSON gives a default value.
json::JsonValue RestFixture::get_as(std::string_view login, std::string_view path)
{
    auto reply = service.request("GET", path, {}, token_for(login));
    EXPECT_TRUE(reply.ok()) << path << ": " << reply.status << " " << reply.body;
    auto value = json::parse_json_value(reply.body);
    return value ? std::move(*value) : json::JsonValue();
}

}
