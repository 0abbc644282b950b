/*
 * Checks the call ringer and the message blip against a fake audio backend, from which the test
 * pulls samples as a speaker would. A ringer holds its playback stream for as long as the object
 * lives. A blip plays on its own thread and ends by itself, so these tests wait for it before they
 * look at the backend or the log.
 */
#include "call/audio/fake_backend.h"
#include "call/audio/ringer.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using audio::Direction;
using namespace std::chrono_literals;

// Waits for the blip thread of `blip` to finish; the test fails after 5 s.
void wait_idle(call::MessageBlip const& blip)
{
    auto const until = std::chrono::steady_clock::now() + 5s;
    while (blip.playing() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    // A fatal assertion leaves just this helper, so the calling test goes on to its next statement
    // even after a timeout.
    ASSERT_FALSE(blip.playing());
}

TEST(Ringer, PlaysTheRingUntilDestroyed)
{
    audio::FakeAudioBackend backend;
    auto ringer = call::start_ringer(backend, audio::RingKind::Incoming);
    ASSERT_TRUE(ringer);
    EXPECT_FALSE(ringer->has_input());
    EXPECT_EQ(backend.builds(Direction::Capture), 0U);
    // Stereo float speaker: the ring's first samples in both channels.
    auto out = backend.pull_f32(4);
    ASSERT_TRUE(out);
    // Indexes 2 and 3 are the left and right values of the second frame, which must be equal
    // because the ring is mono.
    EXPECT_FLOAT_EQ((*out)[2], static_cast<float>(705 / 32767.0));
    EXPECT_FLOAT_EQ((*out)[3], (*out)[2]);
    ringer.reset();
    EXPECT_FALSE(backend.stream(Direction::Playback));
}

TEST(Ringer, RingbackForAnOutgoingCall)
{
    audio::FakeAudioBackend backend;
    // A mono 16-bit speaker receives the samples without channel copies or float scaling, so they
    // can be compared exactly.
    backend.set_device(Direction::Playback, audio::fake_speaker(1, audio::SampleFormat::I16));
    auto ringer = call::start_ringer(backend, audio::RingKind::Ringback);
    ASSERT_TRUE(ringer);
    EXPECT_EQ(backend.pull_i16(3), (std::vector<std::int16_t> { 0, 218, 436 }));
}

TEST(Ringer, NoSpeakerIsAWarningAndNothing)
{
    audio::FakeAudioBackend backend;
    backend.set_device(Direction::Playback, std::nullopt);
    // Created before the ringer is started, so that the warning falls within the capture.
    audio::testing::LogCapture log(logging::call);
    EXPECT_FALSE(call::start_ringer(backend, audio::RingKind::Incoming));
    EXPECT_EQ(log.text(), "warning call: no ringer: no speaker\n");
}

TEST(MessageBlip, PlaysOnceOutsideACall)
{
    audio::FakeAudioBackend backend;
    call::MessageBlip blip(backend);
    // During a call the blip is refused outright: no thread is running afterwards and no stream
    // was built.
    EXPECT_EQ(blip.play(call::ActiveCall::Running), call::BlipStart::CallRunning);
    EXPECT_FALSE(blip.playing());
    EXPECT_EQ(backend.builds(Direction::Playback), 0U);

    EXPECT_EQ(blip.play(call::ActiveCall::None), call::BlipStart::Started);
    // Wait for the thread to open its stream, then hear the blip's start.
    auto const until = std::chrono::steady_clock::now() + 5s;
    auto playing = [&] {
        auto stream = backend.stream(Direction::Playback);
        return stream && stream->playing;
    };
    // play returns before its thread has opened the stream, so pulling at once could find nothing
    // to pull from.
    while (!playing() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    auto out = backend.pull_f32(4);
    ASSERT_TRUE(out);
    EXPECT_FLOAT_EQ((*out)[2], static_cast<float>(1129 / 32767.0));
    wait_idle(blip);
    EXPECT_FALSE(backend.stream(Direction::Playback));
    EXPECT_EQ(backend.builds(Direction::Capture), 0U);
}

TEST(MessageBlip, BurstOfMessagesGivesOneBlipAtATime)
{
    audio::FakeAudioBackend backend;
    call::MessageBlip blip(backend);
    EXPECT_EQ(blip.play(call::ActiveCall::None), call::BlipStart::Started);
    // Requests made while a blip sounds are dropped, not queued: after 21 calls the backend has
    // built one stream.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(blip.play(call::ActiveCall::None), call::BlipStart::AlreadyPlaying);
    wait_idle(blip);
    EXPECT_EQ(backend.builds(Direction::Playback), 1U);
    // Once it has ended, the next message sounds again.
    EXPECT_EQ(blip.play(call::ActiveCall::None), call::BlipStart::Started);
    wait_idle(blip);
    EXPECT_EQ(backend.builds(Direction::Playback), 2U);
}

TEST(MessageBlip, NoSpeakerIsADebugLineAndAllowsTheNextBlip)
{
    audio::FakeAudioBackend backend;
    backend.set_device(Direction::Playback, std::nullopt);
    audio::testing::LogCapture log(logging::call);
    call::MessageBlip blip(backend);
    // Still reports Started, because the missing speaker is found later, on the blip's thread. The
    // log is complete once that thread has finished.
    EXPECT_EQ(blip.play(call::ActiveCall::None), call::BlipStart::Started);
    wait_idle(blip);
    EXPECT_EQ(log.text(), "debug no sound for a message: no speaker\n");
    // A failed blip must not leave the object marked as playing, or later messages would stay
    // silent.
    EXPECT_EQ(blip.play(call::ActiveCall::None), call::BlipStart::Started);
    wait_idle(blip);
}

}
