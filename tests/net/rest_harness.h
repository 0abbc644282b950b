#pragma once

// Runs REST request kinds against the loopback test service: each test gets
// a fresh service, the network run time and one HTTP client, and every
// request is run to its end so that the events it posted can be checked in
// order, together with what the service recorded of the request.

#include "json/json_value.h"
#include "net/channel.h"
#include "net/http_client.h"
#include "net/net_event.h"
#include "net/rest/context.h"
#include "net/rest_request.h"
#include "net/runtime.h"
#include "protocol/client_message.h"
#include "support/test_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace resttest {

using Events = std::vector<net::NetEvent>;

// The kind names of the events, in posting order.
std::vector<std::string> kinds(Events const&);

// The event at `index`, which must be of kind E.
template<typename E>
E const& event_at(Events const& events, std::size_t index)
{
    static E const none {};
    if (index >= events.size()) {
        ADD_FAILURE() << "no event at " << index << " of " << events.size();
        return none;
    }
    auto const* event = std::get_if<E>(&events[index]);
    if (!event) {
        ADD_FAILURE() << "event " << index << " is " << net::kind_name(events[index]);
        return none;
    }
    return *event;
}

// One request as the service recorded it.
struct Recorded {
    std::string method;
    std::string path;
    json::JsonValue query;
    // "bearer", "other" or empty when the request had no Authorization header.
    std::string authorization;
    std::string user;
    std::string user_agent;
    std::string content_type;
    std::optional<std::string> body;
    json::JsonValue parts;
    int status { 0 };
    // Of a reply sent by a "large" fault: the body bytes the service handed to
    // the connection, and how the body ended ("complete", "broken off", or
    // empty while it is still being sent).
    std::int64_t body_sent { 0 };
    std::string body_end;
};

// The text of an event that carries one (Notice, ErrorNotice, TaskError,
// ProfileError, ...), or empty.
std::string text_of_event(net::NetEvent const&);

// A request that fails: who sends it, a fault rule to install first (or
// empty), and the text its first event must carry.
struct FailureCase {
    std::string label;
    net::RestRequest request;
    std::string login;
    std::string rule;
    std::string text;
};

// A one-pixel GIF: the service knows its size, the picture decoder does not
// read it.
std::string tiny_gif();

// The whole content of a local file, or empty.
std::string file_content(std::filesystem::path const&);

// The field of a JSON object as text, or empty.
std::string text_of(json::JsonValue const&, std::string_view key);

class RestFixture : public test_support::TestServiceFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the HTTP client by one with these limits.
    void use_limits(net::HttpLimits);

    // A session token of a demo account.
    std::string token_for(std::string_view login);

    // Runs one request with the token of `login` (alice by default) and the
    // live-session queue, and returns the events it posted.
    Events run(net::RestRequest request) { return run_as("alice", std::move(request)); }
    Events run_as(std::string_view login, net::RestRequest request);
    Events run_with(std::string token, net::RestRequest request,
        std::optional<net::Sender<protocol::ClientMessage>> live_session = std::nullopt);
    // Starts every request at once (alice's token) and returns their events
    // in the order they were posted.
    Events run_together(std::vector<net::RestRequest> requests);

    // Runs each case and expects exactly the event kinds given, the first
    // carrying the case's text.
    void expect_failures(std::vector<FailureCase> const&, std::vector<std::string> const& expected = { "ErrorNotice" });

    // Every recorded request, oldest first, optionally only those of one
    // method and path.
    std::vector<Recorded> recorded(std::string_view method = {}, std::string_view path = {});
    // The one recorded request of that method and path; fails the test when
    // there is not exactly one.
    Recorded only(std::string_view method, std::string_view path);
    void forget_requests();
    // The one recorded request of that method and path, once the service has
    // noted how its "large" reply body ended (waits up to 10 s).
    Recorded when_body_ended(std::string_view method, std::string_view path);

    // A fault rule, as JSON.
    void fault(std::string_view rule_json);
    // The start of one case of a table: no fault rules and no recorded
    // requests left from the one before, then the case's rule (when given).
    void begin_case(std::string_view rule_json);
    // A GET with alice's token through the control-free part of the service,
    // for checks of the state a request left behind.
    json::JsonValue get_as(std::string_view login, std::string_view path);

    // A folder of this test's own, removed when the test ends.
    std::filesystem::path scratch();

    std::unique_ptr<net::Runtime> runtime;
    std::shared_ptr<net::HttpClient> client;

private:
    std::future<void> spawn(net::RestContext, net::RestRequest);

    std::vector<std::pair<std::string, std::string>> m_tokens;
    std::filesystem::path m_scratch;
};

class RestTlsFixture : public RestFixture {
protected:
    test_support::TestServiceOptions service_options() const override { return { .tls = test_support::Tls::Valid }; }
};

}
