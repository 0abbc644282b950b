// The peer's audio: RTP payloads decoded with libopus into the playback
// queue.

#include "call/engine/state.h"

#include <opus/opus.h>

namespace engine {

namespace {

constexpr std::size_t read_buffer_bytes = 1500;
// At 48 kHz this is 120 ms, the longest duration one Opus packet can carry, so a decoded packet
// fits the buffer.
constexpr int decode_frame_samples = 5760;

}

std::string opus_failure(std::string_view function, int code)
{
    // Code 0 can get here when creation returned no decoder but left the error at OPUS_OK. Read as
    // -8, it gives libopus's unknown-error text, not "success".
    if (code < -7 || code > -1)
        code = -8;
    return std::string(function) + ": " + opus_strerror(code);
}

void play_remote_track(std::string call_id, std::shared_ptr<rtc::RemoteTrack> track,
    std::shared_ptr<audio::AudioShared> shared, Diag diag, int sample_rate)
{
    auto codec = track->codec();
    diag(call_id, "remote_track",
        json::JsonValue::object({ { "channels", static_cast<unsigned>(codec.channels) }, { "codec", codec.mime_type } }));
    int error = 0;
    OpusDecoder* decoder = opus_decoder_create(sample_rate, 1, &error);
    if (!decoder || error != OPUS_OK) {
        if (decoder)
            opus_decoder_destroy(decoder);
        diag(call_id, "failed",
            json::JsonValue::object({ { "error", "opus decoder: " + opus_failure("opus_decoder_create", error) } }));
        return;
    }
    std::vector<std::uint8_t> read_buffer(read_buffer_bytes);
    std::vector<opus_int16> decoded(decode_frame_samples);
    auto& stats = *shared->audio_stats;
    for (;;) {
        auto read = track->read_payload(read_buffer);
        if (!read)
            break;
        // Counted before decoding, so packets that fail to decode are included in the received
        // total.
        stats.received.fetch_add(1);
        auto length = static_cast<opus_int32>(*read);
        // A null pointer with length 0 tells libopus that a packet is missing, and it fills the
        // gap with concealment audio.
        int samples
            = opus_decode(decoder, length ? read_buffer.data() : nullptr, length, decoded.data(), decode_frame_samples, 0);
        if (samples < 0) {
            stats.decode_errors.fetch_add(1);
            continue;
        }
        std::lock_guard lock(shared->playback_mutex);
        auto& queue = shared->playback_queue;
        // A backlog is dropped whole so that playback delay can't keep growing. The check comes
        // before the insert, so the queue may exceed the limit by one packet.
        if (queue.size() > audio::playback_room)
            queue.clear();
        queue.insert(queue.end(), decoded.begin(), decoded.begin() + samples);
    }
    opus_decoder_destroy(decoder);
}

}
