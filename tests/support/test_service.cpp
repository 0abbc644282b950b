/*
 * Runs a Python service as a child process and talks to it over HTTP with libcurl. start() makes a
 * temporary folder, spawns the child with its output going to a log there, waits for the ready
 * file and takes the base URLs and the CA path from it, which request() then uses. Control calls
 * go through control(), which puts /__control before the path and hands over to request(). stop()
 * ends the child, keeps the log in memory and deletes the folder; the destructor calls it too.
 */
#include "support/test_service.h"

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace test_support {

namespace {

constexpr char const* python = "/usr/bin/python3";
constexpr auto stop_grace = std::chrono::seconds(5);
constexpr auto poll_interval = std::chrono::milliseconds(20);
constexpr long request_timeout_seconds = 10;

// Off has a name only so that the switch is complete: start() passes --tls-mode only when TLS is
// on.
char const* tls_mode_name(Tls tls)
{
    switch (tls) {
    case Tls::Off:
    case Tls::Valid:
        return "valid";
    case Tls::Expired:
        return "expired";
    case Tls::WrongHost:
        return "wrong-host";
    case Tls::SelfSigned:
        return "self-signed";
    }
    return "valid";
}

// A file that cannot be opened reads as an empty string, so a missing log is no error for log() or
// stop().
std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// mkdtemp() replaces the X's in its argument, so the pattern is copied into a writable buffer that
// ends in a null. An unset or empty TMPDIR falls back to /tmp. An empty path means failure.
std::filesystem::path make_directory()
{
    char const* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/moravine-service-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        return {};
    return std::filesystem::path(buffer.data());
}

// libcurl may call this several times for one response, so each piece is appended. Returning
// anything but the full byte count would abort the transfer.
size_t collect_body(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void init_curl_once()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Reads the text value of `"key":"..."` from a flat JSON reply; enough for
// the token answer, whose values hold no escapes.
std::string text_member(std::string const& json, std::string_view key)
{
    // For `token` the needle is `"token":"`, so a space after the colon would not match. A missing
    // key or closing quote gives an empty string.
    std::string needle = "\"" + std::string(key) + "\":\"";
    auto start = json.find(needle);
    if (start == std::string::npos)
        return {};
    start += needle.size();
    auto end = json.find('"', start);
    return end == std::string::npos ? std::string {} : json.substr(start, end - start);
}

}

std::string json_quote(std::string_view text)
{
    std::string out = "\"";
    // As unsigned values, bytes from 0x80 up are not below 0x20 and pass through unchanged, which
    // keeps UTF-8 text whole.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

TestService::~TestService()
{
    stop();
}

// Each failure after a successful spawn goes through stop(), so a failed start leaves no child
// running.
util::Expected<void, std::string> TestService::start(TestServiceOptions const& options)
{
    if (running())
        return util::unexpected(std::string("the service is already running"));
    m_directory = make_directory();
    if (m_directory.empty())
        return util::unexpected(std::string("could not make a temporary folder: ") + std::strerror(errno));
    m_log_path = m_directory / "service.log";
    auto ready_path = m_directory / "ready";
    std::string const script = MORAVINE_SERVICE_SCRIPT;
    // Both ports are passed as 0, so the addresses really in use are known only from the ready
    // file read below.
    std::vector<std::string> arguments = {
        python,
        script,
        "--port",
        "0",
        "--alt-port",
        "0",
        "--seed",
        options.seed == Seed::Demo ? "demo" : "empty",
        "--ready-file",
        ready_path.string(),
        "--verbose",
        // Emoji pictures drawn once are kept for every later service.
        "--emoji-cache",
        MORAVINE_EMOJI_CACHE,
    };
    if (options.tls != Tls::Off) {
        arguments.insert(arguments.end(), { "--tls", (m_directory / "certs").string(), "--tls-mode", tls_mode_name(options.tls) });
    }
    // argv points into the strings of `arguments`, so that vector must not change before the
    // spawn. The null pointer marks the end of the list.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in order: stdout opens the log first, then stderr becomes a
    // duplicate of it. Sharing one file offset keeps the two streams from overwriting each other.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, python, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn() returns its error number and need not set errno, hence strerror(spawned).
    if (spawned != 0) {
        std::filesystem::remove_all(m_directory);
        return util::unexpected(std::string("could not start ") + python + ": " + std::strerror(spawned));
    }
    m_pid = pid;

    auto deadline = std::chrono::steady_clock::now() + options.ready_timeout;
    while (!std::filesystem::exists(ready_path)) {
        int status = 0;
        // WNOHANG makes this a check and not a wait. A child that has ended is reaped here, so
        // m_pid is reset before stop(), which could otherwise signal a pid that now belongs to
        // another process.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            auto output = log();
            stop();
            return util::unexpected("the service ended before it was ready:\n" + output);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            auto output = log();
            stop();
            return util::unexpected("the service was not ready in time:\n" + output);
        }
        std::this_thread::sleep_for(poll_interval);
    }
    std::istringstream ready(read_file(ready_path));
    for (std::string line; std::getline(ready, line);) {
        auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        auto key = line.substr(0, equals);
        auto value = line.substr(equals + 1);
        if (key == "base_url")
            m_base_url = value;
        else if (key == "alt_base_url")
            m_alt_base_url = value;
        else if (key == "ca_file")
            m_ca_file = value;
    }
    if (m_base_url.empty()) {
        stop();
        return util::unexpected(std::string("the ready file names no base_url"));
    }
    // Must be set before the health check: with an expired certificate, that call gets through
    // only because request() sees this flag.
    m_refused_certificate = options.tls != Tls::Off && options.tls != Tls::Valid;
    auto health = control("GET", "/health");
    if (health.status != 200) {
        auto output = log();
        stop();
        return util::unexpected("the service does not answer: " + health.error + "\n" + output);
    }
    return {};
}

void TestService::stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + stop_grace;
        int status = 0;
        // waitpid() both notices the exit and reaps the child. The wait after SIGKILL may block,
        // since a process can neither catch nor ignore that signal.
        while (waitpid(m_pid, &status, WNOHANG) != m_pid) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(poll_interval);
        }
        m_pid = -1;
    }
    if (!m_directory.empty()) {
        // The log has to be read before its folder is removed. Clearing m_directory then makes
        // log() return this copy, and makes a second stop() skip the block, so the copy is not
        // overwritten.
        m_final_log = read_file(m_log_path);
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
        m_directory.clear();
    }
}

