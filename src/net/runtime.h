#pragma once

// The asynchronous run time of the network thread: one io_context run by two
// worker threads ("moravine-net-io"). REST tasks and the live session are
// coroutines spawned on it.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "util/expected.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace net {

namespace asio = boost::asio;

class Runtime {
public:
    static constexpr int worker_count = 2;

    // Starts the worker threads, each named `thread_name`; fails with the
    // reason when one cannot start.
    static util::Expected<std::unique_ptr<Runtime>, std::string> create(std::string thread_name = "moravine-net-io");

    // Stops the workers, waits for them and destroys every task still pending.
    ~Runtime();
    Runtime(Runtime const&) = delete;
    Runtime& operator=(Runtime const&) = delete;

    asio::io_context& context() { return m_context; }
    asio::any_io_executor executor() { return m_context.get_executor(); }

private:
    Runtime();

    asio::io_context m_context;
    asio::executor_work_guard<asio::io_context::executor_type> m_guard;
    std::vector<std::thread> m_workers;
};

}
