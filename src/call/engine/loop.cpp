// The engine's main loop: one fair wait over the command queue, the
// peer-connection states and the 1 s ticker, and the command arm.

#include "call/engine/handlers.h"
#include "call/engine/state.h"
#include "call/payloads.h"
#include "log/log.h"

namespace engine {

namespace {

using util::unexpected;

auto& log()
{
    return logging::logger(logging::call_engine);
}

struct TickDue { };
struct CommandsEnded { };
using Taken = std::variant<call::CallCommand, CommandsEnded, PcEvent, TickDue>;

// Tries the three sources from a random start; none when nothing is ready.
std::optional<Taken> try_sources(EngineState& e)
{
    unsigned start = e.ports.random(3);
    for (unsigned k = 0; k < 3; ++k) {
        switch ((start + k) % 3) {
        case 0:
            if (auto command = e.in.commands.try_receive())
                return Taken { std::move(*command) };
            if (e.in.commands.is_finished())
                return Taken { CommandsEnded {} };
            break;
        case 1:
            // A closed state queue never wins; it is tried again next pass.
            if (auto state = e.pc_states.try_receive())
                return Taken { std::move(*state) };
            break;
        default:
            if (e.now() >= e.next_tick)
                return Taken { TickDue {} };
            break;
        }
    }
    return std::nullopt;
}

Taken wait(EngineState& e)
{
    // The readiness callbacks share the waker rather than point into this
    // frame: cancelling does not stop a callback a sender has already taken,
    // which may run after this wait has returned.
    auto waker = std::make_shared<Waker>();
    for (;;) {
        if (auto taken = try_sources(e))
            return std::move(*taken);
        waker->reset();
        e.in.commands.notify_when_ready([waker] { waker->wake(); });
        if (!e.pc_states.is_finished())
            e.pc_states.notify_when_ready([waker] { waker->wake(); });
        e.ports.clock->wait_until(*waker, e.next_tick);
        e.in.commands.cancel_notification();
        e.pc_states.cancel_notification();
    }
}

void take_tick(EngineState& e)
{
    // A late tick moves the following ones; missed ticks are not made up.
    auto now = e.now();
    auto scheduled = e.next_tick;
    e.next_tick = now > scheduled ? now + std::chrono::seconds(1) : scheduled + std::chrono::seconds(1);
}

StepResult remote_sdp(EngineState& e, call::command::RemoteSdp const& command)
{
    rtc::SdpType type {};
    if (command.kind == "offer") {
        type = rtc::SdpType::Offer;
    } else if (command.kind == "answer") {
        type = rtc::SdpType::Answer;
    } else {
        log().warn("call: unknown sdp kind {}", command.kind);
        return Next::Continue;
    }
    // An answer only fits while our offer is outstanding. A second copy of
    // one (from a re-send crossing the first answer, or a socket-back
    // re-send) would otherwise end a working call.
    if (type == rtc::SdpType::Answer && e.pc->signaling_state() != rtc::SignalingState::HaveLocalOffer) {
        log().info("call: answer without an outstanding offer dropped");
        return Next::Continue;
    }
    auto description = e.ports.stack->description_from_text(type, command.sdp);
    if (!description)
        return unexpected(description.error());
    bool offer = type == rtc::SdpType::Offer;
    e.diag("remote_sdp", json::JsonValue(command.kind));
    if (auto applied = e.pc->set_remote_description(*description); !applied)
        return unexpected("remote " + command.kind + ": " + applied.error());
    e.answered = true;
    auto queued = std::move(e.queued_candidates);
    e.queued_candidates.clear();
    for (auto const& candidate : queued)
        add_remote_candidate(*e.pc, candidate);
    if (offer) {
        auto answer = e.pc->create_answer();
        if (!answer)
            return unexpected(answer.error());
        if (auto set = e.pc->set_local_description(*answer); !set)
            return unexpected(set.error());
        e.signal(call::answer_kind, call::description_payload(call::answer_kind, answer->sdp));
    }
    return Next::Continue;
}

void remote_candidate(EngineState& e, json::JsonValue candidate)
{
    if (auto const* line = candidate.find("candidate"); line && line->kind() == json::JsonValue::Kind::String)
        ++e.remote_candidate_types[candidate_type(line->as_string())];
    if (e.answered)
        add_remote_candidate(*e.pc, candidate);
    else
        e.queued_candidates.push_back(std::move(candidate));
}

StepResult command_arm(EngineState& e, call::CallCommand command)
{
    using namespace call::command;
    if (auto* sdp = std::get_if<RemoteSdp>(&command))
        return remote_sdp(e, *sdp);
    if (auto* candidate = std::get_if<RemoteCandidate>(&command)) {
        remote_candidate(e, std::move(candidate->candidate));
        return Next::Continue;
    }
    if (auto* muted = std::get_if<SetMuted>(&command)) {
        e.shared->muted.store(muted->muted);
        return Next::Continue;
    }
    if (std::holds_alternative<SocketBack>(command)) {
        socket_back_step(e);
        return Next::Continue;
    }
    return Next::Orderly;
}

}

util::Expected<void, std::string> run_loop(EngineState& e)
{
    for (;;) {
        auto taken = wait(e);
        StepResult result = Next::Continue;
        if (auto* command = std::get_if<call::CallCommand>(&taken)) {
            result = command_arm(e, std::move(*command));
        } else if (std::holds_alternative<CommandsEnded>(taken)) {
            result = Next::Orderly;
        } else if (auto* event = std::get_if<PcEvent>(&taken)) {
            if (auto* state = std::get_if<rtc::PeerConnectionState>(event)) {
                state_step(e, *state);
                report_path(e.in.call_id, e.pc, *state, e.ports.diag);
            } else {
                // A refused connection ends the call in order, with its text.
                e.exit_error = std::get<Fault>(*event).text;
                result = Next::Orderly;
            }
        } else {
            take_tick(e);
            result = tick_step(e);
        }
        if (!result)
            return unexpected(result.error());
        if (*result == Next::Orderly)
            return {};
    }
}

}
