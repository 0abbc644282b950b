#pragma once

// Engine entries for tests of call control: they do what a real engine
// does at its edges (read commands, report statuses, end in order or with
// an error) and record what they were handed.

#include "call/call_types.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace call_testing {

// What a fake engine saw; shared with the test.
struct EngineLog {
    std::mutex mutex;
    std::condition_variable changed;
    bool started { false };
    bool ended { false };
    std::string thread_name;
    std::string call_id;
    call::CallRole role { call::CallRole::Caller };
    std::size_t ice_server_count { 0 };
    std::vector<call::CallCommand> commands;

    // Waits until the engine has returned.
    bool wait_ended(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool wait_started(std::chrono::milliseconds timeout = std::chrono::seconds(10));
};

struct FakeEngineScript {
    // Statuses sent as soon as the engine runs.
    std::vector<call::CallStatus> report;
    // Call signals (kind, data) handed to the signal sender at start.
    std::vector<std::pair<std::string, json::JsonValue>> signals;
    // Sent in answer to the first command it reads ("ask" the engine).
    std::vector<call::CallStatus> on_first_command;
    // Returned after Hangup or a closed queue; none for an orderly end.
    std::optional<std::string> error;
    // Return at once with the result, without reading any command.
    bool return_at_once { false };
};

// Reads commands until Hangup or a closed queue, then ends as scripted.
call::EngineEntry fake_engine(std::shared_ptr<EngineLog> log, FakeEngineScript script = {});

}
