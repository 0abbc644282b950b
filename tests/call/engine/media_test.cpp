// The Opus sender and the remote audio receive path, on their own.

#include "call/engine/state.h"
#include "call/rtc/fake_peer.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <opus/opus.h>

#include <cmath>
#include <mutex>

namespace {

// Keeps each diagnostic as event name and JSON text, so that tests can compare plain strings. The
// function from diag() points back at this object, which must outlive its use.
struct Recorded {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> diags;
    engine::Diag diag()
    {
        return [this](std::string_view, std::string_view event, json::JsonValue data) {
            std::lock_guard lock(mutex);
            diags.emplace_back(std::string(event), json::to_json_text(data));
        };
    }
};

// One Opus packet holding 960 mono samples, 20 ms at 48 kHz, of a 440 Hz tone.
std::vector<std::uint8_t> encoded_frame()
{
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
    std::vector<opus_int16> tone(960);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<opus_int16>(8000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / 48000.0));
    std::vector<std::uint8_t> packet(4000);
    int bytes = opus_encode(encoder, tone.data(), 960, packet.data(), 4000);
    opus_encoder_destroy(encoder);
    // opus_encode returns the number of bytes it used; the 4000-byte buffer is cut to that.
    packet.resize(static_cast<std::size_t>(bytes));
    return packet;
}

struct Receive {
    Recorded recorded;
    std::shared_ptr<audio::AudioShared> shared = audio::make_call_audio().shared;
    std::shared_ptr<rtc::FakeRemoteTrack> track;

    // Feeds the payloads, ends the track and runs the reader to its end.
    void play(std::vector<std::vector<std::uint8_t>> payloads, rtc::CodecParameters codec = { "audio/opus", 2 },
        int rate = 48000)
    {
        track = std::make_shared<rtc::FakeRemoteTrack>(codec);
        for (auto& p : payloads)
            track->feed(std::move(p));
        // The track is ended before the reader starts, so the reader drains the payloads on this
        // thread and returns instead of waiting for more.
        track->end();
        engine::play_remote_track("c-1", track, shared, recorded.diag(), rate);
    }
    std::size_t queued()
    {
        std::lock_guard lock(shared->playback_mutex);
        return shared->playback_queue.size();
    }
};

TEST(RemoteAudio, EachPacketIsDecodedIntoThePlaybackQueue)
{
    Receive r;
    r.play({ encoded_frame(), {}, { 0xff, 0xff, 0xff, 0xff, 0xff } });
    // 960 from the frame, 5760 concealed for the empty payload, nothing
    // for the payload libopus refuses.
    EXPECT_EQ(r.queued(), 960u + 5760u);
    // The refused payload counts as received and as a decode error, but brings no diagnostic. The
    // codec's two channels are only reported: a 20 ms frame still adds 960 samples, not 1920.
    EXPECT_EQ(r.shared->audio_stats->received.load(), 3u);
    EXPECT_EQ(r.shared->audio_stats->decode_errors.load(), 1u);
    ASSERT_EQ(r.recorded.diags.size(), 1u);
    EXPECT_EQ(r.recorded.diags[0].first, "remote_track");
    EXPECT_EQ(r.recorded.diags[0].second, R"({"channels":2,"codec":"audio/opus"})");
}

// The check comes before the append and is strict. 48000 queued samples, one second, stay and
// become 48960; that is over the limit, so the next block finds the queue emptied and leaves just
// its own 960.
TEST(RemoteAudio, AQueueOverOneSecondIsEmptiedBeforeTheNextBlock)
{
    Receive r;
    {
        std::lock_guard lock(r.shared->playback_mutex);
        r.shared->playback_queue.assign(48000, 1);
    }
    r.play({ encoded_frame() });
    EXPECT_EQ(r.queued(), 48960u) << "48000 is not over the limit";
    r.play({ encoded_frame() });
    EXPECT_EQ(r.queued(), 960u) << "over the limit: emptied first";
}

// The codec is reported but does not choose the decoder, and both payloads are counted as
// received. What they decode to is not tested.
TEST(RemoteAudio, AnotherCodecStillGoesToTheOpusDecoder)
{
    Receive r;
    r.play({ { 1, 2, 3 }, { 9 } }, { "audio/PCMU", 1 });
    EXPECT_EQ(r.recorded.diags[0].second, R"({"channels":1,"codec":"audio/PCMU"})");
    EXPECT_EQ(r.shared->audio_stats->received.load(), 2u);
}

