/*
 * Hands a wake-up from fire() to wait(), whichever comes first: under m_mutex the early side
 * leaves m_stored or m_waiter for the other, so the two are never set together.
 */
#include "net/reconnect_now.h"

#include <utility>

namespace net {

void ReconnectSignal::fire()
{
    std::function<void()> waiter;
    {
        std::lock_guard lock(m_mutex);
        if (m_waiter)
            waiter = std::exchange(m_waiter, nullptr);
        else
            m_stored = true;
    }
    // Called after the lock is released, since a callback that waits again would lock the same
    // non-recursive mutex.
    if (waiter)
        waiter();
}

void ReconnectSignal::wait(std::function<void()> callback)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stored) {
            m_waiter = std::move(callback);
            return;
        }
        m_stored = false;
    }
    callback();
}

bool ReconnectSignal::cancel_wait()
{
    std::lock_guard lock(m_mutex);
    bool had = static_cast<bool>(m_waiter);
    m_waiter = nullptr;
    return had;
}

bool ReconnectSignal::has_stored_wakeup() const
{
    std::lock_guard lock(m_mutex);
    return m_stored;
}

std::shared_ptr<ReconnectSignal> const& reconnect_now()
{
    // Deliberately leaked: session tasks may still wait on it while the
    // process exits.
    static auto* signal = new std::shared_ptr<ReconnectSignal>(std::make_shared<ReconnectSignal>());
    return *signal;
}

}
