#pragma once

// The audio device library as the call's audio code sees it: a default device
// per direction, its name and configurations, and streams of interleaved
// 16-bit or float frames driven by a data callback and an error callback.
// SdlBackend (sdl_backend.h) runs it on real devices, FakeAudioBackend
// (fake_backend.h) lets tests pump the callbacks themselves.

#include "util/expected.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace audio {

enum class Direction : std::uint8_t {
    Capture,
    Playback,
};

// In the order the library lists them; format_name gives the texts.
enum class SampleFormat : std::uint8_t {
    I8,
    I16,
    I24,
    I32,
    I64,
    U8,
    U16,
    U32,
    U64,
    F32,
    F64,
};

std::string_view format_name(SampleFormat format);

// One supported configuration range of a device.
struct ConfigRange {
    std::uint16_t channels { 1 };
    std::uint32_t min_rate { 0 };
    std::uint32_t max_rate { 0 };
    SampleFormat format { SampleFormat::I16 };
};

// A device's own default configuration.
struct DeviceConfig {
    std::uint16_t channels { 1 };
    std::uint32_t rate { 0 };
    SampleFormat format { SampleFormat::I16 };
};

// What a stream is built with; the buffer size is always the device's default.
struct StreamConfig {
    std::uint16_t channels { 1 };
    std::uint32_t rate { 48000 };
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual Direction direction() const = 0;
    virtual util::Expected<std::string, std::string> name() const = 0;
    virtual util::Expected<std::vector<ConfigRange>, std::string> supported_configs() const = 0;
    virtual util::Expected<DeviceConfig, std::string> default_config() const = 0;
};

// Data callbacks, by sample type; the sample type picked decides how the
// stream is built. They run on the device's own thread.
using InputI16 = std::function<void(std::span<std::int16_t const> frames)>;
using InputF32 = std::function<void(std::span<float const> frames)>;
using OutputI16 = std::function<void(std::span<std::int16_t> frames)>;
using OutputF32 = std::function<void(std::span<float> frames)>;
using InputCallback = std::variant<InputI16, InputF32>;
using OutputCallback = std::variant<OutputI16, OutputF32>;
// Called on the device's thread when the stream fails, with the error text.
using StreamErrorCallback = std::function<void(std::string const& error)>;

// A built stream. Destroying it stops the callbacks; once the destructor has
// returned, neither callback runs again.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual util::Expected<void, std::string> play() = 0;
};

using StreamResult = util::Expected<std::unique_ptr<AudioStream>, std::string>;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The system's current default device of that direction, or null.
    virtual std::unique_ptr<AudioDevice> default_device(Direction direction) = 0;
    virtual StreamResult build_input_stream(AudioDevice& device, StreamConfig const& config, InputCallback data,
        StreamErrorCallback error)
        = 0;
    virtual StreamResult build_output_stream(AudioDevice& device, StreamConfig const& config, OutputCallback data,
        StreamErrorCallback error)
        = 0;
};

// The process-wide backend over the real devices. Never destroyed, so a
// detached thread may still close a stream while the process exits.
AudioBackend& default_backend();

}
