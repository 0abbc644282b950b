#pragma once

// Everything App::create needs from outside the App: the GUI context, the
// desktop layer, the call subsystem, the clock, how the network client and
// threads are started. The window shell fills it with the real services;
// tests fill it with fakes.

#include "app/call_facade.h"
#include "app/clock.h"
#include "app/desktop_services.h"
#include "app/gui.h"
#include "app/net_link.h"
#include "util/expected.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace app {

using NetStarter = std::function<std::unique_ptr<NetLink>(std::shared_ptr<GuiContext>)>;

// Starts a named background thread that runs the body and ends with it; an
// error text when the thread could not be started.
using ThreadSpawner = std::function<util::Expected<void, std::string>(std::string name, std::function<void()> body)>;

// Installs a handler for graphics device errors that nobody else caught.
using GraphicsErrorHook = std::function<void(std::function<void(std::string_view)> handler)>;

struct AppServices {
    std::shared_ptr<GuiContext> gui;
    std::shared_ptr<DesktopServices> desktop;
    std::shared_ptr<CallFacade> calls;
    std::shared_ptr<Clock> clock;
    NetStarter start_net;
    ThreadSpawner spawn_thread;
    // Empty when no GPU renderer is in use.
    GraphicsErrorHook graphics_error_hook;
};

// Starts a detached std::thread with the given name.
util::Expected<void, std::string> spawn_detached_thread(std::string name, std::function<void()> body);

}
