/*
 * Carries one call from request to end across two threads. The starting thread makes a command and
 * a status channel, keeps the outer ends in the registry and the returned handle, and moves the
 * inner ends into the call thread. There the engine runs as a coroutine on a private io_context
 * until it finishes. A thread that cannot be made and an engine that fails both end in
 * report_failure.
 */
#include "call/start.h"

#include "call/diag.h"
#include "call/registry.h"
#include "log/log.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <exception>
#include <utility>

namespace call {

namespace {

// Servers are reported as counts per URL scheme, so neither their URLs nor their credentials reach
// the diagnostic.
json::JsonValue start_report(CallRole role, std::span<records::IceServer const> servers)
{
    auto counts = ice_url_schemes(servers);
    auto data = diag_base();
    data.set("role", role_text(role));
    data.set("ice_servers",
        json::JsonValue::object({
            { "stun", counts.stun },
            { "turn", counts.turn },
            { "turns", counts.turns },
        }));
    return data;
}

void report_failure(std::string const& call_id, StatusSender const& status, Repaint const& repaint, std::string text)
{
    // The diagnostic copies the text first, since the next line moves it away.
    diag(call_id, "failed", json::JsonValue::object({ { "error", text } }));
    report_status(status, repaint, status::Ended { std::move(text) });
}

}

std::unique_ptr<CallHandle> start(Registry& registry, CallRequest request, StartOptions const& options)
{
    auto [command_tx, command_rx] = util::make_channel<CallCommand>();
    auto [status_tx, status_rx] = util::make_channel<CallStatus>();
    // Installed before the thread exists, so the command queue is already reachable through the
    // registry when the engine starts.
    registry.install(request.call_id, command_tx);

    auto handle = std::make_unique<CallHandle>(registry, request.call_id, std::move(status_rx), command_tx);
    // Kept to report a thread that could not be made; the thread's body
    // holds the other sender.
    StatusSender failure_status = status_tx;
    Repaint failure_repaint = request.repaint;
    std::string call_id = request.call_id;

    // The request is moved from here on; whatever the handle and the failure path need from it was
    // copied above.
    CallThreadInputs inputs {
        request.role,
        std::move(request.ice_servers),
        std::move(request.call_id),
        std::move(command_rx),
        std::move(status_tx),
        std::move(request.repaint),
        std::move(request.signal),
        options.engine,
        request.mic,
    };
    // The shared pointer keeps the closure copyable, whatever the inputs allow, and lets a const
    // call move them out. The body can therefore run only once.
    auto body = [inputs = std::make_shared<CallThreadInputs>(std::move(inputs))] {
        run_call_thread(std::move(*inputs));
    };
    auto const& spawn = options.spawn_thread ? options.spawn_thread : app::ThreadSpawner(app::spawn_detached_thread);
    auto spawned = spawn("moravine-call", std::move(body));
    if (!spawned) {
        logging::logger(logging::call).error("call thread: {}", spawned.error());
        report_failure(call_id, failure_status, failure_repaint, "call thread: " + spawned.error());
    }
    // The handle is returned even when no thread was made: its status channel then already holds
    // the Ended report.
    return handle;
}

std::unique_ptr<CallHandle> start(CallRequest request, StartOptions const& options)
{
    return start(default_registry(), std::move(request), options);
}

void run_call_thread(CallThreadInputs inputs)
{
    diag(inputs.call_id, "engine_start", start_report(inputs.role, inputs.ice_servers));

    // The engine's own operation runs on this thread, which does nothing
    // else. The call keeps no worker pool: the engine starts its readers on
    // threads of their own and the WebRTC stack brings its own threads, so
    // nothing would ever be spawned on one.
    boost::asio::io_context own(1);
    // Copied because the id moves into the engine's inputs, while "engine_end" still needs it.
    std::string call_id = inputs.call_id;
    EngineInputs engine_inputs {
        inputs.role,
        std::move(inputs.ice_servers),
        std::move(inputs.call_id),
        std::move(inputs.commands),
        std::move(inputs.status),
        std::move(inputs.repaint),
        std::move(inputs.signal),
        inputs.mic,
    };
    // run_reporting takes the engine by reference and starts only inside run(), so `inputs` has to
    // stay alive until run() returns, and `engine` is not moved from. Stopping the context on
    // completion makes run() return even if handlers are still pending.
    boost::asio::co_spawn(own, engine::run_reporting(inputs.engine, std::move(engine_inputs)),
        [&own](std::exception_ptr) { own.stop(); });
    own.run();
    diag(call_id, "engine_end", nullptr);
}

}

namespace engine {

boost::asio::awaitable<void> run_reporting(call::EngineEntry const& run, call::EngineInputs inputs)
{
    // Copied before `inputs` moves into the engine, so that a failure can still be reported
    // afterwards.
    auto status = inputs.status;
    auto repaint = inputs.repaint;
    auto call_id = inputs.call_id;
    call::EngineResult result;
    if (!run) {
        result = util::unexpected(std::string("no call engine"));
    } else {
        try {
            result = co_await run(std::move(inputs));
        } catch (std::exception const& error) {
            // Errors are values; an escaped exception ends the call as one.
            result = util::unexpected(std::string(error.what()));
        }
    }
    if (!result)
        call::report_failure(call_id, status, repaint, std::move(result.error()));
}

}
