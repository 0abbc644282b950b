/*
 * Collects posted network events into one growing list and lets a test wait on it. Nothing arrives
 * in the background: waiting and settling drain the source on the calling thread, between
 * one-millisecond sleeps. The counting and listing calls see just what was drained so far.
 */
#include "support/events.h"

#include <thread>

namespace nettest {

void EventLog::pull()
{
    for (auto& event : m_take())
        m_events.push_back(std::move(event));
}

bool EventLog::wait_for(std::function<bool(std::vector<net::NetEvent> const&)> const& predicate, std::chrono::milliseconds timeout)
{
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pull();
        if (predicate(m_events))
            return true;
        // Tested after a pull and a predicate check, so even a zero timeout examines the events
        // once.
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(1ms);
    }
}

bool EventLog::wait_for_kind(std::string_view kind, std::size_t count, std::chrono::milliseconds timeout)
{
    return wait_for([&](auto const&) { return this->count(kind) >= count; }, timeout);
}

void EventLog::settle(std::chrono::milliseconds duration)
{
    auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        pull();
        std::this_thread::sleep_for(1ms);
    }
    // Picks up what was posted during the last sleep.
    pull();
}

std::vector<std::string> EventLog::kinds() const
{
    std::vector<std::string> out;
    for (auto const& event : m_events)
        out.emplace_back(net::kind_name(event));
    return out;
}

std::size_t EventLog::count(std::string_view kind) const
{
    std::size_t n = 0;
    for (auto const& event : m_events)
        n += net::kind_name(event) == kind;
    return n;
}

}
