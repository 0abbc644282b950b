/*
 * Checks the sample conversion on both sides of an audio device. Capture averages each group of
 * channels into one 16-bit mono sample and passes the block to a sink. Playback asks a source for
 * mono samples and copies each to every channel, as integers or floats. Both directions reuse one
 * object for either sample format, and the expected values fix the rounding at the edges.
 */
#include "call/audio/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;

Samples mix_f32(std::vector<float> const& in, std::uint16_t channels)
{
    Samples out { 99 }; // replaced, not appended to
    audio::downmix_f32(in, channels, out);
    return out;
}

Samples mix_i16(Samples const& in, std::uint16_t channels)
{
    Samples out { 99 };
    audio::downmix_i16(in, channels, out);
    return out;
}

TEST(Downmix, FloatGroupsAreAveragedClampedAndTruncated)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> in;
        std::uint16_t channels;
        Samples out;
    };
    // The mean is clamped to -1..1, scaled by 32767 and cut toward zero: 0.5 and 0.25 average
    // 0.375, giving 12287.6 and so 12287. The lowest result is therefore -32767, not -32768. A NaN
    // makes its own group 0 and leaves the next group untouched.
    for (Case const& c : {
             Case { { 0.5F, 0.25F }, 2, { 12287 } },
             Case { { -1.0F, -1.0F }, 2, { -32767 } },
             Case { { 2.0F, 3.0F, -5.0F, -1.5F }, 2, { 32767, -32767 } },
             Case { { -0.5F, 0.25F }, 1, { -16383, 8191 } },
             Case { { 0.1F, 0.2F }, 0, { 3276, 6553 } }, // 0 channels counts as 1
             Case { { nan, 0.5F, 0.5F, 0.5F }, 2, { 0, 16383 } },
             Case { {}, 2, {} },
         }) {
        EXPECT_EQ(mix_f32(c.in, c.channels), c.out) << "channels " << c.channels;
    }
}

TEST(Downmix, LastShorterGroupIsAveragedOverItsOwnLength)
{
    // 10 samples, 4 channels: three output samples, the last from 2 samples.
    std::vector<float> in { 0.1F, 0.1F, 0.1F, 0.1F, 0.2F, 0.2F, 0.2F, 0.2F, 0.5F, 0.25F };
    Samples out = mix_f32(in, 4);
    ASSERT_EQ(out.size(), 3U);
    // 0.5 and 0.25 divided by their own count of 2 give 0.375; divided by the 4 channels the tail
    // would drop to half the level.
    EXPECT_EQ(out[2], 12287);
    EXPECT_EQ(mix_i16({ 10, 20, 30, 40, 50, 60, 70 }, 3), (Samples { 20, 50, 70 }));
}

TEST(Downmix, IntegerGroupsTruncateTowardZero)
{
    struct Case {
        Samples in;
        std::uint16_t channels;
        Samples out;
    };
    // -3 and 0 average -1.5 and must give -1, where an arithmetic shift would give -2. The groups
    // at full scale need a sum wider than 16 bits: 32767 twice is already 65534.
    for (Case const& c : {
             Case { { -3, 0 }, 2, { -1 } },
             Case { { 3, 0 }, 2, { 1 } },
             Case { { 32767, 32767 }, 2, { 32767 } },
             Case { { -32768, -32768, -32768 }, 3, { -32768 } },
             Case { { 5, -7 }, 0, { 5, -7 } },
         }) {
        EXPECT_EQ(mix_i16(c.in, c.channels), c.out);
    }
}

TEST(CaptureAdapter, HandsTheSinkOneMonoBlockPerCallback)
{
    std::vector<Samples> blocks;
    // The sink copies the samples out, because a span does not own them.
    audio::CaptureAdapter adapter([&](std::span<std::int16_t const> block) { blocks.emplace_back(block.begin(), block.end()); }, 2);
    Samples stereo { 100, 200, -100, -300 };
    adapter(std::span<std::int16_t const>(stereo));
    std::vector<float> floats { 0.5F, 0.25F };
    adapter(std::span<float const>(floats));
    ASSERT_EQ(blocks.size(), 2U);
    // Two stereo frames: (100 + 200) / 2 is 150 and (-100 - 300) / 2 is -200.
    EXPECT_EQ(blocks[0], (Samples { 150, -200 }));
    EXPECT_EQ(blocks[1], (Samples { 12287 }));
}

TEST(OutputWriter, CopiesEachMonoSampleToEveryChannel)
{
    std::size_t asked = 0;
    audio::OutputWriter writer(
        [&](std::span<std::int16_t> block) {
            asked = block.size();
            for (std::size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<std::int16_t>(i == 0 ? -32768 : 1000 * static_cast<int>(i));
        },
        3);
    // The source is asked for 7 / 3 = 2 mono samples, and the seventh value is set to 0. The 55s
    // make any position the writer skips visible.
    std::vector<std::int16_t> i16(7, 55); // two whole frames and one stray sample
    writer(std::span<std::int16_t>(i16));
    EXPECT_EQ(asked, 2U);
    EXPECT_EQ(i16, (Samples { -32768, -32768, -32768, 1000, 1000, 1000, 0 }));

    // The same writer now fills floats: six values at three channels are again two frames, so
    // index 3 starts the second one.
    std::vector<float> f32(6, 9.0F);
    writer(std::span<float>(f32));
    // No clamping: -32768 / 32767 is a little below -1.
    EXPECT_FLOAT_EQ(f32[0], static_cast<float>(-32768 / 32767.0));
    EXPECT_LT(f32[0], -1.0F);
    EXPECT_FLOAT_EQ(f32[2], f32[0]);
    EXPECT_FLOAT_EQ(f32[3], static_cast<float>(1000 / 32767.0));
    EXPECT_FLOAT_EQ(f32[5], f32[3]);
}

TEST(OutputWriter, SourceGetsAFreshSilentBlockEachTime)
{
    // The scratch block is reused; a source that fills only part of it must
    // not hear the previous callback again.
    int calls = 0;
    audio::OutputWriter writer(
        [&](std::span<std::int16_t> block) {
            if (calls++ == 0)
                std::fill(block.begin(), block.end(), 7);
        },
        1);
    // The first callback delivers four 7s and the second writes nothing. Zeros at the end show
    // that the scratch block was cleared in between.
    Samples out(4);
    writer(std::span<std::int16_t>(out));
    writer(std::span<std::int16_t>(out));
    EXPECT_EQ(out, (Samples { 0, 0, 0, 0 }));
}

}
