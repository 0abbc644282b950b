#pragma once

// An in-memory WebSocket transport for the live-session tests: the test
// decides how each connection attempt ends, sees every frame the session
// writes, and feeds frames, closes and errors to the session.

#include "net/ws_transport.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace nettest {

class FakeConnection;

struct ConnectPlan {
    // Empty: the attempt succeeds.
    std::optional<net::ConnectFailure> failure;
    // Writes fail once this many frames were written (the opening messages
    // included); none: they never fail.
    std::optional<std::size_t> fail_writes_after;
};

class FakeWs final : public net::WsConnector {
public:
    void connect(std::string url, std::chrono::milliseconds timeout, net::ConnectCallback) override;

    // How the next attempts end; attempts beyond the plan succeed.
    void plan(ConnectPlan);
    // Makes every later attempt fail with this message.
    void fail_all(std::string message);
    void succeed_again();

    std::size_t attempts() const;
    std::vector<std::string> urls() const;
    // The connection of the n-th successful attempt (0-based), waiting for it.
    std::shared_ptr<FakeConnection> connection(std::size_t index, std::chrono::milliseconds wait = std::chrono::seconds(5));

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<ConnectPlan> m_plans;
    std::optional<std::string> m_fail_all;
    std::vector<std::string> m_urls;
    std::vector<std::shared_ptr<FakeConnection>> m_connections;
};

class FakeConnection : public std::enable_shared_from_this<FakeConnection> {
public:
    explicit FakeConnection(std::optional<std::size_t> fail_writes_after)
        : m_fail_writes_after(fail_writes_after)
    {
    }

    // What the service side does.
    void push_text(std::string);
    void push_binary(std::string);
    void push_close();
    void push_error(std::string);
    // While held, pushed frames wait; releasing hands them over in order.
    void hold();
    void release();
    // How the write with that index (0 is the first) completes: after a
    // delay, or never (a connection that accepts no more data).
    void delay_write(std::size_t index, std::chrono::milliseconds delay);
    void stall_write(std::size_t index);
    // Ends the stalled writes with an error, as a transport does with the
    // writes in flight when the connection goes.
    void fail_stalled_writes(std::string message);
    // Waits until at least n writes were started; false when they were not.
    bool writes_started(std::size_t at_least, std::chrono::milliseconds wait = std::chrono::seconds(5));

    // Waits until at least n frames were written; returns what was written.
    std::vector<std::string> written(std::size_t at_least = 0, std::chrono::milliseconds wait = std::chrono::seconds(5));
    // For each written frame, how many frames the session had been handed
    // before it.
    std::vector<std::size_t> delivered_before_writes() const;
    // Waits until the session was handed at least n frames.
    bool wait_delivered(std::size_t n, std::chrono::milliseconds wait = std::chrono::seconds(5));
    bool closed_by_client() const;
    bool dropped() const;

    // The session's side, through the adapter below.
    void read(net::WsConnection::ReadCallback);
    void write(std::string, net::WsConnection::WriteCallback);
    void close();
    void drop();

private:
    void deliver_locked(std::unique_lock<std::mutex>&);
    void complete_write(std::string, net::WsConnection::WriteCallback);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<util::Expected<net::WsFrame, std::string>> m_incoming;
    net::WsConnection::ReadCallback m_reader;
    std::vector<std::string> m_written;
    std::vector<std::size_t> m_delivered_before;
    std::size_t m_delivered { 0 };
    std::optional<std::size_t> m_fail_writes_after;
    // Planned writes: a delay, or none for a write that never completes.
    std::map<std::size_t, std::optional<std::chrono::milliseconds>> m_write_plan;
    std::size_t m_writes_started { 0 };
    std::vector<net::WsConnection::WriteCallback> m_stalled;
    bool m_closed_by_client { false };
    bool m_dropped { false };
    bool m_held { false };
};

}
