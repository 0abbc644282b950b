#pragma once

// Helpers for waiting on the events a network task posts.

#include "net/event_sink.h"
#include "net/net.h"
#include "net/timings.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace nettest {

using namespace std::chrono_literals;

// Counts repaint requests.
class CountingGui final : public net::Gui {
public:
    void request_repaint() override { ++repaints; }
    std::atomic<int> repaints { 0 };
};

// A clock that runs with real time and can be pushed ahead, as a suspended
// machine's boot clock is on wake-up.
class ManualClock final : public net::Clock {
public:
    std::chrono::nanoseconds now() const override { return net::boot_clock()->now() + m_offset.load(); }
    void advance(std::chrono::nanoseconds by) { m_offset = m_offset.load() + by; }

private:
    std::atomic<std::chrono::nanoseconds> m_offset { std::chrono::nanoseconds(0) };
};

// Collects events from a receiver or a handle.
class EventLog {
public:
    explicit EventLog(net::Receiver<net::PostedEvent> receiver)
        : m_take([receiver = std::make_shared<net::Receiver<net::PostedEvent>>(std::move(receiver))] {
            std::vector<net::NetEvent> out;
            for (auto& posted : receiver->drain())
                out.push_back(std::move(posted.event));
            return out;
        })
    {
    }
    explicit EventLog(net::NetHandle& handle)
        : m_take([&handle] { return handle.take_events(); })
    {
    }

    // Waits until the predicate holds for the events so far.
    bool wait_for(std::function<bool(std::vector<net::NetEvent> const&)> const& predicate, std::chrono::milliseconds timeout = 10s);
    // Waits until `count` events of that kind have arrived.
    bool wait_for_kind(std::string_view kind, std::size_t count = 1, std::chrono::milliseconds timeout = 10s);
    // Collects for a while, for checks that nothing more arrives.
    void settle(std::chrono::milliseconds duration);

    std::vector<net::NetEvent> const& events() const { return m_events; }
    std::vector<std::string> kinds() const;
    std::size_t count(std::string_view kind) const;
    // The first event of that type, or null.
    template<typename E>
    E const* first() const
    {
        for (auto const& event : m_events)
            if (auto const* e = std::get_if<E>(&event))
                return e;
        return nullptr;
    }
    template<typename E>
    std::vector<E const*> all() const
    {
        std::vector<E const*> out;
        for (auto const& event : m_events)
            if (auto const* e = std::get_if<E>(&event))
                out.push_back(e);
        return out;
    }

private:
    void pull();

    std::function<std::vector<net::NetEvent>()> m_take;
    std::vector<net::NetEvent> m_events;
};

}
