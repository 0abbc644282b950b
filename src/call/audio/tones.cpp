/*
 * Computes the call and message sounds sample by sample. generate turns the running counter into a
 * time in seconds, asks a wave function for the level at that time and stores it as a 16-bit
 * sample. The counter lives in the ToneState inside each source, so a wave carries on across block
 * borders without a jump.
 */
#include "call/audio/tones.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio {

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;

constexpr double blip_hz = 880.0;
constexpr double blip_amplitude = 0.3;
constexpr double blip_seconds = 0.3;

constexpr double ring_low_hz = 659.0;
constexpr double ring_high_hz = 784.0;
constexpr double ring_amplitude = 0.25;
constexpr double ring_period = 2.6;

constexpr double ringback_hz = 425.0;
constexpr double ringback_amplitude = 0.12;
constexpr double ringback_period = 4.0;
constexpr double ringback_on = 1.0;

// A share of full scale as a sample: truncated toward zero, saturating.
std::int16_t to_sample(double value)
{
    // 0.25 scales to 8191.75 and becomes 8191; -0.25 becomes -8191.
    double const scaled = std::trunc(value * 32767.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

template<typename Wave>
void generate(ToneState& state, std::span<std::int16_t> block, Wave wave)
{
    for (std::int16_t& out : block) {
        // At 48000 Hz, index 24000 is t = 0.5.
        double const t = static_cast<double>(state.index) / static_cast<double>(state.rate);
        out = to_sample(wave(t));
        ++state.index;
    }
}

// The frequency of the incoming ring at a point of its period, or 0 for a pause.
double ring_frequency(double e)
{
    // Each beep lasts 0.16 s: low at 0 and 0.60, high at 0.18 and 0.78. From 0.94 to the end of
    // the period there is silence.
    if ((e >= 0.0 && e < 0.16) || (e >= 0.60 && e < 0.76))
        return ring_low_hz;
    if ((e >= 0.18 && e < 0.34) || (e >= 0.78 && e < 0.94))
        return ring_high_hz;
    return 0.0;
}

}

void blip_tone(ToneState& state, std::span<std::int16_t> block)
{
    generate(state, block, [](double t) {
        if (t >= blip_seconds)
            return 0.0;
        // The last factor falls from 1 at the start through about 0.18 at 0.15 s towards 1/30 at
        // 0.3 s.
        return std::sin(t * blip_hz * two_pi) * blip_amplitude * std::pow(1.0 / 30.0, t / blip_seconds);
    });
}

void ring_tone(ToneState& state, std::span<std::int16_t> block)
{
    if (state.incoming_call) {
        // The phase runs on from t itself; it does not restart for each beep.
        generate(state, block, [](double t) {
            double const f = ring_frequency(std::fmod(t, ring_period));
            return f == 0.0 ? 0.0 : std::sin(t * f * two_pi) * ring_amplitude;
        });
    } else {
        generate(state, block, [](double t) {
            // t = 4.5 falls 0.5 s into its period and sounds; t = 5.2 falls 1.2 s in and is
            // silent.
            if (std::fmod(t, ringback_period) >= ringback_on)
                return 0.0;
            return std::sin(t * ringback_hz * two_pi) * ringback_amplitude;
        });
    }
}

PlaybackSource make_blip_source()
{
    // The lambda is mutable because it advances its own counter; a new source starts at sample 0.
    return [state = ToneState {}](std::span<std::int16_t> block) mutable { blip_tone(state, block); };
}

PlaybackSource make_ring_source(RingKind kind)
{
    ToneState state;
    state.incoming_call = kind == RingKind::Incoming;
    return [state](std::span<std::int16_t> block) mutable { ring_tone(state, block); };
}

}
