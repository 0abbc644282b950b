#include "client/app_creator.h"

#include "app/app.h"
#include "client/app_window.h"
#include "client/shell_gui.h"
#include "client/system_desktop.h"
#include "client/tray_picture.h"
#include "log/log.h"

#include <SDL.h>

namespace client {

namespace {

std::optional<std::string> sdl_clipboard_text()
{
    if (!SDL_HasClipboardText())
        return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text)
        return std::nullopt;
    std::string copy(text);
    SDL_free(text);
    return copy;
}

// What the creator keeps until it runs: std::function wants a copyable
// callable, and the services and the listener can only be moved.
struct Pending {
    std::optional<desktop::DesktopServices> services;
    std::optional<desktop::Fd> listener;
};

}

AppFactory app_creator(desktop::DesktopServices services, std::optional<desktop::Fd> listener)
{
    auto pending = std::make_shared<Pending>(Pending { std::move(services), std::move(listener) });
    return [pending](ui::shell::CreationContext& creation) -> std::unique_ptr<ui::shell::Application> {
        if (!pending->services)
            return nullptr;
        auto gui = std::make_shared<ShellGui>(creation.ctx, creation.repaint, sdl_clipboard_text);
        auto desktop = std::make_shared<SystemDesktop>(std::move(*pending->services), std::exchange(pending->listener, std::nullopt), tray_picture(),
            [gui] { gui->request_repaint(); });
        pending->services.reset();

        app::AppServices app_services;
        app_services.gui = gui;
        app_services.desktop = desktop;
        app_services.start_net = app::network_client_starter({});
        auto app = app::App::create(std::move(app_services));
        if (desktop->instance_listener_failure()) {
            // The error itself was logged where it happened.
            return nullptr;
        }
        return std::make_unique<AppWindow>(std::move(app), std::move(gui));
    };
}

}
