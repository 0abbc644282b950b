#include "client/app_creator.h"

#include "app/app.h"
#include "call/calls.h"
#include "call/engine/engine.h"
#include "call/registry.h"
#include "client/app_window.h"
#include "client/shell_gui.h"
#include "client/system_desktop.h"
#include "client/tray_picture.h"
#include "client/x11_clipboard.h"
#include "desktop/color_scheme.h"
#include "desktop/config.h"
#include "log/log.h"
#include "net/partial_files.h"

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

// "system" follows the desktop's preference through the settings portal;
// without one it stays dark.
void follow_desktop_theme(ShellGui& gui, std::shared_ptr<ui::RepaintSignal> repaint)
{
    auto watcher = desktop::watch_color_scheme([repaint] {
        if (repaint)
            repaint->request_repaint();
    });
    if (!watcher) {
        logging::logger(logging::ui).info("the desktop's colour scheme is not followed: {}", watcher.error());
        return;
    }
    std::shared_ptr<desktop::ColorSchemeWatcher> shared = std::move(*watcher);
    gui.follow_system_theme([shared]() -> std::optional<app::SystemTheme> {
        auto scheme = shared->current();
        if (!scheme)
            return std::nullopt;
        return *scheme == desktop::ColorScheme::Light ? app::SystemTheme::Light : app::SystemTheme::Dark;
    });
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
        auto gui = std::make_shared<ShellGui>(creation.ctx, creation.repaint, sdl_clipboard_text,
            [] { return read_x11_clipboard_picture(); });
        follow_desktop_theme(*gui, creation.repaint);
        auto desktop = std::make_shared<SystemDesktop>(std::move(*pending->services), std::exchange(pending->listener, std::nullopt), tray_picture(),
            [gui] { gui->request_repaint(); });
        pending->services.reset();

        app::AppServices app_services;
        app_services.gui = gui;
        app_services.desktop = desktop;
        // Calls run over the process-wide registry, which the network
        // thread routes the call messages to.
        app_services.calls = std::make_shared<call::Calls>(
            call::CallsOptions { nullptr, gui, { engine::default_entry() }, call::speaker_tones() });
        // Downloads a kill cut short left their temporary files; the
        // record of them sits beside the config.
        if (auto config = desktop::config_path())
            net::keep_partial_record(config->parent_path() / "downloads-in-progress");
        net::NetOptions net_options;
        net_options.call_hooks = call::default_hooks();
        app_services.start_net = app::network_client_starter(std::move(net_options));
        auto app = app::App::create(std::move(app_services));
        if (desktop->instance_listener_failure()) {
            // The error itself was logged where it happened.
            return nullptr;
        }
        return std::make_unique<AppWindow>(std::move(app), std::move(gui));
    };
}

}
