/*
 * Compares the device callback counts with those of the previous tick and acts when one of them
 * stands still or the microphone delivers only zeros. A stall closes both streams and opens new
 * ones through open_streams, on the same AudioShared. Each tick also takes the capture peak and
 * gathers it in max_peak, which the next stats report uses up; the snapshot likewise turns running
 * totals into amounts per report.
 */
#include "call/audio/watch.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

std::uint64_t load(std::atomic<std::uint64_t> const& counter) { return counter.load(std::memory_order_relaxed); }

AudioWatch::Snapshot read_counters(AudioStats const& stats)
{
    return {
        load(stats.mic_samples),
        load(stats.sent),
        load(stats.received),
        load(stats.underrun_samples),
        load(stats.decode_errors),
        load(stats.speaker_callbacks),
    };
}

// Gives 0 instead of wrapping to a huge number if the counter reads lower than before.
std::uint64_t delta(std::uint64_t now, std::uint64_t before) { return now >= before ? now - before : 0; }

}

double peak_db(std::uint32_t peak)
{
    if (peak == 0)
        return -96.0;
    // A peak of 32768 gives 0, 16384 gives -6.0 and 1 gives -90.3. Zero is handled above because
    // its logarithm is minus infinity.
    double const db = std::log10(static_cast<double>(peak) / 32768.0) * 20.0;
    return std::round(db * 10.0) / 10.0;
}

void AudioWatch::tick(WatchContext const& context)
{
    AudioShared& shared = *context.shared;
    AudioStats& stats = *shared.audio_stats;

    ++ticks;
    std::uint64_t const mic = load(stats.mic_callbacks);
    std::uint64_t const speaker = load(stats.speaker_callbacks);
    // Taking the peak and zeroing it in one step means no capture block's level is lost between a
    // read and a reset.
    std::uint32_t const peak = stats.peak.exchange(0, std::memory_order_relaxed);
    max_peak = std::max(max_peak, peak);

    // The last counts start at 0, so a device that has never called back counts as stalled from
    // the first tick and is acted on at the third.
    mic_stall_ticks = mic == last_mic_callbacks ? mic_stall_ticks + 1 : 0;
    speaker_stall_ticks = speaker == last_speaker_callbacks ? speaker_stall_ticks + 1 : 0;
    // Only ticks that brought capture callbacks count towards a silent microphone.
    zero_peak_ticks = (peak != 0 || mic == last_mic_callbacks) ? 0 : zero_peak_ticks + 1;
    last_mic_callbacks = mic;
    last_speaker_callbacks = speaker;

    // Equality reports a silent run once, at its tenth tick; the count must return to 0 before the
    // event can come again.
    if (zero_peak_ticks == zero_input_ticks)
        context.diag("mic_zero", json::JsonValue::object({ { "seconds", zero_input_ticks } }));

    char const* reason = nullptr;
    // When both directions have stalled, the microphone is the reason reported.
    if (mic_stall_ticks >= stall_ticks)
        reason = "mic_stalled";
    else if (speaker_stall_ticks >= stall_ticks)
        reason = "speaker_stalled";

    if (reason != nullptr) {
        if (reopen_attempts < max_reopens) {
            std::uint32_t const attempt = ++reopen_attempts;
            // True for attempts 1 and 3, false for attempt 2.
            bool const fallback = attempt % 2 == 1;
            context.diag("audio_reopen",
                json::JsonValue::object({ { "attempt", attempt }, { "fallback", fallback }, { "reason", reason } }));
            // Both directions are closed and opened again, whichever one stalled.
            context.streams.reset();
            // The old streams are gone by now, and the new callbacks use the same shared record,
            // so queued audio and counters carry over.
            CallCallbacks callbacks = make_callbacks(context.shared);
            auto opened = open_streams(context.backend, std::move(callbacks.capture), std::move(callbacks.playback));
            if (opened) {
                context.diag("audio_open", opened->info());
                context.streams.emplace(std::move(*opened));
            } else {
                // streams stays empty after a failure, so the callback counts stand still and the
                // next attempt follows three ticks later.
                context.diag("audio_error",
                    json::JsonValue::object({ { "error", std::move(opened.error()) }, { "fallback", fallback } }));
            }
        } else if (reopen_attempts == max_reopens) {
            // Going one past the limit makes both branches false from now on, so giving up is
            // reported once.
            reopen_attempts = max_reopens + 1;
            context.diag("audio_gave_up", json::JsonValue::object({ { "reason", reason } }));
        }
        // New streams get three full ticks to deliver callbacks before they are judged again.
        mic_stall_ticks = 0;
        speaker_stall_ticks = 0;
        zero_peak_ticks = 0;
    }

    if (ticks % stats_period == 0)
        context.diag("stats", stats_json(shared, context.remote_candidate_types, StatsReport::Periodic));
}

json::JsonValue AudioWatch::stats_json(AudioShared& shared, CandidateCounts const& remote_candidate_types,
    StatsReport report)
{
    AudioStats const& stats = *shared.audio_stats;
    Snapshot const now = read_counters(stats);
    // The first report has no snapshot and so measures from zero.
    Snapshot const before = snapshot.value_or(Snapshot {});
    snapshot = now;

    double const level = peak_db(std::exchange(max_peak, 0));
    std::size_t queued = 0;
    {
        // The lock is held only to read the size, because the speaker callback waits on the same
        // mutex.
        std::lock_guard lock(shared.playback_mutex);
        queued = shared.playback_queue.size();
    }

    std::vector<std::pair<std::string, json::JsonValue>> candidates;
    for (auto const& [type, count] : remote_candidate_types)
        candidates.emplace_back(type, count);

    // send_errors is the total for the call, while sent and received cover the time since the last
    // report. reopens is capped because the given-up mark is 4. A queue of 4800 samples shows as
    // 100 ms.
    return json::JsonValue::object({
        { "decode_errors", delta(now.decode_errors, before.decode_errors) },
        { "final", report == StatsReport::Final },
        { "mic_peak_db", level },
        { "mic_samples", delta(now.mic_samples, before.mic_samples) },
        { "muted", shared.muted.load(std::memory_order_relaxed) },
        { "queue_ms", static_cast<std::uint64_t>(queued / samples_per_ms) },
        { "received", delta(now.received, before.received) },
        { "remote_candidates", json::JsonValue::object(std::move(candidates)) },
        { "reopens", std::min(reopen_attempts, max_reopens) },
        { "seconds", ticks },
        { "send_errors", load(stats.send_errors) },
        { "sent", delta(now.sent, before.sent) },
        { "speaker_callbacks", delta(now.speaker_callbacks, before.speaker_callbacks) },
        { "underrun_ms", delta(now.underrun_samples, before.underrun_samples) / samples_per_ms },
    });
}

}
