// Two real engines over webrtcbin, in two processes signalled through the
// stand-in service, in a private network namespace: the caller (alice) in
// the test's namespace with v0 198.18.0.1, the callee (bob) in a namespace of
// its own with v1 198.18.0.2, so taking v0 down cuts the media path. The
// service listens on 198.18.0.1; nothing leaves the namespace, and the ICE
// lists are explicit (empty), so no public server is ever asked.

#include "../support/netns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string read_file(fs::path const& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

pid_t spawn_shell(std::string const& command)
{
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the process; -1 when it is still running at the limit (it is
// then killed).
int wait_for(pid_t pid, std::chrono::seconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(100ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Waits until the file's text passes the check.
bool wait_for_log(fs::path const& path, std::function<bool(std::string const&)> const& done, std::chrono::seconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (done(read_file(path)))
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

bool wait_for_text(fs::path const& path, std::string const& text, std::chrono::seconds limit)
{
    return wait_for_log(path, [&](std::string const& log) { return log.find(text) != std::string::npos; }, limit);
}

std::size_t count_of(std::string const& log, std::string_view text)
{
    std::size_t count = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

double tone_share(std::string const& log, int hz)
{
    std::smatch match;
    std::regex line("tone " + std::to_string(hz) + " ([0-9.e+-]+)");
    return std::regex_search(log, match, line) ? std::stod(match[1]) : -1;
}

// The "sent" and "received" counts of each periodic "stats" report.
std::vector<std::pair<long, long>> stats_counts(std::string const& log)
{
    std::vector<std::pair<long, long>> out;
    std::regex stats(R"re(: stats \{"decode_errors":(\d+),"final":false,.*"received":(\d+),.*"sent":(\d+),)re");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), stats); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1], "0") << "decode errors";
        out.emplace_back(std::stol((*it)[3]), std::stol((*it)[2]));
    }
    return out;
}

// Prints a side's own CPU measurement (a share of one core, in all and by
// thread); the figures are for reading, never a pass mark. Returns false
// when the side made none.
bool report_cpu(std::string const& log, char const* side)
{
    std::smatch match;
    if (!std::regex_search(log, match, std::regex(R"(\ncpu ([0-9.]+) over ([0-9.]+) s)")))
        return false;
    std::string threads;
    std::regex thread(R"(\ncpu_thread (\S+) ([0-9.]+))");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), thread); it != std::sregex_iterator(); ++it)
        threads += " " + (*it)[1].str() + "=" + (*it)[2].str();
    std::cout << "cpu " << side << ": " << match[1] << " % of a core over " << match[2] << " s;" << threads << "\n";
    return true;
}

class Call {
public:
    struct Options {
        int seconds { 20 };
        bool tamper_callee { false };
        int call_grace { 10 };
        // Seconds of each side's CPU measurement, from 2 s after it
        // connected; 0 measures to the end of the call.
        int cpu_seconds { 0 };
    };
    // The file whose appearance ends the call on both sides (stop()).
    static constexpr char stop_name[] = "stop";

