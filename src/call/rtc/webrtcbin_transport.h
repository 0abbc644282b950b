#pragma once

// What webrtcbin 1.22 keeps inside and the adapter reaches for: the ICE
// agent behind its transport, for a restart with new local credentials
// (webrtcbin itself offers the old ones again), and its RTP session, for the
// peer's RTCP reports and our own report interval. Internal to the adapter.

#include "call/rtc/peer_connection.h"
#include "call/rtc/sdp_text.h"

#include <gst/gst.h>

#include <chrono>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rtc::gst {

struct IceRestart {
    IceCredentials credentials;
    // Our candidates, as "a=candidate:" lines: the agent does not announce
    // them again, so the description has to carry them.
    std::vector<std::string> candidates;
};

// Restarts the ICE stream of webrtcbin's transport: new local credentials,
// the old remote candidates dropped, and new checks once the peer's new
// credentials and candidates are set. The pair in use carries media until
// then. Fails while there is no transport yet.
Result<IceRestart> restart_ice(GstElement* webrtc);

// The agent's local credentials now; none while there is no transport.
std::optional<IceCredentials> local_credentials(GstElement* webrtc);

// Called on a streaming thread for every RTCP packet from the peer, with the
// highest extended sequence number its report blocks name, if any.
using RtcpReceived = void (*)(void* data, std::optional<std::uint32_t> highest_sequence);

// Connects `received` to the RTP session once webrtcbin has made it, and
// sends our own reports every `interval` (on average) so that a peer can
// tell a stopped microphone from a lost path. False while there is no
// session yet; `watch` is then untouched. The handler keeps `data` alive
// until it is disconnected and no report it was handed is running.
struct RtcpWatch {
    GObject* session { nullptr };
    gulong handler { 0 };
};
bool watch_rtcp(GstElement* webrtc, std::chrono::milliseconds interval, RtcpReceived received,
    std::shared_ptr<void> data, RtcpWatch& watch);
// Disconnects and lets go of the session.
void unwatch_rtcp(RtcpWatch&);

}
