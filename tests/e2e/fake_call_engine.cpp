/*
 * Plays one side of a call by reading commands until a Hangup comes or receive yields nothing,
 * answering descriptions according to its role and counting SocketBack commands in a counter that
 * calls from the same entry share.
 */
#include "e2e/fake_call_engine.h"

#include "call/payloads.h"

namespace e2e {

namespace {

boost::asio::awaitable<call::EngineResult> negotiate(call::EngineInputs inputs, std::shared_ptr<std::atomic<int>> socket_backs)
{
    if (inputs.role == call::CallRole::Caller)
        inputs.signal(std::string(call::offer_kind), call::description_payload(call::offer_kind, "v=0 fake offer"));
    // Blocking is fine: nothing else runs on the call thread.
    while (auto command = inputs.commands.receive()) {
        if (std::holds_alternative<call::command::Hangup>(*command))
            break;
        if (std::holds_alternative<call::command::SocketBack>(*command) && socket_backs)
            ++*socket_backs;
        auto const* sdp = std::get_if<call::command::RemoteSdp>(&*command);
        if (!sdp)
            continue;
        // Kind and role must both fit: an offer reaching a caller, or an answer reaching a callee,
        // is passed over.
        if (sdp->kind == call::offer_kind && inputs.role == call::CallRole::Callee) {
            inputs.signal(std::string(call::answer_kind), call::description_payload(call::answer_kind, "v=0 fake answer"));
            call::report_status(inputs.status, inputs.repaint, call::status::Connected {});
        } else if (sdp->kind == call::answer_kind && inputs.role == call::CallRole::Caller) {
            call::report_status(inputs.status, inputs.repaint, call::status::Connected {});
        }
    }
    co_return call::EngineResult {};
}

}

call::EngineEntry fake_call_engine(std::shared_ptr<std::atomic<int>> socket_backs)
{
    // The coroutine takes its parameters by value, so its frame keeps the inputs and counter alive
    // after this lambda returns.
    return [socket_backs](call::EngineInputs inputs) { return negotiate(std::move(inputs), socket_backs); };
}

}
