/*
 * Drives call::start with a fake engine and checks four results: the statuses drained from the
 * handle, the diagnostics captured under the call id, the registry's active call and the number of
 * repaint requests. The fixture holds the registry, the repaint counter and the engine log, and
 * each test takes fresh call ids from it. Since an engine runs on a thread of its own, a test
 * first waits on the log or on a diagnostic such as "engine_end" and only then asserts. Resetting
 * the handle plays the part of the app letting go of the call.
 */
#include "call/start.h"

#include "call/registry.h"
#include "support/commands.h"
#include "support/diag_capture.h"
#include "support/fake_engines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using call_testing::describe_all;
using call_testing::EngineLog;
using call_testing::fake_engine;
using call_testing::FakeEngineScript;
using Strings = std::vector<std::string>;

// The count is atomic because a repaint can be requested on the call thread while the test thread
// reads it.
class CountingRepaint final : public net::Gui {
public:
    void request_repaint() override { ++count; }
    std::atomic<int> count { 0 };
};

struct CallStart : ::testing::Test {
    // The capture queue has to be in place before a call starts, or its first diagnostics would go
    // elsewhere. Repeating this for each test is harmless, as the setup runs once per process.
    void SetUp() override { call_testing::capture_diagnostics(); }

    // A fresh call id per use, so that diagnostics of earlier tests in the
    // same process never mix in.
    std::string next_id()
    {
        // Static, because gtest builds a new fixture for each test: a plain member would hand out
        // "start-1" again every time.
        static std::atomic<int> counter { 0 };
        return "start-" + std::to_string(++counter);
    }

    call::CallRequest request(std::string call_id, call::CallRole role = call::CallRole::Caller)
    {
        // One server entry with one STUN address: this is where the expected "stun":1 and the
        // engine's ice_server_count of 1 come from. The final callback discards what it is given.
        return call::CallRequest {
            role,
            { records::IceServer { { "stun:stun.example.test:3478" }, "", "" } },
            repaint,
            std::move(call_id),
            [](std::string, json::JsonValue) { },
        };
    }

    // Waits for the statuses the engine reported, up to `count` of them.
    std::vector<call::CallStatus> statuses(call::CallHandle& handle, std::size_t count)
    {
        // Polls every 2 ms for at most 10 seconds and then returns what it has, so a missing
        // status gives a short vector, not a hang. Check the size before indexing. Each drain is
        // kept whole, so the result can also be longer than `count`.
        std::vector<call::CallStatus> got;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.size() < count && std::chrono::steady_clock::now() < until) {
            for (auto& status : handle.drain_status())
                got.push_back(std::move(status));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return got;
    }

    // Shared, like the engine log below, so that a call thread still finishing can hold on to it
    // after the fixture is gone.
    std::shared_ptr<CountingRepaint> repaint = std::make_shared<CountingRepaint>();
    // Handles are locals of the test bodies, so they are destroyed before this member.
    call::Registry registry;
    std::shared_ptr<EngineLog> engine = std::make_shared<EngineLog>();
};

std::string ended_reason(call::CallStatus const& status)
{
    auto const* ended = std::get_if<call::status::Ended>(&status);
    return ended ? ended->reason : "(not ended)";
}

TEST_F(CallStart, EngineStartReportNamesRoleServersAndPlatform)
{
    auto id = next_id();
    // With return_at_once the engine ends without a Hangup, so "engine_end" arrives while the
    // handle is still held.
    auto handle = call::start(registry, request(id), { fake_engine(engine, { .return_at_once = true }) });
    auto diags = call_testing::wait_for_diag(id, "engine_end");
    ASSERT_FALSE(diags.empty());
    // The data is compared as text, so key order and spacing count too. A change to a shared
    // value, such as the version, has to be made here and in the callee's expectation below.
    EXPECT_EQ(diags[0],
        (call_testing::Diag { "engine_start",
            R"({"ice_servers":{"stun":1,"turn":0,"turns":0},"model":"","platform":"linux","role":"Caller","version":"0.1.30"})" }));

    auto callee_id = next_id();
    auto callee_request = request(callee_id, call::CallRole::Callee);
    // Without servers the report still carries all three counters, each at 0.
    callee_request.ice_servers.clear();
    auto callee = call::start(registry, std::move(callee_request), { fake_engine(engine, { .return_at_once = true }) });
    diags = call_testing::wait_for_diag(callee_id, "engine_end");
    ASSERT_FALSE(diags.empty());
    EXPECT_EQ(diags[0].data,
        R"({"ice_servers":{"stun":0,"turn":0,"turns":0},"model":"","platform":"linux","role":"Callee","version":"0.1.30"})");
}

TEST_F(CallStart, EngineRunsOnItsOwnThreadWithWhatItWasGiven)
{
    auto id = next_id();
    auto handle = call::start(registry, request(id, call::CallRole::Callee), { fake_engine(engine) });
    // The log's fields are filled in the same locked block that sets `started`, so once this
    // returns they are all readable.
    ASSERT_TRUE(engine->wait_started());
    {
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->thread_name, "moravine-call");
        EXPECT_EQ(engine->call_id, id);
        EXPECT_EQ(engine->role, call::CallRole::Callee);
        EXPECT_EQ(engine->ice_server_count, 1u);
    }
    // The engine is still blocked reading commands here, so this checks the slot of a running
    // call.
    EXPECT_EQ(registry.active_call_id(), id);
}

