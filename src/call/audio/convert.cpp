/*
 * Converts between interleaved device buffers and mono 16-bit blocks. On capture, each frame is
 * averaged into one sample and the resulting block goes to the sink; on playback, the source fills
 * one mono sample per whole frame, which is then repeated across the channels. Each adapter reuses
 * one vector between calls, so a block's contents last only until the next call, and calls on the
 * same adapter must not overlap.
 */
#include "call/audio/convert.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

// Groups of `channels` samples, the last one possibly shorter.
template<typename Sample, typename Mean>
void downmix(std::span<Sample const> frames, std::uint16_t channels, std::vector<std::int16_t>& out, Mean mean)
{
    std::size_t const group = std::max<std::size_t>(channels, 1);
    // Rounds up so a short tail gets its own sample: 5 samples in 2 channels give (5 + 2 - 1) / 2
    // = 3. Empty input gives 0 and skips the loop, so `mean` never divides by an empty group's
    // size.
    out.resize((frames.size() + group - 1) / group);
    for (std::size_t i = 0, at = 0; at < frames.size(); ++i, at += group)
        out[i] = mean(frames.subspan(at, std::min(group, frames.size() - at)));
}

}

void downmix_f32(std::span<float const> frames, std::uint16_t channels, std::vector<std::int16_t>& out)
{
    downmix(frames, channels, out, [](std::span<float const> group) -> std::int16_t {
        float sum = 0.0F;
        for (float sample : group)
            sum += sample;
        float const mean = sum / static_cast<float>(group.size());
        // NaN passes through std::clamp, and converting it to an integer is undefined.
        if (std::isnan(mean))
            return 0;
        // The cast truncates toward zero: 0.5 becomes 16383, and -1.0 becomes -32767, so -32768 is
        // not produced.
        return static_cast<std::int16_t>(std::clamp(mean, -1.0F, 1.0F) * 32767.0F);
    });
}

void downmix_i16(std::span<std::int16_t const> frames, std::uint16_t channels, std::vector<std::int16_t>& out)
{
    downmix(frames, channels, out, [](std::span<std::int16_t const> group) -> std::int16_t {
        // 32 bits are enough: 65535 channels of -32768 sum to -2147450880, which still fits.
        std::int32_t sum = 0;
        for (std::int16_t sample : group)
            sum += sample;
        return static_cast<std::int16_t>(sum / static_cast<std::int32_t>(group.size()));
    });
}

CaptureAdapter::CaptureAdapter(CaptureSink sink, std::uint16_t channels)
    : m_sink(std::move(sink))
    , m_channels(std::max<std::uint16_t>(channels, 1))
{
}

void CaptureAdapter::operator()(std::span<std::int16_t const> frames)
{
    downmix_i16(frames, m_channels, m_block);
    m_sink(m_block);
}

void CaptureAdapter::operator()(std::span<float const> frames)
{
    downmix_f32(frames, m_channels, m_block);
    m_sink(m_block);
}

OutputWriter::OutputWriter(PlaybackSource source, std::uint16_t channels)
    : m_source(std::move(source))
    , m_channels(std::max<std::uint16_t>(channels, 1))
{
}

void OutputWriter::fill(std::size_t frames)
{
    // Zeroed on each call, so samples the source leaves unwritten play as silence instead of
    // repeating the last block.
    m_scratch.assign(frames, 0);
    m_source(m_scratch);
}

void OutputWriter::operator()(std::span<std::int16_t> frames)
{
    // Whole frames only: 7 samples in 2 channels give 3 frames and one leftover sample.
    std::size_t const count = frames.size() / m_channels;
    fill(count);
    for (std::size_t i = 0; i < count; ++i)
        std::fill_n(frames.begin() + static_cast<std::ptrdiff_t>(i * m_channels), m_channels, m_scratch[i]);
    // A partial frame at the end never comes from the device; keep it silent.
    std::fill(frames.begin() + static_cast<std::ptrdiff_t>(count * m_channels), frames.end(), 0);
}

void OutputWriter::operator()(std::span<float> frames)
{
    std::size_t const count = frames.size() / m_channels;
    fill(count);
    for (std::size_t i = 0; i < count; ++i)
        std::fill_n(frames.begin() + static_cast<std::ptrdiff_t>(i * m_channels), m_channels,
            static_cast<float>(m_scratch[i] / 32767.0));
    std::fill(frames.begin() + static_cast<std::ptrdiff_t>(count * m_channels), frames.end(), 0.0F);
}

}
