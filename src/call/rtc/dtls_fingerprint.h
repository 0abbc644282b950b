#pragma once

// The check webrtcbin does not make: the certificate the peer showed in the
// DTLS handshake must hash to the fingerprint of its session description.

#include "call/rtc/sdp_text.h"
#include "util/expected.h"

#include <string>
#include <string_view>

namespace rtc {

// The digest of a PEM certificate's DER bytes, as upper-case hex pairs joined
// by ':'; `algorithm` is the SDP name ("sha-256", "sha-1", ...).
util::Expected<std::string, std::string> certificate_fingerprint(std::string_view pem, std::string_view algorithm);

// Empty when the certificate matches; otherwise why not.
std::string fingerprint_mismatch(std::string_view pem, std::optional<Fingerprint> const& expected);

}
