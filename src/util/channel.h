#pragma once

// An unbounded multi-producer, single-consumer queue between threads.
//
// Senders are copyable; the queue closes when the last sender is gone (or when
// a sender closes it on purpose), after which the receiver drains what is left
// and then reports the end, so a consumer can tell "nothing yet" from "nothing
// ever". Dropping the receiver makes every later send fail, so a producer
// thread knows it can stop; the value that could not be sent is destroyed at
// once. Sending never blocks. The receiver can block, poll once per frame, or
// register a one-shot readiness callback, which is how the asynchronous tasks
// wait without tying this header to a particular run time.
//
// Values left in the queue when the receiver goes are destroyed outside the
// queue's lock, because their destructors may release senders of this very
// queue.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace util {

namespace detail {

template<typename T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> items;
    std::size_t senders { 0 };
    bool closed { false };
    bool receiver_alive { true };
    std::function<void()> waiter;
    std::function<void()> close_waiter;

    // Takes the one-shot waiter when there is something to report. Called with
    // the lock held; the caller runs the waiter after unlocking.
    std::function<void()> take_waiter_if_ready()
    {
        if (waiter && (!items.empty() || closed))
            return std::exchange(waiter, nullptr);
        return nullptr;
    }
};

}

template<typename T>
class Receiver;

enum class FoldedSend {
    Queued,
    // An equal value was still waiting; nothing was added.
    Folded,
    // The receiver is gone or the queue was closed.
    Closed,
};

template<typename T>
class Sender {
public:
    Sender() = default;
    Sender(Sender const& other)
        : m_state(other.m_state)
    {
        retain();
    }
    Sender(Sender&& other) noexcept
        : m_state(std::move(other.m_state))
    {
    }
    Sender& operator=(Sender const& other)
    {
        if (this != &other) {
            release();
            m_state = other.m_state;
            retain();
        }
        return *this;
    }
    Sender& operator=(Sender&& other) noexcept
    {
        if (this != &other) {
            release();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    ~Sender() { release(); }

    explicit operator bool() const { return m_state != nullptr; }

    // Queues the value. Returns false, and destroys the value, when the
    // receiver is gone or the queue was closed.
    bool send(T value) const
    {
        return queue([&](std::deque<T>& items) { items.push_back(std::move(value)); });
    }

    // Queues the values in order under one lock, with one wake-up of the
    // receiver. Returns false, and destroys them, when the receiver is gone
    // or the queue was closed.
    bool send_all(std::vector<T> values) const
    {
        return queue([&](std::deque<T>& items) {
            for (auto& value : values)
                items.push_back(std::move(value));
        });
    }

    // Queues the value only while the queue is empty: a burst of requests
    // that all mean the same thing folds into the one not yet taken.
    FoldedSend send_folded(T value) const
    {
        if (!m_state)
            return FoldedSend::Closed;
        std::function<void()> waiter;
        {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->receiver_alive || m_state->closed)
                return FoldedSend::Closed;
            if (!m_state->items.empty())
                return FoldedSend::Folded;
            m_state->items.push_back(std::move(value));
            waiter = m_state->take_waiter_if_ready();
        }
        m_state->ready.notify_one();
        if (waiter)
            waiter();
        return FoldedSend::Queued;
    }

    // Closes the queue for every sender at once; the receiver still gets what
    // was queued before.
    void close() const
    {
        if (m_state)
            close_state(*m_state);
    }

    // Drops this sender early, as its destructor would; the queue closes when
    // it was the last one.
    void reset() { release(); }

    // True once nothing sent from here can arrive any more: the queue was
    // closed or the receiver is gone.
    bool is_closed() const
    {
        if (!m_state)
            return true;
        std::lock_guard lock(m_state->mutex);
        return m_state->closed || !m_state->receiver_alive;
    }

    // True when both send into the same queue.
    bool same_queue(Sender const& other) const { return m_state && m_state == other.m_state; }

    // False once the receiver is gone, whether or not the queue was closed.
    bool receiver_alive() const
    {
        if (!m_state)
            return false;
        std::lock_guard lock(m_state->mutex);
        return m_state->receiver_alive;
    }

private:
    friend class Receiver<T>;
    template<typename U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel();

    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state)
        : m_state(std::move(state))
    {
        retain();
    }

