/*
 * Sends HTTP requests with libcurl on one worker thread and hands the outcome of each to its
 * callback. A caller builds an HttpRequest with the chained setters and submits it. The request
 * waits in a queue under a mutex until the worker takes it, checks it, turns it into an easy
 * handle and drives it through the multi handle. The body goes to memory or to a file as it
 * arrives, under a size limit, and the outcome is put together once libcurl reports the end.
 * Callbacks run without the mutex held, normally on the worker, so a slow one holds up the other
 * transfers.
 */
#include "net/http_client.h"

#include "log/log.h"
#include "net/body_file.h"
#include "net/http_status.h"
#include "net/url.h"
#include "util/thread_name.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace net {

HttpRequest HttpRequest::get(std::string url)
{
    return make(HttpMethod::Get, std::move(url));
}

HttpRequest HttpRequest::make(HttpMethod method, std::string url)
{
    HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    return request;
}

// Like the other setters, this changes the temporary in place and returns a reference to it. The
// chain has to end in an HttpRequest value or argument within the same expression, as a reference
// kept longer would dangle.
HttpRequest&& HttpRequest::with_bearer(Credentials credentials) &&
{
    bearer = std::move(credentials);
    return std::move(*this);
}

// The text is sent as given, without a check that it is JSON. JSON and form bodies share the same
// two fields, so the later call of the two wins.
HttpRequest&& HttpRequest::with_json(std::string text) &&
{
    body = std::move(text);
    content_type = "application/json";
    return std::move(*this);
}

// The text must already be percent-encoded; nothing here escapes it.
HttpRequest&& HttpRequest::with_form(std::string text) &&
{
    body = std::move(text);
    content_type = "application/x-www-form-urlencoded";
    return std::move(*this);
}

// An upload may take long on a slow line, so the overall limit gives way to the stall check. The
// content type is left alone because libcurl writes the multipart header itself, with the boundary
// it chose.
HttpRequest&& HttpRequest::with_multipart(MultipartFile file) &&
{
    multipart = std::move(file);
    time_limit = TimeLimit::StallsOnly;
    return std::move(*this);
}

// An explicit timeout also holds for uploads and downloads to a file, in whichever order the
// setters are called, because prepare looks at it before the kind of time limit.
HttpRequest&& HttpRequest::with_timeout(std::chrono::milliseconds value) &&
{
    timeout = value;
    return std::move(*this);
}

HttpRequest&& HttpRequest::with_max_body(std::size_t bytes) &&
{
    max_body_bytes = bytes;
    return std::move(*this);
}

// A 2xx body goes to this path; the body of another status stays in memory, where the caller can
// read the error text.
HttpRequest&& HttpRequest::with_save_to(std::filesystem::path path) &&
{
    save_to = std::move(path);
    time_limit = TimeLimit::StallsOnly;
    return std::move(*this);
}

// A limit of 1000 gives "max 1000 bytes" and 1572864 gives "max 1.5 MB". The change comes at
// 1048576, so a small limit is not shown as 0.0 MB.
std::string too_large_text(std::size_t limit)
{
    constexpr std::size_t mebibyte = 1024 * 1024;
    if (limit < mebibyte)
        return fmt::format("The download is too large (max {} bytes).", limit);
    return fmt::format("The download is too large (max {:.1f} MB).", static_cast<double>(limit) / mebibyte);
}

// Refuses control characters except the tab. A CR or LF inside a value would end the header line
// and begin another one. The cast matters where char is signed: without it, bytes from 0x80 up, as
// in UTF-8 text, would be negative and count as control characters. An empty text passes.
bool is_valid_header_value(std::string_view text)
{
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            return false;
    }
    return true;
}

namespace {

struct CurlGlobal {
    CurlGlobal() { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }
    bool ok { false };
};

}

// The static makes the set-up run once, even with several threads calling at the same time; later
// calls return the stored result, a failure included.
bool init_http_library()
{
    static CurlGlobal global;
    return global.ok;
}

