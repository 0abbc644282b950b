#pragma once

// Opening the default microphone and speaker at 48000 Hz for a call, a tone
// or a reopen. Every open makes the same choices: the fewest channels of the
// ranges that allow 48000 Hz with 16-bit or float samples, else the device's
// default configuration at 48000 Hz.

#include "call/audio/backend.h"
#include "call/audio/shared.h"
#include "json/json_value.h"
#include "util/expected.h"

#include <memory>
#include <optional>
#include <string>

namespace audio {

// Running streams; destroying the object stops and closes them and with them
// the sink and source they hold.
class AudioStreams {
public:
    AudioStreams() = default;
    AudioStreams(std::unique_ptr<AudioStream> input, std::unique_ptr<AudioStream> output, json::JsonValue info);
    AudioStreams(AudioStreams&&) noexcept = default;
    AudioStreams& operator=(AudioStreams&&) noexcept = default;

    // {"input": device information, "output": ...}, a key only for a direction
    // that was opened.
    json::JsonValue info() const { return m_info; }
    bool has_input() const { return m_input != nullptr; }
    bool has_output() const { return m_output != nullptr; }

private:
    std::unique_ptr<AudioStream> m_input;
    std::unique_ptr<AudioStream> m_output;
    json::JsonValue m_info;
};

using OpenResult = util::Expected<AudioStreams, std::string>;

// Capture is always opened before playback; a failure of either leaves
// nothing running and destroys both callbacks. Error texts carry no prefix.
OpenResult open_streams(AudioBackend& backend, std::optional<CaptureSink> capture, std::optional<PlaybackSource> playback);

struct ChosenConfig {
    StreamConfig config;
    SampleFormat format { SampleFormat::I16 };
};

util::Expected<ChosenConfig, std::string> choose_config(AudioDevice const& device);

// {"channels", "device" (the name, or "" when it cannot be read), "format", "rate"}.
json::JsonValue device_info_json(AudioDevice const& device, std::uint32_t rate, std::uint16_t channels,
    SampleFormat format);

// The streams' error callbacks: they only log, the watchdog reacts to the stall.
void on_input_error(std::string const& error);
void on_output_error(std::string const& error);

}
