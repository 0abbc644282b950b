// The App's calls over the real call control with a fake engine: what the
// App starts, what reaches the engine, and what the App makes of its
// reports.

#include "app/app.h"
#include "app/testing/fakes.h"
#include "call/calls.h"
#include "call/payloads.h"
#include "call/registry.h"
#include "json/writer.h"
#include "records/account.h"
#include "support/commands.h"
#include "support/diag_capture.h"
#include "support/fake_engines.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using call_testing::describe_all;
using call_testing::EngineLog;
using call_testing::FakeEngineScript;
using Strings = std::vector<std::string>;
namespace server = protocol::server;
namespace client = protocol::client;

// A signed-in, connected App ("Ann", db-1) whose call facade is call
// control over its own registry, with the engine given.
struct CallApp {
    // Call control has to be in the services before the App is created, since they are moved into
    // it. The App is then brought to the state the tests start from in order: a first frame,
    // sign-in, connection, and the server's message with the user's key.
    explicit CallApp(FakeEngineScript script = {})
    {
        call_testing::capture_diagnostics();
        auto services = harness.services();
        services.calls = std::make_shared<call::Calls>(
            call::CallsOptions { &registry, harness.gui, { call_testing::fake_engine(engine, std::move(script)) } });
        app = app::App::create(std::move(services));
        app->logic(gui());
        records::UserInfo user;
        user.id = 1;
        user.name = "Ann";
        user.role = "member";
        deliver(net::event::SignedIn { "token-1", user, "" });
        deliver(net::event::Connected {});
        server(server::Connected { records::account_user_key(1) });
        // Drops what sign-in and connecting sent, so that the tests count just the commands their
        // own steps cause.
        net().commands.clear();
    }

    void deliver(net::NetEvent event)
    {
        // Queues the event and has the App drain the queue at once, on the test's thread, so no
        // frame is needed for the App to see it.
        net().events.push_back(std::move(event));
        app->handle_net_events(gui());
    }

    // As the network thread does: routing first, then the App.
    void server(protocol::ServerMessage message)
    {
        // The registry has to read the message first, because the next statement moves it into the
        // event.
        registry.route_server_message(message);
        deliver(net::event::ServerMessage { std::make_unique<protocol::ServerMessage>(std::move(message)) });
    }

    // Tests call this before accepting or after starting a call, so the servers may arrive on
    // either side of that step.
    void hold_ice_servers()
    {
        deliver(net::event::IceServers { { records::IceServer { { "stun:stun.test:3478" }, "", "" } } });
    }

    // Frames until the condition holds or 10 s have passed.
    bool frames_until(std::function<bool()> const& done)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            // The frame runs before the check, because the App takes up the engine's reports in
            // its frames. The short sleep below gives the engine time to produce them.
            app->logic(gui());
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    app::testing::RecordingNet& net() { return *harness.net; }
    app::testing::FakeGui& gui() { return *harness.gui; }

    // Members are destroyed in reverse order, so the App goes before the registry, whose address
    // its call control was given.
    app::testing::Harness harness;
    call::Registry registry;
    std::shared_ptr<EngineLog> engine = std::make_shared<EngineLog>();
    std::unique_ptr<app::App> app;
};

TEST(CallApp, AcceptedIncomingCallGetsTheSignalsThatCameWithTheRing)
{
    CallApp s({ .report = { call::status::Connected {} } });
    // The offer and the ice candidate arrive while the call is still ringing, with no engine to
    // take them. They must be held and handed over in order once the call is accepted.
    s.server(server::CallIncoming { "c-7", { "db-2", "Bo", std::nullopt } });
    s.server(server::CallSignal { "c-7", "offer", json::JsonValue::object({ { "sdp", "v=0" }, { "type", "offer" } }) });
    s.server(server::CallSignal { "c-7", "ice", json::JsonValue::object({ { "candidate", "candidate:1" } }) });
    s.hold_ice_servers();
    // Having ICE servers does not start the engine: an incoming call waits for the user to accept.
    EXPECT_FALSE(s.engine->started);

    s.app->accept_call(s.gui());
    ASSERT_TRUE(s.frames_until([&] { return s.app->call && s.app->call->phase == app::CallPhase::Connected; }));
    EXPECT_EQ(s.engine->role, call::CallRole::Callee);
    EXPECT_EQ(s.registry.active_call_id(), "c-7");

    // The mute button reaches the engine after the held signals.
    s.app->call->handle->set_muted(true);
    s.app->hang_up();
    // Waits for the engine to finish before its log is read; the hangup might otherwise not be
    // recorded yet. The log is then read under its mutex, since the engine writes to it too.
    ASSERT_TRUE(s.engine->wait_ended());
    {
        std::lock_guard lock(s.engine->mutex);
        EXPECT_EQ(describe_all(s.engine->commands),
            (Strings { "sdp offer v=0", R"(ice {"candidate":"candidate:1"})", "muted true", "hangup" }));
    }
    EXPECT_EQ(s.registry.active_call_id(), std::nullopt);
    // Hanging up tells both sides: the engine got its "hangup" command above, and the server gets
    // exactly one message.
    EXPECT_EQ(s.net().messages<client::CallHangup>().size(), 1u);
}

