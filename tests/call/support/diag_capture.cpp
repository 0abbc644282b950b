/*
 * Registers a channel as the process-wide command sender and lets one detached thread sort what
 * arrives: CallDiag messages by call id, other live-session messages into one list. Whichever
 * function runs first sets this up, so capture_diagnostics belongs before the code under test
 * sends anything. Readers get copies made under the mutex, and wait_for_diag sleeps until the
 * thread signals an arrival.
 */
#include "support/diag_capture.h"

#include "json/writer.h"
#include "net/net.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace call_testing {

namespace {

struct Capture {
    std::mutex mutex;
    std::condition_variable arrived;
    // The transparent comparison lets find() take a string_view without building a string.
    std::map<std::string, std::vector<Diag>, std::less<>> by_call;
    std::vector<protocol::ClientMessage> others;
};

Capture& capture()
{
    // Lives as long as the process: call threads may still report while it exits.
    static auto* state = [] {
        auto* made = new Capture();
        auto [tx, rx] = net::make_channel<net::NetCommand>();
        net::register_global_command_sender(tx);
        std::thread([made, rx = std::move(rx)]() mutable {
            // Commands that are not Ws are dropped, and an empty receive ends the thread.
            while (auto command = rx.receive()) {
                auto* ws = std::get_if<net::command::Ws>(&*command);
                if (!ws)
                    continue;
                std::lock_guard lock(made->mutex);
                if (auto* diag = std::get_if<protocol::client::CallDiag>(&ws->message))
                    made->by_call[diag->call_id].push_back({ diag->event, json::to_json_text(diag->data) });
                else
                    made->others.push_back(std::move(ws->message));
                // Signalled for each stored message, whichever call it belongs to, so waiters
                // recheck their own condition.
                made->arrived.notify_all();
            }
        }).detach();
        return made;
    }();
    return *state;
}

}

void capture_diagnostics()
{
    capture();
}

std::vector<Diag> diagnostics_of(std::string_view call_id)
{
    auto& state = capture();
    std::lock_guard lock(state.mutex);
    auto found = state.by_call.find(call_id);
    return found == state.by_call.end() ? std::vector<Diag>() : found->second;
}

std::vector<Diag> wait_for_diag(std::string_view call_id, std::string_view event, std::chrono::milliseconds timeout)
{
    auto& state = capture();
    std::unique_lock lock(state.mutex);
    auto seen = [&] {
        auto found = state.by_call.find(call_id);
        if (found == state.by_call.end())
            return false;
        for (auto const& diag : found->second) {
            if (diag.event == event)
                return true;
        }
        return false;
    };
    // The result is ignored on purpose: after a timeout the caller gets whatever has arrived,
    // possibly nothing, and must check it.
    state.arrived.wait_for(lock, timeout, seen);
    auto found = state.by_call.find(call_id);
    return found == state.by_call.end() ? std::vector<Diag>() : found->second;
}

std::vector<std::string> events_of(std::vector<Diag> const& diags)
{
    std::vector<std::string> events;
    for (auto const& diag : diags)
        events.push_back(diag.event);
    return events;
}

std::vector<protocol::ClientMessage> other_messages()
{
    auto& state = capture();
    std::lock_guard lock(state.mutex);
    return state.others;
}

}
