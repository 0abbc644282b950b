/*
 * Checks a remote ICE candidate line field by field and copies its main parts into a struct. The
 * text after the prefix is split at blanks; the first eight tokens have fixed positions, then come
 * the optional related address and port, then extension pairs. Parsing stops at the first bad
 * field with a text naming it. Related addresses, related ports and extensions are checked but not
 * returned.
 */
#include "call/rtc/candidate_grammar.h"

#include <charconv>
#include <vector>

namespace rtc {

namespace {

// Written as plain ranges because std::isalnum depends on the locale and is undefined for negative
// char values.
bool is_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_token(std::string_view text)
{
    // RFC 4566 token-char: printable US-ASCII except the separators.
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '(' || c == ')' || c == ',' || c == '/' || c == ':' || c == ';'
            || c == '<' || c == '=' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']'
            || c == '{' || c == '}')
            return false;
    }
    return true;
}

bool is_address(std::string_view text)
{
    if (text.empty() || text.size() > 255)
        return false;
    for (char c : text) {
        if (!is_alnum(c) && c != '.' && c != '-' && c != ':' && c != '_' && c != '%')
            return false;
    }
    return true;
}

// Leading zeros count towards max_digits: with a limit of 3, "007" is read as 7 but "0007" is
// refused. Signs and blanks are refused as well.
template<typename T>
bool parse_number(std::string_view text, std::size_t max_digits, T& out)
{
    if (text.empty() || text.size() > max_digits)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc {} && end == text.data() + text.size();
}

// A run of blanks acts as one separator, so no token is empty. The tokens are views into the given
// text and must not outlive it.
std::vector<std::string_view> split(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        auto start = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t')
            ++at;
        if (at > start)
            out.push_back(text.substr(start, at - start));
    }
    return out;
}

util::unexpected<std::string> refuse(std::string why)
{
    return util::unexpected(std::move(why));
}

}

util::Expected<CandidateLine, std::string> parse_candidate_line(std::string_view text)
{
    constexpr std::string_view prefix = "candidate:";
    if (!text.starts_with(prefix))
        return refuse("no \"candidate:\" prefix");
    auto tokens = split(text.substr(prefix.size()));
    // This makes the fixed indexes 0 to 7 below valid.
    if (tokens.size() < 8)
        return refuse("too few fields");
    CandidateLine out;
    auto foundation = tokens[0];
    if (foundation.size() > 32)
        return refuse("bad foundation");
    for (char c : foundation) {
        if (!is_alnum(c) && c != '+' && c != '/')
            return refuse("bad foundation");
    }
    out.foundation = std::string(foundation);
    unsigned component = 0;
    // Three digits allow up to 999, so the range is tested separately: 256 passes, 0 and 257
    // don't.
    if (!parse_number(tokens[1], 3, component) || component < 1 || component > 256)
        return refuse("bad component id");
    out.component = static_cast<std::uint16_t>(component);
    if (!is_token(tokens[2]))
        return refuse("bad transport");
    out.transport = std::string(tokens[2]);
    // Ten digits can exceed 32 bits, so the value is read into 64 bits and then compared:
    // 4294967295 passes, 4294967296 is refused.
    std::uint64_t priority = 0;
    if (!parse_number(tokens[3], 10, priority) || priority > 0xffffffffu)
        return refuse("bad priority");
    out.priority = static_cast<std::uint32_t>(priority);
    if (!is_address(tokens[4]))
        return refuse("bad connection address");
    out.address = std::string(tokens[4]);
    unsigned port = 0;
    // Port 0 is accepted. Five digits can reach 99999, which is why the upper bound is tested too.
    if (!parse_number(tokens[5], 5, port) || port > 65535)
        return refuse("bad port");
    out.port = static_cast<std::uint16_t>(port);
    if (tokens[6] != "typ")
        return refuse("no candidate type");
    if (!is_token(tokens[7]))
        return refuse("bad candidate type");
    out.type = std::string(tokens[7]);
    std::size_t at = 8;
    // Each optional part moves the position on by two, name and value, and only after the value is
    // known to exist. The position therefore never passes the end, and the unsigned subtraction
    // below can't wrap.
    if (at < tokens.size() && tokens[at] == "raddr") {
        if (at + 1 >= tokens.size() || !is_address(tokens[at + 1]))
            return refuse("bad related address");
        at += 2;
    }
    if (at < tokens.size() && tokens[at] == "rport") {
        unsigned related = 0;
        if (at + 1 >= tokens.size() || !parse_number(tokens[at + 1], 5, related) || related > 65535)
            return refuse("bad related port");
        at += 2;
    }
    // Extensions come in name/value pairs.
    if ((tokens.size() - at) % 2 != 0)
        return refuse("extension without a value");
    for (; at < tokens.size(); at += 2) {
        if (!is_token(tokens[at]))
            return refuse("bad extension name");
    }
    return out;
}

}