namespace {

// One request from submit to its callback. libcurl keeps raw pointers to this object, its error
// buffer, its header list and the request body, so it stays at one heap address and is passed on
// by unique_ptr.
struct Transfer {
    CURL* easy { nullptr };
    curl_slist* headers { nullptr };
    curl_mime* mime { nullptr };
    HttpRequest request;
    HttpResponse response;
    HttpClient::Callback callback;
    // Filled by libcurl when it has a detailed message; finish falls back to the general text for
    // the code while it is empty.
    char error[CURL_ERROR_SIZE] {};
    // The limit of a body kept in memory: the request's or the client's.
    std::size_t max_body { 0 };
    // Set when the body would have grown past the limit.
    bool over_limit { false };
    // What went into the file so far.
    std::size_t saved { 0 };
    // Of a request with save_to: the file, open once a 2xx status arrived
    // (and the body then goes nowhere else), and what went wrong with it.
    BodyFile file;
    // Set at the first piece of a body meant for a file, so the file is opened at most once. If it
    // is still false at the end, no body arrived.
    bool status_seen { false };
    std::optional<std::string> file_error;

    // Handles may be null, since prepare can stop half-way. A handle that was added to the multi
    // handle must be removed from it before this runs.
    ~Transfer()
    {
        if (mime)
            curl_mime_free(mime);
        if (headers)
            curl_slist_free_all(headers);
        if (easy)
            curl_easy_cleanup(easy);
    }
};

// The body saved to a file by a request that names no limit: far above any
// file the service keeps, far below what would fill a disk.
constexpr std::size_t max_file_bytes = std::size_t(1) << 30;

// Taking fewer bytes than offered makes libcurl end the transfer.
size_t write_body(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    auto incoming = size * count;
    // The status is known by the time the first piece of the body arrives, so this is where the
    // choice between file and memory is made.
    if (transfer->request.save_to && !transfer->status_seen) {
        transfer->status_seen = true;
        long status = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        if (is_success_status(static_cast<int>(status))) {
            if (auto opened = BodyFile::open(transfer->file, *transfer->request.save_to); !opened) {
                transfer->file_error = opened.error();
                return 0;
            }
        }
    }
    if (transfer->file.is_open()) {
        // Like the body in memory, the file never holds more than the limit.
        if (incoming > transfer->max_body - transfer->saved) {
            // With a limit of 10 and 8 bytes saved, a piece of 3 is refused whole: the file stays
            // at 8 and the transfer ends.
            transfer->over_limit = true;
            return 0;
        }
        transfer->saved += incoming;
        if (auto written = transfer->file.write({ data, incoming }); !written) {
            transfer->file_error = written.error();
            return 0;
        }
        return incoming;
    }
    auto& body = transfer->response.body;
    // The body never holds more than the limit, so the subtraction cannot
    // wrap.
    if (incoming > transfer->max_body - body.size()) {
        transfer->over_limit = true;
        return 0;
    }
    body.append(data, incoming);
    return incoming;
}

// Decides which requests get a connection of their own in prepare.
bool has_side_effects(HttpMethod method)
{
    return method != HttpMethod::Get;
}

// Used for the methods that libcurl has no option for here: PUT, PATCH and DELETE. The last return
// satisfies the compiler and covers a value outside the enum.
char const* method_name(HttpMethod method)
{
    switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
    case HttpMethod::Patch: return "PATCH";
    case HttpMethod::Delete: return "DELETE";
    }
    return "GET";
}

}

struct HttpClient::Impl {
    HttpSettings settings;
    CURLM* multi { nullptr };
    CURLSH* share { nullptr };
    std::thread worker;
    // Atomic because the worker reads it in its loop without the mutex. It is written under the
    // mutex so that submit can check it and queue a request as one step.
    std::atomic<bool> stopping { false };
    std::atomic<std::size_t> in_flight { 0 };

    // Guards the submitted queue, which callers and the worker share.
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> submitted;
    // Touched by the worker alone, hence without a lock. The easy handle is the key because that
    // is what libcurl names in its completion messages.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;

    // Runs when both the client and the worker have let go of the state. The transfers are gone by
    // then, so no easy handle still uses the multi handle or the share.
    ~Impl()
    {
        if (multi)
            curl_multi_cleanup(multi);
        if (share)
            curl_share_cleanup(share);
    }