TEST(RemoteAudio, ADecoderThatCannotBeMadeReadsNothing)
{
    Receive r;
    // libopus accepts 8000, 12000, 16000, 24000 and 48000 Hz, so 12345 makes the creation fail.
    // The track is still reported first, then the failure, and no packet is read.
    r.play({ encoded_frame() }, { "audio/opus", 2 }, 12345);
    ASSERT_EQ(r.recorded.diags.size(), 2u);
    EXPECT_EQ(r.recorded.diags[1].first, "failed");
    EXPECT_EQ(r.recorded.diags[1].second, R"({"error":"opus decoder: opus_decoder_create: invalid argument"})");
    EXPECT_EQ(r.shared->audio_stats->received.load(), 0u);
}

TEST(RemoteAudio, OpusFailureTextsNameTheFunctionAndLibopusText)
{
    EXPECT_EQ(engine::opus_failure("opus_encoder_create", OPUS_BAD_ARG), "opus_encoder_create: invalid argument");
    // libopus error codes run from 0 down to -7. Outside that range, 3 and -9 both give the text
    // that opus_strerror has for an unknown code such as -8.
    EXPECT_EQ(engine::opus_failure("f", 3), std::string("f: ") + opus_strerror(-8));
    EXPECT_EQ(engine::opus_failure("f", -9), std::string("f: ") + opus_strerror(-8));
}

struct Send {
    Recorded recorded;
    std::shared_ptr<rtc::FakeLocalTrack> track = std::make_shared<rtc::FakeLocalTrack>();
    std::shared_ptr<audio::AudioStats> stats = std::make_shared<audio::AudioStats>();

    // Sends the blocks, closes the queue and runs the sender to its end.
    void send(std::vector<std::size_t> block_sizes, int rate = 48000)
    {
        auto [tx, rx] = util::make_channel<audio::CaptureBlock>();
        for (auto n : block_sizes)
            tx.send(audio::CaptureBlock(n, 100));
        // Dropping the sending end lets the sender finish once the blocks are used up; otherwise
        // the call below would wait for another block.
        tx.reset();
        engine::opus_sender_thread({ std::move(rx), "c-1", track, stats, recorded.diag(), rate });
    }
};

// Samples are gathered across blocks and a packet goes out for each full 960; the rest is neither
// padded nor sent. { 2000 } gives two packets and leaves 80 samples, { 959, 1 } gives one packet.
TEST(OpusSender, FramesAreCutOnThe960SampleGrid)
{
    struct Case {
        std::vector<std::size_t> blocks;
        std::size_t writes;
    } const cases[] = {
        { { 480, 480, 480, 480 }, 2 },
        { { 480, 480, 480 }, 1 },
        { { 2000 }, 2 },
        { { 0, 0 }, 0 },
        { { 500 }, 0 },
        { { 959, 1 }, 1 },
    };
    for (auto const& c : cases) {
        Send s;
        s.send(c.blocks);
        auto written = s.track->written();
        EXPECT_EQ(written.size(), c.writes);
        EXPECT_EQ(s.stats->sent.load(), c.writes);
        for (auto const& w : written) {
            EXPECT_EQ(w.duration, std::chrono::milliseconds(20));
            EXPECT_FALSE(w.payload.empty());
        }
    }
}

TEST(OpusSender, OnlyTheFirstFailedWriteIsReported)
{
    Send s;
    // The first five writes fail and the sixth passes. Each failure is counted, one is reported,
    // and the sender keeps going.
    s.track->fail_writes(5, "flushing");
    s.send({ 960, 960, 960, 960, 960, 960 });
    EXPECT_EQ(s.stats->send_errors.load(), 5u);
    EXPECT_EQ(s.stats->sent.load(), 1u);
    ASSERT_EQ(s.recorded.diags.size(), 1u);
    EXPECT_EQ(s.recorded.diags[0].first, "send_error");
    EXPECT_EQ(s.recorded.diags[0].second, R"({"error":"flushing"})");
}

TEST(OpusSender, AnEncoderThatCannotBeMadeEndsTheThread)
{
    Send s;
    s.send({ 960 }, 12345);
    EXPECT_TRUE(s.track->written().empty());
    ASSERT_EQ(s.recorded.diags.size(), 1u);
    EXPECT_EQ(s.recorded.diags[0].second, R"({"error":"opus encoder: opus_encoder_create: invalid argument"})");
}

TEST(OpusSender, TheRtcpReaderEndsWhenThePeerConnectionCloses)
{
    rtc::FakePeer peer({});
    auto added = peer.add_track({});
    ASSERT_TRUE(added);
    // The reader stays in drain_rtcp until close() ends it; if that failed, join() would hang the
    // test. The lambda holds its own copy of the sender.
    std::thread reader([sender = added->sender] { engine::drain_rtcp(sender); });
    (void)peer.close();
    reader.join();
}

}
