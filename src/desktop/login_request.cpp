#include "desktop/login_request.h"

#include <fmt/format.h>

namespace desktop {

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void append_utf8(std::string& out, char32_t value)
{
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

// Replaces every maximal invalid UTF-8 subsequence by U+FFFD.
std::string utf8_lossy(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t value = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            value = c & 0x0F;
            if (c == 0xE0)
                low = 0xA0;
            if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            value = c & 0x07;
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F;
        }
        if (length == 0) {
            append_utf8(out, 0xFFFD);
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k < length && i + k < bytes.size(); ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                break;
            value = (value << 6) | (next & 0x3F);
        }
        if (k == length) {
            append_utf8(out, value);
            i += length;
        } else {
            append_utf8(out, 0xFFFD);
            i += k;
        }
    }
    return out;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}

std::string percent_decode(std::string_view raw)
{
    std::string bytes;
    bytes.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0 && hex_value(raw[i + 2]) >= 0) {
            bytes += static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2]));
            i += 2;
            continue;
        }
        bytes += raw[i];
    }
    return utf8_lossy(bytes);
}

std::optional<std::string> token_from_target(std::string_view target)
{
    auto question = target.find('?');
    if (question == std::string_view::npos)
        return std::nullopt;
    auto query = target.substr(question + 1);
    for (;;) {
        auto amp = query.find('&');
        auto part = query.substr(0, amp);
        if (part.starts_with("token=")) {
            auto value = percent_decode(part.substr(6));
            if (!value.empty())
                return value;
        }
        if (amp == std::string_view::npos)
            return std::nullopt;
        query = query.substr(amp + 1);
    }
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
        if (trim(name).size() != name.size())
            return util::unexpected(std::string("white space in a header name"));
        result.headers.emplace_back(std::string(name), std::string(trim(line.substr(colon + 1))));
    }
    if (first)
        return util::unexpected(std::string("empty request"));
    return result;
}

JudgedRequest judge_request(RequestHead const& head, std::uint16_t port)
{
    if (head.method != "GET")
        return { RequestVerdict::WrongMethod, {} };
    std::string const expected_host = fmt::format("127.0.0.1:{}", port);
    int hosts = 0;
    bool host_matches = false;
    for (auto const& [name, value] : head.headers) {
        if (!equals_ignoring_case(name, "Host"))
            continue;
        ++hosts;
        host_matches = value == expected_host;
    }
    if (hosts != 1 || !host_matches)
        return { RequestVerdict::WrongHost, {} };
    if (auto token = token_from_target(head.target))
        return { RequestVerdict::Token, std::move(*token) };
    return { RequestVerdict::NoToken, {} };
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

std::string http_response(std::string_view status, std::string_view page, std::string_view extra_headers)
{
    return fmt::format("HTTP/1.1 {}\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\n{}Connection: close\r\n\r\n{}",
        status, page.size(), extra_headers, page);
}

}
