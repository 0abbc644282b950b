/*
 * Lets a test play a whole call without waiting. A test sets the public members, plans actions
 * with at(), and calls run() once; afterwards it reads the diagnostics, signals and statuses. The
 * planned actions run inside the engine's own waits, on the same thread, and there they send
 * commands or make the peer emit events. Threads the engine asks for are real ones, kept by the
 * harness and joined when it is destroyed, so what they may record is guarded by a mutex.
 */
#pragma once

// One engine run on the test's thread over the fakes: the scripted peer
// connection, the fake audio backend, a manual clock that runs a script of
// events and jumps to the next deadline instead of sleeping, and a seeded
// random source. Diagnostics, signals and statuses are recorded.

#include "call/audio/fake_backend.h"
#include "call/engine/engine.h"
#include "call/rtc/fake_peer.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace engine_test {

using namespace std::chrono_literals;

// Time stands still except in wait_until() and advance(), which also run the planned events. There
// is no lock, so it must be used from the thread that runs the engine.
class ManualClock final : public engine::Clock {
public:
    explicit ManualClock(engine::Instant start)
        : m_start(start)
        , m_now(start)
    {
    }
    engine::Instant now() override { return m_now; }
    engine::Instant start() const { return m_start; }
    std::chrono::milliseconds elapsed() const
    {
        // Cuts off any part below a millisecond.
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_now - m_start);
    }

    // Runs `action` once the clock reaches start + `at`.
    void at(std::chrono::milliseconds at, std::function<void()> action)
    {
        // Events with the same time run in the order they were added. One planned for a time
        // already past runs at the next wait, without setting the clock back.
        m_events.insert({ m_start + at, std::move(action) });
    }

    // Runs due events one by one until one wakes the engine or none is left before the deadline.
    // With a deadline at 5 s and events at 2 s and 7 s, the clock goes to 2 s and runs the first.
    // If that wakes the engine, it returns at 2 s; otherwise it jumps to 5 s and the other event
    // stays.
    void wait_until(engine::Waker& waker, engine::Instant deadline) override
    {
        // Checked before each event, so a waker that is already set returns at once and no time
        // passes.
        while (!waker.woken()) {
            auto next = m_events.begin();
            // An event exactly at the deadline still runs.
            if (next == m_events.end() || next->first > deadline) {
                // A deadline in the past leaves the time as it is.
                m_now = std::max(m_now, deadline);
                return;
            }
            m_now = std::max(m_now, next->first);
            // Taken out and erased before it runs, because the action may plan more events or move
            // the clock itself, and would then meet this same event again.
            auto action = std::move(next->second);
            m_events.erase(next);
            action();
        }
    }

    // An operation that takes time: events due meanwhile run.
    void advance(std::chrono::milliseconds by)
    {
        // Unlike wait_until(), this does not stop when the engine is woken: the full time passes.
        // The first event is looked up anew in each round, since an action may have added an
        // earlier one.
        auto until = m_now + by;
        for (auto next = m_events.begin(); next != m_events.end() && next->first <= until; next = m_events.begin()) {
            m_now = std::max(m_now, next->first);
            auto action = std::move(next->second);
            m_events.erase(next);
            action();
        }
        m_now = until;
    }

private:
    engine::Instant m_start;
    engine::Instant m_now;
    std::multimap<engine::Instant, std::function<void()>> m_events;
};

// The first `failures` opens find no microphone.
class FlakyBackend final : public audio::AudioBackend {
public:
    // Public, so a test can feed callbacks and change devices behind the wrapper.
    audio::FakeAudioBackend fake;
    int failures { 0 };

    std::unique_ptr<audio::AudioDevice> default_device(audio::Direction direction) override
    {
        // Just a search for the microphone uses up a failure. With failures at 2, the first two
        // searches find none and the third gets the fake's device; the speaker is found
        // throughout.
        if (direction == audio::Direction::Capture && failures > 0) {
            --failures;
            return nullptr;
        }
        return fake.default_device(direction);
    }
    audio::StreamResult build_input_stream(audio::AudioDevice& device, audio::StreamConfig const& config,
        audio::InputCallback data, audio::StreamErrorCallback error) override
    {
        return fake.build_input_stream(device, config, std::move(data), std::move(error));
    }
    audio::StreamResult build_output_stream(audio::AudioDevice& device, audio::StreamConfig const& config,
        audio::OutputCallback data, audio::StreamErrorCallback error) override
    {
        return fake.build_output_stream(device, config, std::move(data), std::move(error));
    }
};

struct Diagnostic {
    std::string event;
    std::string data; // compact JSON
};

// What the engine sent to the other side, with the data kept as compact JSON text.
struct Signal {
    std::string kind;
    std::string data;
};

class Harness {
public:
    // The fixed seed makes the random choices repeat from run to run.
    explicit Harness(engine::Instant start = engine::Instant(std::chrono::hours(1)), unsigned seed = 7)
        : clock(start)
        , m_random(seed)
    {
        // The test keeps the sending end for commands and the receiving end for statuses. The
        // opposite ends wait here until run() hands them to the engine.
        auto [ctx, crx] = util::make_channel<call::CallCommand>();
        auto [stx, srx] = util::make_channel<call::CallStatus>();
        commands = std::move(ctx);
        m_commands_rx = std::move(crx);
        m_status_tx = std::move(stx);
        statuses = std::move(srx);
        // No test runs longer than this.
        clock.at(600s, [this] { send(call::command::Hangup {}); });
    }

