#pragma once

// The tracks of the webrtcbin adapter: the local Opus track is a pad that
// the writer pushes through an RTP payloader with payload type 111; the
// remote track is an appsink on webrtcbin's source pad, read one RTP packet
// at a time.

#include "call/rtc/webrtcbin_peer.h"

namespace rtc::gst {

inline constexpr int opus_payload_type = 111;

Result<AddedTrack> add_audio_track(Core& core, std::shared_ptr<Core> const& owner, TrackOptions const& options);

// Called on the streaming thread that added the pad; links it to an appsink.
std::shared_ptr<RemoteTrack> make_remote_track(Core& core, GstPad* pad);

}