    explicit Call(Options options)
        : m_options(options)
    {
        m_dir = fs::temp_directory_path() / ("moravine-call-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "a");
        fs::create_directories(m_dir / "b");
    }
    ~Call()
    {
        for (pid_t pid : { m_caller, m_callee, m_service }) {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        fs::remove_all(m_dir);
    }

    // Makes the network, starts the service and both sides.
    void start()
    {
        for (char const* step : { "ip link set lo up", "ip link add v0 type veth peer name v1",
                 "ip addr add 198.18.0.1/24 dev v0", "ip link set v0 up" })
            ASSERT_EQ(test_netns::shell(std::string(step) + " 2>&1"), 0) << step;
        auto ready = m_dir / "ready";
        m_service = spawn_shell("exec /usr/bin/python3 '" MORAVINE_SOURCE_DIR
                                "/tests/service/server.py' --host 198.18.0.1 --seed demo --ready-file '"
            + ready.string() + "' > '" + (m_dir / "service.log").string() + "' 2>&1");
        ASSERT_TRUE(wait_for_text(ready, "base_url=", 20s)) << read_file(m_dir / "service.log");
        std::smatch match;
        auto text = read_file(ready);
        ASSERT_TRUE(std::regex_search(text, match, std::regex("base_url=(\\S+)")));
        m_base_url = match[1];
        auto settings = "curl -s -X POST -H 'Content-Type: application/json' -d '{\"call_grace\":"
            + std::to_string(m_options.call_grace) + "}' " + m_base_url + "/__control/settings > /dev/null";
        ASSERT_EQ(test_netns::shell(settings), 0);

        // The callee waits in its own namespace until v1 has been moved there.
        std::string callee = "exec unshare -n sh -c 'while ! ip link show v1 > /dev/null 2>&1; do sleep 0.05; done; "
                             "ip link set lo up && ip addr add 198.18.0.2/24 dev v1 && ip link set v1 up && exec "
            + peer_command("bob", "--answer", 1000, "b") + (m_options.tamper_callee ? " --tamper-fingerprint" : "")
            + "' > '" + log_path("b").string() + "' 2>&1";
        m_callee = spawn_shell(callee);
        // v1 moves once the callee has its own namespace.
        auto own_namespace = [&] {
            std::error_code a, b;
            auto mine = fs::read_symlink("/proc/self/ns/net", a);
            auto its = fs::read_symlink("/proc/" + std::to_string(m_callee) + "/ns/net", b);
            return !a && !b && mine != its;
        };
        auto until_unshared = std::chrono::steady_clock::now() + 20s;
        while (!own_namespace() && std::chrono::steady_clock::now() < until_unshared)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(own_namespace()) << "the callee never got its own network namespace";
        ASSERT_EQ(test_netns::shell("ip link set v1 netns " + std::to_string(m_callee)), 0);
        // Bob must be online before alice calls.
        auto bob_online = "curl -s " + m_base_url
            + "/__control/connections | grep -Eq '\"user\": ?\"db-2\", ?\"room_id\": ?[^,]*, ?\"joined\": ?true'";
        auto until = std::chrono::steady_clock::now() + 30s;
        while (test_netns::shell(bob_online) != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(100ms);
        ASSERT_EQ(test_netns::shell(bob_online), 0) << "bob never came online\n" << log("b");
        m_caller = spawn_shell(
            "exec " + peer_command("alice", "--call db-2", 440, "a") + " > '" + log_path("a").string() + "' 2>&1");
    }

    bool connected(char const* side, std::chrono::seconds limit)
    {
        return wait_for_text(log_path(side), "status connected", limit);
    }

    bool logged(char const* side, std::string const& text, std::chrono::seconds limit)
    {
        return wait_for_text(log_path(side), text, limit);
    }

    bool log_shows(char const* side, std::function<bool(std::string const&)> const& done, std::chrono::seconds limit)
    {
        return wait_for_log(log_path(side), done, limit);
    }

    // Ends the call on both sides now rather than at its length.
    void stop() { std::ofstream(m_dir / stop_name) << "stop"; }

    // Ends a user's live session abruptly; the client reconnects, resumes
    // the call and tells its engine.
    void drop_live_session(std::string const& user)
    {
        auto command = "curl -s -X POST -H 'Content-Type: application/json' -d '{\"user\":\"" + user
            + "\",\"mode\":\"abort\"}' " + m_base_url + "/__control/drop > /dev/null";
        ASSERT_EQ(test_netns::shell(command), 0);
    }

    void link(bool up) { ASSERT_EQ(test_netns::shell(std::string("ip link set v0 ") + (up ? "up" : "down")), 0); }

    void finish()
    {
        auto limit = std::chrono::seconds(m_options.seconds + 40);
        EXPECT_EQ(wait_for(m_caller, limit), 0) << log("a");
        m_caller = -1;
        EXPECT_EQ(wait_for(m_callee, limit), 0) << log("b");
        m_callee = -1;
    }

    std::string log(char const* side) const { return read_file(log_path(side)); }

private:
    fs::path log_path(char const* side) const { return m_dir / side / "log"; }

    std::string peer_command(std::string const& login, std::string const& role, int tone, char const* side) const
    {
        return std::string(MORAVINE_CALL_PEER) + " --base-url " + m_base_url + " --login " + login + " --password "
            + login + "-pass " + role + " --call-id c-1 --ice [] --tone " + std::to_string(tone) + " --dir "
            + (m_dir / side).string() + " --seconds " + std::to_string(m_options.seconds) + " --stop-file "
            + (m_dir / stop_name).string()
            + (m_options.cpu_seconds > 0 ? " --cpu-seconds " + std::to_string(m_options.cpu_seconds) : "");
    }

    Options m_options;
    fs::path m_dir;
    std::string m_base_url;
    pid_t m_service { -1 };
    pid_t m_callee { -1 };
    pid_t m_caller { -1 };
};

// Runs the body in the namespace; outside it, runs this test again there.
#define IN_NAMESPACE(name)                                                                                            \
    if (!test_netns::inside()) {                                                                                      \
        std::string error;                                                                                            \
        int status = test_netns::run_in_namespace(std::string("RealCall.") + name, error);                           \
        ASSERT_NE(status, -1) << error;                                                                               \
        EXPECT_EQ(status, 0);                                                                                         \
        return;                                                                                                       \
    }

TEST(RealCall, TonesCrossASessionResumesAndAFiveSecondOutageRecovers)
{
    IN_NAMESPACE("TonesCrossASessionResumesAndAFiveSecondOutageRecovers");
    // The call's length is only a bound: it is ended once all has been
    // seen. The CPU window ends before the session drop and the outage.
    Call call({ .seconds = 150, .cpu_seconds = 18 });
    call.start();
    ASSERT_TRUE(call.connected("a", 30s)) << call.log("a") << call.log("b");
    ASSERT_TRUE(call.connected("b", 10s)) << call.log("b");
    // Tones until each side has made its second ten-second report, the
    // first that covers only the connected call, and its CPU measurement.
    auto two_reports = [](std::string const& log) { return stats_counts(log).size() >= 2 && log.find("\ncpu ") != std::string::npos; };
    ASSERT_TRUE(call.log_shows("a", two_reports, 60s)) << call.log("a");
    ASSERT_TRUE(call.log_shows("b", two_reports, 60s)) << call.log("b");
    call.drop_live_session("db-1");
    ASSERT_TRUE(call.logged("a", R"(: socket_back {"answered":true)", 30s)) << call.log("a");
    // The outage itself lasts five seconds; each side then recovers once
    // more than before it.
    auto recoveries = [](std::string const& log) { return count_of(log, ": recovered {"); };
    auto const before_a = recoveries(call.log("a"));
    auto const before_b = recoveries(call.log("b"));
    call.link(false);
    std::this_thread::sleep_for(5s);
    call.link(true);
    ASSERT_TRUE(call.log_shows("a", [&](auto const& log) { return recoveries(log) > before_a; }, 40s)) << call.log("a");
    ASSERT_TRUE(call.log_shows("b", [&](auto const& log) { return recoveries(log) > before_b; }, 40s)) << call.log("b");
    call.stop();
    call.finish();
    auto a = call.log("a");
    auto b = call.log("b");

    EXPECT_TRUE(report_cpu(a, "caller")) << a;
    EXPECT_TRUE(report_cpu(b, "callee")) << b;

    // Each side hears the other's tone, not its own.
    EXPECT_GT(tone_share(a, 1000), 0.5) << a;
    EXPECT_LT(tone_share(a, 440), 0.05) << a;
    EXPECT_GT(tone_share(b, 440), 0.5) << b;
    EXPECT_LT(tone_share(b, 1000), 0.05) << b;

    // About 50 packets a second each way in the second ten-second report,
    // the first one that covers only the connected call.
    for (auto const* log : { &a, &b }) {
        auto counts = stats_counts(*log);
        ASSERT_GE(counts.size(), 2u) << *log;
        // The disk driver paces its blocks a little slowly.
        auto [sent, received] = counts[1];
        EXPECT_GE(sent, 400) << *log;
        EXPECT_LE(sent, 560) << *log;
        EXPECT_GE(received, 400) << *log;
        EXPECT_LE(received, 560) << *log;
    }
    // The dropped live session came back and resumed the call.
    EXPECT_NE(a.find(R"(: socket_back {"answered":true,"lost":false})"), std::string::npos) << a;
    EXPECT_NE(a.find(": recovered {"), std::string::npos) << a;
    EXPECT_NE(a.find(": ice_restart {"), std::string::npos) << a;
    EXPECT_NE(b.find(": recovered {"), std::string::npos) << b;
    EXPECT_EQ(a.find(": gave_up"), std::string::npos);
}

TEST(RealCall, AThirtyFiveSecondOutageGivesUp)
{
    IN_NAMESPACE("AThirtyFiveSecondOutageGivesUp");
    // The service's grace for a dropped session outlasts the outage, so the
    // engines' own limit ends the call.
    Call call({ .seconds = 60, .call_grace = 120 });
    call.start();
    ASSERT_TRUE(call.connected("a", 30s)) << call.log("a") << call.log("b");
    std::this_thread::sleep_for(2s);
    call.link(false);
    std::this_thread::sleep_for(35s);
    call.link(true);
    call.finish();
    auto a = call.log("a");
    auto b = call.log("b");
    for (auto const* log : { &a, &b }) {
        EXPECT_NE(log->find(": gave_up {"), std::string::npos) << *log;
        EXPECT_NE(log->find("status ended: connection lost"), std::string::npos) << *log;
        EXPECT_NE(log->find(": stats {") , std::string::npos);
    }
}

TEST(RealCall, ATamperedFingerprintIsRefused)
{
    IN_NAMESPACE("ATamperedFingerprintIsRefused");
    Call call({ .seconds = 12, .tamper_callee = true });
    call.start();
    call.finish();
    auto a = call.log("a");
    EXPECT_EQ(a.find("status connected"), std::string::npos) << a;
    EXPECT_NE(a.find("status ended: dtls: the peer's certificate does not match its fingerprint"), std::string::npos)
        << a;
}

}
