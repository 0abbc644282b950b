#pragma once

// The HTTP side of the browser sign-in: reading the one request the browser
// sends to the loopback listener, deciding whether it may deliver a token,
// and the small page it gets back. The listener thread lives in
// login_listener.h; everything here is plain text in, text out.

#include "util/expected.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace desktop {

// Bounds on what one connection may send before its head is complete.
inline constexpr std::size_t max_request_line = 8192;
inline constexpr std::size_t max_request_head = 16384;

struct RequestHead {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Percent-decodes a query value: "%" and two hexadecimal digits become that
// byte, everything else (a "%" without two digits, a "+") stays as it is; the
// bytes are then read as UTF-8 with invalid sequences turned into U+FFFD.
std::string percent_decode(std::string_view raw);

// The first non-empty decoded "token" parameter of the target's query.
std::optional<std::string> token_from_target(std::string_view target);

// Parses a request head (request line and header lines, without the blank
// line that ends it). Line ends may be CRLF or a bare LF.
util::Expected<RequestHead, std::string> parse_request_head(std::string_view head);

enum class RequestVerdict {
    Token,
    NoToken,
    WrongMethod,
    WrongHost,
};

struct JudgedRequest {
    RequestVerdict verdict;
    std::string token; // Set for RequestVerdict::Token only.
};

// Only a GET whose single Host header names this very listener may deliver a
// token: a page on another site can make the browser request the loopback
// port, but it cannot make the browser send this Host. The path is the
// service's choice and is not looked at.
JudgedRequest judge_request(RequestHead const& head, std::uint16_t port);

enum class PageKind {
    SignedIn,
    NothingToDo,
};

std::string login_page(PageKind kind = PageKind::SignedIn);

// A complete "Connection: close" response carrying a page.
std::string http_response(std::string_view status, std::string_view page, std::string_view extra_headers = {});

}
