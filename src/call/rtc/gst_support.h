#pragma once

// GStreamer plumbing of the webrtcbin adapter: one-time initialisation with a
// log filter, waiting on a GstPromise with a time limit, and session
// descriptions to and from text.

#include "call/rtc/types.h"
#include "util/expected.h"

#ifndef GST_USE_UNSTABLE_API
#    define GST_USE_UNSTABLE_API
#endif
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace rtc::gst {

// Initialises GStreamer once per process and replaces its default log
// output with one that goes through redact_log_line.
void ensure_initialised();

// A GStreamer log line as it may be written: URI user info (TURN
// credentials) is replaced, and a line that carries SDP is cut off before it.
std::string redact_log_line(std::string_view line);

struct StructureDeleter {
    void operator()(GstStructure* s) const { gst_structure_free(s); }
};
using Structure = std::unique_ptr<GstStructure, StructureDeleter>;

// A promise to hand to a webrtcbin action, and the wait for its reply, at
// most `limit`. The reply is copied out; a reply with an "error" field
// becomes the error's message; a promise that does not resolve in time is
// interrupted, so nothing is left waiting on it.
class PendingPromise {
public:
    PendingPromise();
    ~PendingPromise();
    PendingPromise(PendingPromise const&) = delete;
    PendingPromise& operator=(PendingPromise const&) = delete;

    GstPromise* get() const { return m_promise; }
    util::Expected<Structure, std::string> wait(std::chrono::milliseconds limit, std::string_view what);
    // Ends a wait at once, from any thread, as if the limit had passed: the
    // peer connection is closing and nobody will want the reply.
    void abandon();

    struct Waiter;

private:
    GstPromise* m_promise;
    std::shared_ptr<Waiter> m_waiter;
};

struct DescriptionDeleter {
    void operator()(GstWebRTCSessionDescription* d) const { gst_webrtc_session_description_free(d); }
};
using Description = std::unique_ptr<GstWebRTCSessionDescription, DescriptionDeleter>;

util::Expected<Description, std::string> to_gst(SessionDescription const&);
std::string sdp_text(GstWebRTCSessionDescription const*);

}
