/*
 * Splits web addresses into checked parts, compares origins and encodes text for paths, queries
 * and form bodies. parse_url cuts off the scheme and the target and hands the middle to
 * parse_authority, which is_bare_origin uses too, so both accept the same hosts and ports. Text
 * that fails a check comes back as an empty optional or false. The encoders share append_encoded
 * and differ in which bytes they leave alone.
 */
#include "net/url.h"

#include "util/ascii.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace net {

namespace {

bool is_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_unreserved(char c)
{
    return is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool is_reg_name_char(char c)
{
    return is_alnum(c) || c == '-' || c == '.' || c == '_';
}

// The byte is unsigned so that both halves index the table within range: 0xE9 gives 14 and 9,
// written as %E9.
void append_encoded(std::string& out, unsigned char byte)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0xF]);
}

struct Authority {
    std::string host;
    bool ipv6 { false };
    std::optional<std::uint16_t> port;
};

// Takes the part between :// and the target. Both branches leave the port text, colon included, in
// rest, so one set of checks serves names and IPv6 literals: "[::1]:8080" gives host "::1" and
// port 8080.
std::optional<Authority> parse_authority(std::string_view text)
{
    Authority authority;
    std::string_view rest;
    if (text.starts_with('[')) {
        auto close = text.find(']');
        if (close == std::string_view::npos || close == 1)
            return std::nullopt;
        auto inner = text.substr(1, close - 1);
        if (!std::all_of(inner.begin(), inner.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }))
            return std::nullopt;
        authority.host = util::ascii_lowered(inner);
        authority.ipv6 = true;
        rest = text.substr(close + 1);
    } else {
        auto colon = text.find(':');
        auto host = text.substr(0, colon);
        if (host.empty() || !std::all_of(host.begin(), host.end(), is_reg_name_char))
            return std::nullopt;
        if (host.front() == '.' || host.front() == '-')
            return std::nullopt;
        authority.host = util::ascii_lowered(host);
        rest = colon == std::string_view::npos ? std::string_view {} : text.substr(colon);
    }
    if (rest.empty())
        return authority;
    // Two to six characters means a colon and one to five digits. The largest value is then 99999,
    // which fits in unsigned, so from_chars cannot overflow and the range check below decides.
    if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6)
        return std::nullopt;
    auto digits = rest.substr(1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    unsigned value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (value == 0 || value > 65535)
        return std::nullopt;
    authority.port = static_cast<std::uint16_t>(value);
    return authority;
}

}

// Zero marks an unsupported scheme; parse_url relies on it to refuse the address. The comparison
// is exact, so the scheme must be lowered first.
std::uint16_t default_port(std::string_view scheme)
{
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "http" || scheme == "ws")
        return 80;
    return 0;
}

std::string Url::host_header() const
{
    auto name = host_is_ipv6 ? fmt::format("[{}]", host) : host;
    if (!port_written)
        return name;
    return fmt::format("{}:{}", name, port);
}

std::string Url::origin_key() const
{
    return fmt::format("{}://{}:{}", scheme, host_is_ipv6 ? fmt::format("[{}]", host) : host, port);
}

std::optional<Url> parse_url(std::string_view text)
{
    auto scheme_end = text.find("://");
    if (scheme_end == std::string_view::npos)
        return std::nullopt;
    Url url;
    url.scheme = util::ascii_lowered(text.substr(0, scheme_end));
    if (default_port(url.scheme) == 0)
        return std::nullopt;
    auto rest = text.substr(scheme_end + 3);
    auto authority_end = rest.find_first_of("/?#");
    auto authority_text = rest.substr(0, authority_end);
    if (authority_text.find('@') != std::string_view::npos)
        return std::nullopt;
    auto authority = parse_authority(authority_text);
    if (!authority)
        return std::nullopt;
    url.host = authority->host;
    url.host_is_ipv6 = authority->ipv6;
    url.port_written = authority->port.has_value();
    url.port = authority->port.value_or(default_port(url.scheme));
    auto target = authority_end == std::string_view::npos ? std::string_view {} : rest.substr(authority_end);
    if (target.find('#') != std::string_view::npos)
        return std::nullopt;
    // Blanks and control bytes would end the target early or split the request line it is sent in.
    // Bytes from 0x80 up pass unchanged.
    for (char c : target) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
            return std::nullopt;
    }
    // A query without a path gets the missing slash: "?a=1" becomes "/?a=1".
    if (target.empty() || target.front() == '?')
        url.target = fmt::format("/{}", target);
    else
        url.target = std::string(target);
    return url;
}

bool is_bare_origin(std::string_view text)
{
    std::string_view rest;
    if (text.starts_with("https://"))
        rest = text.substr(8);
    else if (text.starts_with("http://"))
        rest = text.substr(7);
    else
        return false;
    if (rest.find_first_of("/?#@") != std::string_view::npos)
        return false;
    return parse_authority(rest).has_value();
}

OriginMove check_origin_move(std::string_view configured, std::string_view candidate)
{
    if (!is_bare_origin(candidate))
        return OriginMove::Refused;
    if (candidate.starts_with("http://") && !configured.starts_with("http://"))
        return OriginMove::Refused;
    return OriginMove::Allowed;
}

// Comparing parsed keys makes a written default port equal to an omitted one; text that does not
// parse matches nothing, not even itself.
bool same_origin(std::string_view url, std::string_view origin)
{
    auto a = parse_url(url);
    auto b = parse_url(origin);
    if (!a || !b)
        return false;
    return a->origin_key() == b->origin_key();
}

std::string percent_encode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (is_unreserved(c))
            out.push_back(c);
        else
            append_encoded(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::string encode_path_segment(std::string_view text)
{
    // Dots are unreserved, so percent_encode would let ".." through; here it becomes "%2E%2E",
    // while "a.." stays as it is.
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == '.'; })) {
        std::string out;
        for (char c : text)
            append_encoded(out, static_cast<unsigned char>(c));
        return out;
    }
    return percent_encode(text);
}

// "a b+c" becomes "a+b%2Bc": a literal plus must be encoded because a plus stands for a blank.
std::string form_encode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (is_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
            out.push_back(c);
        else if (c == ' ')
            out.push_back('+');
        else
            append_encoded(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::string with_query(std::string url, QueryPairs const& pairs)
{
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    for (auto const& [key, value] : pairs) {
        if (!value)
            continue;
        url.push_back(separator);
        // Changes only once a pair is written, so skipped pairs leave no stray separator.
        separator = '&';
        url += form_encode(key);
        url.push_back('=');
        url += form_encode(*value);
    }
    return url;
}

std::string form_body(std::vector<std::pair<std::string, std::string>> const& pairs)
{
    std::string out;
    for (auto const& [key, value] : pairs) {
        // Each pair adds at least an equals sign, so out is empty only before the first one, even
        // with an empty key.
        if (!out.empty())
            out.push_back('&');
        out += form_encode(key);
        out.push_back('=');
        out += form_encode(value);
    }
    return out;
}

}
