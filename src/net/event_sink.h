#pragma once

// The one way events leave the network thread: queue the event (or a batch
// of events that arrived together), then ask the GUI for one repaint so
// that the App drains the queue within a frame.

#include "net/channel.h"
#include "net/net_event.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace net {

// The GUI side's repaint hook; safe to call from any thread.
class Gui {
public:
    virtual ~Gui() = default;
    virtual void request_repaint() = 0;
};

// An event on its way to the App. Events of a live session or a REST task
// carry the sign-in generation they were started under, so that the App's
// handle can drop those that belong to an earlier sign-in; the account
// sequences' events have 0.
struct PostedEvent {
    std::uint64_t session_generation { 0 };
    NetEvent event;
};

class EventSink {
public:
    EventSink() = default;
    EventSink(Sender<PostedEvent> events, std::shared_ptr<Gui> gui)
        : m_events(std::move(events))
        , m_gui(std::move(gui))
    {
    }

    // The same sink, with its events tagged as belonging to the live session
    // of the given sign-in generation.
    EventSink for_session(std::uint64_t generation) const
    {
        EventSink sink(*this);
        sink.m_generation = generation;
        return sink;
    }

    // Queues the event and requests one repaint. When the App is gone the
    // event is destroyed and nothing else happens.
    void post(NetEvent event) const
    {
        if (!m_events.send(PostedEvent { m_generation, std::move(event) }))
            return;
        if (m_gui)
            m_gui->request_repaint();
    }

    // Queues the events in order and requests one repaint for them all.
    void post_all(std::vector<NetEvent> events) const
    {
        if (events.empty())
            return;
        std::vector<PostedEvent> posted;
        posted.reserve(events.size());
        for (auto& event : events)
            posted.push_back(PostedEvent { m_generation, std::move(event) });
        if (!m_events.send_all(std::move(posted)))
            return;
        if (m_gui)
            m_gui->request_repaint();
    }

private:
    Sender<PostedEvent> m_events;
    std::shared_ptr<Gui> m_gui;
    std::uint64_t m_generation { 0 };
};

inline void post_event(EventSink const& sink, NetEvent event)
{
    sink.post(std::move(event));
}

}
