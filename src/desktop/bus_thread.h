#pragma once

// A GLib main context of its own with a private session bus connection,
// run by one thread: the home of a desktop service that talks D-Bus (the
// tray, the colour-scheme watcher, the portal dialogs). What the service
// sets up inside `on_context` (signal subscriptions, exported objects,
// asynchronous calls) dispatches on this context, which only the thread
// runs, so the service's callbacks never run on the UI thread.

#include "util/expected.h"

#include <gio/gio.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace desktop {

class BusThread {
public:
    BusThread() = default;
    BusThread(BusThread const&) = delete;
    BusThread& operator=(BusThread const&) = delete;
    ~BusThread() { stop(); }

    // Makes the context and opens the bus connection.
    util::Expected<void, std::string> open();

    // Runs `setup` with the context as this thread's default.
    template<typename Setup>
    decltype(auto) on_context(Setup&& setup)
    {
        struct Pushed {
            GMainContext* context;
            ~Pushed() { g_main_context_pop_thread_default(context); }
        } pushed { m_context };
        g_main_context_push_thread_default(m_context);
        return std::forward<Setup>(setup)();
    }

    // Starts the thread named `name`; it runs `first` (if any) and then the
    // loop until `stop`. `what` names the thread in the error.
    util::Expected<void, std::string> start(std::string_view name, std::string_view what,
        std::function<void()> first = {});

    // Ends the loop and joins the thread; then, with the context as this
    // thread's default, runs `release` (to drop what the service
    // registered), closes the bus and lets the context's pending sources
    // go. Safe to call more than once and without `open`.
    void stop(std::function<void()> const& release = {});

    GMainContext* context() const { return m_context; }
    GDBusConnection* bus() const { return m_bus; }

private:
    GMainContext* m_context { nullptr };
    GMainLoop* m_loop { nullptr };
    GDBusConnection* m_bus { nullptr };
    std::thread m_thread;
};

}
