/*
 * Plays the far end of a WebSocket in memory. A connection attempt takes its outcome from the
 * queued plans and answers from a detached thread; on success the client gets an adapter and the
 * test gets the shared connection behind it. Pushed frames queue until the client has a read
 * pending, while client writes are recorded, delayed, stalled or failed as planned. State sits
 * behind a mutex in both classes, and client callbacks run with it released so that they can call
 * back in.
 */
#include "support/fake_ws.h"

#include <thread>

namespace nettest {

namespace {

// The client owns this object, while the connection is shared with the test. Destroying it marks
// the connection dropped, yet the test can still inspect what was written.
class Adapter final : public net::WsConnection {
public:
    explicit Adapter(std::shared_ptr<FakeConnection> connection)
        : m_connection(std::move(connection))
    {
    }
    ~Adapter() override { m_connection->drop(); }
    void read(ReadCallback callback) override { m_connection->read(std::move(callback)); }
    void write_text(std::string text, WriteCallback callback) override { m_connection->write(std::move(text), std::move(callback)); }
    void close() override { m_connection->close(); }

private:
    std::shared_ptr<FakeConnection> m_connection;
};

}

void FakeWs::connect(std::string url, std::chrono::milliseconds, net::ConnectCallback callback)
{
    ConnectPlan plan;
    {
        std::lock_guard lock(m_mutex);
        m_urls.push_back(url);
        // A blanket failure wins over the queue and takes nothing from it: a plan queued before
        // fail_all is still there for the first attempt after succeed_again.
        if (m_fail_all) {
            plan.failure = net::ConnectFailure { net::ConnectFailure::Kind::Failed, *m_fail_all };
        } else if (!m_plans.empty()) {
            plan = m_plans.front();
            m_plans.pop_front();
        }
    }
    // Answer from another thread, as a real transport would.
    std::thread([this, plan, callback = std::move(callback)]() mutable {
        if (plan.failure) {
            // Called before the lock is taken, so the callback may start another attempt at once.
            callback(util::unexpected(*plan.failure));
            std::lock_guard lock(m_mutex);
            m_changed.notify_all();
            return;
        }
        auto connection = std::make_shared<FakeConnection>(plan.fail_writes_after);
        {
            std::lock_guard lock(m_mutex);
            // Failed attempts add nothing here, so after one failure and one success the success
            // has index 0. The connection is published before the client's callback runs; a test
            // may push frames that early, and they wait for the first read.
            m_connections.push_back(connection);
            m_changed.notify_all();
        }
        callback(std::unique_ptr<net::WsConnection>(new Adapter(connection)));
    }).detach();
}

void FakeWs::plan(ConnectPlan plan)
{
    std::lock_guard lock(m_mutex);
    m_plans.push_back(std::move(plan));
}

void FakeWs::fail_all(std::string message)
{
    std::lock_guard lock(m_mutex);
    m_fail_all = std::move(message);
}

void FakeWs::succeed_again()
{
    std::lock_guard lock(m_mutex);
    m_fail_all.reset();
}

std::size_t FakeWs::attempts() const
{
    std::lock_guard lock(m_mutex);
    return m_urls.size();
}

std::vector<std::string> FakeWs::urls() const
{
    std::lock_guard lock(m_mutex);
    return m_urls;
}

std::shared_ptr<FakeConnection> FakeWs::connection(std::size_t index, std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, wait, [&] { return m_connections.size() > index; });
    // Null when the wait ran out before that many attempts had succeeded.
    return m_connections.size() > index ? m_connections[index] : nullptr;
}

// Hands over at most one frame per pending read. The caller holds the lock on entry and again on
// return, but it is released while the reader runs, so state may have changed by then.
void FakeConnection::deliver_locked(std::unique_lock<std::mutex>& lock)
{
    if (!m_reader || m_incoming.empty() || m_held)
        return;
    // The reader is taken out before it is called, because it will often call read() again from
    // inside. That stores a new reader and re-enters this function, which is how a queue of three
    // frames empties from a single release().
    auto reader = std::move(m_reader);
    m_reader = nullptr;
    auto item = std::move(m_incoming.front());
    m_incoming.pop_front();
    // Counted before the reader runs, so a write made from inside the reader for the first frame
    // is recorded with 1 delivered frame, not 0.
    ++m_delivered;
    m_changed.notify_all();
    lock.unlock();
    reader(std::move(item));
    lock.lock();
}

void FakeConnection::push_text(std::string text)
{
    std::unique_lock lock(m_mutex);
    m_incoming.push_back(net::WsFrame { net::FrameKind::Text, std::move(text) });
    deliver_locked(lock);
}

