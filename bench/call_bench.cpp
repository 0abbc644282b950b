// Two call engines over webrtcbin in one process, in a private network
// namespace (the program runs itself again under `unshare -rn` and makes a
// veth pair there): the caller's microphone plays 300 ms bursts of 1 kHz,
// the callee's speaker is watched for each burst's onset.
//
// "mouth_to_ear_ms" is the mean time from a burst entering the caller's
// capture callback to its first loud block leaving the callee's playback
// callback (encode, RTP, SRTP, the 50 ms jitter buffer, decode, the
// playback queue); "max_ms" the worst burst. Budget: 150 ms. Real devices
// add their own buffers on top.
// "cpu_pct_per_side" is the process's CPU time over the steady part of the
// call, halved, as a share of one core: Opus encode and decode, transport
// and the audio paths of one side. Goal: under 3 %.

#include "call/audio/fake_backend.h"
#include "call/engine/engine.h"
#include "call/registry.h"
#include "call/rtc/webrtcbin_stack.h"
#include "util/thread_cpu.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Side {
    audio::FakeAudioBackend backend;
    call::CommandSender commands;
    call::CommandReceiver commands_rx;
    call::StatusSender status;
    call::StatusReceiver statuses;
    std::thread engine;

    Side()
    {
        auto [ctx, crx] = util::make_channel<call::CallCommand>();
        auto [stx, srx] = util::make_channel<call::CallStatus>();
        commands = std::move(ctx);
        commands_rx = std::move(crx);
        status = std::move(stx);
        statuses = std::move(srx);
    }
};

