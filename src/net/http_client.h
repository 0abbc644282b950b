#pragma once

// The one HTTP client of the network thread: a libcurl multi handle driven by
// its own worker thread ("moravine-http"). Requests are handed over through a
// locked queue and a wake-up of the multi handle; each result is delivered to
// the request's callback on that worker thread. A stalled request never holds
// up the others. Connections, name look-ups and TLS sessions are shared
// between requests. Redirects are never followed, proxies come from the
// environment and the diagnostic output of libcurl stays off, so the bearer
// header cannot leak through it.

#include "util/expected.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

enum class HttpMethod {
    Get,
    Post,
    Put,
    Patch,
    Delete,
};

struct MultipartFile {
    std::string field;
    std::string file_name;
    std::string mime;
    std::string bytes;
};

// The bearer token and the only origin it may be sent to.
struct Credentials {
    std::string token;
    std::string origin;
};

// How long a request may take as a whole. Every request has the connect
// limit and the stall limit of its client's HttpLimits; a request whose
// reply is small (JSON) has an overall limit too, while an upload or a
// download may take as long as it keeps moving.
enum class TimeLimit {
    Overall,
    StallsOnly,
};

struct HttpRequest {
    HttpMethod method { HttpMethod::Get };
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<Credentials> bearer;
    std::optional<std::string> body;
    std::string content_type;
    std::optional<MultipartFile> multipart;
    // The overall limit, instead of the client's; applies with either
    // time_limit.
    std::optional<std::chrono::milliseconds> timeout;
    TimeLimit time_limit { TimeLimit::Overall };
    // The largest reply body the caller will take; without one, the client's
    // default applies. A body that grows past it stops the transfer at once,
    // so no more than this is ever held; the response then carries the
    // status, an empty body and a body_error.
    std::optional<std::size_t> max_body_bytes;
    // A successful (2xx) body goes into this file as it arrives instead of
    // memory, bounded by max_body_bytes (else 1 GiB); see BodyFile. Another
    // status keeps its body in memory as usual, for its error text.
    std::optional<std::filesystem::path> save_to;

    static HttpRequest get(std::string url);
    static HttpRequest make(HttpMethod, std::string url);
    HttpRequest&& with_bearer(Credentials) &&;
    HttpRequest&& with_json(std::string body) &&;
    HttpRequest&& with_form(std::string body) &&;
    // An upload: also makes the request one limited by stalls only.
    HttpRequest&& with_multipart(MultipartFile) &&;
    HttpRequest&& with_timeout(std::chrono::milliseconds) &&;
    HttpRequest&& with_max_body(std::size_t bytes) &&;
    // Also makes the request one limited by stalls only.
    HttpRequest&& with_save_to(std::filesystem::path) &&;
};

struct HttpResponse {
    int status { 0 };
    std::string content_type;
    std::string body;
    // Set when the status and headers arrived but the body broke off.
    std::optional<std::string> body_error;
    // Set, with body_error, when the body was stopped at the request's
    // max_body_bytes.
    bool body_over_limit { false };
    // For a request with save_to and a 2xx status: the body is in its file
    // when neither this nor body_error is set. Set to the system's text when
    // the file could not be created or written.
    std::optional<std::string> file_error;
};

struct HttpError {
    std::string message;
};

using HttpOutcome = util::Expected<HttpResponse, HttpError>;

// The bounds every request of a client gets. A request that outlives one
// ends with libcurl's text of what ran out, and its slot is free again.
struct HttpLimits {
    // Name look-up, TCP and TLS handshakes together.
    std::chrono::milliseconds connect { std::chrono::seconds(15) };
    // A transfer that moves fewer than `stall_bytes_per_second` bytes a
    // second for `stall_time` has stalled: a reply that never comes counts
    // as well as one that stops halfway.
    long stall_bytes_per_second { 16 };
    std::chrono::seconds stall_time { 45 };
    // The whole of a request with TimeLimit::Overall.
    std::chrono::milliseconds overall { std::chrono::seconds(60) };
    // The reply body kept in memory by a request that names no limit.
    std::size_t max_body_bytes { 16u * 1024 * 1024 };
};

struct HttpSettings {
    std::string user_agent { "Moravine/0.1.30" };
    // A CA bundle to trust instead of the system's roots; tests only.
    std::optional<std::string> ca_file;
    HttpLimits limits {};
};

class HttpClient {
public:
    using Callback = std::function<void(HttpOutcome)>;

    // Starts the worker thread. Fails with the reason when libcurl cannot be
    // set up or the thread cannot be started.
    static util::Expected<std::shared_ptr<HttpClient>, std::string> create(HttpSettings);

    ~HttpClient();
    HttpClient(HttpClient const&) = delete;
    HttpClient& operator=(HttpClient const&) = delete;

    // Queues the request; the callback runs once, on the worker thread, with
    // the response or the reason no response arrived. A request that cannot
    // even be built (a bearer token that is not a valid header value, a bearer
    // meant for another origin) fails without anything being sent.
    //
    // A request with side effects (POST, PUT, PATCH, DELETE) is sent at most
    // once: it always goes on a connection of its own, because libcurl sends
    // a request again by itself when a reused connection turns out to have
    // died before any answer, and the first copy may well have been carried
    // out. Such a request fails instead, and the caller decides.
    void submit(HttpRequest, Callback);

    // Submits and waits for the outcome.
    HttpOutcome send_blocking(HttpRequest);

    // Stops the worker thread and fails every request still waiting with "the
    // HTTP client was shut down". Later submissions fail the same way. Called
    // before the run time is torn down, so no callback outlives it.
    void shutdown();

    // The number of requests submitted but not yet answered.
    std::size_t in_flight() const;

    struct Impl;

private:
    explicit HttpClient(std::shared_ptr<Impl>);
    std::shared_ptr<Impl> m_impl;
};

// Sets libcurl up once for the process; net::start calls it on the App's
// thread, before any other thread of the client exists.
bool init_http_library();

// The body_error of a reply that was stopped at `limit` bytes, for example
// "The download is too large (max 8.0 MB).".
std::string too_large_text(std::size_t limit);

// True when a text can be sent as an HTTP header value: visible ASCII, blanks,
// tabs and bytes above 0x7F, no control characters and no line breaks.
bool is_valid_header_value(std::string_view);

}
