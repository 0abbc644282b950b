/*
 * Carries out the App's desktop requests by passing them to the service objects it was given or to
 * the desktop library, and turns the results into the App's own types. Background work reports
 * back through a repaint callback: work started with a GUI context wakes that context, while
 * toasts and file dialogs use the callback from the constructor. The optional parts (tray,
 * notifications and dialogs) fall back to null, to doing nothing or to an empty list.
 */
#include "client/system_desktop.h"

#include "client/desktop_queues.h"
#include "client/parent_window.h"
#include "client/portal_dialogs.h"
#include "client/token_hand_over.h"
#include "desktop/login_listener.h"
#include "desktop/single_instance.h"
#include "log/log.h"

namespace client {

namespace {

// The callback shares ownership of the context, so the context lives at least as long as whoever
// holds the callback. With a null context the callback does nothing.
desktop::RepaintRequest repaint_of(std::shared_ptr<app::GuiContext> gui)
{
    return [gui = std::move(gui)] {
        if (gui)
            gui->request_repaint();
    };
}

}

// m_services is declared before m_tokens and so is initialised first; the secrets are read from
// the member because the parameter has been moved from by then.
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

// A failed write is only logged; the caller is not told.
void SystemDesktop::save_config(app::Config const& config)
{
    if (auto saved = config.save(); !saved)
        logging::logger(logging::config).warn("could not save the settings: {}", saved.error());
}

util::Expected<void, std::string> SystemDesktop::start_token_loader(app::StoredTokenSender sender,
    std::shared_ptr<app::GuiContext> gui)
{
    // Made before the load because the callback needs it and may run before load() returns. The
    // callback's own reference keeps the hand-over alive after this function ends.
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

// On failure the error is kept for instance_listener_failure(), since the null result alone does
// not say what went wrong.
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

// Null means there is no tray icon, either because the services hold no tray factory or because
// making the icon failed.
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
            // The loop is woken only if the request was accepted; after a failed send there is
            // nothing for a frame to pick up.
            if (on_click.send(app::ShowWindow {}))
                desktop::request_repaint(repaint);
        });
}

// Connects on first use and tries only once: a failure is remembered, and later calls return null
// without another attempt or another log line.
desktop::FileChooser* SystemDesktop::chooser()
{
    if (!m_chooser && !m_chooser_failure) {
        auto chooser = desktop::portal_file_chooser();
        if (chooser)
            m_chooser = std::move(*chooser);
        else {
            logging::logger(logging::win).warn("no file dialogs: {}", chooser.error());
            m_chooser_failure = chooser.error();
        }
    }
    return m_chooser.get();
}

void SystemDesktop::show_file_dialog(app::FileDialogRequest request, std::uint64_t id,
    net::Sender<app::FileDialogReply> replies)
{
    show_portal_dialog(chooser(), portal_dialog_options(std::move(request), portal_parent_window()), id,
        std::move(replies), m_repaint);
}

// Blocks the calling thread. A missing chooser, a timeout and a failed outcome all give an empty
// list, so callers cannot tell them apart.
std::vector<std::filesystem::path> SystemDesktop::wait_for_dialog(desktop::FileDialogOptions options)
{
    auto* dialogs = chooser();
    if (!dialogs)
        return {};
    auto [tx, rx] = net::make_channel<desktop::FileDialogOutcome>();
    // The callback owns the sending end and refers to nothing on this stack frame, so it may still
    // run after the wait has given up.
    dialogs->show(std::move(options), [tx = std::move(tx)](desktop::FileDialogOutcome outcome) {
        tx.send(std::move(outcome));
    });
    // A portal that never answers must not keep the window frozen for good.
    auto outcome = rx.receive_for(std::chrono::minutes(5));
    // The first test catches a wait that ended without an answer, the second an answer that
    // carries no paths.
    if (!outcome || !*outcome)
        return {};
    return std::move(**outcome);
}

std::vector<std::filesystem::path> SystemDesktop::pick_files(std::string_view title, std::optional<app::FileFilter> filter)
{
    return wait_for_dialog(portal_dialog_options({ app::FileDialogKind::OpenMany, std::string(title), std::move(filter), {} }, portal_parent_window()));
}

std::optional<std::filesystem::path> SystemDesktop::pick_file(std::string_view title, std::optional<app::FileFilter> filter)
{
    auto paths = wait_for_dialog(portal_dialog_options({ app::FileDialogKind::OpenOne, std::string(title), std::move(filter), {} }, portal_parent_window()));
    if (paths.empty())
        return std::nullopt;
    return paths.front();
}

std::optional<std::filesystem::path> SystemDesktop::pick_save_path(std::string_view title, std::string_view default_name)
{
    auto paths = wait_for_dialog(
        portal_dialog_options({ app::FileDialogKind::Save, std::string(title), std::nullopt, std::string(default_name) }, portal_parent_window()));
    if (paths.empty())
        return std::nullopt;
    return paths.front();
}

}
