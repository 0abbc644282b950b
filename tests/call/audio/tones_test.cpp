#include "call/audio/tones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::int16_t> render(audio::RingKind kind, std::size_t count)
{
    std::vector<std::int16_t> out(count);
    audio::PlaybackSource source = audio::make_ring_source(kind);
    source(out);
    return out;
}

std::vector<std::int16_t> render_blip(std::size_t count)
{
    std::vector<std::int16_t> out(count);
    audio::PlaybackSource source = audio::make_blip_source();
    source(out);
    return out;
}

bool silent(std::vector<std::int16_t> const& samples, std::size_t from, std::size_t to)
{
    return std::all_of(samples.begin() + from, samples.begin() + to, [](std::int16_t s) { return s == 0; });
}

TEST(Tones, FirstSamplesOfEachTone)
{
    using Samples = std::vector<std::int16_t>;
    std::vector<std::int16_t> blip = render_blip(6);
    EXPECT_EQ(blip, (Samples { 0, 1129, 2243, 3327, 4366, 5347 }));
    std::vector<std::int16_t> ring = render(audio::RingKind::Incoming, 6);
    EXPECT_EQ(ring, (Samples { 0, 705, 1406, 2096, 2770, 3424 }));
    std::vector<std::int16_t> ringback = render(audio::RingKind::Ringback, 6);
    EXPECT_EQ(ringback, (Samples { 0, 218, 436, 653, 867, 1079 }));
}

TEST(Tones, BlocksContinueWhereThePreviousOneEnded)
{
    // The device asks in blocks; the sample counter must run on across them.
    std::vector<std::int16_t> whole = render(audio::RingKind::Incoming, 2000);
    audio::ToneState state;
    state.incoming_call = true;
    std::vector<std::int16_t> pieces(2000);
    audio::ring_tone(state, std::span(pieces).first(480));
    audio::ring_tone(state, std::span(pieces).subspan(480, 7));
    audio::ring_tone(state, std::span(pieces).subspan(487));
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(state.index, 2000U);
}

TEST(Tones, IncomingRingGatesAtItsIntervalBounds)
{
    // Two periods, so the second one shows the pattern repeats.
    std::vector<std::int16_t> ring = render(audio::RingKind::Incoming, 2 * 124800 + 48000);
    // Stretches that must be silent.
    struct Gate {
        std::size_t from; // first sample of a stretch, inclusive
        std::size_t to; // exclusive
    };
    // 0.16 s = 7680, 0.18 s = 8640, 0.34 s = 16320, 0.60 s = 28800, 0.76 s = 36480,
    // 0.78 s = 37440, 0.94 s = 45120, 2.6 s = 124800.
    for (std::size_t period : { std::size_t { 0 }, std::size_t { 124800 } }) {
        for (Gate gate : {
                 Gate { 7680, 8640 },
                 Gate { 16320, 28800 },
                 Gate { 36480, 37440 },
                 Gate { 45120, 124800 },
             }) {
            // In later periods the floating-point remainder may move a bound by one sample.
            std::size_t const slack = period == 0 ? 0 : 1;
            EXPECT_TRUE(silent(ring, period + gate.from + slack, period + gate.to)) << period + gate.from;
        }
    }
    EXPECT_NE(ring[7679], 0);
    EXPECT_EQ(ring[7680], 0);
    // The 784 Hz part starts at 0.18 s with the phase of t itself.
    EXPECT_NE(ring[8641], 0);
    EXPECT_NE(ring[124800 + 1], 0);
    std::int16_t const peak_of_ring = *std::max_element(ring.begin(), ring.end());
    EXPECT_LE(peak_of_ring, 8191); // 0.25 of full scale
    EXPECT_GT(peak_of_ring, 8100);
}

TEST(Tones, IncomingRingUsesBothFrequencies)
{
    // Zero crossings over a 0.16 s beep: about 2 * f * 0.16.
    std::vector<std::int16_t> ring = render(audio::RingKind::Incoming, 17000);
    auto crossings = [&](std::size_t from, std::size_t to) {
        int count = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            count += (ring[i - 1] < 0) != (ring[i] < 0);
        return count;
    };
    EXPECT_NEAR(crossings(0, 7680), 2 * 659 * 0.16, 3);
    EXPECT_NEAR(crossings(8640, 16320), 2 * 784 * 0.16, 3);
}

TEST(Tones, RingbackSoundsOneSecondInFour)
{
    std::vector<std::int16_t> ringback = render(audio::RingKind::Ringback, 192002);
    // Zeros happen inside a sine too, so count sounding samples over stretches.
    auto sounding = [&](std::size_t from, std::size_t to) {
        return std::count_if(ringback.begin() + from, ringback.begin() + to, [](std::int16_t s) { return s != 0; });
    };
    EXPECT_GT(sounding(0, 48000), 47000);
    EXPECT_NE(ringback[47999], 0);
    EXPECT_TRUE(silent(ringback, 48000, 192000));
    EXPECT_EQ(ringback[192000], 0); // sin(0) again
    EXPECT_NE(ringback[192001], 0);
}

TEST(Tones, BlipEndsAfterItsBurstAndStaysUnderItsAmplitude)
{
    std::vector<std::int16_t> blip = render_blip(20000);
    EXPECT_NE(blip[14399], 0);
    EXPECT_TRUE(silent(blip, 14400, blip.size()));
    int loudest = 0;
    for (std::int16_t s : blip)
        loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_LE(loudest, 9830);
    EXPECT_GT(loudest, 9000);
    // It fades: the last 10 ms are far quieter than the first.
    int tail = 0;
    for (std::size_t i = 13920; i < 14400; ++i)
        tail = std::max(tail, std::abs(static_cast<int>(blip[i])));
    EXPECT_LT(tail, 400);
}

}
