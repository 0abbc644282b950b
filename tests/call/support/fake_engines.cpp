/*
 * Supplies a scripted engine that runs on the call thread and writes what it sees into a log
 * shared with the test. It records its inputs, sends the scripted signals and statuses, reads
 * commands until Hangup or a closed queue, and returns success or the scripted error. The log's
 * mutex guards each write, and `changed` wakes the waiting test.
 */
#include "support/fake_engines.h"

#include <pthread.h>

namespace call_testing {

namespace {

// Parameters are taken by value so that they live in the coroutine frame; references could dangle
// once the calling lambda has returned.
boost::asio::awaitable<call::EngineResult> run_fake(
    std::shared_ptr<EngineLog> log, FakeEngineScript script, call::EngineInputs inputs)
{
    {
        std::lock_guard lock(log->mutex);
        // Linux thread names take at most 16 bytes, terminator included.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        log->thread_name = name;
        log->started = true;
        log->call_id = inputs.call_id;
        log->role = inputs.role;
        log->ice_server_count = inputs.ice_servers.size();
    }
    log->changed.notify_all();
    for (auto& [kind, data] : script.signals)
        inputs.signal(kind, data);
    for (auto& status : script.report)
        call::report_status(inputs.status, inputs.repaint, std::move(status));
    if (!script.return_at_once) {
        bool first = true;
        // Blocking is fine here: nothing else runs on the call thread.
        while (auto command = inputs.commands.receive()) {
            // Read before the command is moved into the log.
            bool hangup = std::holds_alternative<call::command::Hangup>(*command);
            {
                std::lock_guard lock(log->mutex);
                log->commands.push_back(std::move(*command));
            }
            log->changed.notify_all();
            if (first) {
                for (auto& status : script.on_first_command)
                    call::report_status(inputs.status, inputs.repaint, std::move(status));
                first = false;
            }
            if (hangup)
                break;
        }
    }
    {
        // Set before the result is returned, so a test released by wait_ended can run ahead of
        // "failed" and "engine_end".
        std::lock_guard lock(log->mutex);
        log->ended = true;
    }
    log->changed.notify_all();
    if (script.error)
        co_return util::unexpected(*script.error);
    co_return call::EngineResult {};
}

}

bool EngineLog::wait_ended(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return ended; });
}

bool EngineLog::wait_started(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return started; });
}

call::EngineEntry fake_engine(std::shared_ptr<EngineLog> log, FakeEngineScript script)
{
    // Each call copies the log pointer and the script, so one entry can start several engines from
    // the same script.
    return [log = std::move(log), script = std::move(script)](call::EngineInputs inputs) {
        return run_fake(log, script, std::move(inputs));
    };
}

}
