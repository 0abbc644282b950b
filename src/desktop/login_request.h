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

// The first non-empty decoded parameter of that name in the target's query.
std::optional<std::string> query_parameter(std::string_view target, std::string_view name);

// The first non-empty decoded "token" parameter of the target's query.
std::optional<std::string> token_from_target(std::string_view target);

// A fresh random value for the "state" parameter of one sign-in attempt:
// 32 lower-case hexadecimal digits from the system's random source.
std::string new_sign_in_state();

// Parses a request head (request line and header lines, without the blank
// line that ends it). Line ends may be CRLF or a bare LF.
util::Expected<RequestHead, std::string> parse_request_head(std::string_view head);

enum class RequestVerdict {
    Token,
    NoToken,
    WrongMethod,
    WrongHost,
    // The browser says this is no top-level navigation: a picture, a
    // script, a frame or a fetch that some page made.
    NotNavigation,
    // The token came without this attempt's state, or with another one.
    WrongState,
    // The token holds a control character.
    BadToken,
};

struct JudgedRequest {
    RequestVerdict verdict;
    std::string token; // Set for RequestVerdict::Token only.
};

// Any web page can make the browser request the loopback port, so a token
// is taken only from a request that
// - is a GET whose single Host header names this very listener (which
//   keeps out pages that reach the port through a name of their own);
// - is, by its fetch metadata when the browser sends it, a top-level
//   navigation to a document: Sec-Fetch-Mode "navigate" and Sec-Fetch-Dest
//   "document";
// - carries this attempt's random `state`, which only the service that the
//   App sent the browser to has seen, so no other page can sign the App in
//   to an account of its choosing;
// - has a token without control characters.
// The path is the service's choice and is not looked at.
JudgedRequest judge_request(RequestHead const& head, std::uint16_t port, std::string_view state);

enum class PageKind {
    SignedIn,
    NothingToDo,
};

std::string login_page(PageKind kind = PageKind::SignedIn);

// A complete "Connection: close" response carrying a page.
std::string http_response(std::string_view status, std::string_view page, std::string_view extra_headers = {});

}
