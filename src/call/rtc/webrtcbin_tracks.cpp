#include "call/rtc/webrtcbin_tracks.h"

#include "call/rtc/sample_clock.h"
#include "log/log.h"

#include <gst/app/gstappsink.h>
#include <gst/rtp/gstrtpbuffer.h>

#include <charconv>
#include <cstring>

namespace rtc::gst {

namespace {

// The pipeline's running time, or nothing before it runs.
std::optional<std::chrono::nanoseconds> running_time(GstElement* pipeline)
{
    GstClock* clock = gst_element_get_clock(pipeline);
    if (!clock)
        return std::nullopt;
    GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    GstClockTime base = gst_element_get_base_time(pipeline);
    if (now == GST_CLOCK_TIME_NONE || base == GST_CLOCK_TIME_NONE || now < base)
        return std::nullopt;
    return std::chrono::nanoseconds(now - base);
}

// The caps and latency of the send track's pad: it stands where a live
// source would, and the payloader and webrtcbin ask it what a source is
// asked.
gboolean answer_query(GstPad* pad, GstObject* parent, GstQuery* query)
{
    switch (GST_QUERY_TYPE(query)) {
    case GST_QUERY_CAPS: {
        auto* caps = static_cast<GstCaps*>(gst_pad_get_element_private(pad));
        GstCaps* filter = nullptr;
        gst_query_parse_caps(query, &filter);
        GstCaps* result = filter ? gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST) : gst_caps_ref(caps);
        gst_query_set_caps_result(query, result);
        gst_caps_unref(result);
        return TRUE;
    }
    case GST_QUERY_LATENCY:
        gst_query_set_latency(query, TRUE, 0, GST_CLOCK_TIME_NONE);
        return TRUE;
    default:
        return gst_pad_query_default(pad, parent, query);
    }
}

// The writer's thread pushes each frame through the payloader and webrtcbin
// to the network itself: no source element, so no streaming thread that
// each frame would have to wake, and no queue in front of the payloader.
// A push that comes before the connection is up would wait in webrtcbin,
// so frames are dropped until media flows (`media_flowing`).
class GstLocalTrack final : public LocalTrack {
public:
    GstLocalTrack(std::shared_ptr<Core> core, GstPad* src)
        : m_core(std::move(core))
        , m_src(src)
    {
    }
    ~GstLocalTrack() override
    {
        if (GstPad* peer = gst_pad_get_peer(m_src)) {
            gst_pad_unlink(m_src, peer);
            gst_object_unref(peer);
        }
        gst_pad_set_active(m_src, FALSE);
        gst_caps_unref(static_cast<GstCaps*>(gst_pad_get_element_private(m_src)));
        gst_object_unref(m_src);
    }