    ~Harness()
    {
        // The readers and the RTCP task end when their peer connection
        // closes; the encoder when its capture queue does.
        if (auto peer = stack.peer())
            (void)peer->close();
        // Must follow the close above, or the join could wait without end. The threads finish
        // before any member they write to is destroyed.
        for (auto& thread : m_threads)
            thread.join();
    }

    void send(call::CallCommand command) { commands.send(std::move(command)); }
    void at(std::chrono::milliseconds when, std::function<void()> action) { clock.at(when, std::move(action)); }
    // Empty until the engine has created its connection, so tests mostly call this from inside a
    // planned action.
    std::shared_ptr<rtc::FakePeer> peer() { return stack.peer(); }

    // Blocks until the engine ends. It moves the channel ends out of the harness, so one harness
    // serves one run.
    call::EngineResult run(call::CallRole role, std::vector<records::IceServer> servers = {})
    {
        call::EngineInputs inputs;
        inputs.role = role;
        inputs.mic = mic;
        inputs.ice_servers = std::move(servers);
        inputs.call_id = "c-1";
        inputs.commands = std::move(m_commands_rx);
        inputs.status = std::move(m_status_tx);
        inputs.signal = [this](std::string kind, json::JsonValue data) {
            std::lock_guard lock(m_mutex);
            m_signals.push_back({ std::move(kind), json::to_json_text(data) });
        };
        // These are plain pointers to members, so the harness must outlive the run and its
        // threads.
        engine::Ports ports;
        ports.stack = &stack;
        ports.audio = &audio;
        ports.clock = &clock;
        // A test may put in its own source; otherwise the result lies in 0 to bound - 1, which
        // needs a bound of at least 1.
        ports.random = random ? random : [this](unsigned bound) {
            return std::uniform_int_distribution<unsigned>(0, bound - 1)(m_random);
        };
        ports.spawn_thread = [this](std::string name, std::function<void()> body) -> util::Expected<void, std::string> {
            // Refuses the named thread without starting it, so tests can follow the engine's error
            // path.
            if (fail_thread == name)
                return util::unexpected(std::string("no more threads"));
            std::lock_guard lock(m_mutex);
            m_threads.emplace_back(std::move(body));
            return {};
        };
        ports.diag = [this](std::string_view call_id, std::string_view event, json::JsonValue data) {
            // Checks for every diagnostic that it carries the id given to this run.
            EXPECT_EQ(call_id, "c-1");
            std::lock_guard lock(m_mutex);
            m_diags.push_back({ std::string(event), json::to_json_text(data) });
        };
        return engine::run(std::move(inputs), ports);
    }

    std::vector<Diagnostic> diags() const
    {
        // Returns a copy made under the lock, so the caller can go through it while threads still
        // add entries.
        std::lock_guard lock(m_mutex);
        return m_diags;
    }
    // Data of every diagnostic of that event, in order.
    std::vector<std::string> diags(std::string_view event) const
    {
        // Works on the copy from diags() and takes no lock here; the mutex is not recursive, so
        // holding it during that call would deadlock.
        std::vector<std::string> out;
        for (auto const& d : diags()) {
            if (d.event == event)
                out.push_back(d.data);
        }
        return out;
    }
    std::vector<std::string> events() const
    {
        std::vector<std::string> out;
        for (auto const& d : diags())
            out.push_back(d.event);
        return out;
    }
    std::vector<Signal> signals() const
    {
        std::lock_guard lock(m_mutex);
        return m_signals;
    }
    std::vector<std::string> signal_kinds() const
    {
        std::vector<std::string> out;
        for (auto const& s : signals())
            out.push_back(s.kind);
        return out;
    }
    // The last "stats" report, parsed member by member is not needed: the
    // text is compact and sorted.
    std::string final_stats() const
    {
        // Empty text when no stats were sent, so a comparison fails cleanly instead of reading
        // past the end.
        auto all = diags("stats");
        return all.empty() ? std::string() : all.back();
    }

    rtc::FakeStack stack;
    FlakyBackend audio;
    ManualClock clock;
    call::CommandSender commands;
    call::StatusReceiver statuses;
    // Left unset, the seeded generator is used.
    engine::RandomIndex random;
    std::string fail_thread;
    call::MicStart mic { call::MicStart::Live };

private:
    std::mt19937 m_random;
    call::CommandReceiver m_commands_rx;
    call::StatusSender m_status_tx;
    // Guards the diagnostics, the signals and the thread list while the engine runs; mutable so
    // that the const readers can lock it.
    mutable std::mutex m_mutex;
    std::vector<Diagnostic> m_diags;
    std::vector<Signal> m_signals;
    std::vector<std::thread> m_threads;
};

// Wraps the text as a remote description of the fitting type, ready for Harness::send().
inline call::CallCommand offer(std::string sdp = "v=0 remote offer")
{
    return call::command::RemoteSdp { "offer", std::move(sdp) };
}
inline call::CallCommand answer(std::string sdp = "v=0 remote answer")
{
    return call::command::RemoteSdp { "answer", std::move(sdp) };
}
inline call::CallCommand candidate(std::string line)
{
    // The same four members that the engine signals for its own candidates, with an empty mid and
    // a null fragment.
    return call::command::RemoteCandidate { json::JsonValue::object({ { "candidate", std::move(line) },
        { "sdpMLineIndex", 0 }, { "sdpMid", "" }, { "usernameFragment", nullptr } }) };
}

// A candidate line for candidate(); inline, so test files that include this header share one
// object.
inline std::string const host_line = "candidate:1 1 udp 2122260223 198.18.0.2 40000 typ host";

}
