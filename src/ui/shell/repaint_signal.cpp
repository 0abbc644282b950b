/*
 * A delayed request stores its deadline under the mutex before it pushes the SDL event, so the
 * loop woken by that event already finds the deadline in next_deadline.
 */
#include "ui/shell/repaint_signal.h"

#include <SDL.h>

#include <limits>

namespace ui::shell {

SdlRepaintSignal::SdlRepaintSignal(uint32_t event_type, double (*now)())
    : m_event_type(event_type)
    , m_now(now)
{
}

void SdlRepaintSignal::wake(int code)
{
    SDL_Event e {};
    e.type = m_event_type;
    e.user.code = code;
    // SDL_PushEvent is safe from any thread.
    SDL_PushEvent(&e);
}

void SdlRepaintSignal::request_repaint()
{
    wake(repaint_now);
}

void SdlRepaintSignal::request_repaint_after(double seconds)
{
    if (seconds <= 0) {
        wake(repaint_now);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_deadlines.push(m_now() + seconds);
    }
    wake(deadline_added);
}

bool SdlRepaintSignal::take_due(double now)
{
    std::lock_guard lock(m_mutex);
    bool due = false;
    // The heap keeps the earliest time on top: with 1.0, 1.5 and 3.0 stored and now at 2.0, two
    // are dropped and 3.0 stays.
    while (!m_deadlines.empty() && m_deadlines.top() <= now) {
        m_deadlines.pop();
        due = true;
    }
    return due;
}

double SdlRepaintSignal::next_deadline() const
{
    std::lock_guard lock(m_mutex);
    return m_deadlines.empty() ? std::numeric_limits<double>::infinity() : m_deadlines.top();
}

}
