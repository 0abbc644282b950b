#pragma once

// The call's audio watchdog, ticked once a second by the engine: reports a
// microphone that hears only silence, reopens stalled devices (at most three
// times a call) and builds the periodic and final "stats" report.

#include "call/audio/backend.h"
#include "call/audio/shared.h"
#include "call/audio/streams.h"
#include "json/json_value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace audio {

// Remote candidate type ("host", "srflx", ...) to count.
using CandidateCounts = std::map<std::string, std::uint64_t>;

// Sends one diagnostic of this call (the engine binds the call id).
using DiagSender = std::function<void(std::string_view event, json::JsonValue data)>;

enum class StatsReport : std::uint8_t {
    Periodic,
    Final,
};

// What one tick works on; `streams` may be replaced.
struct WatchContext {
    AudioBackend& backend;
    std::shared_ptr<AudioShared> const& shared;
    std::optional<AudioStreams>& streams;
    CandidateCounts const& remote_candidate_types;
    DiagSender const& diag;
};

inline constexpr std::uint32_t zero_input_ticks = 10;
inline constexpr std::uint32_t stall_ticks = 3;
inline constexpr std::uint32_t max_reopens = 3;
inline constexpr std::uint32_t stats_period = 10;

struct AudioWatch {
    struct Snapshot {
        std::uint64_t mic_samples { 0 };
        std::uint64_t sent { 0 };
        std::uint64_t received { 0 };
        std::uint64_t underrun_samples { 0 };
        std::uint64_t decode_errors { 0 };
        std::uint64_t speaker_callbacks { 0 };
    };

    std::optional<Snapshot> snapshot;
    std::uint64_t last_mic_callbacks { 0 };
    std::uint64_t last_speaker_callbacks { 0 };
    std::uint32_t ticks { 0 };
    std::uint32_t mic_stall_ticks { 0 };
    std::uint32_t speaker_stall_ticks { 0 };
    std::uint32_t zero_peak_ticks { 0 };
    std::uint32_t max_peak { 0 };
    // 0 to 3 attempts made; 4 once given up.
    std::uint32_t reopen_attempts { 0 };

    void tick(WatchContext const& context);
    // Moves the snapshot and takes max_peak, so each report covers the time
    // since the previous one.
    json::JsonValue stats_json(AudioShared& shared, CandidateCounts const& remote_candidate_types, StatsReport report);
};

// The level in dB of a peak, to one decimal; -96 for silence.
double peak_db(std::uint32_t peak);

}
