#pragma once

// An unbounded multi-producer queue between a background thread and the UI
// thread. Sending never blocks; the UI thread drains it without blocking once
// per frame. Either side notices when the other is gone: a send fails once the
// receiver was dropped (so a listener thread knows it can stop), and the
// receiver reports "closed" once every sender was dropped and nothing is left
// (so the App can tell "nothing yet" from "nothing ever").

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace desktop {

namespace detail {

template<typename T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> items;
    int senders { 1 };
    bool receiver_alive { true };
};

}

template<typename T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state)
        : m_state(std::move(state))
    {
    }
    Sender(Sender const& other)
        : m_state(other.m_state)
    {
        if (m_state) {
            std::lock_guard lock(m_state->mutex);
            ++m_state->senders;
        }
    }
    Sender(Sender&& other) noexcept
        : m_state(std::move(other.m_state))
    {
    }
    Sender& operator=(Sender other) noexcept
    {
        std::swap(m_state, other.m_state);
        return *this;
    }
    ~Sender() { reset(); }

    // False when the receiver is gone; the value is dropped then.
    bool send(T value) const
    {
        if (!m_state)
            return false;
        {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->receiver_alive)
                return false;
            m_state->items.push_back(std::move(value));
        }
        m_state->ready.notify_one();
        return true;
    }

    bool receiver_alive() const
    {
        if (!m_state)
            return false;
        std::lock_guard lock(m_state->mutex);
        return m_state->receiver_alive;
    }

    // Drops this sender early, as its destructor would.
    void reset()
    {
        if (!m_state)
            return;
        {
            std::lock_guard lock(m_state->mutex);
            --m_state->senders;
        }
        m_state->ready.notify_all();
        m_state.reset();
    }

private:
    std::shared_ptr<detail::ChannelState<T>> m_state;
};

template<typename T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state)
        : m_state(std::move(state))
    {
    }
    Receiver(Receiver const&) = delete;
    Receiver& operator=(Receiver const&) = delete;
    Receiver(Receiver&& other) noexcept
        : m_state(std::move(other.m_state))
    {
    }
    Receiver& operator=(Receiver&& other) noexcept
    {
        if (this != &other) {
            close();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    ~Receiver() { close(); }

    // The oldest value, or nothing when the queue is empty right now.
    std::optional<T> try_recv()
    {
        if (!m_state)
            return std::nullopt;
        std::lock_guard lock(m_state->mutex);
        return pop_locked();
    }

    // Waits up to the time-out for a value; returns early when the channel
    // closes. Used by tests and by workers, never by the UI thread.
    std::optional<T> recv_for(std::chrono::milliseconds timeout)
    {
        if (!m_state)
            return std::nullopt;
        std::unique_lock lock(m_state->mutex);
        m_state->ready.wait_for(lock, timeout, [&] { return !m_state->items.empty() || m_state->senders == 0; });
        return pop_locked();
    }

    // Every sender is gone and nothing is left to receive.
    bool closed() const
    {
        if (!m_state)
            return true;
        std::lock_guard lock(m_state->mutex);
        return m_state->senders == 0 && m_state->items.empty();
    }

private:
    std::optional<T> pop_locked()
    {
        if (m_state->items.empty())
            return std::nullopt;
        T value = std::move(m_state->items.front());
        m_state->items.pop_front();
        return value;
    }

    void close()
    {
        if (!m_state)
            return;
        std::lock_guard lock(m_state->mutex);
        m_state->receiver_alive = false;
        m_state->items.clear();
    }

    std::shared_ptr<detail::ChannelState<T>> m_state;
};

template<typename T>
std::pair<Sender<T>, Receiver<T>> make_channel()
{
    auto state = std::make_shared<detail::ChannelState<T>>();
    return { Sender<T>(state), Receiver<T>(state) };
}

}
