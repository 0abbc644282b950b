#pragma once

// Small readings and rewrites of SDP texts that webrtcbin leaves to us: the
// m-line of a mid, the peer's certificate fingerprint, the DTLS role, and the
// rejection of every media section but the one audio section, the ICE
// credentials and candidates of a restart, and the stream id. Lines may end
// in CRLF or LF; rewritten texts use CRLF.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rtc {

struct SdpSections {
    std::vector<std::string> session;
    // One entry per m= section, its "m=" line first.
    std::vector<std::vector<std::string>> media;
};

SdpSections split_sdp(std::string_view sdp);
std::string join_sdp(SdpSections const&);

// The index of the m= section whose "a=mid:" is `mid`.
std::optional<std::size_t> mline_of_mid(std::string_view sdp, std::string_view mid);
std::optional<std::string> mid_of_mline(std::string_view sdp, std::size_t mline);

struct Fingerprint {
    std::string algorithm; // lower case, for example "sha-256"
    std::string value; // upper-case hex pairs separated by ':'
};

// The fingerprint that applies to an m= section: its own, else the
// session-level one.
std::optional<Fingerprint> fingerprint_of(std::string_view sdp, std::size_t mline);

// The "a=setup:" value of the first m= section (or of the session).
std::optional<std::string> setup_role(std::string_view sdp);
// Every "a=setup:" line set to `role`.
std::string with_setup_role(std::string_view sdp, std::string_view role);

// The first audio section stays; every other one gets port 0 and leaves the
// BUNDLE group. Returns the text unchanged when there is nothing to reject.
std::string reject_extra_media(std::string_view sdp);

std::size_t media_count(std::string_view sdp);

struct IceCredentials {
    std::string ufrag;
    std::string pwd;
    bool operator==(IceCredentials const&) const = default;
};

// The ICE credentials that apply to an m= section: its own, else the
// session's; none when either is missing.
std::optional<IceCredentials> ice_credentials_of(std::string_view sdp, std::size_t mline);

// Every "a=ice-ufrag:" and "a=ice-pwd:" line set to `credentials`, and the
// "a=candidate:" lines given appended to the first m= section, the one that
// carries the bundled transport.
std::string with_ice_credentials(
    std::string_view sdp, IceCredentials const& credentials, std::vector<std::string> const& candidates);

// The first audio section names the stream and track as "a=msid:" and
// nothing else does: other msid lines and the msid of "a=ssrc:" lines go,
// and the session's "a=msid-semantic:" lists the stream.
std::string with_stream_id(std::string_view sdp, std::string_view stream_id, std::string_view track_id);

}
