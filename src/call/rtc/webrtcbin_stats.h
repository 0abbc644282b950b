#pragma once

// webrtcbin's statistics structure mapped to the report the engine reads.
// webrtcbin has no nominated flag and no pair round-trip time: the pair the
// transport selected counts as nominated, and the round-trip time comes from
// the remote-inbound-rtp entry (0 before the first receiver report). The
// relay protocol of a local relayed candidate is our own TURN URL's
// transport, which webrtcbin does not report.

#include "call/rtc/types.h"

#ifndef GST_USE_UNSTABLE_API
#    define GST_USE_UNSTABLE_API
#endif
#include <gst/gst.h>

#include <string>
#include <vector>

namespace rtc::gst {

StatsReport stats_report(GstStructure const* stats, std::vector<std::string> const& relay_protocols);

NetworkType network_type(std::string_view protocol, std::string_view address);

}