    // Adds to the queue under its lock, then wakes the receiver once.
    template<typename Add>
    bool queue(Add add) const
    {
        if (!m_state)
            return false;
        std::function<void()> waiter;
        {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->receiver_alive || m_state->closed)
                return false;
            add(m_state->items);
            waiter = m_state->take_waiter_if_ready();
        }
        m_state->ready.notify_one();
        if (waiter)
            waiter();
        return true;
    }

    static void close_state(detail::ChannelState<T>& state)
    {
        std::function<void()> waiter;
        std::function<void()> close_waiter;
        {
            std::lock_guard lock(state.mutex);
            state.closed = true;
            waiter = state.take_waiter_if_ready();
            close_waiter = std::exchange(state.close_waiter, nullptr);
        }
        state.ready.notify_all();
        if (waiter)
            waiter();
        if (close_waiter)
            close_waiter();
    }

    void retain()
    {
        if (!m_state)
            return;
        std::lock_guard lock(m_state->mutex);
        ++m_state->senders;
    }

    void release()
    {
        if (!m_state)
            return;
        bool last = false;
        {
            std::lock_guard lock(m_state->mutex);
            last = --m_state->senders == 0;
        }
        if (last)
            close_state(*m_state);
        m_state.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> m_state;
};

template<typename T>
class Receiver {
public:
    Receiver() = default;
    Receiver(Receiver const&) = delete;
    Receiver& operator=(Receiver const&) = delete;
    Receiver(Receiver&& other) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept
    {
        if (this != &other) {
            release();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    ~Receiver() { release(); }

    explicit operator bool() const { return m_state != nullptr; }

    // The oldest value, or nothing when the queue is empty right now.
    std::optional<T> try_receive()
    {
        if (!m_state)
            return std::nullopt;
        std::lock_guard lock(m_state->mutex);
        return pop_locked();
    }

    // Everything queued at this moment, in order, without waiting.
    std::vector<T> drain()
    {
        std::vector<T> out;
        if (!m_state)
            return out;
        std::lock_guard lock(m_state->mutex);
        out.reserve(m_state->items.size());
        while (!m_state->items.empty()) {
            out.push_back(std::move(m_state->items.front()));
            m_state->items.pop_front();
        }
        return out;
    }

    // Waits for the next value; none once the queue is closed and empty.
    std::optional<T> receive()
    {
        if (!m_state)
            return std::nullopt;
        std::unique_lock lock(m_state->mutex);
        m_state->ready.wait(lock, [&] { return !m_state->items.empty() || m_state->closed; });
        return pop_locked();
    }

    // Waits up to the time-out for a value and returns early when the queue
    // closes. For workers and tests; a UI thread polls instead.
    template<typename Rep, typename Period>
    std::optional<T> receive_for(std::chrono::duration<Rep, Period> timeout)
    {
        if (!m_state)
            return std::nullopt;
        std::unique_lock lock(m_state->mutex);
        m_state->ready.wait_for(lock, timeout, [&] { return !m_state->items.empty() || m_state->closed; });
        return pop_locked();
    }

    // True once the queue is closed and nothing is left in it.
    bool is_finished() const
    {
        if (!m_state)
            return true;
        std::lock_guard lock(m_state->mutex);
        return m_state->closed && m_state->items.empty();
    }

    // Registers a one-shot callback that runs as soon as a value is queued or
    // the queue closes (at once when that is already the case). It runs on the
    // thread that made the queue ready, outside the lock, and must not block.
    // A later registration replaces an earlier one that has not run.
    void notify_when_ready(std::function<void()> callback)
    {
        if (!m_state)
            return;
        std::function<void()> now;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->waiter = std::move(callback);
            now = m_state->take_waiter_if_ready();
        }
        if (now)
            now();
    }

    void cancel_notification()
    {
        if (!m_state)
            return;
        std::lock_guard lock(m_state->mutex);
        m_state->waiter = nullptr;
    }

    // True once the queue is closed, whether or not values are left in it.
    bool is_closed() const
    {
        if (!m_state)
            return true;
        std::lock_guard lock(m_state->mutex);
        return m_state->closed;
    }

    // Registers a one-shot callback for the moment the queue closes (at once
    // when it is closed already); values arriving do not trigger it.
    void notify_when_closed(std::function<void()> callback)
    {
        if (!m_state)
            return;
        {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->closed) {
                m_state->close_waiter = std::move(callback);
                return;
            }
        }
        callback();
    }

    // The desktop module's earlier spellings, kept so that its callers need
    // not change with the move to one queue. Note that closed() means
    // is_finished(): nothing is left, not merely "closed".
    std::optional<T> try_recv() { return try_receive(); }
    std::optional<T> recv_for(std::chrono::milliseconds timeout) { return receive_for(timeout); }
    bool closed() const { return is_finished(); }

private:
    template<typename U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel();

    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state)
        : m_state(std::move(state))
    {
    }

    std::optional<T> pop_locked()
    {
        if (m_state->items.empty())
            return std::nullopt;
        std::optional<T> value(std::move(m_state->items.front()));
        m_state->items.pop_front();
        return value;
    }

    void release()
    {
        if (!m_state)
            return;
        std::deque<T> orphaned;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->receiver_alive = false;
            m_state->waiter = nullptr;
            m_state->close_waiter = nullptr;
            orphaned.swap(m_state->items);
        }
        // The orphaned values are destroyed here, outside the lock, because
        // their destructors may release senders of this very queue.
        m_state.reset();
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
