/*
 * Backs the Stack interface with GStreamer. It checks that the needed elements are installed,
 * creates peer connections that all get the same options, and accepts SDP text only after a trial
 * parse. Failures come back as error strings in the Result.
 */
#include "call/rtc/webrtcbin_stack.h"

#include "call/rtc/gst_support.h"
#include "call/rtc/webrtcbin_peer.h"

#include <gst/sdp/sdp.h>

namespace rtc {

namespace {

class WebrtcbinStack final : public Stack {
public:
    explicit WebrtcbinStack(WebrtcbinOptions const& options)
        : m_options(options)
    {
    }

    Result<void> prepare() override
    {
        gst::ensure_initialised();
        // Looking the factories up first turns an absent plugin into an error naming the element;
        // the first one not found ends the check.
        for (char const* name : { "webrtcbin", "appsink", "rtpopuspay", "nicesrc", "nicesink", "dtlssrtpenc",
                 "dtlssrtpdec", "srtpenc", "srtpdec", "rtpbin" }) {
            GstElementFactory* factory = gst_element_factory_find(name);
            if (!factory)
                return util::unexpected("missing GStreamer element " + std::string(name));
            // The lookup returned a reference of our own, and only its existence mattered.
            gst_object_unref(factory);
        }
        return {};
    }

    Result<std::shared_ptr<PeerConnection>> create_peer_connection(Configuration const& config) override
    {
        auto peer = gst::WebrtcbinPeer::create(config, m_options);
        if (!peer)
            return util::unexpected(peer.error());
        // The Result holds a pointer to the derived class, so it is moved into a base pointer
        // here.
        return std::shared_ptr<PeerConnection>(std::move(*peer));
    }

    Result<SessionDescription> description_from_text(SdpType type, std::string sdp) override
    {
        gst::ensure_initialised();
        // GStreamer's reader takes almost any text; a description must at
        // least start with its version line and name a media section.
        if (!sdp.starts_with("v=0"))
            return util::unexpected(std::string("SDP does not start with v=0"));
        GstSDPMessage* message = nullptr;
        if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK || !message)
            return util::unexpected(std::string("unreadable SDP"));
        // The parsed message serves only this check: the count is read before the free, and the
        // caller gets the original text back, not a rewritten one.
        bool has_media = gst_sdp_message_medias_len(message) > 0;
        gst_sdp_message_free(message);
        if (!has_media)
            return util::unexpected(std::string("SDP without media"));
        return SessionDescription { type, std::move(sdp) };
    }

private:
    WebrtcbinOptions m_options;
};

}

std::unique_ptr<Stack> make_webrtcbin_stack(WebrtcbinOptions const& options)
{
    return std::make_unique<WebrtcbinStack>(options);
}

}
