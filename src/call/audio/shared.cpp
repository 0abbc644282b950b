/*
 * Moves one call's audio between the device threads and the rest of the call. Microphone blocks
 * are counted, measured and queued towards the encoder, while queued remote samples are handed to
 * the speaker and padded with zeros when they run short. make_call_audio builds the shared record;
 * make_callbacks can be called again on that same record, so the counters and both queues outlive
 * a reopened device.
 */
#include "call/audio/shared.h"

#include <algorithm>
#include <cstdlib>

namespace audio {

CallAudio make_call_audio()
{
    auto [tx, rx] = util::make_channel<CaptureBlock>();
    auto shared = std::make_shared<AudioShared>();
    shared->audio_stats = std::make_shared<AudioStats>();
    shared->capture_tx = std::move(tx);
    return { std::move(shared), std::move(rx) };
}

CallCallbacks make_callbacks(std::shared_ptr<AudioShared> const& shared)
{
    util::Sender<CaptureBlock> tx;
    {
        std::lock_guard lock(shared->capture_mutex);
        tx = shared->capture_tx;
    }
    CallCallbacks out;
    out.capture = [shared, tx = std::move(tx)](std::span<std::int16_t const> block) { push_capture(*shared, tx, block); };
    out.playback = [shared](std::span<std::int16_t> block) { pull_playback(*shared, block); };
    return out;
}

void push_capture(AudioShared& shared, util::Sender<CaptureBlock> const& tx, std::span<std::int16_t const> block)
{
    AudioStats& stats = *shared.audio_stats;
    stats.mic_callbacks.fetch_add(1, std::memory_order_relaxed);
    stats.mic_samples.fetch_add(block.size(), std::memory_order_relaxed);
    if (!block.empty()) {
        std::uint32_t block_peak = 0;
        // Widening before abs lets -32768 become 32768, which 16 bits cannot hold.
        for (std::int16_t sample : block)
            block_peak = std::max(block_peak, static_cast<std::uint32_t>(std::abs(static_cast<std::int32_t>(sample))));
        std::uint32_t stored = stats.peak.load(std::memory_order_relaxed);
        // Another thread may swap the peak to 0 in between; the failed exchange then reloads
        // stored and the loop tries again, so this block's peak still lands.
        while (block_peak > stored && !stats.peak.compare_exchange_weak(stored, block_peak, std::memory_order_relaxed)) {
        }
    }
    if (shared.muted.load(std::memory_order_relaxed))
        tx.send(CaptureBlock(block.size(), 0));
    else
        tx.send(CaptureBlock(block.begin(), block.end()));
}

void pull_playback(AudioShared& shared, std::span<std::int16_t> block)
{
    shared.audio_stats->speaker_callbacks.fetch_add(1, std::memory_order_relaxed);
    std::size_t missing = 0;
    {
        std::lock_guard lock(shared.playback_mutex);
        auto& queue = shared.playback_queue;
        // With 300 samples queued and a block of 480, 300 are copied, 180 become zeros and missing
        // is 180.
        std::size_t const available = std::min(queue.size(), block.size());
        std::copy_n(queue.begin(), available, block.begin());
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(available));
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(available), block.end(), 0);
        missing = block.size() - available;
    }
    if (missing > 0)
        shared.audio_stats->underrun_samples.fetch_add(missing, std::memory_order_relaxed);
}

}
