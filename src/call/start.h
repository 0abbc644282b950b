#pragma once

// Starting the engine of one call on its own thread "moravine-call".
// call::start replays the call's held signals into a new command queue,
// makes the call the active one and starts the thread; the thread reports
// "engine_start", runs the engine through engine::run_reporting and
// reports "engine_end".

#include "app/services.h"
#include "call/call_handle.h"
#include "call/call_types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace call {

class Registry;

// How call threads are made; tests replace each part.
struct StartOptions {
    EngineEntry engine;
    // Empty: a detached std::thread.
    app::ThreadSpawner spawn_thread;
};

struct CallRequest {
    CallRole role { CallRole::Caller };
    std::vector<records::IceServer> ice_servers;
    Repaint repaint;
    std::string call_id;
    SignalSender signal;
    MicStart mic { MicStart::Live };
};

// Never blocks beyond the registry's locks and making the thread. When the
// thread cannot be made the call ends at once with the status
// Ended("call thread: {error}"), and the program carries on.
std::unique_ptr<CallHandle> start(Registry& registry, CallRequest request, StartOptions const& options);
// With the default registry.
std::unique_ptr<CallHandle> start(CallRequest request, StartOptions const& options);

// What the call thread runs.
struct CallThreadInputs {
    CallRole role { CallRole::Caller };
    std::vector<records::IceServer> ice_servers;
    std::string call_id;
    CommandReceiver commands;
    StatusSender status;
    Repaint repaint;
    SignalSender signal;
    EngineEntry engine;
    MicStart mic { MicStart::Live };
};

// The body of "moravine-call": returns once the engine has returned.
void run_call_thread(CallThreadInputs inputs);

}

namespace engine {

// Runs the engine and reports its error: the diagnostic "failed" with
// {"error": text}, then CallStatus Ended with the text (and a redraw when
// the App still listens). An orderly end reports nothing here.
boost::asio::awaitable<void> run_reporting(call::EngineEntry const& run, call::EngineInputs inputs);

}
