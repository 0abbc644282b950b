/*
 * Turns the raw head of a browser request into a verdict and builds the text of the reply.
 * parse_request_head splits the head into method, target and headers; judge_request checks these
 * against the listener's port and the attempt's state, and reads the token and the state out of
 * the target through query_parameter, which decodes them. new_sign_in_state makes the value that
 * the request has to bring back. The functions share no state, so they can be called in any order
 * and from several connections' data in turn.
 */
#include "desktop/login_request.h"

#include "desktop/text.h"
#include "util/ascii.h"

#include <fmt/format.h>
#include <sys/random.h>

#include <cerrno>
#include <exception>

namespace desktop {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Takes as long for every text of the same length, so the state cannot be
// guessed a character at a time from answer times.
bool constant_time_equal(std::string_view a, std::string_view b)
{
    // Leaving early reveals the length alone, which is the same 32 digits for each state that
    // new_sign_in_state makes.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Equal characters give 0 and the OR keeps any bit that differed, so the loop runs to the end
    // wherever the first difference lies.
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}

std::string percent_decode(std::string_view raw)
{
    std::string bytes;
    bytes.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // With "%41" the digits give 4 * 16 + 1 = 65, the letter A. A "%4" at the end fails the
        // length test and is copied as it stands. Decoded bytes are not looked at again, so
        // "%2541" becomes "%41".
        if (raw[i] == '%' && i + 2 < raw.size() && util::hex_digit_value(raw[i + 1]) >= 0 && util::hex_digit_value(raw[i + 2]) >= 0) {
            bytes += static_cast<char>(util::hex_digit_value(raw[i + 1]) * 16 + util::hex_digit_value(raw[i + 2]));
            i += 2;
            continue;
        }
        bytes += raw[i];
    }
    // Done once over the whole value, because a character may span several escapes: "%C3%A9" is a
    // single one.
    return utf8_lossy(bytes);
}

std::optional<std::string> query_parameter(std::string_view target, std::string_view name)
{
    auto question = target.find('?');
    if (question == std::string_view::npos)
        return std::nullopt;
    auto query = target.substr(question + 1);
    for (;;) {
        auto amp = query.find('&');
        auto part = query.substr(0, amp);
        // The size test keeps the index in range, and the "=" test keeps "tokens=1" from matching
        // "token". The name is compared undecoded and with its case. In "?token=&token=x" the
        // empty first value is passed over and "x" is returned.
        if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '=') {
            auto value = percent_decode(part.substr(name.size() + 1));
            if (!value.empty())
                return value;
        }
        if (amp == std::string_view::npos)
            return std::nullopt;
        query = query.substr(amp + 1);
    }
}

std::optional<std::string> token_from_target(std::string_view target)
{
    return query_parameter(target, "token");
}

std::string new_sign_in_state()
{
    unsigned char bytes[16];
    std::size_t filled = 0;
    // getrandom may be interrupted or return fewer bytes than asked for, so the loop goes on from
    // what is already filled.
    while (filled < sizeof bytes) {
        auto got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Without the system's random source there is no state worth
            // the name; the attempt cannot be told from a forged one.
            std::terminate();
        }
        filled += static_cast<std::size_t>(got);
    }
    std::string text;
    // The two-digit width keeps leading zeros: byte 10 becomes "0a", so 16 bytes always give 32
    // digits.
    for (auto byte : bytes)
        text += fmt::format("{:02x}", byte);
    return text;
}

