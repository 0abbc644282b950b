// The peer-connection event handlers: local candidates to the peer, ICE and
// connection states to the service, the loop and the App, the network path
// once connected, and the reader of the peer's audio.

#include "call/engine/handlers.h"

#include "call/payloads.h"
#include "util/utf8.h"

#include <cmath>

namespace engine {

namespace {

std::string_view local_type_key(rtc::CandidateType type)
{
    switch (type) {
    case rtc::CandidateType::Host: return "host";
    case rtc::CandidateType::Srflx: return "srflx";
    case rtc::CandidateType::Prflx: return "prflx";
    case rtc::CandidateType::Relay: return "relay";
    case rtc::CandidateType::Unspecified: break;
    }
    return "Unspecified";
}

std::string_view path_type_text(rtc::CandidateType type)
{
    return type == rtc::CandidateType::Unspecified ? "Unknown candidate type" : local_type_key(type);
}

std::string_view network_text(rtc::NetworkType type)
{
    switch (type) {
    case rtc::NetworkType::Udp4: return "udp4";
    case rtc::NetworkType::Udp6: return "udp6";
    case rtc::NetworkType::Tcp4: return "tcp4";
    case rtc::NetworkType::Tcp6: return "tcp6";
    case rtc::NetworkType::Unspecified: break;
    }
    return "unspecified";
}

// Disconnected and Failed both show as Lost. States without a case here give none, and the handler
// then leaves the shown status alone.
std::optional<call::CallStatus> status_for(rtc::PeerConnectionState state)
{
    switch (state) {
    case rtc::PeerConnectionState::Connected: return call::status::Connected {};
    case rtc::PeerConnectionState::Disconnected:
    case rtc::PeerConnectionState::Failed: return call::status::Lost {};
    case rtc::PeerConnectionState::Closed: return call::status::Ended { "closed" };
    default: return std::nullopt;
    }
}

// These are the code points with Unicode's White_Space property; the zero width space (0x200b) is
// not among them.
bool is_unicode_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

}

// The first entry with the id wins. An id without an entry gives null, so one side of a path can
// be null while the other is filled in.
json::JsonValue candidate_info(rtc::StatsReport const& report, std::string_view id)
{
    for (auto const& candidate : report.candidates) {
        if (candidate.id != id)
            continue;
        return json::JsonValue::object({
            { "network", std::string(network_text(candidate.network)) },
            { "relay_protocol", candidate.relay_protocol },
            { "type", std::string(path_type_text(candidate.type)) },
        });
    }
    return nullptr;
}

json::JsonValue path_json(rtc::StatsReport const& report)
{
    for (auto const& pair : report.pairs) {
        if (!pair.nominated)
            continue;
        // Seconds become whole milliseconds: 0.0234 gives 23. A NaN or infinite time turns into
        // null, as JSON has no number for it.
        double ms = std::round(pair.current_round_trip_time * 1000.0);
        json::JsonValue rtt = std::isfinite(ms) ? json::JsonValue(ms) : json::JsonValue(nullptr);
        return json::JsonValue::object({
            { "local", candidate_info(report, pair.local_candidate_id) },
            { "remote", candidate_info(report, pair.remote_candidate_id) },
            { "rtt_ms", std::move(rtt) },
        });
    }
    return json::JsonValue::object({ { "pair", nullptr } });
}

// The loop calls this for each state it takes, and only Connected reports. The weak pointer is
// locked just for the query; failed statistics still send a path event, with an empty report that
// comes out as a null pair.
void report_path(std::string const& call_id, std::weak_ptr<rtc::PeerConnection> const& weak,
    rtc::PeerConnectionState state, Diag const& diag)
{
    if (state != rtc::PeerConnectionState::Connected)
        return;
    auto pc = weak.lock();
    if (!pc)
        return;
    auto stats = pc->get_stats();
    diag(call_id, "path", path_json(stats ? *stats : rtc::StatsReport {}));
}

// Splits the line at whitespace and returns the token after the first "typ" that has one. "1 udp
// typ  host" gives "host": the second blank finds no open token, so no empty one is added. A line
// whose only "typ" comes last gives "?".
std::string candidate_type(std::string_view line)
{
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    std::size_t start = std::string_view::npos;
    while (at < line.size()) {
        auto sequence = util::read_utf8_sequence(line.substr(at));
        // A sequence of length 0 still advances one byte, so the loop ends on malformed text;
        // bytes with a fault count as part of a token.
        auto length = sequence.length ? sequence.length : 1;
        bool space = sequence.fault == util::Utf8Fault::None && is_unicode_space(sequence.code_point);
        if (space) {
            if (start != std::string_view::npos)
                tokens.push_back(line.substr(start, at - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
        at += length;
    }
    if (start != std::string_view::npos)
        tokens.push_back(line.substr(start));
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i] == "typ")
            return std::string(tokens[i + 1]);
    }
    return "?";
}

// The callbacks capture copies and shared pointers, never e or the peer connection, so one that
// runs late does not reach into the engine's state. e.pc and e.shared must be filled before this
// is called.
void register_handlers(EngineState& e)
{
    auto call_id = e.in.call_id;
    auto diag = e.ports.diag;
    e.local_candidate_types = std::make_shared<LocalCandidateTypes>();

    e.pc->on_local_candidate(
        [call_id, diag, signal = e.in.signal, types = e.local_candidate_types](std::optional<rtc::LocalCandidate> c) {
            // A candidate is counted and, if it has init data, signalled to the peer; an empty
            // value sends the totals instead, such as {"host": 2, "srflx": 1}.
            if (c) {
                {
                    std::lock_guard lock(types->mutex);
                    ++types->counts[std::string(local_type_key(c->type))];
                }
                if (c->init && signal)
                    signal(std::string(call::ice_kind), call::candidate_payload(c->init->candidate));
                return;
            }
            std::map<std::string, std::uint32_t> copy;
            {
                // Copied under the lock so that diag runs without holding it.
                std::lock_guard lock(types->mutex);
                copy = types->counts;
            }
            std::vector<std::pair<std::string, json::JsonValue>> members;
            for (auto const& [type, count] : copy)
                members.emplace_back(type, count);
            diag(call_id, "ice_local", json::JsonValue::object(std::move(members)));
        });

    e.pc->on_ice_state([call_id, diag](rtc::IceConnectionState state) {
        diag(call_id, "ice_state", json::JsonValue(std::string(rtc::state_text(state))));
    });

    // States and faults share this channel, so the loop handles both on the engine's own thread.
    auto [states_tx, states_rx] = util::make_channel<PcEvent>();
    e.pc_states = std::move(states_rx);
    // The path is reported by the loop when it takes the state: the stack's
    // event thread neither waits for statistics nor holds the peer
    // connection, which could otherwise be released there. (Init-captures:
    // clang 14 cannot capture a structured binding by name.)
    e.pc->on_pc_state([call_id, diag, states_tx = states_tx, status = e.in.status, repaint = e.in.repaint](
                          rtc::PeerConnectionState state) {
        diag(call_id, "pc_state", json::JsonValue(std::string(rtc::state_text(state))));
        states_tx.send(state);
        // The App's status is updated right here, without waiting for the loop to take the state.
        if (auto value = status_for(state))
            call::report_status(status, repaint, std::move(*value));
    });

    e.pc->on_remote_track([call_id, diag, shared = e.shared, spawn = e.ports.spawn_thread](
                              std::shared_ptr<rtc::RemoteTrack> track) {
        // Each track gets its own thread, so playing it does not hold up the stack's callback; the
        // captured pointers keep the track and the shared audio state alive.
        auto started = spawn("moravine-call-rx", [call_id, diag, shared, track] {
            play_remote_track(call_id, track, shared, diag);
        });
        (void)started;
    });

    // The loop stores this text as exit_error and ends in order, so run returns it after teardown.
    e.pc->on_fault([states_tx = states_tx](std::string text) { states_tx.send(Fault { std::move(text) }); });
}

}
