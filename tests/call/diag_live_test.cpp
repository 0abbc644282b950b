// Diagnostics through the real network thread to the stand-in service.

#include "call/diag.h"
#include "net/net.h"
#include "support/test_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

template<typename Event>
bool wait_for_event(net::NetHandle& handle, std::chrono::milliseconds limit = 10s)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        for (auto const& event : handle.take_events()) {
            if (std::holds_alternative<Event>(event))
                return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// A diagnostic made once the live session is connected reaches the
// service with its data. Returns 0 when so, else the step that failed.
int diagnostics_reach_the_live_session()
{
    test_support::TestService service;
    if (!service.start())
        return 2;
    // Registers the process-wide sender, as the program does.
    auto handle = net::start({});
    handle.send(net::command::SignInWithToken { service.base_url(), service.issue_token("alice") });
    // The live session starts with the sign-in.
    if (!wait_for_event<net::event::Connected>(handle))
        return 4;
    call::diag("live-1", "remote_sdp", "offer");
    call::diag("live-1", "engine_end", nullptr);
    auto until = std::chrono::steady_clock::now() + 10s;
    std::string body;
    while (std::chrono::steady_clock::now() < until) {
        body = service.control("GET", "/diagnostics").body;
        if (body.find("engine_end") != std::string::npos)
            break;
        std::this_thread::sleep_for(20ms);
    }
    if (body.find(R"("event": "remote_sdp", "data": "offer")") == std::string::npos
        && body.find(R"("event":"remote_sdp","data":"offer")") == std::string::npos)
        return 5;
    if (body.find("engine_end") == std::string::npos)
        return 6;
    return 0;
}

// In a fresh process: the process-wide sender is set once, and other tests
// in this binary register a capture queue as that sender.
TEST(DiagLiveDeathTest, ReachesTheServiceThroughTheLiveSession)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(diagnostics_reach_the_live_session()), ::testing::ExitedWithCode(0), "");
}

}
