#pragma once

// The peer-connection interface over GStreamer's webrtcbin.
//
// What the adapter adds to webrtcbin 1.22: the ICE server list mapped to its
// URIs (ice_uri.h); a time limit on every promise; our own candidate grammar
// check and sdpMid to m-line mapping; the statistics the engine reads; the
// end-of-gathering event; the peer's DTLS certificate checked against its
// fingerprint before "connected" is reported; a liveness check that reports
// "disconnected" and "connected" from the inbound packets and the peer's
// reports on our stream; an ICE restart with new credentials through the
// agent behind the transport, on our offer and on the peer's; the stream id
// in every description; the first
// negotiated DTLS role kept in every later answer; payload type 111,
// max-bundle, and one audio m-line only.

#include "call/rtc/peer_connection.h"

#include <chrono>
#include <memory>

namespace rtc {

struct WebrtcbinOptions {
    // Longest wait for any webrtcbin promise.
    std::chrono::milliseconds promise_limit { 10000 };
    // Inbound silence after which the connection counts as disconnected;
    // the longer limit applies to a peer that reports but sends no media.
    std::chrono::milliseconds silence_limit { 2000 };
    std::chrono::milliseconds reports_only_limit { 8000 };
    // A loss this long is reported as the ICE state "failed".
    std::chrono::milliseconds ice_failed_after { 15000 };
    // How long we may send without the peer reporting that it receives.
    std::chrono::milliseconds unheard_limit { 15000 };
    // Our own RTCP report interval (on average); short enough for a peer
    // to tell a stopped microphone from a lost path within its silence limit.
    std::chrono::milliseconds rtcp_interval { 1000 };
    // Jitter buffer latency; webrtcbin's default is 200 ms.
    unsigned jitter_latency_ms { 50 };
};

std::unique_ptr<Stack> make_webrtcbin_stack(WebrtcbinOptions const& = {});

}