TEST_F(CallStart, HeldSignalsComeBeforeTheAppsCommandsAndReleaseHangsUp)
{
    auto id = next_id();
    // Both signals are routed before the call exists, so the registry has to hold them for this id
    // until call::start. The null candidate is what later reads as "ice null".
    registry.route_server_message(protocol::server::CallSignal { id, "offer", json::JsonValue::object({ { "sdp", "v=0" } }) });
    registry.route_server_message(protocol::server::CallSignal { id, "ice", nullptr });
    auto handle = call::start(registry, request(id), { fake_engine(engine, { .report = { call::status::Connected {} } }) });
    handle->set_muted(true);
    auto got = statuses(*handle, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<call::status::Connected>(got[0]));
    EXPECT_GE(repaint->count.load(), 1);

    // Letting go is what queues the final "hangup". The fake stops reading at that command, so
    // after wait_ended the command list no longer changes.
    handle.reset();
    ASSERT_TRUE(engine->wait_ended());
    EXPECT_EQ(registry.active_call_id(), std::nullopt);
    {
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(describe_all(engine->commands), (Strings { "sdp offer v=0", "ice null", "muted true", "hangup" }));
    }
    // An orderly end reports no failure and no status, and "engine_end" still goes out.
    EXPECT_EQ(call_testing::events_of(call_testing::wait_for_diag(id, "engine_end")),
        (Strings { "engine_start", "engine_end" }));
}

TEST_F(CallStart, EngineErrorIsReportedThenTheEndFollows)
{
    auto id = next_id();
    auto handle = call::start(registry, request(id),
        { fake_engine(engine, { .error = "audio: no microphone", .return_at_once = true }) });
    // The engine's error text comes back unchanged as the reason of an Ended status, and again in
    // the "failed" diagnostic.
    auto got = statuses(*handle, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(ended_reason(got[0]), "audio: no microphone");
    auto diags = call_testing::wait_for_diag(id, "engine_end");
    // The first entry borrows its data from the result itself, so only its event name is checked
    // here. The empty() guard avoids indexing a result that never came.
    EXPECT_EQ(diags,
        (std::vector<call_testing::Diag> {
            { "engine_start", diags.empty() ? "" : diags[0].data },
            { "failed", R"({"error":"audio: no microphone"})" },
            { "engine_end", "null" },
        }));
    EXPECT_EQ(repaint->count.load(), 1);
    // Once the engine is gone the handle keeps returning nothing.
    EXPECT_TRUE(handle->drain_status().empty());
    EXPECT_TRUE(handle->drain_status().empty());
    // The slot keeps the ended call until the App lets it go.
    EXPECT_EQ(registry.active_call_id(), id);
    handle.reset();
    EXPECT_EQ(registry.active_call_id(), std::nullopt);
}

TEST_F(CallStart, ErrorAfterTheAppLetGoIsDroppedWithoutRedraw)
{
    auto id = next_id();
    // Without return_at_once the engine blocks until the handle is reset, which guarantees that
    // its error comes after the app has let go.
    auto handle = call::start(registry, request(id), { fake_engine(engine, { .error = "ice failed" }) });
    ASSERT_TRUE(engine->wait_started());
    handle.reset();
    ASSERT_TRUE(engine->wait_ended());
    auto events = call_testing::events_of(call_testing::wait_for_diag(id, "engine_end"));
    EXPECT_EQ(events, (Strings { "engine_start", "failed", "engine_end" }));
    // The script reports no statuses, so any redraw counted here could only come from the late
    // error.
    EXPECT_EQ(repaint->count.load(), 0);
}

TEST_F(CallStart, CallThreadThatCannotBeMadeEndsOnlyThatCall)
{
    auto id = next_id();
    call::StartOptions options { fake_engine(engine) };
    // Fails without running the function it was given, so the fake engine never starts and the
    // shared log stays untouched for the second call below.
    options.spawn_thread = [](std::string name, std::function<void()>) -> util::Expected<void, std::string> {
        EXPECT_EQ(name, "moravine-call");
        return util::unexpected(std::string("Resource temporarily unavailable"));
    };
    auto handle = call::start(registry, request(id), options);
    ASSERT_TRUE(handle);
    // Reported at once, before call::start returns.
    auto got = handle->drain_status();
    // Drained once without polling: a status that came later would fail here.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(ended_reason(got[0]), "call thread: Resource temporarily unavailable");
    handle.reset();
    EXPECT_EQ(registry.active_call_id(), std::nullopt);

    // The next call starts normally.
    auto next = next_id();
    auto working = call::start(registry, request(next), { fake_engine(engine, { .return_at_once = true }) });
    EXPECT_EQ(call_testing::events_of(call_testing::wait_for_diag(next, "engine_end")),
        (Strings { "engine_start", "engine_end" }));
}

TEST_F(CallStart, ServiceEndMessageStopsTheEngineAndReleaseAfterwardsLeavesTheSlotAlone)
{
    auto id = next_id();
    auto handle = call::start(registry, request(id), { fake_engine(engine) });
    ASSERT_TRUE(engine->wait_started());
    // The slot is freed by this message while the app still holds its handle.
    registry.route_server_message(protocol::server::CallEnded { id, "hangup" });
    ASSERT_TRUE(engine->wait_ended());
    EXPECT_EQ(registry.active_call_id(), std::nullopt);

    auto later_id = next_id();
    // A log of its own is needed, because the first one already has `ended` set and holds the
    // earlier call's commands.
    auto later_engine = std::make_shared<EngineLog>();
    auto later = call::start(registry, request(later_id), { fake_engine(later_engine) });
    // The old handle goes while another call owns the slot, so its release must neither clear that
    // slot nor send a hangup to the later engine.
    handle.reset();
    EXPECT_EQ(registry.active_call_id(), later_id);
    // Declared after `later`, so the lock is released first. The other way round, the later engine
    // would need this mutex to log its hangup while the test still held it.
    std::lock_guard lock(later_engine->mutex);
    EXPECT_TRUE(later_engine->commands.empty());
}

}
