// Feeds arbitrary bytes to the loopback sign-in listener's request reader as
// a request head, a target and a query value. A head that reads holds only
// clean fields, a token is delivered only by a GET with the one right Host,
// and decoded values are always valid UTF-8.

#include "desktop/login_request.h"
#include "desktop/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::uint16_t listener_port = 43127;
constexpr std::string_view attempt_state = "0123456789abcdef0123456789abcdef";

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool has_line_break(std::string_view text)
{
    return text.find('\n') != std::string_view::npos;
}

bool is_trimmed(std::string_view text)
{
    return desktop::trim_blanks(text).size() == text.size();
}

void check_head(desktop::RequestHead const& head)
{
    for (auto field : { std::string_view(head.method), std::string_view(head.target) }) {
        check(!field.empty());
        for (char c : field)
            check(c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v');
    }
    int hosts = 0;
    bool right_host = false;
    for (auto const& [name, value] : head.headers) {
        check(!name.empty() && name.find(':') == std::string::npos && is_trimmed(name) && !has_line_break(name));
        check(is_trimmed(value) && !has_line_break(value));
        if (desktop::equals_ignoring_ascii_case(name, "host")) {
            ++hosts;
            right_host = value == "127.0.0.1:" + std::to_string(listener_port);
        }
    }

    auto judged = desktop::judge_request(head, listener_port, attempt_state);
    check((judged.verdict == desktop::RequestVerdict::WrongMethod) == (head.method != "GET"));
    if (head.method == "GET")
        check((judged.verdict == desktop::RequestVerdict::WrongHost) == (hosts != 1 || !right_host));
    check((judged.verdict == desktop::RequestVerdict::Token) != judged.token.empty());
    if (judged.verdict == desktop::RequestVerdict::Token) {
        check(judged.token == desktop::token_from_target(head.target));
        check(desktop::query_parameter(head.target, "state") == attempt_state);
    }
    // Without a state of its own an attempt takes no token at all.
    check(desktop::judge_request(head, listener_port, {}).verdict != desktop::RequestVerdict::Token);
}

std::string percent_encode(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += '%';
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);

    auto head = desktop::parse_request_head(text);
    if (head)
        check_head(*head);
    else
        check(!head.error().empty());

    if (auto token = desktop::token_from_target(text))
        check(!token->empty() && desktop::is_valid_utf8(*token));

    auto decoded = desktop::percent_decode(text);
    check(desktop::is_valid_utf8(decoded));
    // Valid UTF-8 comes back unchanged from its encoded form, and from
    // itself when it holds nothing to decode.
    if (desktop::is_valid_utf8(text)) {
        check(desktop::percent_decode(percent_encode(text)) == text);
        if (text.find('%') == std::string_view::npos)
            check(decoded == text);
    }
    return 0;
}
