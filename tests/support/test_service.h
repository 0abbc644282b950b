#pragma once

// The loopback test service, started from a test as its own process.
//
// `TestService` starts tests/service/server.py with /usr/bin/python3 on free
// ports of 127.0.0.1, waits until its ready file appears, and stops it again.
// Its control calls (reset, fault rules, settings, tokens, pushed frames,
// dropped sessions, the records of what clients sent) are plain HTTP calls to
// the service's /__control API. `TestServiceFixture` gives every test a fresh
// service and prints the service's log when the test fails.

#include "util/expected.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace test_support {

enum class Seed {
    Demo,
    Empty,
};

enum class Tls {
    Off,
    Valid,
    Expired,
    WrongHost,
    SelfSigned,
};

enum class Drop {
    // The TCP connection goes without a Close frame.
    Abrupt,
    // The service sends a Close frame.
    Clean,
};

struct TestServiceOptions {
    Seed seed { Seed::Demo };
    Tls tls { Tls::Off };
    std::chrono::milliseconds ready_timeout { 20000 };
};

// The answer to one HTTP call. `status` is 0 and `error` says why when no
// answer arrived at all.
struct HttpReply {
    long status { 0 };
    std::string body;
    std::string error;

    bool ok() const { return status >= 200 && status < 300; }
};

class TestService {
public:
    TestService() = default;
    ~TestService();
    TestService(TestService const&) = delete;
    TestService& operator=(TestService const&) = delete;

    util::Expected<void, std::string> start(TestServiceOptions const& options = {});
    // Ends the process (SIGTERM, then SIGKILL after 5 s) and removes its files.
    // The log stays readable. Safe to call twice.
    void stop();

    bool running() const { return m_pid > 0; }
    // "http://127.0.0.1:{port}" (or https with TLS), without a trailing slash.
    std::string const& base_url() const { return m_base_url; }
    // The second origin that shares the state; accounts kept there are moved to it by a 409.
    std::string const& alt_base_url() const { return m_alt_base_url; }
    // The test CA that signed the service's certificate; empty without TLS.
    std::string const& ca_file() const { return m_ca_file; }
    // Everything the service wrote to stdout and stderr so far.
    std::string log() const;

    // Any request to the service (REST included), with an optional JSON body
    // and bearer token.
    HttpReply request(std::string_view method, std::string_view path, std::string_view json_body = {},
        std::string_view bearer_token = {}) const;

    // Control calls; `path` is below /__control. They reach the service
    // also when its certificate is one a client must refuse: they are the
    // test's own tooling, never the client's path.
    HttpReply control(std::string_view method, std::string_view path, std::string_view json_body = {}) const;
    bool reset(Seed seed = Seed::Demo) const;
    // A fault rule as JSON, for example {"target":"ws","action":"silent"}.
    HttpReply add_fault(std::string_view rule_json) const;
    bool clear_faults() const;
    // Setting changes as JSON, for example {"ws_form":"array"}.
    bool change_settings(std::string_view settings_json) const;
    // A session token for an account (by username or e-mail address), or empty.
    std::string issue_token(std::string_view login) const;
    // Sends `text` as it is, as one frame, to every live session of `user_key`.
    HttpReply push_frame(std::string_view user_key, std::string_view text) const;
    HttpReply drop_sessions(std::string_view user_key, Drop how = Drop::Abrupt) const;
    // What clients sent: the REST request log and the live-session frames (JSON texts).
    HttpReply recorded_requests() const;
    HttpReply recorded_frames(std::string_view user_key = {}) const;

private:
    pid_t m_pid { -1 };
    std::filesystem::path m_directory;
    std::filesystem::path m_log_path;
    std::string m_final_log;
    std::string m_base_url;
    std::string m_alt_base_url;
    std::string m_ca_file;
    bool m_refused_certificate { false };
};

// Writes `text` as a JSON string literal, quotes included.
std::string json_quote(std::string_view text);

class TestServiceFixture : public ::testing::Test {
protected:
    virtual TestServiceOptions service_options() const { return {}; }
    void SetUp() override;
    void TearDown() override;

    TestService service;
};

}
