// Tick and recovery timers, the offer re-send, the ICE restart and the
// remote candidates.

#include "call/engine/state.h"
#include "call/payloads.h"
#include "log/log.h"

namespace engine {

namespace {

using namespace std::chrono_literals;

constexpr auto offer_resend_after = 8s;
constexpr std::uint32_t max_timed_resends = 3;
constexpr auto restart_after_loss = 2s;
constexpr auto restart_spacing = 5s;
constexpr auto give_up_after = 30s;
constexpr auto failed_restart_credit = 4s;

auto& log()
{
    return logging::logger(logging::call_engine);
}

// A time that was never set counts as not reached, so clearing a timestamp is how the callers
// switch a timer off.
bool at_least(std::optional<Instant> since, Instant now, std::chrono::seconds limit)
{
    return since && whole_seconds_since(*since, now) >= limit;
}

}

// Runs the audio watch first, then one of two timers: while the connection is lost only the
// give-up and restart rules apply, and the timed offer re-send waits until the loss is over.
Next tick_step(EngineState& e)
{
    e.watch.tick(audio::WatchContext { *e.ports.audio, e.shared, e.streams, e.remote_candidate_types,
        [&e](std::string_view event, json::JsonValue data) { e.diag(event, std::move(data)); } });
    auto now = e.now();
    auto& r = e.recovery;
    if (r.lost_since) {
        // Tested before the restart rule, so the tick that gives up doesn't also send a new offer.
        // It applies to both roles.
        if (at_least(r.lost_since, now, give_up_after)) {
            e.diag("gave_up", json::JsonValue::object({ { "restarts", r.restarts } }));
            e.exit_error = "connection lost";
            return Next::Orderly;
        }
        // For a loss at 0 s, restarts that succeed in sending an offer fall due at about 2, 7, 12,
        // 17, 22 and 27 s, before the give-up at 30 s.
        if (e.in.role == call::CallRole::Caller && e.answered && at_least(r.lost_since, now, restart_after_loss)
            && (!r.last_restart || at_least(r.last_restart, now, restart_spacing)))
            ice_restart(e);
        return Next::Continue;
    }
    if (e.in.role == call::CallRole::Caller && !e.answered && at_least(r.offer_sent, now, offer_resend_after)
        && r.resends < max_timed_resends) {
        // Raised first because resend_offer reports this count as the attempt number. Re-sends
        // made by socket_back_step leave it alone, so they don't use up the three timed ones.
        ++r.resends;
        resend_offer(e);
    }
    return Next::Continue;
}

void state_step(EngineState& e, rtc::PeerConnectionState state)
{
    auto& r = e.recovery;
    switch (state) {
    case rtc::PeerConnectionState::Disconnected:
    case rtc::PeerConnectionState::Failed:
        // Disconnected is often followed by Failed. Keeping the first time makes the limits run
        // from the start of the loss.
        if (!r.lost_since)
            r.lost_since = e.now();
        break;
    case rtc::PeerConnectionState::Connected:
        // The exchange clears the loss and tells whether there was one, so the first connection of
        // a call reports no recovery.
        if (auto since = std::exchange(r.lost_since, std::nullopt)) {
            auto elapsed = e.now() - *since;
            // A negative span would turn into a huge number in the unsigned cast below, so it is
            // reported as 0.
            auto ms = elapsed.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
            e.diag("recovered",
                json::JsonValue::object({ { "after_ms", static_cast<std::uint64_t>(ms) }, { "restarts", r.restarts } }));
        }
        // Cleared only after the report above has used the count. Resetting offer_sent also stops
        // the timed re-send.
        r.restarts = 0;
        r.last_restart.reset();
        r.offer_sent.reset();
        break;
    default:
        break;
    }
}

// Acts at once instead of waiting for the tick timers, since an offer sent while the socket was
// down may not have arrived. The functions called here renew their timestamps, so the next timed
// attempt is spaced from this one.
void socket_back_step(EngineState& e)
{
    auto& r = e.recovery;
    e.diag("socket_back",
        json::JsonValue::object({ { "answered", e.answered }, { "lost", r.lost_since.has_value() } }));
    if (e.in.role != call::CallRole::Caller)
        return;
    if (!e.answered)
        resend_offer(e);
    else if (r.lost_since)
        ice_restart(e);
}

void resend_offer(EngineState& e)
{
    // The description already set is sent again unchanged. No new offer is created, so the peer
    // connection's state stays as it is.
    auto local = e.pc->local_description();
    if (!local)
        return;
    e.diag("offer_resent", json::JsonValue::object({ { "attempt", e.recovery.resends } }));
    e.recovery.offer_sent = e.now();
    e.signal(call::offer_kind, call::description_payload(call::offer_kind, local->sdp));
}

void ice_restart(EngineState& e)
{
    auto& r = e.recovery;
    auto now = e.now();
    // Counted before the attempt, so restarts that fail are part of the number reported on
    // recovery or give-up.
    ++r.restarts;
    r.last_restart = now;
    std::optional<Instant> fallback;
    // After a failure the last restart is dated 4 s back, so the 5 s spacing leaves about 1 s
    // before the next try. A clock still under 4 s gets no fallback time, which lets the next tick
    // try immediately.
    if (now.time_since_epoch() >= failed_restart_credit)
        fallback = now - failed_restart_credit;
    auto failed = [&](std::string const& error) {
        e.diag("ice_restart_error", json::JsonValue::object({ { "error", error } }));
        r.last_restart = fallback;
    };
    auto offer = e.pc->create_offer({ .ice_restart = true });
    if (!offer)
        return failed(offer.error());
    // The offer must be accepted locally before it is signalled. Otherwise the peer could answer
    // an offer this side never applied.
    if (auto set = e.pc->set_local_description(*offer); !set)
        return failed(set.error());
    e.diag("ice_restart", json::JsonValue::object({ { "attempt", r.restarts } }));
    e.signal(call::offer_kind, call::description_payload(call::offer_kind, offer->sdp));
}

// A candidate that can't be read or is refused is logged and skipped. The call goes on, as other
// candidates may still connect.
void add_remote_candidate(rtc::PeerConnection& pc, json::JsonValue const& candidate)
{
    auto init = call::read_candidate(candidate);
    if (!init) {
        log().debug("call: bad ice candidate: {}", init.error());
        return;
    }
    auto added = pc.add_ice_candidate({ init->candidate, init->sdp_mid, init->sdp_mline_index, init->username_fragment });
    if (!added)
        log().debug("call: ice candidate refused: {}", added.error());
}

}