util::Expected<RequestHead, std::string> parse_request_head(std::string_view head)
{
    RequestHead result;
    bool first = true;
    while (!head.empty()) {
        auto end = head.find('\n');
        auto line = head.substr(0, end);
        head = end == std::string_view::npos ? std::string_view {} : head.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            first = false;
            std::vector<std::string_view> fields;
            std::size_t i = 0;
            while (i < line.size()) {
                while (i < line.size() && is_space(line[i]))
                    ++i;
                auto start = i;
                while (i < line.size() && !is_space(line[i]))
                    ++i;
                if (i > start)
                    fields.push_back(line.substr(start, i - start));
            }
            // Fields after the second, such as the HTTP version, are ignored. A head that begins
            // with an empty line also ends here, having no fields.
            if (fields.size() < 2)
                return util::unexpected(std::string("request line without a target"));
            result.method = fields[0];
            result.target = fields[1];
            continue;
        }
        if (line.empty())
            break;
        if (line.front() == ' ' || line.front() == '\t')
            return util::unexpected(std::string("folded header line"));
        auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return util::unexpected(std::string("header line without a name"));
        auto name = line.substr(0, colon);
        // A name such as "Host " would match no later comparison and so escape the count of Host
        // headers; the whole request is refused instead.
        if (trim_blanks(name).size() != name.size())
            return util::unexpected(std::string("white space in a header name"));
        result.headers.emplace_back(std::string(name), std::string(trim_blanks(line.substr(colon + 1))));
    }
    if (first)
        return util::unexpected(std::string("empty request"));
    return result;
}

// The checks run in a fixed order and the first failure decides. A missing token is reported
// before the state is compared, so a plain visit to the port counts as NoToken and not as
// WrongState.
JudgedRequest judge_request(RequestHead const& head, std::uint16_t port, std::string_view state)
{
    if (head.method != "GET")
        return { RequestVerdict::WrongMethod, {} };
    std::string const expected_host = fmt::format("127.0.0.1:{}", port);
    int hosts = 0;
    bool host_matches = false;
    for (auto const& [name, value] : head.headers) {
        if (equals_ignoring_ascii_case(name, "Host")) {
            ++hosts;
            host_matches = value == expected_host;
        }
        // Browsers that send fetch metadata say what the request is for;
        // one that sends none (an older browser) is judged by the rest.
        if (equals_ignoring_ascii_case(name, "Sec-Fetch-Mode") && !equals_ignoring_ascii_case(value, "navigate"))
            return { RequestVerdict::NotNavigation, {} };
        if (equals_ignoring_ascii_case(name, "Sec-Fetch-Dest") && !equals_ignoring_ascii_case(value, "document"))
            return { RequestVerdict::NotNavigation, {} };
    }
    if (hosts != 1 || !host_matches)
        return { RequestVerdict::WrongHost, {} };
    auto token = token_from_target(head.target);
    if (!token)
        return { RequestVerdict::NoToken, {} };
    // A missing state parameter is compared as an empty text, which would equal an empty expected
    // state; the second test refuses that case.
    if (!constant_time_equal(query_parameter(head.target, "state").value_or(""), state) || state.empty())
        return { RequestVerdict::WrongState, {} };
    // This looks at the decoded token, so an escaped line break such as "%0A" is caught. The
    // unsigned cast keeps UTF-8 bytes from 0x80 up from counting as negative and thus below 0x20.
    for (char c : *token) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return { RequestVerdict::BadToken, {} };
    }
    return { RequestVerdict::Token, std::move(*token) };
}

std::string login_page(PageKind kind)
{
    std::string_view heading = "Signed in";
    std::string_view message = "You can close this tab and return to Moravine.";
    if (kind == PageKind::NothingToDo) {
        heading = "Nothing to do here";
        message = "This page belongs to the Moravine desktop app.";
    }
    return fmt::format("<!doctype html><meta charset=\"utf-8\"><title>Moravine</title>"
                       "<body style=\"margin:0;height:100vh;display:flex;align-items:center;justify-content:center;"
                       "background:#0a0918;color:#ecebf7;font:15px/1.5 system-ui,sans-serif;text-align:center\">"
                       "<div><div style=\"font-size:22px;font-weight:700;color:#a29bfe;margin-bottom:6px\">{}</div>"
                       "<div style=\"color:#a9a4c9\">{}</div></div></body>",
        heading, message);
}

// extra_headers goes in verbatim, so it must be empty or consist of whole lines that each end in
// CRLF, like "Allow: GET\r\n". Without that ending it would run into the Connection header.
std::string http_response(std::string_view status, std::string_view page, std::string_view extra_headers)
{
    return fmt::format("HTTP/1.1 {}\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\n{}Connection: close\r\n\r\n{}",
        status, page.size(), extra_headers, page);
}

}
