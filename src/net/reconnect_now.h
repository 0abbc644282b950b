#pragma once

// The wake-up signal behind the reconnect bar's Retry. It holds at most one
// stored wake-up: firing wakes the one waiter, or, when nobody waits, stores a
// wake-up that ends the next wait at once; several firings while nobody waits
// store a single one. Firing never blocks and may come from any thread.

#include <functional>
#include <memory>
#include <mutex>

namespace net {

class ReconnectSignal {
public:
    void fire();

    // Registers the one waiter. The callback runs at once when a wake-up is
    // stored (which it consumes), else on the next fire, on the firing thread.
    void wait(std::function<void()> callback);

    // Withdraws the waiter when its wait ended some other way. Returns true
    // when a waiter was withdrawn (it has not been and will not be woken).
    bool cancel_wait();

    bool has_stored_wakeup() const;

private:
    mutable std::mutex m_mutex;
    bool m_stored { false };
    std::function<void()> m_waiter;
};

// The process-wide signal, created on first use and never destroyed.
std::shared_ptr<ReconnectSignal> const& reconnect_now();

}
