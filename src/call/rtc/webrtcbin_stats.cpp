#include "call/rtc/webrtcbin_stats.h"

#include "util/ascii.h"

#include <gst/webrtc/webrtc.h>

#include <algorithm>

namespace rtc::gst {

namespace {

std::string text_field(GstStructure const* s, char const* name)
{
    char const* value = gst_structure_get_string(s, name);
    return value ? value : "";
}

struct Walk {
    std::vector<std::string> relay_protocols;
    StatsReport report;
    std::vector<std::string> selected_pairs;
    double rtt { 0.0 };
};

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
        walk.report.candidates.push_back(std::move(candidate));
        break;
    }
    case GST_WEBRTC_STATS_TRANSPORT: {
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

NetworkType network_type(std::string_view protocol, std::string_view address)
{
    bool v6 = address.find(':') != std::string_view::npos;
    if (util::equals_ignoring_ascii_case(protocol, "udp"))
        return v6 ? NetworkType::Udp6 : NetworkType::Udp4;
    if (util::equals_ignoring_ascii_case(protocol, "tcp"))
        return v6 ? NetworkType::Tcp6 : NetworkType::Tcp4;
    return NetworkType::Unspecified;
}

StatsReport stats_report(GstStructure const* stats, std::vector<std::string> const& relay_protocols)
{
    Walk walk;
    walk.relay_protocols = relay_protocols;
    if (stats)
        gst_structure_foreach(stats, visit, &walk);
    for (auto& pair : walk.report.pairs) {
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
    for (auto& candidate : walk.report.candidates) {
        if (candidate.local && candidate.type == CandidateType::Relay && !walk.relay_protocols.empty())
            candidate.relay_protocol = walk.relay_protocols.front();
    }
    return walk.report;
}

}
