#pragma once

// The call engine: one run per call, on the call thread, from set-up to
// teardown. It is written against the peer-connection interface (rtc) and the
// audio backend, so tests run it over the scripted fakes with a manual clock
// and a seeded random source.

#include "app/services.h"
#include "call/audio/backend.h"
#include "call/call_types.h"
#include "call/engine/clock.h"
#include "call/rtc/peer_connection.h"
#include "json/json_value.h"

#include <functional>
#include <string_view>

namespace engine {

// One diagnostic: call id, event, data (call::diag in the program).
using Diag = std::function<void(std::string_view call_id, std::string_view event, json::JsonValue data)>;

// A number in [0, bound); the loop's fair start among its sources.
using RandomIndex = std::function<unsigned(unsigned bound)>;

// What the engine runs on. Every pointer must outlive the run.
struct Ports {
    rtc::Stack* stack { nullptr };
    audio::AudioBackend* audio { nullptr };
    Clock* clock { nullptr };
    RandomIndex random;
    // Starts the "moravine-opus" thread and the call's reader tasks.
    app::ThreadSpawner spawn_thread;
    Diag diag;
};

// Runs one call to its end. Success after Hangup or a closed command queue;
// otherwise the error text ("audio: ..." for the audio devices).
call::EngineResult run(call::EngineInputs inputs, Ports const& ports);

// The entry point call control starts, over these ports.
call::EngineEntry make_entry(Ports ports);

// The program's engine: webrtcbin, the SDL audio devices, the steady clock,
// detached threads and call::diag.
call::EngineEntry default_entry();

// A fast per-thread random source for the loop.
unsigned fast_random_index(unsigned bound);

}
