#pragma once

// The engine's clock and the wait of its loop. Tests replace the clock with
// a manual one that runs a script of events and jumps to the next deadline
// instead of sleeping.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace engine {

using Instant = std::chrono::steady_clock::time_point;

// Set by whatever has news for the loop (a queue that became ready); the
// loop's wait returns as soon as it is set.
class Waker {
public:
    void wake()
    {
        {
            std::lock_guard lock(m_mutex);
            m_woken = true;
        }
        m_changed.notify_all();
    }
    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_woken = false;
    }
    bool woken() const
    {
        std::lock_guard lock(m_mutex);
        return m_woken;
    }
    // True when woken before the deadline.
    template<typename Clock, typename Duration>
    bool wait_until(std::chrono::time_point<Clock, Duration> deadline)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, deadline, [&] { return m_woken; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_woken { false };
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() = 0;
    // Returns once `waker` is woken or `deadline` has come.
    virtual void wait_until(Waker& waker, Instant deadline) = 0;
};

class SystemClock final : public Clock {
public:
    Instant now() override { return std::chrono::steady_clock::now(); }
    void wait_until(Waker& waker, Instant deadline) override { waker.wait_until(deadline); }
};

// Whole seconds from `since` to `now`; 0 when `since` lies ahead.
inline std::chrono::seconds whole_seconds_since(Instant since, Instant now)
{
    if (now <= since)
        return std::chrono::seconds(0);
    return std::chrono::duration_cast<std::chrono::seconds>(now - since);
}

}
