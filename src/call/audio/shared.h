#pragma once

// The records through which one call's audio flows between threads: the
// counters, the capture queue towards the encoder, the playback queue fed by
// the remote audio, and the mute flag. Audio inside the call is always mono
// 16-bit at 48000 Hz, 48 samples to the millisecond.

#include "util/channel.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace audio {

inline constexpr std::uint32_t sample_rate = 48000;
inline constexpr std::uint32_t samples_per_ms = 48;
// Room reserved in the playback queue: one second.
inline constexpr std::size_t playback_room = 48000;

// One call's counters; touched only with atomic operations.
struct AudioStats {
    std::atomic<std::uint64_t> mic_callbacks { 0 };
    std::atomic<std::uint64_t> mic_samples { 0 };
    std::atomic<std::uint64_t> speaker_callbacks { 0 };
    std::atomic<std::uint64_t> underrun_samples { 0 };
    std::atomic<std::uint64_t> sent { 0 };
    std::atomic<std::uint64_t> send_errors { 0 };
    std::atomic<std::uint64_t> received { 0 };
    std::atomic<std::uint64_t> decode_errors { 0 };
    // Largest absolute capture sample since the watchdog last took it, 0..32768.
    std::atomic<std::uint32_t> peak { 0 };
};

using CaptureBlock = std::vector<std::int16_t>;

// Called on the capture device's thread with one mono block per callback.
using CaptureSink = std::function<void(std::span<std::int16_t const> block)>;
// Called on the playback device's thread with a mono block to fill completely.
using PlaybackSource = std::function<void(std::span<std::int16_t> block)>;

struct AudioShared {
    std::shared_ptr<AudioStats> audio_stats;

    // Each capture sink takes its own copy under the lock and sends without it.
    std::mutex capture_mutex;
    util::Sender<CaptureBlock> capture_tx;

    // Oldest sample at the front; the playback source takes from there.
    std::mutex playback_mutex;
    std::deque<std::int16_t> playback_queue;

    // True makes the capture sink send silence (its level is still measured).
    std::atomic<bool> muted { false };
};

struct CallAudio {
    std::shared_ptr<AudioShared> shared;
    // The capture queue's receiving end, for the encoder thread.
    util::Receiver<CaptureBlock> capture_blocks;
};

// A fresh AudioShared with zeroed counters, its capture queue and an empty
// playback queue.
CallAudio make_call_audio();

struct CallCallbacks {
    CaptureSink capture;
    PlaybackSource playback;
};

// The call's sink (push_capture over its own copy of capture_tx) and source
// (pull_playback), both holding `shared`.
CallCallbacks make_callbacks(std::shared_ptr<AudioShared> const& shared);

// Counts the block, raises the peak (before muting), and sends it, or zeros
// when muted. A closed capture queue drops the block silently.
void push_capture(AudioShared& shared, util::Sender<CaptureBlock> const& tx, std::span<std::int16_t const> block);

// Fills the block from the front of the playback queue, zeros where it runs
// dry, and counts those as underrun.
void pull_playback(AudioShared& shared, std::span<std::int16_t> block);

}
