// The call's audio callbacks per 10 ms device block (480 stereo frames) with
// the downmix and the queueing they do, and the latency of a captured block
// through the capture queue to a waiting sender thread.
//
// "core_pct" is the share of one core that the callback takes in real time:
// its cost per block over the block's 10 ms. The target is under 2 %.

#include "call/audio/convert.h"
#include "call/audio/shared.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t frames = 480;

// Times the loop itself, so the share can be written as a plain number.
class CoreShare {
public:
    CoreShare()
        : m_start(std::chrono::steady_clock::now())
    {
    }
    void report(benchmark::State& state) const
    {
        if (state.iterations() == 0)
            return;
        double const elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        double const per_block = elapsed / static_cast<double>(state.iterations());
        state.counters["core_pct"] = per_block / 0.010 * 100.0;
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

std::vector<float> stereo_f32()
{
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.05) * 0.4);
        out[2 * i + 1] = static_cast<float>(std::sin(static_cast<double>(i) * 0.07) * 0.3);
    }
    return out;
}

void capture_f32_stereo(benchmark::State& state)
{
    audio::CallAudio call = audio::make_call_audio();
    audio::CaptureAdapter adapter(audio::make_callbacks(call.shared).capture, 2);
    std::vector<float> const block = stereo_f32();
    std::size_t n = 0;
    CoreShare share;
    for (auto _ : state) {
        adapter(std::span<float const>(block));
        // The sender thread takes the blocks in a call; here the loop does, now and then.
        if (++n % 64 == 0)
            benchmark::DoNotOptimize(call.capture_blocks.drain());
    }
    share.report(state);
}
BENCHMARK(capture_f32_stereo);

void capture_i16_stereo(benchmark::State& state)
{
    audio::CallAudio call = audio::make_call_audio();
    audio::CaptureAdapter adapter(audio::make_callbacks(call.shared).capture, 2);
    std::vector<std::int16_t> block(frames * 2);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::int16_t>((i * 37) % 20000);
    std::size_t n = 0;
    CoreShare share;
    for (auto _ : state) {
        adapter(std::span<std::int16_t const>(block));
        if (++n % 64 == 0)
            benchmark::DoNotOptimize(call.capture_blocks.drain());
    }
    share.report(state);
}
BENCHMARK(capture_i16_stereo);

void playback_f32_stereo(benchmark::State& state)
{
    audio::CallAudio call = audio::make_call_audio();
    audio::OutputWriter writer(audio::make_callbacks(call.shared).playback, 2);
    std::vector<float> device(frames * 2);
    std::vector<std::int16_t> const packet(960, 1234); // one decoded 20 ms packet
    std::size_t n = 0;
    CoreShare share;
    for (auto _ : state) {
        // The remote-audio reader appends a packet every other block.
        if (n++ % 2 == 0) {
            std::lock_guard lock(call.shared->playback_mutex);
            call.shared->playback_queue.insert(call.shared->playback_queue.end(), packet.begin(), packet.end());
        }
        writer(std::span<float>(device));
        benchmark::DoNotOptimize(device.data());
    }
    share.report(state);
}
BENCHMARK(playback_f32_stereo);

// Time from the capture callback's send to the sender thread holding the block.
void capture_to_send_latency(benchmark::State& state)
{
    audio::CallAudio call = audio::make_call_audio();
    audio::CaptureSink sink = audio::make_callbacks(call.shared).capture;
    std::atomic<std::int64_t> received_at { 0 };
    std::thread sender([&] {
        while (auto block = call.capture_blocks.receive()) {
            benchmark::DoNotOptimize(block->data());
            received_at.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_release);
        }
    });
    std::vector<std::int16_t> const block(frames, 100);
    for (auto _ : state) {
        received_at.store(0, std::memory_order_relaxed);
        auto const sent_at = std::chrono::steady_clock::now();
        sink(block);
        while (received_at.load(std::memory_order_acquire) == 0) {
        }
        auto const got = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(received_at.load()));
        state.SetIterationTime(std::chrono::duration<double>(got - sent_at).count());
        // The device calls back every 10 ms; the sender sleeps in between.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    sink = nullptr;
    call.shared.reset(); // the last senders go, the thread's receive ends
    sender.join();
}
BENCHMARK(capture_to_send_latency)->UseManualTime()->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
