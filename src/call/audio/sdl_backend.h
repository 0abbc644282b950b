#pragma once

// The audio backend over SDL2's audio subsystem. SDL has no error callback
// and keeps calling back with silence after a device is lost, so every
// callback first asks for the device's status: the first time it reads
// stopped, the stream reports the loss and stops forwarding, which the
// watchdog sees as a stall. SDL gives no configuration ranges either: a
// device offers one range, from its default spec, that allows 48000 Hz (SDL
// converts the rate). One lock covers every device query, open and close.
//
// SDL's audio subsystem, and with it the thread that watches for devices
// coming and going, starts when a device is first asked for (the first
// call, ring or message sound), not when the backend is made.
//
// Tests pick the driver with SDL_AUDIODRIVER ("disk", "dummy") before the
// first use; SDL reads it once per process.

#include "call/audio/backend.h"

namespace audio {

class SdlBackend final : public AudioBackend {
public:
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(SdlBackend const&) = delete;
    SdlBackend& operator=(SdlBackend const&) = delete;

    std::unique_ptr<AudioDevice> default_device(Direction direction) override;
    StreamResult build_input_stream(AudioDevice& device, StreamConfig const& config, InputCallback data,
        StreamErrorCallback error) override;
    StreamResult build_output_stream(AudioDevice& device, StreamConfig const& config, OutputCallback data,
        StreamErrorCallback error) override;

    // Starts SDL's audio subsystem if it has not been started; false when
    // it could not start, and every device is then missing.
    bool ready();

private:
    // With the SDL lock held.
    bool start_locked();

    enum class State : std::uint8_t {
        NotStarted,
        Ready,
        Failed,
    };
    State m_state { State::NotStarted };
};

}
