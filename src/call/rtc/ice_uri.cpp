/*
 * Turns configured ICE server URLs into the URI forms webrtcbin takes. gst_ice_servers runs each
 * URL through parse_ice_url, which splits it into scheme, host, port and transport or gives a
 * reason for refusing it, and then rebuilds a URI from the checked parts with the credentials
 * percent-encoded. A URL that cannot be used is reported and does not stop the others.
 */
#include "call/rtc/ice_uri.h"

#include <charconv>

namespace rtc {

namespace {

// Accepts 1 to 65535 in plain digits and leaves `out` alone on failure. Five characters at most
// keep the value far from overflowing; "65536", "0", "+80" and "80x" are all refused.
bool parse_port(std::string_view text, std::uint16_t& out)
{
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size() || value == 0 || value > 65535)
        return false;
    out = static_cast<std::uint16_t>(value);
    return true;
}

// Colons and brackets are allowed for the sake of IPv6 literals, so the caller has to make sure
// that they appear only there. A '%' is refused, and with it an IPv6 zone suffix.
bool host_is_clean(std::string_view host)
{
    // Anything that could start a userinfo, path, query or second authority
    // is refused; webrtcbin parses these URIs itself.
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
            || c == '_' || c == ':' || c == '[' || c == ']';
        if (!ok)
            return false;
    }
    return true;
}

}

// Works from the outside in: scheme, optional "//", query, then host and port.
// "turn:[::1]:5000?transport=tcp" gives Turn, transport "tcp", host "[::1]" and port 5000. Schemes
// and queries are matched exactly, so upper-case spellings are refused.
util::Expected<IceUrl, std::string> parse_ice_url(std::string_view url)
{
    IceUrl out;
    auto colon = url.find(':');
    if (colon == std::string_view::npos)
        return util::unexpected(std::string("no scheme"));
    auto scheme = url.substr(0, colon);
    if (scheme == "stun")
        out.scheme = IceUrl::Scheme::Stun;
    else if (scheme == "turn")
        out.scheme = IceUrl::Scheme::Turn;
    else if (scheme == "turns")
        out.scheme = IceUrl::Scheme::Turns;
    else
        return util::unexpected(std::string("unknown scheme"));
    auto rest = url.substr(colon + 1);
    if (rest.starts_with("//"))
        rest.remove_prefix(2);
    auto query_at = rest.find('?');
    std::string_view query;
    if (query_at != std::string_view::npos) {
        query = rest.substr(query_at + 1);
        rest = rest.substr(0, query_at);
    }
    // A bare trailing '?' leaves an empty query and is accepted, for a stun URL too.
    if (!query.empty()) {
        if (out.scheme == IceUrl::Scheme::Stun)
            return util::unexpected(std::string("a stun URL takes no query"));
        if (query == "transport=udp")
            out.transport = "udp";
        else if (query == "transport=tcp")
            out.transport = "tcp";
        else
            return util::unexpected(std::string("unknown query"));
    }
    std::string_view host = rest;
    std::string_view port;
    // A bracketed literal contains colons of its own, so its port is looked for only after the
    // closing bracket.
    if (rest.starts_with('[')) {
        auto close = rest.find(']');
        if (close == std::string_view::npos)
            return util::unexpected(std::string("unclosed IPv6 literal"));
        host = rest.substr(0, close + 1);
        auto after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':')
                return util::unexpected(std::string("bad host"));
            port = after.substr(1);
            if (port.empty())
                return util::unexpected(std::string("bad port"));
        }
    } else {
        auto port_at = rest.rfind(':');
        if (port_at != std::string_view::npos) {
            host = rest.substr(0, port_at);
            port = rest.substr(port_at + 1);
            if (port.empty())
                return util::unexpected(std::string("bad port"));
        }
        // A colon left in the host means an IPv6 address without brackets, whose last group would
        // be mistaken for a port: "::1" splits into host ":" and port "1" and is refused here.
        if (host.find(':') != std::string_view::npos)
            return util::unexpected(std::string("bad host"));
    }
    if (host.empty() || host == "[]" || !host_is_clean(host))
        return util::unexpected(std::string("bad host"));
    out.host = std::string(host);
    if (!port.empty()) {
        if (!parse_port(port, out.port))
            return util::unexpected(std::string("bad port"));
    } else {
        // Default ports are 5349 for TURN over TLS and 3478 for the other two schemes, so a parsed
        // URL always has a nonzero port.
        out.port = out.scheme == IceUrl::Scheme::Turns ? 5349 : 3478;
    }
    return out;
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. '@' is 0x40: the
// high half gives '4', the low half '0', and the result is "%40".
std::string percent_encode(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The bytes are read as unsigned; with a signed char, values from 0x80 up would give a
    // negative index into the hex table.
    for (unsigned char c : text) {
        bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

GstIceServers gst_ice_servers(std::vector<IceServerConfig> const& servers)
{
    GstIceServers out;
    for (auto const& server : servers) {
        for (auto const& url : server.urls) {
            auto parsed = parse_ice_url(url);
            if (!parsed) {
                // The URL itself carries no credential; the query part is
                // dropped anyway in case someone put one there.
                out.skipped.push_back(url.substr(0, url.find('?')) + ": " + parsed.error());
                continue;
            }
            auto authority = parsed->host + ":" + std::to_string(parsed->port);
            if (parsed->scheme == IceUrl::Scheme::Stun) {
                // The first usable STUN URL in configuration order wins; one that failed to parse
                // does not take the place.
                if (out.stun_server)
                    out.skipped.push_back("stun:" + authority + ": only one STUN server is used");
                else
                    out.stun_server = "stun://" + authority;
                continue;
            }
            bool tls = parsed->scheme == IceUrl::Scheme::Turns;
            std::string uri = tls ? "turns://" : "turn://";
            uri += percent_encode(server.username) + ":" + percent_encode(server.credential) + "@" + authority;
            if (!parsed->transport.empty())
                uri += "?transport=" + parsed->transport;
            out.turn_servers.push_back(std::move(uri));
            // Added together with the URI, so entry i of relays describes entry i of turn_servers.
            // A turns URL is listed as "tls" whatever its transport says, and a turn URL without
            // one as "udp".
            out.relays.push_back({ parsed->host, parsed->port,
                tls ? "tls" : (parsed->transport.empty() ? "udp" : parsed->transport) });
        }
    }
    return out;
}

}
