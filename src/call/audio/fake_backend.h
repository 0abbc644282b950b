#pragma once

// An audio backend without hardware, for tests: devices are described by
// value, and the test (or a pump thread of its own) drives the running
// streams' callbacks. Like a real device, destroying a stream waits for a
// callback that is running, and a callback never runs after that.

#include "call/audio/backend.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace audio {

struct FakeDevice {
    util::Expected<std::string, std::string> name { std::string("Fake device") };
    util::Expected<std::vector<ConfigRange>, std::string> ranges { std::vector<ConfigRange> {} };
    util::Expected<DeviceConfig, std::string> default_config { DeviceConfig { 2, 48000, SampleFormat::F32 } };
    std::optional<std::string> build_error; // building the stream fails with this
    std::optional<std::string> play_error; // starting it fails with this
};

// A microphone and a speaker of one range each at 48000 Hz.
FakeDevice fake_microphone(std::uint16_t channels = 1, SampleFormat format = SampleFormat::I16);
FakeDevice fake_speaker(std::uint16_t channels = 2, SampleFormat format = SampleFormat::F32);

class FakeAudioBackend final : public AudioBackend {
public:
    FakeAudioBackend();
    ~FakeAudioBackend() override;
    FakeAudioBackend(FakeAudioBackend const&) = delete;
    FakeAudioBackend& operator=(FakeAudioBackend const&) = delete;

    // The default device of a direction, or none. Takes effect at the next open.
    void set_device(Direction direction, std::optional<FakeDevice> device);

    std::unique_ptr<AudioDevice> default_device(Direction direction) override;
    StreamResult build_input_stream(AudioDevice& device, StreamConfig const& config, InputCallback data,
        StreamErrorCallback error) override;
    StreamResult build_output_stream(AudioDevice& device, StreamConfig const& config, OutputCallback data,
        StreamErrorCallback error) override;

    struct StreamView {
        StreamConfig config;
        bool f32 { false };
        bool playing { false };
    };
    // The running (built and not destroyed) stream of a direction, if any.
    std::optional<StreamView> stream(Direction direction) const;
    // Streams built so far, destroyed ones included.
    std::size_t builds(Direction direction) const;

    // Delivers interleaved frames to the playing capture stream; false when none plays.
    bool capture(std::span<std::int16_t const> frames);
    bool capture(std::span<float const> frames);
    // Asks the playing playback stream for `samples` interleaved samples; none when none plays.
    std::optional<std::vector<std::int16_t>> pull_i16(std::size_t samples);
    std::optional<std::vector<float>> pull_f32(std::size_t samples);
    // Calls the stream's error callback, as a device failing would.
    bool fail(Direction direction, std::string const& error);

private:
    struct Stream;
    friend struct FakeStreamHandle;

    StreamResult build(Direction direction, StreamConfig const& config, InputCallback input, OutputCallback output,
        StreamErrorCallback error, std::optional<std::string> play_error);
    Stream* playing_locked(Direction direction) const;
    void remove(Stream* stream);

    mutable std::mutex m_mutex;
    std::optional<FakeDevice> m_capture;
    std::optional<FakeDevice> m_playback;
    std::vector<std::unique_ptr<Stream>> m_streams;
    std::size_t m_capture_builds { 0 };
    std::size_t m_playback_builds { 0 };
};

}