    // Builds the easy handle. Returns the reason when the request cannot be
    // sent at all.
    std::optional<std::string> prepare(Transfer& transfer)
    {
        auto& request = transfer.request;
        if (request.bearer) {
            if (!is_valid_header_value(request.bearer->token))
                return "the session token is not a valid header value";
            // The token belongs to the origin stored with it, and a request to another one fails
            // before a handle exists.
            if (!same_origin(request.url, request.bearer->origin))
                return "refusing to send the session token to another origin";
        }
        for (auto const& [name, value] : request.headers) {
            if (!is_valid_header_value(name) || !is_valid_header_value(value))
                return "a header value is not valid";
        }
        transfer.easy = curl_easy_init();
        if (!transfer.easy)
            return "could not create a transfer";
        CURL* easy = transfer.easy;
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.user_agent.c_str());
        // Keeps libcurl from using signals for timeouts, which would affect the whole process and
        // not just this thread.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // A redirect comes back to the caller as a plain 3xx response, so the origin check above
        // holds for the one address that is contacted.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
        curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write_body);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        if (settings.ca_file)
            curl_easy_setopt(easy, CURLOPT_CAINFO, settings.ca_file->c_str());

        auto const& limits = settings.limits;
        // curl_easy_setopt is variadic and reads these numbers as long, which is why they are
        // cast.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.stall_bytes_per_second);
        // libcurl takes this count as seconds: a transfer that stays below the speed limit for
        // that long is ended.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_time.count()));
        // The request's own timeout comes first, then the client's overall limit. With StallsOnly
        // and no timeout, a transfer may run as long as data keeps flowing.
        std::optional<std::chrono::milliseconds> overall = request.timeout;
        if (!overall && request.time_limit == TimeLimit::Overall)
            overall = limits.overall;
        if (overall)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(overall->count()));

        // A declared Content-Length above the limit fails before any of the
        // body is read; a body without one, or longer than it said, is
        // stopped by write_body, whether it goes to memory or to a file.
        transfer.max_body = request.max_body_bytes.value_or(request.save_to ? max_file_bytes : limits.max_body_bytes);
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.max_body));
        // libcurl may send a request again by itself when a reused connection turns out to be
        // dead. A new connection avoids that repeat for requests that change something.
        if (has_side_effects(request.method))
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);

        switch (request.method) {
        case HttpMethod::Get:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Post:
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            break;
        default:
            // Replaces just the method word. With a body, the options below make libcurl send it
            // as for a POST, under the name PUT, for example.
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_name(request.method));
            break;
        }
        if (request.body) {
            // The explicit size lets the body contain zero bytes. libcurl does not copy the data,
            // so it has to stay in the Transfer until the end.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body->data());
        } else if (request.method == HttpMethod::Post && !request.multipart) {
            // Without these two, a POST with no body would make libcurl ask its read callback for
            // data, which by default reads standard input.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        }
        if (request.multipart) {
            auto const& file = *request.multipart;
            transfer.mime = curl_mime_init(easy);
            curl_mimepart* part = curl_mime_addpart(transfer.mime);
            curl_mime_name(part, file.field.c_str());
            curl_mime_filename(part, file.file_name.c_str());
            // A return from here leaves the half-built form to the Transfer's destructor.
            if (!is_valid_header_value(file.mime) || !is_valid_header_value(file.file_name)
                || curl_mime_type(part, file.mime.c_str()) != CURLE_OK)
                return "the file name or type is not usable";
            // Copies the bytes, unlike the plain body above.
            curl_mime_data(part, file.bytes.data(), file.bytes.size());
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer.mime);
        }

        // libcurl adds "Expect: 100-continue" to larger bodies, which costs a
        // round trip against servers that ignore it.
        transfer.headers = curl_slist_append(transfer.headers, "Expect:");
        // curl_slist_append copies the text, so the temporary strings may go at once. The list
        // itself is not copied by the option below and lives in the Transfer.
        if (!request.content_type.empty())
            transfer.headers = curl_slist_append(transfer.headers, ("Content-Type: " + request.content_type).c_str());
        for (auto const& [name, value] : request.headers)
            transfer.headers = curl_slist_append(transfer.headers, (name + ": " + value).c_str());
        if (request.bearer)
            transfer.headers = curl_slist_append(transfer.headers, ("Authorization: Bearer " + request.bearer->token).c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
        return std::nullopt;
    }

    // Expects a handle that has already left the multi handle. Builds the outcome, releases the
    // transfer and then calls back.
    void finish(std::unique_ptr<Transfer> transfer, CURLcode code)
    {
        long status = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        char* type = nullptr;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_TYPE, &type);
        auto message = [&] {
            std::string text = transfer->error[0] ? transfer->error : curl_easy_strerror(code);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            return text;
        };
        bool too_large = transfer->over_limit || code == CURLE_FILESIZE_EXCEEDED;
        if (too_large) {
            // What arrived before the stop is of no use to anyone.
            std::string().swap(transfer->response.body);
        }
        auto error_text = [&] { return too_large ? too_large_text(transfer->max_body) : message(); };
        auto callback = std::move(transfer->callback);
        // An HttpError means that no status arrived, as with a refused connection. Once there is
        // one, the caller gets a response even if the transfer failed later: a 200 whose body
        // passes the limit has status 200, an empty body, body_error set and body_over_limit true.
        HttpOutcome outcome = [&]() -> HttpOutcome {
            if (code != CURLE_OK && status == 0)
                return util::unexpected(HttpError { error_text() });
            auto response = std::move(transfer->response);
            response.status = static_cast<int>(status);
            // The text belongs to the easy handle, so it is copied before the transfer is reset.
            if (type)
                response.content_type = type;
            // A file failure makes libcurl report a general write error; the stored reason says
            // more and takes its place.
            if (transfer->file_error)
                response.file_error = std::move(transfer->file_error);
            else if (code != CURLE_OK)
                response.body_error = error_text();
            response.body_over_limit = too_large;
            // The file is completed just for a transfer that ended well; a partial one is
            // discarded.
            if (transfer->file.is_open()) {
                if (code != CURLE_OK)
                    transfer->file.discard();
                else if (auto finished = transfer->file.finish(); !finished)
                    response.file_error = finished.error();
            } else if (transfer->request.save_to && is_success_status(response.status) && code == CURLE_OK
                && !transfer->status_seen) {
                // An empty body never reached write_body: the file is
                // empty, and still has to be made.
                if (auto opened = BodyFile::open(transfer->file, *transfer->request.save_to); !opened)
                    response.file_error = opened.error();
                else if (auto finished = transfer->file.finish(); !finished)
                    response.file_error = finished.error();
            }
            return response;
        }();
        // The handle is freed and the count lowered before the callback, so a callback that reads
        // in_flight no longer finds this request in it.
        transfer.reset();
        --in_flight;
        callback(std::move(outcome));
    }

    void run()
    {
        util::set_thread_name("moravine-http");
        while (!stopping) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(mutex);
                // Taking the whole queue at once keeps the lock short. The callbacks below may
                // call submit, which locks the same mutex and would otherwise deadlock.
                fresh.swap(submitted);
            }
            for (auto& transfer : fresh) {
                // A request that fails here never reaches libcurl, and its callback gets the
                // reason as an HttpError.
                if (auto failure = prepare(*transfer)) {
                    auto callback = std::move(transfer->callback);
                    transfer.reset();
                    --in_flight;
                    callback(util::unexpected(HttpError { *failure }));
                    continue;
                }
                CURL* easy = transfer->easy;
                curl_multi_add_handle(multi, easy);
                // Moving the unique_ptr leaves the Transfer where it is, so the pointers given to
                // libcurl stay valid.
                running.emplace(easy, std::move(transfer));
            }
            int still_running = 0;
            curl_multi_perform(multi, &still_running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                // Removing the handle invalidates the message, so both values are copied out
                // first.
                CURL* easy = message->easy_handle;
                CURLcode code = message->data.result;
                curl_multi_remove_handle(multi, easy);
                auto it = running.find(easy);
                if (it == running.end())
                    continue;
                auto transfer = std::move(it->second);
                running.erase(it);
                finish(std::move(transfer), code);
            }
            // Sleeps until a socket is ready, a libcurl timer is due, a wakeup comes or a second
            // has passed. A wakeup sent before the call is remembered, so a request queued since
            // the swap above does not wait.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Transfers cut off by the shutdown still get their callback. A submit from inside one is
        // refused and does not touch this map, so the iteration stays valid.
        for (auto& [easy, transfer] : running) {
            curl_multi_remove_handle(multi, easy);
            auto callback = std::move(transfer->callback);
            transfer.reset();
            callback(util::unexpected(HttpError { "the HTTP client was shut down" }));
        }
        running.clear();
        std::deque<std::unique_ptr<Transfer>> left;
        {
            std::lock_guard lock(mutex);
            // Stopping was set under this mutex, so nothing can join the queue after this swap and
            // no request is left without an answer.
            left.swap(submitted);
        }
        for (auto& transfer : left)
            transfer->callback(util::unexpected(HttpError { "the HTTP client was shut down" }));
    }
};

