#pragma once

// What the App needs of the desktop layer: the settings file, the session
// token store, the single-instance listener, autostart, the tray, toasts,
// the browser sign-in listener, links and the native file dialogs. The
// freedesktop implementation lives with the window shell; tests use
// FakeDesktop.

#include "app/config.h"
#include "app/gui.h"
#include "desktop/repaint.h"
#include "desktop/tray_action.h"
#include "net/channel.h"
#include "util/expected.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Asks to show and focus the window: from a second start of the program,
// a click on a toast, or an incoming call.
using ShowWindow = desktop::ShowWindow;

using TrayAction = desktop::TrayAction;

class Tray {
public:
    virtual ~Tray() = default;
    // Every queued action taken at once: Quit when any Quit was queued, else
    // Show when any Show was, else nothing.
    virtual std::optional<TrayAction> poll_actions() = 0;
};

// A running browser sign-in: the loopback port the browser comes back to,
// and the token once it arrived. Dropping it stops the listener.
class BrowserSignIn {
public:
    virtual ~BrowserSignIn() = default;
    virtual std::uint16_t port() const = 0;
    // The attempt's random value that the service sends back with the token.
    virtual std::string state() const = 0;
    virtual std::optional<std::string> take_token() = 0;
};

// Show requests from a second start of the program, polled once per frame.
class ShowRequests {
public:
    virtual ~ShowRequests() = default;
    // True when one request was taken.
    virtual bool take_one() = 0;
};

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
    friend bool operator==(FileFilter const&, FileFilter const&) = default;
};

enum class FileDialogKind {
    OpenOne,
    OpenMany,
    Save,
};

struct FileDialogRequest {
    FileDialogKind kind { FileDialogKind::OpenOne };
    std::string title;
    std::optional<FileFilter> filter;
    // The name a save dialog proposes.
    std::string default_name;
};

// The answer of one dialog, numbered as it was asked: the chosen paths (none
// when cancelled), or the text saying why no dialog could be shown.
struct FileDialogReply {
    std::uint64_t id { 0 };
    util::Expected<std::vector<std::filesystem::path>, std::string> paths;
};

using StoredTokenSender = net::Sender<std::optional<std::string>>;

enum class AutostartChoice : std::uint8_t {
    Off,
    On,
};

class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // Missing, unreadable or invalid settings give the defaults.
    virtual Config load_config() = 0;
    // Failures are logged, not reported.
    virtual void save_config(Config const&) = 0;

    // Starts the thread that loads the stored session token and sends it
    // (none when there is none) once, then asks for a repaint.
    virtual util::Expected<void, std::string> start_token_loader(StoredTokenSender, std::shared_ptr<GuiContext>) = 0;
    virtual void save_token(std::string token) = 0;
    virtual void delete_token() = 0;

    // Starts the single-instance listener this process holds, if any.
    virtual std::unique_ptr<ShowRequests> spawn_instance_listener(std::shared_ptr<GuiContext>) = 0;

    virtual bool autostart_enabled() = 0;
    // Writes or removes the autostart entry; says whether it is present
    // afterwards, which is what a toggle should show.
    virtual bool set_autostart(AutostartChoice choice) = 0;

    // None when the icon cannot be built.
    virtual std::unique_ptr<Tray> create_tray(std::shared_ptr<GuiContext>) = 0;

    virtual util::Expected<std::unique_ptr<BrowserSignIn>, std::string> start_login_listener(std::shared_ptr<GuiContext>)
        = 0;

    virtual void open_url(std::string_view url) = 0;

    // Shows one desktop notification; a click sends ShowWindow on the
    // given queue. Failures are logged and otherwise ignored.
    virtual void show_toast(std::string title, std::string body, net::Sender<ShowWindow> on_click) = 0;

    // Shows a native file dialog without waiting for it: the reply goes to
    // `replies` once (followed by a repaint request), so a dialog that never
    // closes holds up nothing. The default answers at once through the
    // blocking dialogs below.
    virtual void show_file_dialog(FileDialogRequest request, std::uint64_t id, net::Sender<FileDialogReply> replies);

    // Native dialogs that block until closed. A cancelled dialog gives
    // nothing.
    virtual std::vector<std::filesystem::path> pick_files(std::string_view title, std::optional<FileFilter> filter) = 0;
    virtual std::optional<std::filesystem::path> pick_file(std::string_view title, std::optional<FileFilter> filter)
        = 0;
    virtual std::optional<std::filesystem::path> pick_save_path(std::string_view title, std::string_view default_name)
        = 0;
};

}
