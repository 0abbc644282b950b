#pragma once

// The synthesised sounds: the message blip, the ring of an incoming call and
// the ringback of a call being placed, as playback sources that compute each
// sample from a running sample counter.

#include "call/audio/shared.h"

#include <cstdint>
#include <span>

namespace audio {

enum class RingKind : std::uint8_t {
    Incoming, // two-tone ring of a call coming in
    Ringback, // what the caller hears while placing a call
};

struct ToneState {
    std::uint64_t index { 0 }; // the next sample to produce
    std::uint32_t rate { sample_rate };
    bool incoming_call { false }; // ring generator only
};

// 880 Hz for 0.3 s, fading to a thirtieth, then silence.
void blip_tone(ToneState& state, std::span<std::int16_t> block);
// The incoming ring (659/784 Hz beeps, period 2.6 s) or the ringback (425 Hz,
// 1 s on, 3 s off), by state.incoming_call; repeats without end.
void ring_tone(ToneState& state, std::span<std::int16_t> block);

PlaybackSource make_blip_source();
PlaybackSource make_ring_source(RingKind kind);

}