TEST(CallApp, EngineSignalsLeaveAsCallSignalsOfTheCall)
{
    CallApp s({ .signals = { { "offer", call::description_payload("offer", "v=0") },
                    { "ice", call::candidate_payload("candidate:1 1 udp 1 198.18.0.1 9 typ host") } } });
    s.app->start_call("db-2", s.gui());
    // For an outgoing call the id is not known beforehand, so it is read from the App and used in
    // the server's answer.
    auto id = s.app->call->call_id;
    s.hold_ice_servers();
    // The callee's acceptance is the last thing the engine waits for here, after the ICE servers.
    s.server(server::CallAccepted { id });
    ASSERT_TRUE(s.engine->wait_started());
    EXPECT_EQ(s.engine->role, call::CallRole::Caller);
    ASSERT_TRUE(s.frames_until([&] { return s.net().messages<client::CallSignal>().size() == 2; }));
    auto sent = s.net().messages<client::CallSignal>();
    EXPECT_EQ(sent[0].call_id, id);
    EXPECT_EQ(sent[0].kind, "offer");
    // Comparing the JSON text also fixes the key order and the fields filled in around a bare
    // candidate: index 0, an empty sdpMid and a null usernameFragment.
    EXPECT_EQ(json::to_json_text(sent[0].data), R"({"sdp":"v=0","type":"offer"})");
    EXPECT_EQ(sent[1].kind, "ice");
    EXPECT_EQ(json::to_json_text(sent[1].data),
        R"({"candidate":"candidate:1 1 udp 1 198.18.0.1 9 typ host","sdpMLineIndex":0,"sdpMid":"","usernameFragment":null})");
}

TEST(CallApp, EngineFailureEndsTheCallAsTheAppShowsIt)
{
    struct Case {
        char const* reason;
        char const* shown;
    };
    // The audio failure is shown with its reason in brackets, while the lost connection gets a
    // general sentence without it.
    Case const cases[] = {
        { "audio: no microphone", "The call could not use the microphone (audio: no microphone)." },
        { "connection lost", "The call could not connect." },
    };
    for (auto const& c : cases) {
        // A fresh App for each reason, so that the status text and the hangup count cannot come
        // from the case before.
        CallApp s({ .error = c.reason, .return_at_once = true });
        s.server(server::CallIncoming { "c-8", { "db-2", "Bo", std::nullopt } });
        s.hold_ice_servers();
        s.app->accept_call(s.gui());
        ASSERT_TRUE(s.frames_until([&] { return !s.app->call; })) << c.reason;
        EXPECT_EQ(s.app->status.text.value_or(""), c.shown);
        // The other side must still be told, even though the engine ended by itself and nobody
        // pressed hang up.
        EXPECT_EQ(s.net().messages<client::CallHangup>().size(), 1u);
        EXPECT_EQ(s.registry.active_call_id(), std::nullopt);
    }
}

TEST(CallApp, ACallLetGoBeforeItsEngineLeavesNoSignalsBehind)
{
    CallApp s;
    s.server(server::CallIncoming { "c-9", { "db-2", "Bo", std::nullopt } });
    s.server(server::CallSignal { "c-9", "offer", json::JsonValue::object({ { "sdp", "v=0" } }) });
    EXPECT_EQ(s.registry.pending().size(), 1u);
    // Declining has to clear what the registry held for the ring as well as send the rejection;
    // otherwise the offer would remain for a call that no engine will take.
    s.app->decline_call();
    EXPECT_TRUE(s.registry.pending().empty());
    EXPECT_EQ(s.net().messages<client::CallReject>().size(), 1u);
    EXPECT_FALSE(s.engine->started);
}

TEST(CallApp, WithoutEngineEntryTheCallWaitsToConnect)
{
    app::testing::Harness harness;
    call::Registry registry;
    // With an empty engine list, start returns null and must not leave the call registered as
    // active.
    call::Calls calls({ &registry, harness.gui, {} });
    EXPECT_EQ(calls.start({ call::CallRole::Caller, {}, "c-1", "Bo", nullptr }), nullptr);
    EXPECT_EQ(registry.active_call_id(), std::nullopt);
}

}