util::Expected<std::shared_ptr<HttpClient>, std::string> HttpClient::create(HttpSettings settings)
{
    if (!init_http_library())
        return util::unexpected(std::string("libcurl could not be initialised"));
    auto impl = std::make_shared<Impl>();
    impl->settings = std::move(settings);
    impl->multi = curl_multi_init();
    impl->share = curl_share_init();
    // On failure the Impl destructor frees whichever of the two was made.
    if (!impl->multi || !impl->share)
        return util::unexpected(std::string("libcurl handles could not be created"));
    // Every transfer runs on the one worker thread, so the share needs no
    // lock functions.
    curl_share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    // Together with the DNS cache above, this lets later transfers reuse TLS sessions and open
    // connections.
    curl_share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    try {
        // The thread keeps its own reference, so the state outlives a client
        // whose last owner lets go of it on the worker thread itself.
        impl->worker = std::thread([impl] { impl->run(); });
    } catch (std::system_error const& error) {
        return util::unexpected(std::string(error.what()));
    }
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(impl)));
}

HttpClient::HttpClient(std::shared_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

// Waits for the worker, including the callbacks it still has to make, unless the last owner lets
// go on the worker itself.
HttpClient::~HttpClient()
{
    shutdown();
}

// May be called again: a worker already joined or detached is not joinable, and the rest has no
// further effect.
void HttpClient::shutdown()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    // Without it the worker could sleep on for up to a second.
    curl_multi_wakeup(m_impl->multi);
    if (m_impl->worker.joinable()) {
        // A callback may drop the last owner of the client. A thread cannot join itself, so it is
        // detached and finishes run on its own reference to the state.
        if (m_impl->worker.get_id() == std::this_thread::get_id())
            m_impl->worker.detach();
        else
            m_impl->worker.join();
    }
}

