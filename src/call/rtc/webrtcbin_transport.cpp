/*
 * Works on parts webrtcbin keeps to itself, reached by walking its bin. One half finds the ICE
 * agent behind a nicesrc element and reads or renews its local credentials; each call looks the
 * agent up afresh and drops its reference before returning. The other half hooks a handler into
 * the RTP session: watch_rtcp stores the session and handler id in the caller's RtcpWatch, and
 * unwatch_rtcp uses them to undo it.
 */
#include "call/rtc/webrtcbin_transport.h"

#include <gst/rtp/gstrtcpbuffer.h>
#include <nice/agent.h>

#include <cstring>
#include <utility>

namespace rtc::gst {

namespace {

// A non-null agent carries a reference that the caller of find_agent must drop; with a null agent
// the stream number means nothing.
struct AgentStream {
    NiceAgent* agent { nullptr };
    guint stream { 0 };
};

// The agent and stream of the first nicesrc inside webrtcbin: with
// max-bundle there is one transport.
AgentStream find_agent(GstElement* webrtc)
{
    AgentStream found;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(webrtc));
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK: {
            auto* element = GST_ELEMENT(g_value_get_object(&item));
            GstElementFactory* factory = gst_element_get_factory(element);
            if (factory && std::strcmp(GST_OBJECT_NAME(factory), "nicesrc") == 0) {
                NiceAgent* agent = nullptr;
                guint stream = 0;
                // g_object_get adds a reference to the agent, so it outlives both the element and
                // the iterator item released below.
                g_object_get(element, "agent", &agent, "stream", &stream, nullptr);
                if (agent) {
                    found = { agent, stream };
                    done = true;
                }
            }
            g_value_reset(&item);
            break;
        }
        // A resync starts the walk over because the bin changed under it. Nothing has been
        // gathered by then, so seeing an element twice does no harm.
        case GST_ITERATOR_RESYNC: gst_iterator_resync(it); break;
        default: done = true; break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return found;
}

using RtcpHandler = std::pair<RtcpReceived, std::shared_ptr<void>>;

void on_receiving_rtcp(GObject*, GstBuffer* buffer, gpointer user_data)
{
    auto* watch = static_cast<RtcpHandler*>(user_data);
    GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
    if (!gst_rtcp_buffer_map(buffer, GST_MAP_READ, &rtcp))
        return;
    // The maximum is taken over the blocks of all reports in the compound packet, whatever their
    // SSRC. The numbers are extended: after 65535 comes 65536, not 0, so a plain comparison holds
    // across a 16-bit wrap. With no report block it stays empty and the callback still runs.
    std::optional<std::uint32_t> highest;
    GstRTCPPacket packet;
    for (bool more = gst_rtcp_buffer_get_first_packet(&rtcp, &packet); more;
         more = gst_rtcp_packet_move_to_next(&packet)) {
        auto type = gst_rtcp_packet_get_type(&packet);
        if (type != GST_RTCP_TYPE_SR && type != GST_RTCP_TYPE_RR)
            continue;
        guint count = gst_rtcp_packet_get_rb_count(&packet);
        for (guint i = 0; i < count; ++i) {
            guint32 ssrc = 0, sequence = 0, jitter = 0, lsr = 0, dlsr = 0;
            guint8 fraction = 0;
            gint32 lost = 0;
            gst_rtcp_packet_get_rb(&packet, i, &ssrc, &fraction, &lost, &sequence, &jitter, &lsr, &dlsr);
            if (!highest || sequence > *highest)
                highest = sequence;
        }
    }
    gst_rtcp_buffer_unmap(&rtcp);
    // Held while it runs, as the peer connection's own handlers are held.
    auto held = watch->second;
    watch->first(held.get(), highest);
}

}

Result<IceRestart> restart_ice(GstElement* webrtc)
{
    auto [agent, stream] = find_agent(webrtc);
    if (!agent)
        return util::unexpected(std::string("ice restart: no transport yet"));
    IceRestart out;
    bool restarted = nice_agent_restart_stream(agent, stream);
    gchar* ufrag = nullptr;
    gchar* pwd = nullptr;
    // The credentials are asked for only after a successful restart, as the agent would otherwise
    // hand back the old ones. A failure of either step leaves ufrag empty, which the check below
    // turns into the error.
    if (restarted && nice_agent_get_local_credentials(agent, stream, &ufrag, &pwd) && ufrag && pwd)
        out.credentials = { ufrag, pwd };
    g_free(ufrag);
    g_free(pwd);
    if (out.credentials.ufrag.empty()) {
        g_object_unref(agent);
        return util::unexpected(std::string("ice restart: the agent gave no new credentials"));
    }
    // Only the RTP component is asked for. The list and its candidates are copies owned here,
    // hence the full free after the loop.
    GSList* candidates = nice_agent_get_local_candidates(agent, stream, NICE_COMPONENT_TYPE_RTP);
    for (GSList* at = candidates; at; at = at->next) {
        auto* candidate = static_cast<NiceCandidate*>(at->data);
        if (gchar* line = nice_agent_generate_local_candidate_sdp(agent, candidate)) {
            out.candidates.emplace_back(line);
            g_free(line);
        }
    }
    g_slist_free_full(candidates, reinterpret_cast<GDestroyNotify>(nice_candidate_free));
    g_object_unref(agent);
    return out;
}

std::optional<IceCredentials> local_credentials(GstElement* webrtc)
{
    auto [agent, stream] = find_agent(webrtc);
    if (!agent)
        return std::nullopt;
    std::optional<IceCredentials> out;
    gchar* ufrag = nullptr;
    gchar* pwd = nullptr;
    if (nice_agent_get_local_credentials(agent, stream, &ufrag, &pwd) && ufrag && pwd)
        out = IceCredentials { ufrag, pwd };
    g_free(ufrag);
    g_free(pwd);
    g_object_unref(agent);
    return out;
}

bool watch_rtcp(GstElement* webrtc, std::chrono::milliseconds interval, RtcpReceived received,
    std::shared_ptr<void> data, RtcpWatch& watch)
{
    // Both lookups return references: the bin's is dropped at once, the session's passes to
    // `watch` and is held until unwatch_rtcp.
    GstElement* rtpbin = gst_bin_get_by_name(GST_BIN(webrtc), "rtpbin");
    if (!rtpbin)
        return false;
    GObject* session = nullptr;
    g_signal_emit_by_name(rtpbin, "get-internal-session", 0u, &session);
    gst_object_unref(rtpbin);
    if (!session)
        return false;
    // The property counts nanoseconds: an interval of 500 ms becomes 500 * 1,000,000 =
    // 500,000,000. A session without the property keeps its own interval, and the handler is
    // connected all the same.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(session), "rtcp-min-interval"))
        g_object_set(session, "rtcp-min-interval", static_cast<guint64>(interval.count()) * GST_MSECOND, nullptr);
    // GLib frees the closure's data only once the handler is disconnected
    // and no emission of it runs any more.
    auto* closure_data = new RtcpHandler(received, std::move(data));
    watch.session = session;
    watch.handler = g_signal_connect_data(session, "on-receiving-rtcp", G_CALLBACK(on_receiving_rtcp), closure_data,
        [](gpointer p, GClosure*) { delete static_cast<RtcpHandler*>(p); }, GConnectFlags {});
    return true;
}

void unwatch_rtcp(RtcpWatch& watch)
{
    // Clearing `watch` at the end makes a second call, or one on a watch never connected, do
    // nothing.
    if (!watch.session)
        return;
    g_signal_handler_disconnect(watch.session, watch.handler);
    g_object_unref(watch.session);
    watch = {};
}

}
