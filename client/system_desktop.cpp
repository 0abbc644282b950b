#include "client/system_desktop.h"

#include "client/desktop_queues.h"
#include "client/token_hand_over.h"
#include "desktop/login_listener.h"
#include "desktop/single_instance.h"
#include "log/log.h"

namespace client {

namespace {

desktop::RepaintRequest repaint_of(std::shared_ptr<app::GuiContext> gui)
{
    return [gui = std::move(gui)] {
        if (gui)
            gui->request_repaint();
    };
}

}

SystemDesktop::SystemDesktop(desktop::DesktopServices services, std::optional<desktop::Fd> listener,
    desktop::TrayPicture tray_picture, desktop::RepaintRequest repaint)
    : m_services(std::move(services))
    , m_tokens(m_services.secrets)
    , m_listener(std::move(listener))
    , m_tray_picture(std::move(tray_picture))
    , m_repaint(std::move(repaint))
{
}

app::Config SystemDesktop::load_config()
{
    return app::Config::load();
}

void SystemDesktop::save_config(app::Config const& config)
{
    if (auto saved = config.save(); !saved)
        logging::logger(logging::config).warn("could not save the settings: {}", saved.error());
}

util::Expected<void, std::string> SystemDesktop::start_token_loader(app::StoredTokenSender sender,
    std::shared_ptr<app::GuiContext> gui)
{
    auto hand_over = std::make_shared<TokenHandOver>(std::move(sender), repaint_of(gui));
    auto receiver = m_tokens.load([hand_over] { hand_over->answered(); });
    if (!receiver)
        return util::unexpected(receiver.error());
    hand_over->receive_from(std::move(*receiver));
    return {};
}

void SystemDesktop::save_token(std::string token)
{
    m_tokens.save(std::move(token));
}

void SystemDesktop::delete_token()
{
    m_tokens.erase();
}

std::unique_ptr<app::ShowRequests> SystemDesktop::spawn_instance_listener(std::shared_ptr<app::GuiContext> gui)
{
    auto requests = desktop::spawn_instance_listener(m_listener, repaint_of(std::move(gui)));
    if (!requests) {
        logging::logger(logging::single).error("{}", requests.error());
        m_instance_failure = requests.error();
        return nullptr;
    }
    return std::make_unique<InstanceShowRequests>(std::move(*requests));
}

bool SystemDesktop::autostart_enabled()
{
    return m_services.launcher->autostart_enabled();
}

bool SystemDesktop::set_autostart(app::AutostartChoice choice)
{
    return m_services.launcher->set_autostart(
        choice == app::AutostartChoice::On ? desktop::Autostart::Enabled : desktop::Autostart::Disabled);
}

std::unique_ptr<app::Tray> SystemDesktop::create_tray(std::shared_ptr<app::GuiContext> gui)
{
    if (!m_services.tray)
        return nullptr;
    desktop::TrayOptions options;
    options.application_id = std::string(desktop::application_id);
    options.picture = m_tray_picture;
    options.repaint = repaint_of(std::move(gui));
    auto icon = m_services.tray(std::move(options));
    if (!icon) {
        // Most desktops without a panel have no watcher; that is no fault.
        logging::logger(logging::tray).info("no tray icon: {}", icon.error());
        return nullptr;
    }
    return std::make_unique<TrayOfIcon>(std::move(*icon));
}

util::Expected<std::unique_ptr<app::BrowserSignIn>, std::string> SystemDesktop::start_login_listener(
    std::shared_ptr<app::GuiContext> gui)
{
    auto listener = desktop::start_login_listener(repaint_of(std::move(gui)));
    if (!listener)
        return util::unexpected(listener.error());
    return std::unique_ptr<app::BrowserSignIn>(std::make_unique<LoopbackBrowserSignIn>(std::move(*listener)));
}

void SystemDesktop::open_url(std::string_view url)
{
    desktop::open_url(*m_services.links, url);
}

void SystemDesktop::show_toast(std::string title, std::string body, net::Sender<app::ShowWindow> on_click)
{
    if (!m_services.notifications)
        return;
    // The request is queued first and the window loop woken after, so the
    // frame it wakes sees the request; a window left idle would otherwise
    // not look until something else happened.
    m_services.notifications->show({ std::move(title), std::move(body) },
        [on_click = std::move(on_click), repaint = m_repaint] {
            if (on_click.send(app::ShowWindow {}))
                desktop::request_repaint(repaint);
        });
}

std::vector<std::filesystem::path> SystemDesktop::pick_files(std::string_view, std::optional<app::FileFilter>)
{
    logging::logger(logging::win).debug("file dialogs are not available in this build");
    return {};
}

std::optional<std::filesystem::path> SystemDesktop::pick_file(std::string_view, std::optional<app::FileFilter>)
{
    logging::logger(logging::win).debug("file dialogs are not available in this build");
    return std::nullopt;
}

std::optional<std::filesystem::path> SystemDesktop::pick_save_path(std::string_view, std::string_view)
{
    logging::logger(logging::win).debug("file dialogs are not available in this build");
    return std::nullopt;
}

}
