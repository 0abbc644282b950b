/*
 * Runs a real App on fake services, so a test can feed it network events and look at what it did
 * in return. SessionApp takes the services of a harness, puts FakeCalls in place of the call
 * subsystem, creates the App and signs in unless told not to. Each event passes through deliver(),
 * which queues it on the recording net and lets the app handle it at once; server() wraps a
 * protocol message into such an event. Call handles and tones count themselves in shared integers
 * while they live, which shows whether the app still holds one.
 */
#pragma once

// A headless App that is signed in and connected, with a recording call
// subsystem, and small builders for the events and live-session messages
// the tests feed it.

#include "app/app.h"
#include "app/testing/fakes.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace app::testing {

// A call engine that only reports what the test queues.
class FakeCallHandle final : public CallHandle {
public:
    // Counts itself in here and out in the destructor, so the integer is the number of live
    // handles: two started and one destroyed reads 1. Sharing ownership keeps the counter valid
    // even if a handle outlives the FakeCalls that made it.
    explicit FakeCallHandle(std::shared_ptr<int> alive)
        : m_alive(std::move(alive))
    {
        ++*m_alive;
    }
    ~FakeCallHandle() override { --*m_alive; }
    // The exchange leaves an empty vector behind, so a queued status is reported once and the next
    // drain returns nothing until the test queues more.
    std::vector<CallStatus> drain_status() override { return std::exchange(queued, {}); }
    void set_muted(bool) override { }

    std::vector<CallStatus> queued;

private:
    std::shared_ptr<int> m_alive;
};

class FakeTone final : public ToneOutput {
public:
    explicit FakeTone(std::shared_ptr<int> playing)
        : m_playing(std::move(playing))
    {
        ++*m_playing;
    }
    ~FakeTone() override { --*m_playing; }

private:
    std::shared_ptr<int> m_playing;
};

struct EngineStart {
    CallRole role;
    std::vector<records::IceServer> servers;
    std::string call_id;
    std::string peer_name;
    CallSignalSender signals;
    MicStart mic;
    // Not owned: the unique_ptr goes to the caller of start(), so this pointer dangles as soon as
    // that caller drops the handle.
    FakeCallHandle* handle;
};

class FakeCalls final : public CallFacade {
public:
    std::unique_ptr<CallHandle> start(CallStart request) override
    {
        auto handle = std::make_unique<FakeCallHandle>(engines_running);
        // The raw pointer is taken before the handle is returned, as ownership leaves this
        // function with it.
        starts.push_back({ request.role, std::move(request.ice_servers), std::move(request.call_id),
            std::move(request.peer_name), std::move(request.signal), request.mic, handle.get() });
        return handle;
    }
    std::unique_ptr<ToneOutput> start_ringer(bool incoming) override
    {
        ringers.push_back(incoming);
        return std::make_unique<FakeTone>(tones_playing);
    }
    void play_message_blip() override { ++blips; }
    std::optional<std::string> active_call_id() override { return std::nullopt; }
    void notify_socket_back() override { }

    std::vector<EngineStart> starts;
    std::vector<bool> ringers;
    int blips { 0 };
    // Both counters are allocated up front because handles and tones dereference them without a
    // null check.
    std::shared_ptr<int> engines_running { std::make_shared<int>(0) };
    std::shared_ptr<int> tones_playing { std::make_shared<int>(0) };
};

enum class Start {
    SignedOut,
    SignedIn,
};

// The own account is "db-1", named "Ann"; the session is connected and
// every command sent while signing in is forgotten.
struct SessionApp {
    explicit SessionApp(Start start = Start::SignedIn)
        : calls(std::make_shared<FakeCalls>())
    {
        auto services = harness.services();
        // Has to come before App::create(), which is given the services by move.
        services.calls = calls;
        app = App::create(std::move(services));
        // The first frame settles the stored-token result (none is stored).
        frame();
        if (start == Start::SignedIn)
            sign_in();
    }

    // Three steps in order: the account arrives, the connection opens, then the server confirms it
    // with the account's key. Clearing the commands last means a test sees only those it causes
    // itself.
    void sign_in(std::int32_t id = 1, std::string name = "Ann")
    {
        records::UserInfo user;
        user.id = id;
        user.name = std::move(name);
        user.role = "member";
        deliver(net::event::SignedIn { "token-1", user, "" });
        deliver(net::event::Connected {});
        server(protocol::server::Connected { records::account_user_key(id) });
        net().commands.clear();
    }

    void deliver(net::NetEvent event)
    {
        // The event is handled before this returns, so a test can check the state straight away;
        // work that belongs to a frame still needs frame().
        net().events.push_back(std::move(event));
        app->handle_net_events(gui());
    }

    void server(protocol::ServerMessage message)
    {
        deliver(net::event::ServerMessage { std::make_unique<protocol::ServerMessage>(std::move(message)) });
    }

    // One frame of the frame cycle.
    void frame() { app->logic(gui()); }

    RecordingNet& net() { return *harness.net; }
    FakeGui& gui() { return *harness.gui; }
    FakeDesktop& desktop() { return *harness.desktop; }
    ManualClock& clock() { return *harness.clock; }

    // Members are destroyed in reverse order, so the app goes first, while the calls and the
    // harness still exist. Keep app last.
    Harness harness;
    std::shared_ptr<FakeCalls> calls;
    std::unique_ptr<App> app;
};

inline records::RoomInfo room_info(std::int32_t id, std::string name)
{
    records::RoomInfo room;
    room.id = id;
    room.name = std::move(name);
    room.is_member = true;
    return room;
}

inline records::ChatEntry chat_entry(std::string id, std::string sender, std::string text, std::string ts = "")
{
    records::ChatEntry entry;
    entry.id = std::move(id);
    // Copied, because the next line moves the same string into the name; swapping the two would
    // lose the id.
    entry.sender_id = sender;
    entry.sender_name = std::move(sender);
    entry.message = std::move(text);
    entry.ts = std::move(ts);
    return entry;
}

inline records::PmEntry pm_entry(std::string id, std::string sender, std::string recipient, std::string text,
    std::string ts = "2026-01-01T10:00:00+00:00")
{
    records::PmEntry entry;
    entry.id = std::move(id);
    entry.sender_id = sender;
    entry.recipient_id = std::move(recipient);
    entry.sender_name = std::move(sender);
    entry.message = std::move(text);
    entry.ts = std::move(ts);
    return entry;
}

inline std::vector<std::string> ids_of(Timeline const& timeline)
{
    std::vector<std::string> ids;
    for (auto const& message : timeline)
        ids.push_back(message.id);
    return ids;
}

// The status text shown now, or empty.
inline std::string status_text(App const& app)
{
    return app.status.text.value_or("");
}

}
