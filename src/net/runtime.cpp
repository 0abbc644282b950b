/*
 * Runs one io_context on several worker threads: create starts them, the work guard keeps run from
 * returning while nothing is queued, and the destructor stops them.
 */
#include "net/runtime.h"

#include "util/thread_name.h"

#include <system_error>

namespace net {

Runtime::Runtime()
    : m_context(worker_count)
    , m_guard(asio::make_work_guard(m_context))
{
}

util::Expected<std::unique_ptr<Runtime>, std::string> Runtime::create(std::string thread_name)
{
    std::unique_ptr<Runtime> runtime(new Runtime());
    try {
        for (int i = 0; i < worker_count; ++i) {
            runtime->m_workers.emplace_back([context = &runtime->m_context, thread_name] {
                util::set_thread_name(thread_name);
                context->run();
            });
        }
    } catch (std::system_error const& error) {
        // Returning destroys the runtime, whose destructor stops and joins the workers already
        // started.
        return util::unexpected(std::string(error.what()));
    }
    return runtime;
}

Runtime::~Runtime()
{
    m_guard.reset();
    // Makes run return without working off the queue, so a join waits only for the handler in
    // progress.
    m_context.stop();
    for (auto& worker : m_workers) {
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else if (worker.joinable())
            worker.join();
    }
    // Destroying the context destroys every handler and coroutine frame still
    // queued, which ends the tasks that were running.
}

}
