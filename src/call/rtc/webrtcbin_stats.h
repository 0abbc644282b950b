#pragma once

// webrtcbin's statistics structure mapped to the report the engine reads.
// webrtcbin has no nominated flag and no pair round-trip time: the pair the
// transport selected counts as nominated, and the round-trip time comes from
// the remote-inbound-rtp entry (0 before the first receiver report). The
// relay protocol of a local relayed candidate is the transport of the TURN
// URL it came from, which webrtcbin does not report.

#include "call/rtc/types.h"

#ifndef GST_USE_UNSTABLE_API
#    define GST_USE_UNSTABLE_API
#endif
#include <gst/gst.h>

#include <string>
#include <vector>

namespace rtc {
struct RelayServer;
}

namespace rtc::gst {

StatsReport stats_report(GstStructure const* stats, std::vector<RelayServer> const& relays);

// What the statistics say of one local relayed candidate.
struct RelayEvidence {
    // The stack's own relay protocol, when it gives one.
    std::string relay_protocol;
    // The TURN server's URL the candidate came from, when given.
    std::string url;
    std::string address;
};

// The relay protocol of a relayed candidate: the stack's own, else that of
// the TURN URL it names or whose host is its address, else the protocol all
// TURN URLs share; "" when the candidate could have come from URLs of
// different protocols.
std::string relay_protocol_of(RelayEvidence const&, std::vector<RelayServer> const& relays);

NetworkType network_type(std::string_view protocol, std::string_view address);

}
