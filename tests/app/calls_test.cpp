/*
 * These tests take voice calls through placing, ringing, connecting and ending, with fakes for the
 * network, the clock, the tones and the call engine. Server messages and user actions change the
 * one call the app can hold, and the tests read the commands sent, the tones playing and the
 * engine starts recorded. An engine needs both an accepted call and a list of ICE servers, in
 * whichever order they come, and many tests differ only in that order. What the engine reports is
 * picked up by running a frame.
 */
#include "session_helpers.h"

#include <thread>

namespace app::testing {
namespace {

namespace client = protocol::client;
namespace server = protocol::server;

// Delivers a list with one TURN server, as the network would. Called before a call is accepted it
// lets the engine start right then; called afterwards it is the event that starts it.
void hold_ice_servers(SessionApp& s)
{
    s.deliver(net::event::IceServers { { records::IceServer { { "turn:relay.test:3478" }, "u", "c" } } });
}

TEST(CallPlacing, RefusalsAndGuestsSendNothing)
{
    SessionApp s;
    s.app->account.connection_state = ConnectionState::Connecting;
    s.app->start_call("db-2", s.gui());
    EXPECT_EQ(status_text(*s.app), "Not connected \u2014 try again in a moment.");
    EXPECT_FALSE(s.app->call);

    s.app->account.connection_state = ConnectionState::Connected;
    // A guest can't be called: no call is created, and the check on the commands below covers this
    // attempt as well as the one made while connecting.
    s.app->start_call("guest", s.gui());
    EXPECT_FALSE(s.app->call);
    EXPECT_TRUE(s.net().commands.empty());

    s.app->start_call("db-2", s.gui());
    ASSERT_TRUE(s.app->call);
    // Drops the commands of the first call, so whatever is found afterwards would come from the
    // refused second one.
    s.net().commands.clear();
    s.app->start_call("db-3", s.gui());
    EXPECT_EQ(status_text(*s.app), "You are already in a call.");
    EXPECT_EQ(s.app->call->peer_key, "db-2");
    EXPECT_TRUE(s.net().commands.empty());
}

TEST(CallPlacing, InvitesWithAUniqueIdAndTheRingBackTone)
{
    SessionApp s;
    // The name shown for the call is taken from the conversation list, since only the peer's key
    // is passed to start_call.
    s.app->conversation_entry("db-2").peer_name = "Bo";
    s.app->start_call("db-2", s.gui());
    auto first = s.app->call->call_id;
    EXPECT_EQ(s.app->call->peer_name, "Bo");
    EXPECT_EQ(s.app->call->phase, CallPhase::Calling);
    EXPECT_TRUE(s.app->call->outgoing);
    // False is the tone the caller hears while waiting; an incoming call records true here.
    EXPECT_EQ(s.calls->ringers, (std::vector<bool> { false }));
    auto invites = s.net().messages<client::CallInvite>();
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_EQ(invites[0].to, "db-2");
    EXPECT_EQ(invites[0].call_id, first);
    // No servers are held yet, so placing the call also asks for them, without waiting for the
    // peer to answer.
    EXPECT_EQ(s.net().requests<net::rest::LoadIceServers>().size(), 1u);

    // A second call in the same millisecond still gets its own id.
    s.app->hang_up();
    // The test clock has not moved, so the time inside the id cannot tell the two calls apart; the
    // part after it has to.
    s.app->start_call("db-2", s.gui());
    EXPECT_NE(s.app->call->call_id, first);
    // "c-", the 13 digits of the clock's milliseconds and a dash make 16 characters. What follows
    // them is not fixed, so it is left out of the comparison.
    EXPECT_EQ(first.substr(0, 16), "c-1767225600000-");
}

TEST(CallPlacing, IceServersAreAskedForAgainFromTheirThreeThousandthSecond)
{
    struct Case {
        int age_seconds;
        std::size_t asked;
    };
    // At 2999 seconds the list is still good and nothing is requested; at 3000 it counts as old,
    // so the limit itself already belongs to the refresh.
    for (auto c : { Case { 2999, 0 }, Case { 3000, 1 } }) {
        SessionApp s;
        hold_ice_servers(s);
        s.clock().advance(std::chrono::seconds(c.age_seconds));
        s.app->start_call("db-2", s.gui());
        EXPECT_EQ(s.net().requests<net::rest::LoadIceServers>().size(), c.asked) << c.age_seconds;
    }
}

TEST(CallFlow, OutgoingCallStartsTheEngineWhenAcceptedWithServersKnown)
{
    SessionApp s;
    s.app->start_call("db-2", s.gui());
    auto id = s.app->call->call_id;
    // Another call's answer changes nothing.
    s.server(server::CallAccepted { "other" });
    EXPECT_EQ(s.app->call->phase, CallPhase::Calling);

    // Accepting moves the call on and silences the tone at once, but the engine has to wait
    // because no servers are known yet.
    s.server(server::CallAccepted { id });
    EXPECT_EQ(s.app->call->phase, CallPhase::Connecting);
    EXPECT_TRUE(s.app->call->accepted);
    EXPECT_EQ(*s.calls->tones_playing, 0);
    EXPECT_TRUE(s.calls->starts.empty());

    // The servers were the last thing missing, so their arrival starts the engine, in the role of
    // the side that placed the call.
    hold_ice_servers(s);
    ASSERT_EQ(s.calls->starts.size(), 1u);
    EXPECT_EQ(s.calls->starts[0].role, CallRole::Caller);
    EXPECT_EQ(s.calls->starts[0].call_id, id);
    EXPECT_EQ(s.calls->starts[0].mic, MicStart::Live);
    // Starting again while it runs does nothing.
    s.app->start_call_engine(s.gui());
    // A refreshed list during a call must not start a second engine for it.
    hold_ice_servers(s);
    EXPECT_EQ(s.calls->starts.size(), 1u);
}

TEST(CallFlow, IncomingCallAcceptedBeforeTheServersArrive)
{
    SessionApp s;
    // The window has no focus, so the call has to reach a user who is looking elsewhere: by a
    // toast, a critical attention request and, one frame later, a command to focus the window.
    s.gui().focused = false;
    s.server(server::CallIncoming { "c-9", { "db-2", "Bo", std::nullopt } });
    ASSERT_TRUE(s.app->call);
    EXPECT_EQ(s.app->call->phase, CallPhase::Ringing);
    EXPECT_EQ(s.app->call->peer_name, "Bo");
    EXPECT_EQ(s.calls->ringers, (std::vector<bool> { true }));
    ASSERT_EQ(s.desktop().toasts.size(), 1u);
    EXPECT_EQ(s.desktop().toasts[0].body, "Incoming voice call");
    EXPECT_EQ(s.gui().attention_requests.back(), Attention::Critical);
    // The window comes forward on the next frame.
    s.frame();
    EXPECT_TRUE(std::holds_alternative<viewport::Focus>(s.gui().viewport_commands.back()));

    s.app->accept_call(s.gui());
    // The answer goes out immediately and does not wait for the servers, so the caller is not left
    // ringing while they load.
    EXPECT_EQ(s.net().messages<client::CallAccept>().size(), 1u);
    EXPECT_EQ(*s.calls->tones_playing, 0);
    EXPECT_TRUE(s.calls->starts.empty());
    hold_ice_servers(s);
    ASSERT_EQ(s.calls->starts.size(), 1u);
    EXPECT_EQ(s.calls->starts[0].role, CallRole::Callee);
}

TEST(CallFlow, MutePressedBeforeTheEngineRunsHoldsFromItsStart)
{
    // Both ways of waiting for the engine: the callee for the servers,
    // the caller for the answer.
    for (auto role : { CallRole::Callee, CallRole::Caller }) {
        SessionApp s;
        if (role == CallRole::Callee) {
            s.server(server::CallIncoming { "c-9", { "db-2", "Bo", std::nullopt } });
            s.app->accept_call(s.gui());
        } else {
            s.app->start_call("db-2", s.gui());
        }
        ASSERT_TRUE(s.app->call);
        // As the banner's button does while there is no engine yet.
        s.app->call->muted = true;
        if (role == CallRole::Caller)
            s.server(server::CallAccepted { s.app->call->call_id });
        // For both roles this is the last thing the engine waits for. The mute was set before it,
        // so the microphone must be muted from the very start and not live for a moment first.
        hold_ice_servers(s);
        ASSERT_EQ(s.calls->starts.size(), 1u);
        EXPECT_EQ(s.calls->starts[0].mic, MicStart::Muted);
    }
}

TEST(CallFlow, ASecondIncomingCallIsIgnored)
{
    SessionApp s;
    s.app->start_call("db-2", s.gui());
    s.server(server::CallIncoming { "c-9", { "db-3", "Cy", std::nullopt } });
    // The call in progress keeps its peer, and no toast is shown for the one that was ignored.
    EXPECT_EQ(s.app->call->peer_key, "db-2");
    EXPECT_TRUE(s.desktop().toasts.empty());
}

TEST(CallFlow, HangingUpDeclinesARingingCallAndEndsAnyOther)
{
    struct Case {
        bool incoming;
        bool accepted;
        bool reject;
    };
    // An incoming call that still rings is declined with CallReject. An outgoing call and an
    // incoming one that was accepted both end with CallHangup, so one or the other is sent, not
    // both.
    for (auto c : { Case { true, false, true }, Case { false, false, false }, Case { true, true, false } }) {
        SessionApp s;
        if (c.incoming)
            s.server(server::CallIncoming { "c-9", { "db-2", "Bo", std::nullopt } });
        else
            s.app->start_call("db-2", s.gui());
        if (c.accepted)
            s.app->accept_call(s.gui());
        // Removes the invite or the accept sent while setting up, so only what hang_up sends is
        // counted.
        s.net().commands.clear();
        s.app->hang_up();
        EXPECT_FALSE(s.app->call);
        EXPECT_EQ(s.net().messages<client::CallReject>().size(), c.reject ? 1u : 0u);
        EXPECT_EQ(s.net().messages<client::CallHangup>().size(), c.reject ? 0u : 1u);
        EXPECT_EQ(*s.calls->tones_playing, 0);
    }
}

// With no call at all, the three actions send nothing. With an outgoing call, accepting and
// declining are still ignored, because they require the ringing phase that only an incoming call
// has here.
TEST(CallFlow, DeclineAndAcceptOnlyApplyToARingingCall)
{
    SessionApp s;
    s.app->decline_call();
    s.app->accept_call(s.gui());
    s.app->hang_up();
    EXPECT_TRUE(s.net().commands.empty());
    s.app->start_call("db-2", s.gui());
    s.net().commands.clear();
    s.app->decline_call();
    s.app->accept_call(s.gui());
    EXPECT_TRUE(s.net().commands.empty());
    EXPECT_EQ(s.app->call->phase, CallPhase::Calling);
}

TEST(CallFlow, ServiceOutcomesEndTheCallWithTheirTexts)
{
    struct Case {
        char const* reason;
        bool outgoing;
        bool connected;
        char const* shown;
    };
    // The text depends on more than the reason. A hang-up is reported only once the call was
    // connected, and a timeout only to the caller. A reason that is not known still ends the call,
    // but shows nothing.
    for (auto c : { Case { "hangup", true, true, "Call ended." }, Case { "hangup", true, false, "" },
             Case { "hangup", false, false, "" }, Case { "timeout", true, false, "No answer." },
             Case { "timeout", false, false, "" }, Case { "unavailable", false, false, "That call is no longer available." },
             Case { "not_allowed", true, false,
                 "You can call people in your contacts, or who share a private room with you." },
             Case { "disconnected", true, true, "The call dropped." }, Case { "odd", true, true, "" } }) {
        SessionApp s;
        std::string id = "c-9";
        if (c.outgoing) {
            s.app->start_call("db-2", s.gui());
            // The app makes up the id of an outgoing call, so it has to be read back; an end that
            // carries another id would not apply to this call.
            id = s.app->call->call_id;
        } else {
            s.server(server::CallIncoming { id, { "db-2", "Bo", std::nullopt } });
        }
        // The phase is set directly, which gives a connected call without running an engine.
        if (c.connected)
            s.app->call->phase = CallPhase::Connected;
        s.server(server::CallEnded { id, c.reason });
        EXPECT_FALSE(s.app->call) << c.reason;
        EXPECT_EQ(status_text(*s.app), c.shown) << c.reason << c.outgoing << c.connected;
    }
}

TEST(CallFlow, RejectedBusyAndAnsweredElsewhere)
{
    struct Case {
        protocol::ServerMessage message;
        char const* shown;
    };
    std::vector<Case> cases;
    cases.push_back({ server::CallRejected { "c-9" }, "The call was declined." });
    cases.push_back({ server::CallBusy { "c-9" }, "They are on another call." });
    cases.push_back({ server::CallAnsweredElsewhere { "c-9" }, "" });
    for (auto& c : cases) {
        // Each message is sent twice to the same ringing call: first with a foreign id, which must
        // leave the call alone, then with its own, which ends it.
        SessionApp s;
        s.server(server::CallIncoming { "c-9", { "db-2", "Bo", std::nullopt } });
        auto other = c.message;
        // The message type is a variant, and this code is compiled for each kind it can hold. The
        // requires check removes the assignment for kinds without a call id, which would not
        // compile otherwise.
        std::visit([](auto& m) {
            if constexpr (requires { m.call_id; })
                m.call_id = "c-other";
        },
            other);
        s.server(other);
        EXPECT_TRUE(s.app->call);
        s.server(c.message);
        EXPECT_FALSE(s.app->call);
        EXPECT_EQ(status_text(*s.app), c.shown);
    }
}

TEST(CallEngine, StatusesMoveThePhaseAndAnEndTellsThePeer)
{
    SessionApp s;
    // The servers are held before the call is placed, so accepting it is enough to start the
    // engine.
    hold_ice_servers(s);
    s.app->start_call("db-2", s.gui());
    s.server(server::CallAccepted { s.app->call->call_id });
    ASSERT_EQ(s.calls->starts.size(), 1u);
    // The tests queue statuses on this handle, and the next frame reads them. It belongs to the
    // running engine, so it must not be used after the call has ended.
    auto* engine = s.calls->starts[0].handle;

    // A loss before the first connection is no step back: the call simply stays in the connecting
    // phase.
    engine->queued = { call_status::Lost {} };
    s.frame();
    EXPECT_EQ(s.app->call->phase, CallPhase::Connecting);
    engine->queued = { call_status::Connected {} };
    s.frame();
    EXPECT_EQ(s.app->call->phase, CallPhase::Connected);
    auto connected_at = s.app->call->connected_at;
    ASSERT_TRUE(connected_at);

    // While connected and quiet, the call bar's clock keeps ticking.
    s.gui().delayed_repaints.clear();
    s.frame();
    EXPECT_NE(std::find(s.gui().delayed_repaints.begin(), s.gui().delayed_repaints.end(),
                  std::chrono::milliseconds(500)),
        s.gui().delayed_repaints.end());

    // Three seconds pass so that a restarted clock would show. After a loss and a reconnection in
    // one frame the start time is unchanged, so the duration shown covers the whole call.
    s.clock().advance(std::chrono::seconds(3));
    engine->queued = { call_status::Lost {}, call_status::Connected {} };
    s.frame();
    EXPECT_EQ(s.app->call->connected_at, connected_at);

    s.net().commands.clear();
    // Two ends arrive in the same frame. The peer is told just once, and the text shown comes from
    // the second, whose "audio:" reason points to the microphone.
    engine->queued = { call_status::Ended { "ice failed" }, call_status::Ended { "audio: no device" } };
    s.frame();
    EXPECT_FALSE(s.app->call);
    EXPECT_EQ(*s.calls->engines_running, 0);
    EXPECT_EQ(s.net().messages<client::CallHangup>().size(), 1u);
    EXPECT_EQ(status_text(*s.app), "The call could not use the microphone (audio: no device).");
}

TEST(CallEngine, AnyOtherEndReasonCannotConnect)
{
    SessionApp s;
    hold_ice_servers(s);
    s.server(server::CallIncoming { "c-9", { "db-2", "Bo", std::nullopt } });
    s.app->accept_call(s.gui());
    // This reason has no "audio:" in front, so the general text is shown and the reason itself is
    // not.
    s.calls->starts[0].handle->queued = { call_status::Ended { "ice failed" } };
    s.frame();
    EXPECT_EQ(status_text(*s.app), "The call could not connect.");
}

TEST(CallEngine, SignalsLeaveAsCallSignalsUntilTheCallIsDropped)
{
    SessionApp s;
    hold_ice_servers(s);
    s.server(server::CallIncoming { "c-9", { "db-2", "Bo", std::nullopt } });
    s.app->accept_call(s.gui());
    // Keeps a copy of the callback, so that it can still be called after the call is gone, as a
    // slow engine thread might do.
    auto signals = s.calls->starts.at(0).signals;
    s.net().commands.clear();

    // The engine calls from its own thread.
    std::thread engine_thread([&] { signals("offer", json::JsonValue(std::string("sdp"))); });
    // The thread must have finished before the frame runs, so that its signal is already waiting
    // to be sent.
    engine_thread.join();
    s.frame();
    auto sent = s.net().messages<client::CallSignal>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].call_id, "c-9");
    EXPECT_EQ(sent[0].kind, "offer");

