/*
 * Turns webrtcbin's statistics structure into the engine's StatsReport. One walk over the entries
 * collects pairs, candidates, selected pair ids and a round-trip time. What depends on several
 * entries is joined afterwards, so their order does not matter: nominated pairs are marked,
 * candidates are labelled local or remote, and our relay candidates get their relay protocol. That
 * protocol comes from the candidate's own entry or is inferred from the relay servers passed in.
 */
#include "call/rtc/webrtcbin_stats.h"

#include "call/rtc/ice_uri.h"
#include "util/ascii.h"

#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <map>
#include <optional>

namespace rtc::gst {

namespace {

std::string text_field(GstStructure const* s, char const* name)
{
    char const* value = gst_structure_get_string(s, name);
    return value ? value : "";
}

struct Walk {
    std::vector<RelayServer> relays;
    StatsReport report;
    // By candidate id.
    std::map<std::string, RelayEvidence> relay_evidence;
    std::vector<std::string> selected_pairs;
    // One value for the whole report: the last remote-inbound entry that has a round-trip time
    // wins, and 0.0 stays if none has.
    double rtt { 0.0 };
};

// Runs once per field of the statistics structure. It returns TRUE even for entries it skips,
// because FALSE would end the walk and lose the rest.
gboolean visit(GQuark, GValue const* value, gpointer data)
{
    auto& walk = *static_cast<Walk*>(data);
    if (!GST_VALUE_HOLDS_STRUCTURE(value))
        return TRUE;
    GstStructure const* entry = gst_value_get_structure(value);
    GstWebRTCStatsType type {};
    if (!gst_structure_get(entry, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr))
        return TRUE;
    auto id = text_field(entry, "id");
    switch (type) {
    case GST_WEBRTC_STATS_CANDIDATE_PAIR: {
        CandidatePairStats pair;
        pair.id = id;
        pair.local_candidate_id = text_field(entry, "local-candidate-id");
        pair.remote_candidate_id = text_field(entry, "remote-candidate-id");
        walk.report.pairs.push_back(std::move(pair));
        break;
    }
    case GST_WEBRTC_STATS_LOCAL_CANDIDATE:
    case GST_WEBRTC_STATS_REMOTE_CANDIDATE: {
        CandidateStats candidate;
        candidate.id = id;
        candidate.local = type == GST_WEBRTC_STATS_LOCAL_CANDIDATE;
        candidate.type = candidate_type_from_token(text_field(entry, "candidate-type"));
        candidate.network = network_type(text_field(entry, "protocol"), text_field(entry, "address"));
        // Kept for remote relays too, since the local flag is not settled until the pairs are
        // known.
        if (candidate.type == CandidateType::Relay)
            walk.relay_evidence[id] = { text_field(entry, "relay-protocol"), text_field(entry, "url"),
                text_field(entry, "address") };
        walk.report.candidates.push_back(std::move(candidate));
        break;
    }
    case GST_WEBRTC_STATS_TRANSPORT: {
        // The selected pair's own entry may come later in the walk, so only its id is noted here.
        auto selected = text_field(entry, "selected-candidate-pair-id");
        if (!selected.empty())
            walk.selected_pairs.push_back(selected);
        walk.report.other_ids.push_back(id);
        break;
    }
    case GST_WEBRTC_STATS_REMOTE_INBOUND_RTP: {
        double rtt = 0.0;
        if (gst_structure_get_double(entry, "round-trip-time", &rtt))
            walk.rtt = rtt;
        walk.report.other_ids.push_back(id);
        break;
    }
    default:
        walk.report.other_ids.push_back(id);
        break;
    }
    return TRUE;
}

}

// A colon marks the address as IPv6, so "UDP" with a colon in the address gives Udp6. An empty
// address counts as version 4.
NetworkType network_type(std::string_view protocol, std::string_view address)
{
    bool v6 = address.find(':') != std::string_view::npos;
    if (util::equals_ignoring_ascii_case(protocol, "udp"))
        return v6 ? NetworkType::Udp6 : NetworkType::Udp4;
    if (util::equals_ignoring_ascii_case(protocol, "tcp"))
        return v6 ? NetworkType::Tcp6 : NetworkType::Tcp4;
    return NetworkType::Unspecified;
}

namespace {

// URLs put IPv6 hosts in brackets, which come off before comparing. This compares text without
// resolving names, so a host name never matches its numeric address. An empty address matches
// nothing.
bool same_host(std::string_view url_host, std::string_view address)
{
    if (url_host.size() >= 2 && url_host.front() == '[' && url_host.back() == ']')
        url_host = url_host.substr(1, url_host.size() - 2);
    return !address.empty() && util::equals_ignoring_ascii_case(url_host, address);
}

// The one protocol of the servers `fits` keeps, or "" when they differ or
// none fits.
template<typename Fits>
std::string shared_protocol(std::vector<RelayServer> const& relays, Fits fits)
{
    // Servers with udp and udp give "udp"; udp and tcp give "", since choosing either would be a
    // guess.
    std::optional<std::string> found;
    for (auto const& relay : relays) {
        if (!fits(relay))
            continue;
        if (found && *found != relay.protocol)
            return {};
        found = relay.protocol;
    }
    return found.value_or(std::string());
}

}

// Tries the evidence from the most direct to the least: the stated protocol, the server URL, the
// candidate's address, then all servers together.
std::string relay_protocol_of(RelayEvidence const& evidence, std::vector<RelayServer> const& relays)
{
    if (!evidence.relay_protocol.empty())
        return evidence.relay_protocol;
    if (!evidence.url.empty()) {
        if (auto url = parse_ice_url(evidence.url); url && url->scheme != IceUrl::Scheme::Stun) {
            auto named = shared_protocol(relays, [&](RelayServer const& r) {
                // The port takes part because one host may offer udp on one port and tls on
                // another. If servers sharing both still differ, the result is empty and the
                // address is tried next.
                return r.port == url->port && util::equals_ignoring_ascii_case(r.host, url->host);
            });
            if (!named.empty())
                return named;
        }
    }
    bool any_at_address = false;
    for (auto const& relay : relays)
        any_at_address = any_at_address || same_host(relay.host, evidence.address);
    // A host match narrows the choice: with udp on host A and tcp on host B, an address equal to A
    // gives "udp", where the full list would give "".
    if (any_at_address)
        return shared_protocol(relays, [&](RelayServer const& r) { return same_host(r.host, evidence.address); });
    // With no server matched, only a protocol common to all of them can be reported; a single
    // server therefore always supplies its own.
    return shared_protocol(relays, [](RelayServer const&) { return true; });
}

StatsReport stats_report(GstStructure const* stats, std::vector<RelayServer> const& relays)
{
    Walk walk;
    walk.relays = relays;
    // Null statistics give an empty report, not an error.
    if (stats)
        gst_structure_foreach(stats, visit, &walk);
    for (auto& pair : walk.report.pairs) {
        // Nomination is taken from the transport entries, and only those pairs receive the
        // round-trip time.
        pair.nominated = std::find(walk.selected_pairs.begin(), walk.selected_pairs.end(), pair.id)
            != walk.selected_pairs.end();
        if (pair.nominated)
            pair.current_round_trip_time = walk.rtt;
        // Whichever label webrtcbin put on the entries, the pair says which
        // candidate is ours.
        for (auto& candidate : walk.report.candidates) {
            if (candidate.id == pair.local_candidate_id)
                candidate.local = true;
            else if (candidate.id == pair.remote_candidate_id)
                candidate.local = false;
        }
    }
    // Must follow the loop above, which may change the local flag read here. The evidence lookup
    // finds an entry because the walk stored one for every relay candidate.
    for (auto& candidate : walk.report.candidates) {
        if (candidate.local && candidate.type == CandidateType::Relay)
            candidate.relay_protocol = relay_protocol_of(walk.relay_evidence[candidate.id], walk.relays);
    }
    return walk.report;
}

}
