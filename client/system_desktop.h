#pragma once

// The App's desktop services over this system's implementations: config.json
// in the XDG configuration folder, the session token in the Secret Service,
// the single-instance listener this process claimed, the autostart entry,
// the browser sign-in listener, xdg-open, desktop notifications and the
// StatusNotifierItem tray icon, and the file dialogs of the desktop portal.

#include "app/desktop_services.h"
#include "desktop/file_chooser.h"
#include "desktop/repaint.h"
#include "desktop/services.h"
#include "desktop/socket.h"
#include "desktop/token_store.h"

#include <memory>
#include <optional>
#include <string>

namespace client {

class SystemDesktop final : public app::DesktopServices {
public:
    // `listener` is the single-instance listener claimed at start, if any.
    // `tray_picture` is the tray icon's picture. `repaint` wakes the window
    // loop when a notification is clicked, so that an idle window comes
    // forward at once.
    SystemDesktop(desktop::DesktopServices services, std::optional<desktop::Fd> listener,
        desktop::TrayPicture tray_picture = {}, desktop::RepaintRequest repaint = {});

    app::Config load_config() override;
    void save_config(app::Config const& config) override;
    util::Expected<void, std::string> start_token_loader(app::StoredTokenSender sender,
        std::shared_ptr<app::GuiContext> gui) override;
    void save_token(std::string token) override;
    void delete_token() override;
    std::unique_ptr<app::ShowRequests> spawn_instance_listener(std::shared_ptr<app::GuiContext> gui) override;
    bool autostart_enabled() override;
    bool set_autostart(app::AutostartChoice choice) override;
    std::unique_ptr<app::Tray> create_tray(std::shared_ptr<app::GuiContext> gui) override;
    util::Expected<std::unique_ptr<app::BrowserSignIn>, std::string> start_login_listener(
        std::shared_ptr<app::GuiContext> gui) override;
    void open_url(std::string_view url) override;
    void show_toast(std::string title, std::string body, net::Sender<app::ShowWindow> on_click) override;
    std::vector<std::filesystem::path> pick_files(std::string_view title, std::optional<app::FileFilter> filter) override;
    std::optional<std::filesystem::path> pick_file(std::string_view title, std::optional<app::FileFilter> filter) override;
    std::optional<std::filesystem::path> pick_save_path(std::string_view title, std::string_view default_name) override;
    void show_file_dialog(app::FileDialogRequest request, std::uint64_t id,
        net::Sender<app::FileDialogReply> replies) override;

    // The instance listener's thread could not be started. Start-up cannot
    // go on then: a later copy would find the port taken and quit, asking a
    // window to show that never hears it.
    std::optional<std::string> const& instance_listener_failure() const { return m_instance_failure; }

private:
    desktop::DesktopServices m_services;
    desktop::TokenStore m_tokens;
    std::optional<desktop::Fd> m_listener;
    std::optional<std::string> m_instance_failure;
    desktop::TrayPicture m_tray_picture;
    desktop::RepaintRequest m_repaint;
    // Connected with the first dialog; none when there is no session bus.
    std::unique_ptr<desktop::FileChooser> m_chooser;
    std::optional<std::string> m_chooser_failure;

    desktop::FileChooser* chooser();
    // Waits for one dialog; the blocking form the data exports use.
    std::vector<std::filesystem::path> wait_for_dialog(desktop::FileDialogOptions options);
};

}