    // A signal that comes after hanging up must be dropped, or the server would get one for a call
    // that is over. The count therefore stays at one.
    s.app->hang_up();
    signals("ice", json::JsonValue(std::string("late")));
    s.frame();
    EXPECT_EQ(s.net().messages<client::CallSignal>().size(), 1u);
}

TEST(CallEngine, ReconnectResumesEveryCallButOneThatStillRings)
{
    struct Case {
        bool outgoing;
        std::size_t resumes;
    };
    // An outgoing call asks to resume even before it is answered. An incoming one that still rings
    // has not been accepted on this side, so there is nothing to resume.
    for (auto c : { Case { true, 1 }, Case { false, 0 } }) {
        SessionApp s;
        if (c.outgoing)
            s.app->start_call("db-2", s.gui());
        else
            s.server(server::CallIncoming { "c-9", { "db-2", "Bo", std::nullopt } });
        // Losing the connection must not end the call by itself, or there would be nothing left to
        // resume when it returns.
        s.deliver(net::event::Disconnected { "x" });
        s.deliver(net::event::Connected {});
        EXPECT_EQ(s.net().messages<client::CallResume>().size(), c.resumes);
    }
}

TEST(CallEngine, EmptyIceServerListBecomesOnePublicStunServer)
{
    SessionApp s;
    // An empty list would leave the engine without any server, so it is replaced by a single one.
    // The checks cover its scheme, its port and the absence of credentials, but not the host name.
    s.deliver(net::event::IceServers { {} });
    ASSERT_TRUE(s.app->account.ice_servers);
    ASSERT_EQ(s.app->account.ice_servers->servers.size(), 1u);
    auto const& stun = s.app->account.ice_servers->servers[0];
    ASSERT_EQ(stun.urls.size(), 1u);
    EXPECT_TRUE(stun.urls[0].starts_with("stun:"));
    EXPECT_TRUE(stun.urls[0].ends_with(":19302"));
    EXPECT_TRUE(stun.username.empty());
    EXPECT_TRUE(stun.credential.empty());
}

}
}
