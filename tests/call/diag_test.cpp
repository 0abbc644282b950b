/*
 * Checks both ways a call diagnostic goes, to the log and as a command to the process-wide sender,
 * and also the count of ICE URLs by scheme and the base data. Tests that expect a command register
 * the capture queue first, send, and then wait for the last event of their own call id. The id
 * keeps their messages apart, since the queue is shared by the whole process. Registration cannot
 * be undone, so the case with no sender runs in a child process.
 */
#include "call/diag.h"

#include "json/writer.h"
#include "log/log.h"
#include "net/net.h"
#include "support/diag_capture.h"

#include <spdlog/sinks/ringbuffer_sink.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {

using call_testing::Diag;

// Counting looks at the URLs alone, so the other two fields stay empty.
records::IceServer server(std::vector<std::string> urls)
{
    return { std::move(urls), "", "" };
}

TEST(IceSchemes, UrlsAreCountedByTheirExactScheme)
{
    struct Case {
        std::vector<records::IceServer> servers;
        // Expected counts in the order stun, turn, turns.
        call::IceSchemeCounts counts;
    };
    Case const cases[] = {
        { {}, { 0, 0, 0 } },
        { { server({ "stun:stun.example.test:3478", "turn:relay.test:3478?transport=udp" }),
              server({ "turn:relay.test:3478?transport=tcp", "turns:relay.test:5349" }) },
            { 1, 2, 1 } },
        // Capitals and unknown schemes count nowhere.
        { { server({ "STUN:stun.test", "Turn:relay.test", "http://x", "" }) }, { 0, 0, 0 } },
        // Without ":" the whole text before any "?" is the scheme.
        { { server({ "stun", "turns?transport=tcp", "stunx" }) }, { 1, 0, 1 } },
        // A ":" only inside the query does not count as the scheme's end.
        { { server({ "turn?x=a:b" }) }, { 0, 1, 0 } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(call::ice_url_schemes(c.servers), c.counts);
}

TEST(Diag, BaseNamesThisPlatformAndVersion)
{
    // The text is exact, so it must be changed together with the version and holds for a Linux
    // build alone.
    EXPECT_EQ(json::to_json_text(call::diag_base()), R"({"model":"","platform":"linux","version":"0.1.30"})");
}

// Collects what the call logger writes for as long as the object lives. It adds its sink at the
// end of the shared logger's list and removes the last one again, so captures must end in reverse
// order of their start and nothing else may add a sink in between.
class LogCapture {
public:
    // The ring keeps the latest 64 lines and drops older ones, which is ample for the few lines a
    // test writes.
    LogCapture()
        : m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64))
    {
        // The message text alone, without time or level, so lines can be compared exactly.
        m_sink->set_pattern("%v");
        logging::logger(logging::call).sinks().push_back(m_sink);
    }
    ~LogCapture() { logging::logger(logging::call).sinks().pop_back(); }
    std::vector<std::string> lines()
    {
        auto lines = m_sink->last_formatted();
        for (auto& line : lines) {
            // The sink's formatter ends a line with the platform's line break, which may be one or
            // two characters.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
        }
        return lines;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink;
};

TEST(Diag, ReachesTheCommandSenderAsCallDiagAndTheLog)
{
    call_testing::capture_diagnostics();
    LogCapture log;
    call::diag("diag-1", "remote_sdp", "offer");
    call::diag("diag-1", "audio_error", json::JsonValue::object({ { "fallback", true }, { "error", "no microphone" } }));
    call::diag("diag-1", "engine_end", nullptr);
    // One thread sends all three, so once engine_end has arrived the two before it are there as
    // well.
    auto diags = call_testing::wait_for_diag("diag-1", "engine_end");
    // Data is compared as compact JSON: the string keeps its quotes, nullptr becomes null, and the
    // members come out sorted although fallback was given first.
    std::vector<Diag> expected = {
        { "remote_sdp", R"("offer")" },
        { "audio_error", R"({"error":"no microphone","fallback":true})" },
        { "engine_end", "null" },
    };
    EXPECT_EQ(diags, expected);
    auto lines = log.lines();
    // Stops here on a wrong count, because the lines below are read by index.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"(call diag-1: remote_sdp "offer")");
    EXPECT_EQ(lines[1], R"(call diag-1: audio_error {"error":"no microphone","fallback":true})");
    EXPECT_EQ(lines[2], "call diag-1: engine_end null");
}

TEST(Diag, FilteredLogStillSendsTheMessage)
{
    call_testing::capture_diagnostics();
    auto& logger = logging::logger(logging::call);
    // The logger is shared by the process, so its level is saved and put back straight after the
    // call. Otherwise later tests would miss their log lines.
    auto level = logger.level();
    logger.set_level(spdlog::level::warn);
    call::diag("diag-2", "mic_zero", json::JsonValue::object({ { "seconds", 10 } }));
    logger.set_level(level);
    EXPECT_EQ(call_testing::wait_for_diag("diag-2", "mic_zero"), (std::vector<Diag> { { "mic_zero", R"({"seconds":10})" } }));
}

TEST(Diag, EachThreadKeepsItsOrder)
{
    call_testing::capture_diagnostics();
    constexpr int per_thread = 200;
    auto emit = [](std::string prefix) {
        for (int i = 0; i < per_thread; ++i)
            call::diag("diag-3", prefix + std::to_string(i), nullptr);
    };
    std::thread a(emit, "a"), b(emit, "b");
    // Both threads must be finished before "done" is sent, so that it is the last event and the
    // wait returns the full 401.
    a.join();
    b.join();
    call::diag("diag-3", "done", nullptr);
    auto events = call_testing::events_of(call_testing::wait_for_diag("diag-3", "done"));
    ASSERT_EQ(events.size(), 2u * per_thread + 1);
    // How the two threads interleave is left open; the numbers must just rise by one within a
    // prefix. "done" starts with neither letter and is passed over.
    int next_a = 0, next_b = 0;
    for (auto const& event : events) {
        if (event[0] == 'a')
            EXPECT_EQ(event, "a" + std::to_string(next_a++));
        else if (event[0] == 'b')
            EXPECT_EQ(event, "b" + std::to_string(next_b++));
    }
    // Reaching 200 for both shows that neither thread lost a message.
    EXPECT_EQ(next_a, per_thread);
    EXPECT_EQ(next_b, per_thread);
}

// Without any command sender only the log line remains, and nothing is
// kept for a sender registered later.
int diag_without_sender()
{
    LogCapture log;
    // Read before the registration below, which would make it false.
    bool unset = !net::global_command_sender();
    call::diag("diag-4", "engine_end", nullptr);
    auto lines = log.lines();
    bool logged = lines.size() == 1 && lines[0] == "call diag-4: engine_end null";
    auto channel = net::make_channel<net::NetCommand>();
    // A sender registered after the call must find its channel empty; a message held back for it
    // would turn up in drain().
    net::register_global_command_sender(channel.first);
    bool nothing_queued = channel.second.drain().empty();
    return unset && logged && nothing_queued ? 0 : 1;
}

// Runs in a fresh process, where no command sender has been registered.
TEST(DiagDeathTest, WithoutCommandSenderOnlyTheLogLineRemains)
{
    // In this style the test binary is started again for the child process, so a sender set by an
    // earlier test does not carry over. The function's result becomes the exit code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(diag_without_sender()), ::testing::ExitedWithCode(0), "");
}

}