void FakeConnection::push_binary(std::string bytes)
{
    std::unique_lock lock(m_mutex);
    m_incoming.push_back(net::WsFrame { net::FrameKind::Binary, std::move(bytes) });
    deliver_locked(lock);
}

void FakeConnection::push_close()
{
    std::unique_lock lock(m_mutex);
    m_incoming.push_back(net::WsFrame { net::FrameKind::Closed, {} });
    deliver_locked(lock);
}

void FakeConnection::push_error(std::string message)
{
    std::unique_lock lock(m_mutex);
    // Errors and closes use the same queue as data, so the client sees them after the frames
    // pushed earlier.
    m_incoming.push_back(util::unexpected(std::move(message)));
    deliver_locked(lock);
}

void FakeConnection::hold()
{
    std::lock_guard lock(m_mutex);
    m_held = true;
}

void FakeConnection::release()
{
    std::unique_lock lock(m_mutex);
    m_held = false;
    deliver_locked(lock);
}

std::vector<std::string> FakeConnection::written(std::size_t at_least, std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    // The wait's result is ignored: on a timeout the caller gets the shorter list and has to check
    // its size.
    m_changed.wait_for(lock, wait, [&] { return m_written.size() >= at_least; });
    return m_written;
}

std::vector<std::size_t> FakeConnection::delivered_before_writes() const
{
    std::lock_guard lock(m_mutex);
    return m_delivered_before;
}

bool FakeConnection::closed_by_client() const
{
    std::lock_guard lock(m_mutex);
    return m_closed_by_client;
}

bool FakeConnection::dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

bool FakeConnection::wait_delivered(std::size_t n, std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, wait, [&] { return m_delivered >= n; });
}

void FakeConnection::read(net::WsConnection::ReadCallback callback)
{
    std::unique_lock lock(m_mutex);
    m_reader = std::move(callback);
    deliver_locked(lock);
}

void FakeConnection::delay_write(std::size_t index, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_write_plan[index] = delay;
}

void FakeConnection::stall_write(std::size_t index)
{
    std::lock_guard lock(m_mutex);
    m_write_plan[index] = std::nullopt;
}

void FakeConnection::fail_stalled_writes(std::string message)
{
    std::vector<net::WsConnection::WriteCallback> stalled;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out under the lock and called after it is released, so a callback can write
        // again. Writes that stall later land in the emptied member, not in this batch.
        stalled.swap(m_stalled);
    }
    for (auto& callback : stalled)
        callback(util::unexpected(message));
}

bool FakeConnection::writes_started(std::size_t at_least, std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, wait, [&] { return m_writes_started >= at_least; });
}

void FakeConnection::write(std::string text, net::WsConnection::WriteCallback callback)
{
    {
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
        // The index counts writes started, whatever becomes of them, so a stalled or failed write
        // still uses up its number. With stall_write(1), the second write is the one held back.
        auto planned = m_write_plan.find(m_writes_started++);
        if (planned != m_write_plan.end()) {
            if (!planned->second) {
                // Kept, never called: the write neither ends nor fails.
                m_stalled.push_back(std::move(callback));
                return;
            }
            // The thread holds a shared pointer, so the connection outlives the delay. Later
            // writes are not held up behind this one and may complete first; the written list is
            // in order of completion.
            std::thread([self = shared_from_this(), delay = *planned->second, text = std::move(text),
                            callback = std::move(callback)]() mutable {
                std::this_thread::sleep_for(delay);
                self->complete_write(std::move(text), std::move(callback));
            }).detach();
            return;
        }
    }
    complete_write(std::move(text), std::move(callback));
}

void FakeConnection::complete_write(std::string text, net::WsConnection::WriteCallback callback)
{
    bool fail;
    {
        std::lock_guard lock(m_mutex);
        // Decided on completion, not at the start, so a connection dropped during a delay fails
        // that write too. With a limit of 2, two frames are recorded and the third fails, since 2
        // >= 2.
        fail = m_dropped || (m_fail_writes_after && m_written.size() >= *m_fail_writes_after);
        if (!fail) {
            m_written.push_back(std::move(text));
            m_delivered_before.push_back(m_delivered);
        }
        m_changed.notify_all();
    }
    if (fail)
        callback(util::unexpected(std::string("broken pipe")));
    else
        callback({});
}

void FakeConnection::close()
{
    std::lock_guard lock(m_mutex);
    m_closed_by_client = true;
    m_changed.notify_all();
}

void FakeConnection::drop()
{
    std::lock_guard lock(m_mutex);
    m_dropped = true;
    // The pending read is discarded without being called, and frames pushed afterwards stay
    // queued.
    m_reader = nullptr;
    m_changed.notify_all();
}

}
