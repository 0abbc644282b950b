#include "desktop/bus_thread.h"

#include "desktop/session_bus.h"
#include "util/thread_name.h"

#include <fmt/format.h>

#include <system_error>

namespace desktop {

util::Expected<void, std::string> BusThread::open()
{
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    // The connection delivers its own signals on the context it was made on.
    auto bus = on_context([] { return open_private_session_bus(); });
    if (!bus)
        return util::unexpected(bus.error());
    m_bus = *bus;
    return {};
}

util::Expected<void, std::string> BusThread::start(std::string_view name, std::string_view what,
    std::function<void()> first)
{
    try {
        m_thread = std::thread([this, name = std::string(name), first = std::move(first)] {
            util::set_thread_name(name);
            g_main_context_push_thread_default(m_context);
            if (first)
                first();
            g_main_loop_run(m_loop);
            g_main_context_pop_thread_default(m_context);
        });
    } catch (std::system_error const& error) {
        return util::unexpected(fmt::format("could not start the {} thread: {}", what, error.what()));
    }
    return {};
}

void BusThread::stop(std::function<void()> const& release)
{
    if (m_thread.joinable()) {
        g_main_loop_quit(m_loop);
        m_thread.join();
    }
    if (m_context)
        g_main_context_push_thread_default(m_context);
    if (release)
        release();
    if (m_bus) {
        // Closing the connection ends everything still registered on it
        // (a bus name it owns is given up).
        g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
        // The close's own sources run before the connection goes.
        while (g_main_context_iteration(m_context, FALSE)) { }
        g_object_unref(m_bus);
        m_bus = nullptr;
    }
    if (m_context) {
        // Lets the sources of cancelled calls, subscriptions and
        // registrations go.
        while (g_main_context_iteration(m_context, FALSE)) { }
        g_main_context_pop_thread_default(m_context);
    }
    if (m_loop)
        g_main_loop_unref(m_loop);
    m_loop = nullptr;
    if (m_context)
        g_main_context_unref(m_context);
    m_context = nullptr;
}

}