// After a shutdown the callback runs on the calling thread, before submit returns; otherwise it
// runs on the worker.
void HttpClient::submit(HttpRequest request, Callback callback)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->callback = std::move(callback);
    {
        std::lock_guard lock(m_impl->mutex);
        if (!m_impl->stopping) {
            ++m_impl->in_flight;
            m_impl->submitted.push_back(std::move(transfer));
        }
    }
    // Still set only if it was not moved into the queue. The refusal is delivered here, outside
    // the lock, so the callback may use the client.
    if (transfer) {
        transfer->callback(util::unexpected(HttpError { "the HTTP client was shut down" }));
        return;
    }
    curl_multi_wakeup(m_impl->multi);
}

// Must not be called from a callback on the worker: that thread would wait for a result which it
// alone can produce. The promise is shared so that the callback can be copied.
HttpOutcome HttpClient::send_blocking(HttpRequest request)
{
    auto promise = std::make_shared<std::promise<HttpOutcome>>();
    auto future = promise->get_future();
    submit(std::move(request), [promise](HttpOutcome outcome) { promise->set_value(std::move(outcome)); });
    return future.get();
}

// A snapshot, which may be out of date as soon as it is returned.
std::size_t HttpClient::in_flight() const
{
    return m_impl->in_flight;
}

}