void run_call(benchmark::State& state)
{
    static auto stack = rtc::make_webrtcbin_stack();
    engine::SystemClock clock;
    Side caller;
    Side callee;
    auto start_engine = [&](Side& self, Side& peer, call::CallRole role) {
        engine::Ports ports;
        ports.stack = stack.get();
        ports.audio = &self.backend;
        ports.clock = &clock;
        ports.random = engine::fast_random_index;
        ports.spawn_thread = app::spawn_detached_thread;
        ports.diag = [](std::string_view, std::string_view, json::JsonValue) { };
        call::EngineInputs inputs;
        inputs.role = role;
        inputs.call_id = "bench";
        inputs.commands = std::move(self.commands_rx);
        inputs.status = self.status;
        inputs.signal = [to = peer.commands](std::string kind, json::JsonValue data) {
            call::forward_signal(to, kind, std::move(data));
        };
        self.engine = std::thread([inputs = std::move(inputs), ports]() mutable { (void)engine::run(std::move(inputs), ports); });
    };
    start_engine(callee, caller, call::CallRole::Callee);
    start_engine(caller, callee, call::CallRole::Caller);

    // The devices: 20 ms blocks in real time on both sides, as the SDL
    // devices deliver them.
    std::atomic<bool> stop { false };
    std::atomic<bool> tone_on { false };
    std::mutex mutex;
    std::vector<Clock::time_point> onsets_in;
    std::vector<Clock::time_point> onsets_out;
    std::thread devices([&] {
        std::vector<std::int16_t> block(960);
        std::vector<std::int16_t> silence(960, 0);
        std::uint64_t n = 0;
        bool was_on = false;
        bool heard = false;
        auto next = Clock::now();
        while (!stop) {
            bool on = tone_on;
            for (auto& s : block)
                s = on ? static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(n++) / 48000.0))
                       : 0;
            if (on && !was_on) {
                std::lock_guard lock(mutex);
                onsets_in.push_back(Clock::now());
            }
            was_on = on;
            caller.backend.capture(block);
            callee.backend.capture(silence);
            (void)caller.backend.pull_f32(1920);
            if (auto out = callee.backend.pull_f32(1920)) {
                float loudest = 0;
                for (float v : *out)
                    loudest = std::max(loudest, std::abs(v));
                bool loud = loudest > 0.1f;
                if (loud && !heard) {
                    std::lock_guard lock(mutex);
                    onsets_out.push_back(Clock::now());
                }
                heard = loud;
            }
            next += 20ms;
            std::this_thread::sleep_until(next);
        }
    });

    auto connected = [](Side& side, std::chrono::seconds limit) {
        auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            for (auto& s : side.statuses.drain()) {
                if (std::holds_alternative<call::status::Connected>(s))
                    return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    };
    bool up = connected(caller, 20s) && connected(callee, 5s);
    double cpu_start = 0;
    std::map<std::string, double> threads_start;
    auto wall_start = Clock::now();
    if (up) {
        std::this_thread::sleep_for(1s);
        cpu_start = util::process_cpu_seconds();
        threads_start = util::cpu_seconds_by_thread();
        wall_start = Clock::now();
        int bursts = 0;
        char const* configured = std::getenv("MORAVINE_CALL_BENCH_BURSTS");
        int wanted = configured ? std::atoi(configured) : 10;
        for (auto _ : state) {
            for (bursts = 0; bursts < wanted; ++bursts) {
                tone_on = true;
                std::this_thread::sleep_for(300ms);
                tone_on = false;
                std::this_thread::sleep_for(700ms);
            }
        }
    } else {
        for (auto _ : state) { }
        state.SkipWithError("the two engines did not connect");
    }
    double cpu = util::process_cpu_seconds() - cpu_start;
    double wall = std::chrono::duration<double>(Clock::now() - wall_start).count();
    // Where the time of the steady part went, by thread name, as a share of
    // one core: a name without a number is both sides' threads together.
    if (std::getenv("MORAVINE_CALL_BENCH_THREADS") && wall > 0) {
        for (auto const& [name, seconds] : util::cpu_seconds_by_thread()) {
            double used = seconds - threads_start[name];
            if (used > 0)
                std::fprintf(stderr, "thread %-16s %5.2f %%\n", name.c_str(), used / wall * 100.0);
        }
    }

    caller.commands.send(call::command::Hangup {});
    callee.commands.send(call::command::Hangup {});
    caller.engine.join();
    callee.engine.join();
    stop = true;
    devices.join();

    if (!up)
        return;
    double total = 0;
    double worst = 0;
    std::size_t measured = 0;
    for (std::size_t i = 0; i < onsets_in.size() && i < onsets_out.size(); ++i) {
        double ms = std::chrono::duration<double, std::milli>(onsets_out[i] - onsets_in[i]).count();
        total += ms;
        worst = std::max(worst, ms);
        ++measured;
    }
    if (measured == 0) {
        state.SkipWithError("no burst reached the callee");
        return;
    }
    state.counters["mouth_to_ear_ms"] = total / static_cast<double>(measured);
    state.counters["max_ms"] = worst;
    state.counters["bursts"] = static_cast<double>(measured);
    state.counters["cpu_pct_per_side"] = cpu / wall / 2 * 100.0;
}

BENCHMARK(run_call)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

bool make_network()
{
    for (char const* step : { "ip link set lo up", "ip link add v0 type veth peer name v1",
             "ip addr add 198.18.0.1/24 dev v0", "ip addr add 198.18.0.2/24 dev v1", "ip link set v0 up",
             "ip link set v1 up" }) {
        if (std::system((std::string(step) + " > /dev/null 2>&1").c_str()) != 0)
            return false;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    if (!std::getenv("MORAVINE_BENCH_NETNS")) {
        // Run again in a namespace of our own; fail when there is none.
        std::string command = "MORAVINE_BENCH_NETNS=1 exec unshare -rn";
        char self[4096] = {};
        auto length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0)
            return 1;
        command += " '" + std::string(self, static_cast<std::size_t>(length)) + "'";
        for (int i = 1; i < argc; ++i)
            command += " '" + std::string(argv[i]) + "'";
        int status = std::system(command.c_str());
        if (status != 0)
            std::fprintf(stderr, "call bench: no private network namespace, or the run failed\n");
        return status == 0 ? 0 : 1;
    }
    if (!make_network()) {
        std::fprintf(stderr, "call bench: the veth pair could not be made\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