    Result<void> write_sample(std::span<std::uint8_t const> payload, std::chrono::microseconds duration) override
    {
        if (m_core->is_closed())
            return util::unexpected(std::string("track stopped"));
        if (!m_core->media_flowing)
            return {};
        GstFlowReturn flow = GST_FLOW_OK;
        auto now = running_time(m_core->pipeline);
        if (!now)
            return {};
        {
            // One writer at a time keeps the stamps in the order pushed.
            std::lock_guard lock(m_push);
            auto pts = m_clock.stamp(*now, duration);
            GstBuffer* buffer = gst_buffer_new_memdup(payload.data(), payload.size());
            GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(pts.count());
            GST_BUFFER_DURATION(buffer) = static_cast<GstClockTime>(duration.count()) * GST_USECOND;
            flow = gst_pad_push(m_src, buffer);
        }
        if (flow != GST_FLOW_OK)
            return util::unexpected(std::string(gst_flow_get_name(flow)));
        std::lock_guard lock(m_core->mutex);
        m_core->liveness.on_sent(std::chrono::steady_clock::now());
        return {};
    }

private:
    std::shared_ptr<Core> m_core;
    GstPad* m_src;
    std::mutex m_push;
    SampleClock m_clock;
};

// A source pad of no element, with the send track's caps, active and
// linked to the payloader, its stream's opening events stored: they go
// downstream ahead of the first frame.
GstPad* make_send_pad(GstCaps* caps, GstElement* pay)
{
    GstPad* src = gst_pad_new("send", GST_PAD_SRC);
    gst_object_ref_sink(src);
    gst_pad_set_element_private(src, gst_caps_ref(caps));
    gst_pad_set_query_function(src, answer_query);
    gst_pad_set_active(src, TRUE);
    GstPad* sink = gst_element_get_static_pad(pay, "sink");
    auto linked = gst_pad_link(src, sink);
    gst_object_unref(sink);
    if (linked != GST_PAD_LINK_OK) {
        gst_caps_unref(static_cast<GstCaps*>(gst_pad_get_element_private(src)));
        gst_object_unref(src);
        return nullptr;
    }
    gst_pad_push_event(src, gst_event_new_stream_start("audio"));
    gst_pad_push_event(src, gst_event_new_caps(caps));
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    gst_pad_push_event(src, gst_event_new_segment(&segment));
    return src;
}

// RTCP is handled inside webrtcbin and not exposed: reading waits until the
// connection closes, which is all a reader can observe.
class GstRtpSender final : public RtpSender {
public:
    explicit GstRtpSender(std::shared_ptr<Core> core)
        : m_core(std::move(core))
    {
    }
    Result<std::size_t> read_rtcp(std::span<std::uint8_t>) override
    {
        std::unique_lock lock(m_core->mutex);
        m_core->closed_changed.wait(lock, [&] { return m_core->closed; });
        return util::unexpected(std::string("sender stopped"));
    }

private:
    std::shared_ptr<Core> m_core;
};

class GstRemoteTrack final : public RemoteTrack {
public:
    GstRemoteTrack(std::shared_ptr<Core> core, GstElement* appsink, CodecParameters codec)
        : m_core(std::move(core))
        , m_appsink(appsink)
        , m_codec(std::move(codec))
    {
    }
    ~GstRemoteTrack() override { gst_object_unref(m_appsink); }

    CodecParameters codec() const override { return m_codec; }

    Result<std::size_t> read_payload(std::span<std::uint8_t> buffer) override
    {
        for (;;) {
            if (m_core->is_closed())
                return util::unexpected(std::string("receiver stopped"));
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(m_appsink), 100 * GST_MSECOND);
            if (!sample) {
                if (gst_app_sink_is_eos(GST_APP_SINK(m_appsink)))
                    return util::unexpected(std::string("end of stream"));
                continue;
            }
            std::optional<std::size_t> length;
            GstBuffer* packet = gst_sample_get_buffer(sample);
            GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
            if (packet && gst_rtp_buffer_map(packet, GST_MAP_READ, &rtp)) {
                auto size = gst_rtp_buffer_get_payload_len(&rtp);
                if (size <= buffer.size()) {
                    if (size)
                        std::memcpy(buffer.data(), gst_rtp_buffer_get_payload(&rtp), size);
                    length = size;
                } else {
                    logging::logger(logging::call_engine).debug("call: RTP payload of {} bytes dropped", size);
                }
                gst_rtp_buffer_unmap(&rtp);
            }
            gst_sample_unref(sample);
            if (length)
                return *length;
        }
    }

private:
    std::shared_ptr<Core> m_core;
    GstElement* m_appsink;
    CodecParameters m_codec;
};

CodecParameters codec_of(GstPad* pad)
{
    CodecParameters out;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    if (caps && gst_caps_get_size(caps) > 0) {
        GstStructure const* s = gst_caps_get_structure(caps, 0);
        char const* media = gst_structure_get_string(s, "media");
        char const* name = gst_structure_get_string(s, "encoding-name");
        if (name) {
            std::string lowered;
            for (char const* p = name; *p; ++p)
                lowered += static_cast<char>(g_ascii_tolower(*p));
            out.mime_type = std::string(media ? media : "audio") + "/" + lowered;
        }
        if (char const* params = gst_structure_get_string(s, "encoding-params")) {
            unsigned channels = 0;
            std::from_chars(params, params + std::strlen(params), channels);
            out.channels = static_cast<std::uint16_t>(channels);
        } else if (name) {
            out.channels = 1;
        }
    }
    if (caps)
        gst_caps_unref(caps);
    return out;
}

}

