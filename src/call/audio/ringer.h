#pragma once

// The ring, the ringback and the message blip, played on the default
// speaker for the rest of the program.

#include "call/audio/backend.h"
#include "call/audio/streams.h"
#include "call/audio/tones.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace call {

// Rings until the returned streams are destroyed; nothing when the speaker
// cannot be opened (logged as a warning).
std::optional<audio::AudioStreams> start_ringer(audio::AudioBackend& backend, audio::RingKind kind);
std::optional<audio::AudioStreams> start_ringer(audio::RingKind kind);

enum class ActiveCall : std::uint8_t {
    None,
    Running,
};

enum class BlipStart : std::uint8_t {
    Started,
    CallRunning, // no blip while a call engine runs
    AlreadyPlaying, // a burst of messages gives one blip, not one device each
    NoThread, // the thread could not be started: no sound
};

// Plays the message blip on a short-lived thread "moravine-blip" that keeps
// the speaker open 450 ms. At most one blip plays at a time.
class MessageBlip {
public:
    explicit MessageBlip(audio::AudioBackend& backend);

    // The caller looks at its active-call slot and says what it found.
    BlipStart play(ActiveCall call);
    bool playing() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The process-wide blip over the default backend.
BlipStart play_message_blip(ActiveCall call);

}
