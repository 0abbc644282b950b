#include "call/audio/shared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;

struct CallAudioFixture : ::testing::Test {
    audio::CallAudio audio = audio::make_call_audio();
    audio::AudioShared& shared = *audio.shared;
    audio::AudioStats& stats = *shared.audio_stats;
    audio::CallCallbacks callbacks = audio::make_callbacks(audio.shared);

    void capture(Samples const& block) { callbacks.capture(block); }
};

TEST_F(CallAudioFixture, CaptureIsCountedMeasuredAndQueued)
{
    capture({ 3, -200, 150 });
    capture({});
    EXPECT_EQ(stats.mic_callbacks, 2U);
    EXPECT_EQ(stats.mic_samples, 3U);
    EXPECT_EQ(stats.peak, 200U);
    EXPECT_EQ(audio.capture_blocks.try_receive(), (Samples { 3, -200, 150 }));
    // An empty block is sent as one.
    EXPECT_EQ(audio.capture_blocks.try_receive(), Samples {});
    // A quieter block does not lower the peak the watchdog has not taken yet.
    capture({ 10 });
    EXPECT_EQ(stats.peak, 200U);
}

TEST_F(CallAudioFixture, MutedCaptureSendsZerosButKeepsItsLevel)
{
    shared.muted = true;
    capture({ -32768, -32768, -32768 });
    EXPECT_EQ(stats.peak, 32768U);
    EXPECT_EQ(audio.capture_blocks.try_receive(), (Samples { 0, 0, 0 }));
}

TEST_F(CallAudioFixture, CaptureWithoutEncoderIsDroppedQuietly)
{
    audio.capture_blocks = {}; // the encoder thread has ended
    capture({ 1, 2 });
    EXPECT_EQ(stats.mic_callbacks, 1U);
}

TEST_F(CallAudioFixture, PlaybackTakesQueuedSamplesAndCountsTheMissingOnes)
{
    for (int i = 1; i <= 100; ++i)
        shared.playback_queue.push_back(static_cast<std::int16_t>(i));
    Samples block(480, 77);
    callbacks.playback(block);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[99], 100);
    EXPECT_EQ(std::count(block.begin() + 100, block.end(), 0), 380);
    EXPECT_EQ(stats.underrun_samples, 380U);
    EXPECT_EQ(stats.speaker_callbacks, 1U);
    EXPECT_TRUE(shared.playback_queue.empty());

    // A full block is no underrun.
    shared.playback_queue.assign(600, 5);
    callbacks.playback(block);
    EXPECT_EQ(stats.underrun_samples, 380U);
    EXPECT_EQ(shared.playback_queue.size(), 120U);
}

TEST_F(CallAudioFixture, CaptureQueueOutlivesReplacedCallbacks)
{
    // A reopen drops the old callbacks and makes new ones; the encoder's
    // queue must stay open through that.
    callbacks = audio::make_callbacks(audio.shared);
    capture({ 4 });
    EXPECT_FALSE(audio.capture_blocks.is_closed());
    EXPECT_EQ(audio.capture_blocks.try_receive(), Samples { 4 });
}

}
