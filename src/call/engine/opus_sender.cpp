// The microphone to the peer: capture blocks cut into 20 ms frames, encoded
// with libopus and written to the send track.

#include "call/engine/state.h"
#include "util/thread_name.h"

#include <opus/opus.h>

namespace engine {

namespace {

// 20 ms at the 48000 Hz that set_up passes: 48000 * 0.020 = 960 samples. It has to change together
// with frame_duration and the rate.
constexpr std::size_t frame_samples = 960;
constexpr int max_packet_bytes = 4000;
constexpr auto frame_duration = std::chrono::milliseconds(20);

}

// Runs until receive gives nothing, as it does once tear_down has closed the capture channel and
// the queue is empty. A remainder shorter than one frame is then dropped.
void opus_sender_thread(SenderInputs in)
{
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(in.sample_rate, 1, OPUS_APPLICATION_VOIP, &error);
    if (!encoder || error != OPUS_OK) {
        if (encoder)
            opus_encoder_destroy(encoder);
        in.diag(in.call_id, "failed",
            json::JsonValue::object({ { "error", "opus encoder: " + opus_failure("opus_encoder_create", error) } }));
        return;
    }
    opus_encoder_ctl(encoder, OPUS_SET_BITRATE(32000));
    // Opus adds this redundancy only when the expected loss, set on the next line, is above zero.
    opus_encoder_ctl(encoder, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(encoder, OPUS_SET_PACKET_LOSS_PERC(10));

    std::vector<opus_int16> pending;
    pending.reserve(frame_samples * 4);
    std::vector<std::uint8_t> packet(max_packet_bytes);
    auto& stats = *in.audio_stats;
    while (auto block = in.capture_blocks.receive()) {
        pending.insert(pending.end(), block->begin(), block->end());
        std::size_t used = 0;
        // With 2000 samples pending, two frames are taken, used reaches 1920 and 80 samples wait
        // for the next block.
        while (pending.size() - used >= frame_samples) {
            int bytes = opus_encode(encoder, pending.data() + used, static_cast<int>(frame_samples), packet.data(),
                max_packet_bytes);
            // Advanced before the error check, so a frame that fails to encode is skipped, not
            // retried forever.
            used += frame_samples;
            if (bytes < 0)
                continue;
            auto written = in.track->write_sample({ packet.data(), static_cast<std::size_t>(bytes) }, frame_duration);
            if (written) {
                stats.sent.fetch_add(1);
            } else if (stats.send_errors.fetch_add(1) == 0) {
                // fetch_add returns the old count, so only the first failed write is reported;
                // later ones are just counted.
                in.diag(in.call_id, "send_error", json::JsonValue::object({ { "error", written.error() } }));
            }
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
    opus_encoder_destroy(encoder);
}

void drain_rtcp(std::shared_ptr<rtc::RtpSender> sender)
{
    std::vector<std::uint8_t> buffer(1500);
    // What is read is discarded; the loop ends at the first read that does not succeed.
    while (sender->read_rtcp(buffer)) { }
}

}
