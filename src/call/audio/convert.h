#pragma once

// Conversion at the device edge: interleaved frames of any channel count to
// the mono 16-bit block and back.

#include "call/audio/shared.h"

#include <cstdint>
#include <span>
#include <vector>

namespace audio {

// Each group of `channels` consecutive samples (the last one possibly
// shorter) becomes one mono sample: the group's mean. A channel count of 0
// counts as 1. `out` is replaced.
void downmix_f32(std::span<float const> frames, std::uint16_t channels, std::vector<std::int16_t>& out);
void downmix_i16(std::span<std::int16_t const> frames, std::uint16_t channels, std::vector<std::int16_t>& out);

// The data callback of a capture stream: downmixes into a block it reuses and
// hands that to the sink.
class CaptureAdapter {
public:
    CaptureAdapter(CaptureSink sink, std::uint16_t channels);
    void operator()(std::span<std::int16_t const> frames);
    void operator()(std::span<float const> frames);

private:
    CaptureSink m_sink;
    std::uint16_t m_channels;
    std::vector<std::int16_t> m_block;
};

// The data callback of a playback stream: lets the source fill one mono
// sample per whole frame and copies it to every channel of that frame.
class OutputWriter {
public:
    OutputWriter(PlaybackSource source, std::uint16_t channels);
    void operator()(std::span<std::int16_t> frames);
    // Samples are divided by 32767 with no clamping.
    void operator()(std::span<float> frames);

private:
    void fill(std::size_t frames);

    PlaybackSource m_source;
    std::uint16_t m_channels;
    std::vector<std::int16_t> m_scratch;
};

}