Result<AddedTrack> add_audio_track(Core& core, std::shared_ptr<Core> const& owner, TrackOptions const& options)
{
    GstElement* pay = gst_element_factory_make("rtpopuspay", nullptr);
    if (!pay)
        return util::unexpected(std::string("no Opus payloader"));
    // Frames up to the encoder's 4000-byte limit go out whole (IP
    // fragments them); the payloader would otherwise stop on a large one.
    g_object_set(pay, "pt", opus_payload_type, "mtu", 4200u, nullptr);
    gst_bin_add(GST_BIN(core.pipeline), pay);
    // Frames carry their own times, counted in samples (sample_clock.h).
    GstCaps* caps = gst_caps_new_simple("audio/x-opus", "channel-mapping-family", G_TYPE_INT, 0, "channels", G_TYPE_INT,
        static_cast<int>(options.channels), "rate", G_TYPE_INT, static_cast<int>(options.clock_rate), nullptr);
    GstPad* send = make_send_pad(caps, pay);
    gst_caps_unref(caps);
    if (!send)
        return util::unexpected(std::string("the send pad does not link to the payloader"));
    auto track = std::make_shared<GstLocalTrack>(owner, send);
    GstPad* sink = gst_element_request_pad_simple(core.webrtc, "sink_%u");
    if (!sink)
        return util::unexpected(std::string("webrtcbin gave no sink pad"));
    if (!options.stream_id.empty() && g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "msid"))
        g_object_set(sink, "msid", options.stream_id.c_str(), nullptr);
    {
        // webrtcbin names the stream only once media has flowed, and then
        // by its own name: every description is given ours (sdp_text.h).
        std::lock_guard lock(core.mutex);
        core.stream_id = options.stream_id;
        core.track_id = options.track_id.empty() ? std::string("audio") : options.track_id;
    }
    // The codec is fixed up front, so an offer made before the first buffer
    // has reached webrtcbin still carries the Opus line.
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(sink, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        GstCaps* preferred = gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "audio", "encoding-name",
            G_TYPE_STRING, "OPUS", "clock-rate", G_TYPE_INT, static_cast<int>(options.clock_rate), "encoding-params",
            G_TYPE_STRING, "2", "payload", G_TYPE_INT, opus_payload_type, nullptr);
        g_object_set(transceiver, "codec-preferences", preferred, "direction",
            GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);
        gst_caps_unref(preferred);
        gst_object_unref(transceiver);
    }
    GstPad* src = gst_element_get_static_pad(pay, "src");
    auto linked = gst_pad_link(src, sink);
    gst_object_unref(src);
    gst_object_unref(sink);
    if (linked != GST_PAD_LINK_OK)
        return util::unexpected(std::string("payloader does not link to webrtcbin"));
    gst_element_sync_state_with_parent(pay);
    return AddedTrack { std::move(track), std::make_shared<GstRtpSender>(owner) };
}

std::shared_ptr<RemoteTrack> make_remote_track(Core& core, GstPad* pad)
{
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!sink)
        return nullptr;
    g_object_set(sink, "sync", FALSE, "max-buffers", 100u, "drop", TRUE, "emit-signals", FALSE, nullptr);
    gst_bin_add(GST_BIN(core.pipeline), sink);
    gst_element_sync_state_with_parent(sink);
    GstPad* input = gst_element_get_static_pad(sink, "sink");
    auto linked = gst_pad_link(pad, input);
    gst_object_unref(input);
    if (linked != GST_PAD_LINK_OK)
        return nullptr;
    gst_object_ref(sink);
    return std::make_shared<GstRemoteTrack>(core.shared_from_this(), sink, codec_of(pad));
}

}
