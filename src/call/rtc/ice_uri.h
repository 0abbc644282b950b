#pragma once

// ICE server URLs (RFC 7064/7065: "stun:host:port", "turn:host?transport=tcp")
// turned into what webrtcbin takes: one "stun://host:port" and any number of
// "turn(s)://user:pass@host:port?transport=...". The user name and credential
// are percent-encoded, so a ':', '@', '/' or '?' in them cannot move the host,
// port or transport. The results hold credentials: never log them; use
// `described` for log lines.

#include "call/rtc/types.h"
#include "util/expected.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rtc {

struct IceUrl {
    enum class Scheme : std::uint8_t {
        Stun,
        Turn,
        Turns,
    };
    Scheme scheme { Scheme::Stun };
    std::string host; // IPv6 literals keep their brackets.
    std::uint16_t port { 0 };
    std::string transport; // "udp", "tcp" or empty.
};

// Parses one URL; the reason when it is not a STUN or TURN URL we can use.
util::Expected<IceUrl, std::string> parse_ice_url(std::string_view url);

// RFC 3986 percent-encoding of everything but the unreserved characters.
std::string percent_encode(std::string_view text);

struct RelayServer {
    std::string host; // As in the URL; IPv6 literals keep their brackets.
    std::uint16_t port { 0 };
    std::string protocol;
    friend bool operator==(RelayServer const&, RelayServer const&) = default;
};

struct GstIceServers {
    std::optional<std::string> stun_server;
    std::vector<std::string> turn_servers;
    // One line per URL that was not used, without credentials.
    std::vector<std::string> skipped;
    // Each TURN URL's server and transport ("udp", "tcp", "tls"), for the
    // relay protocol of relayed candidates in the statistics.
    std::vector<RelayServer> relays;
};

// webrtcbin takes one STUN server: the first is used, the others are
// reported in `skipped`.
GstIceServers gst_ice_servers(std::vector<IceServerConfig> const& servers);

}