std::string TestService::log() const
{
    if (m_directory.empty())
        return m_final_log;
    return read_file(m_log_path);
}

HttpReply TestService::request(std::string_view method, std::string_view path, std::string_view json_body,
    std::string_view bearer_token) const
{
    HttpReply reply;
    if (m_base_url.empty()) {
        reply.error = "the service is not running";
        return reply;
    }
    init_curl_once();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        reply.error = "curl_easy_init failed";
        return reply;
    }
    // These copies give libcurl null-terminated text, which a string_view does not promise. `body`
    // must also live until the transfer ends, because CURLOPT_POSTFIELDS keeps only the pointer.
    std::string url = m_base_url + std::string(path);
    std::string verb(method);
    std::string body(json_body);
    curl_slist* headers = nullptr;
    std::string authorization;
    if (!bearer_token.empty()) {
        authorization = "Authorization: Bearer " + std::string(bearer_token);
        headers = curl_slist_append(headers, authorization.c_str());
    }
    // With CURLOPT_POSTFIELDS libcurl would otherwise announce application/x-www-form-urlencoded.
    if (!json_body.empty())
        headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // This changes only the method word; whether a body goes out depends on CURLOPT_POSTFIELDS.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
    if (!json_body.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request_timeout_seconds);
    // Timeouts must not rely on signals, which do not mix with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Ignores proxies set in the environment, so that loopback calls go straight to the service.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    if (!m_ca_file.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_ca_file.c_str());
    // Other paths keep the full checks even with the flag set, so a plain request() to such a
    // service still fails.
    if (m_refused_certificate && path.starts_with("/__control/")) {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    CURLcode result = curl_easy_perform(curl);
    // Only a transport failure fills `error` and leaves the status at 0. A 404 or 500 counts as
    // CURLE_OK, and its status is passed on.
    if (result == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    else
        reply.error = curl_easy_strerror(result);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

HttpReply TestService::control(std::string_view method, std::string_view path, std::string_view json_body) const
{
    return request(method, "/__control" + std::string(path), json_body);
}

bool TestService::reset(Seed seed) const
{
    return control("POST", "/reset", seed == Seed::Demo ? R"({"seed":"demo"})" : R"({"seed":"empty"})").status == 200;
}

HttpReply TestService::add_fault(std::string_view rule_json) const
{
    return control("POST", "/faults", rule_json);
}

bool TestService::clear_faults() const
{
    return control("DELETE", "/faults").status == 200;
}

bool TestService::change_settings(std::string_view settings_json) const
{
    return control("POST", "/settings", settings_json).status == 200;
}

std::string TestService::issue_token(std::string_view login) const
{
    // For `alice` the body is {"login":"alice"}; json_quote() supplies the inner quotes and the
    // escapes.
    auto reply = control("POST", "/token", "{\"login\":" + json_quote(login) + "}");
    return reply.status == 200 ? text_member(reply.body, "token") : std::string {};
}

HttpReply TestService::push_frame(std::string_view user_key, std::string_view text) const
{
    return control("POST", "/push", "{\"user\":" + json_quote(user_key) + ",\"text\":" + json_quote(text) + "}");
}

HttpReply TestService::drop_sessions(std::string_view user_key, Drop how) const
{
    return control("POST", "/drop",
        "{\"user\":" + json_quote(user_key) + ",\"mode\":" + (how == Drop::Abrupt ? "\"abort\"" : "\"close\"") + "}");
}

HttpReply TestService::recorded_requests() const
{
    return control("GET", "/requests");
}

HttpReply TestService::recorded_frames(std::string_view user_key) const
{
    if (user_key.empty())
        return control("GET", "/frames");
    // User keys are "db-" and digits, or a guest's name; only the latter could need escaping.
    std::string query;
    // Bytes outside the listed set are percent-encoded: a space becomes %20 and `&` becomes %26,
    // which would otherwise end the parameter. The unsigned type keeps isalnum() defined for bytes
    // from 0x80 up.
    for (unsigned char c : user_key) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            query += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            query += escaped;
        }
    }
    return control("GET", "/frames?user=" + query);
}

void TestServiceFixture::SetUp()
{
    auto started = service.start(service_options());
    // A fatal failure in SetUp() makes GoogleTest skip the test body but still run TearDown().
    ASSERT_TRUE(started.has_value()) << started.error();
}

void TestServiceFixture::TearDown()
{
    auto output = service.log();
    service.stop();
    if (HasFailure())
        std::cerr << "---- loopback service log ----\n" << output << "---- end of the service log ----\n";
}

}
