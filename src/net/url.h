#pragma once

// Small URL helpers: the parts of an address the client needs to check
// origins and to open connections, and the two encodings it uses (one path
// segment, and form encoding for queries and form bodies).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

struct Url {
    std::string scheme; // Lower case.
    std::string host;   // Lower case; an IPv6 literal without its brackets.
    bool host_is_ipv6 { false };
    std::uint16_t port { 0 }; // The scheme's default when none is written.
    bool port_written { false };
    std::string target; // Path and query, "/" when the address has none.

    // "host" or "host:port" as a Host header wants it.
    std::string host_header() const;
    // scheme://host:port with the port always written, for comparisons.
    std::string origin_key() const;
};

// Parses an absolute http, https, ws or wss address. User information
// (user@host) is refused, and so is a fragment.
std::optional<Url> parse_url(std::string_view text);

std::uint16_t default_port(std::string_view scheme);

// True when the text is exactly scheme://host[:port] with the scheme http or
// https, nothing before or after.
bool is_bare_origin(std::string_view text);

enum class OriginMove {
    Allowed,
    Refused,
};

// Decides whether the client may move from its configured origin to one the
// service named. The new origin must be a bare origin, and an https origin
// never moves to plain http; plain http is accepted only when the configured
// origin is itself plain http.
OriginMove check_origin_move(std::string_view configured, std::string_view candidate);

// True when the address lies at the given origin (same scheme, host and port).
bool same_origin(std::string_view url, std::string_view origin);

// Percent-encodes a text so that it stays one path segment: everything but
// letters, digits and "-._~" is encoded, and a segment made only of dots is
// encoded whole so that it cannot climb the path.
std::string encode_path_segment(std::string_view text);

// Form encoding (application/x-www-form-urlencoded): blanks become '+',
// letters, digits and "*-._" stay, every other byte is encoded.
std::string form_encode(std::string_view text);

// Percent-encodes every byte except letters, digits and "-._~".
std::string percent_encode(std::string_view text);

using QueryPairs = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Appends "?k=v&k2=v2" with form-encoded keys and values; pairs without a
// value are left out, and nothing is appended when none is left.
std::string with_query(std::string url, QueryPairs const& pairs);

// Builds a form body ("k=v&k2=v2") from pairs in the order given.
std::string form_body(std::vector<std::pair<std::string, std::string>> const& pairs);

}
