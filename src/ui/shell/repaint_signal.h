#pragma once

// Repaint requests from any thread to the window's event loop: an immediate
// one pushes an SDL user event (which wakes SDL_WaitEvent); a delayed one
// goes on a deadline heap and pushes an event too, so that the loop
// recomputes how long it may sleep.

#include "ui/core/context.h"

#include <cstdint>
#include <mutex>
#include <queue>
#include <vector>

namespace ui::shell {

class SdlRepaintSignal final : public RepaintSignal {
public:
    // The user event's code: draw now, or only wake up to sleep again until
    // the earliest deadline.
    static constexpr int repaint_now = 0;
    static constexpr int deadline_added = 1;

    // `event_type` is the SDL user event registered for wake-ups; `now`
    // returns the loop's clock in seconds.
    SdlRepaintSignal(uint32_t event_type, double (*now)());

    void request_repaint() override;
    void request_repaint_after(double seconds) override;

    // The loop's side: drops deadlines that have passed and tells whether
    // any did; the earliest deadline left, or infinity.
    bool take_due(double now);
    double next_deadline() const;
    uint32_t event_type() const { return m_event_type; }

private:
    void wake(int code);

    uint32_t m_event_type;
    double (*m_now)();
    mutable std::mutex m_mutex;
    std::priority_queue<double, std::vector<double>, std::greater<>> m_deadlines;
};

}
