#pragma once

// In-memory stand-ins for every service the App uses, so that the whole App
// runs headless in tests: a GUI context with scripted input and recorded
// window commands, a desktop layer with settings, token, tray and dialogs
// held in memory, a network link that records commands and replays events,
// and a clock that only moves when told. Each fake writes what it was asked
// to do into a shared journal, so a test can check the order of calls.

#include "app/clock.h"
#include "app/desktop_services.h"
#include "app/gui.h"
#include "app/net_link.h"
#include "app/services.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace app::testing {

// The calls the fakes saw, in order, as short texts ("install_fonts",
// "apply_theme system", ...). Thread-safe: the decoder thread uploads.
class Journal {
public:
    void add(std::string entry);
    std::vector<std::string> entries() const;
    // The entries that start with the prefix, in order.
    std::vector<std::string> matching(std::string_view prefix) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

class FakeTexture final : public Texture {
public:
    FakeTexture(std::string name, RgbaImage image, Mipmaps mipmaps)
        : Texture(std::move(name), image.width, image.height)
        , pixels(std::move(image.pixels))
        , mipmaps(mipmaps)
    {
    }
    std::vector<std::uint8_t> pixels;
    Mipmaps mipmaps;
};

class FakeGui final : public GuiContext {
public:
    explicit FakeGui(std::shared_ptr<Journal> journal = std::make_shared<Journal>())
        : journal(std::move(journal))
    {
    }

    void request_repaint() override { ++repaints; }
    double input_time() const override { return time; }
    void request_repaint_after(std::chrono::milliseconds delay) override;
    void send_viewport_command(ViewportCommand command) override;
    void request_attention(Attention attention) override;
    bool has_focus() const override { return focused; }
    bool window_focused() const override { return focused && !minimized; }
    bool close_requested() const override { return close_request; }
    bool escape_pressed() const override { return escape; }
    std::vector<std::filesystem::path> take_dropped_files() override { return std::exchange(dropped_files, {}); }
    SystemTheme system_theme() const override { return os_theme; }
    TextureHandle upload_texture(std::string name, RgbaImage image, Mipmaps mipmaps) override;
    std::vector<std::filesystem::path> clipboard_files() override { return clipboard_paths; }
    util::Expected<std::optional<RgbaImage>, std::string> clipboard_image() override
    {
        if (clipboard_error)
            return util::unexpected(*clipboard_error);
        return clipboard_picture;
    }
    void install_fonts() override { journal->add("install_fonts"); }
    void apply_theme(std::string_view name) override;
    void apply_visuals() override { journal->add("apply_visuals"); }
    std::uint8_t active_palette() const override { return palette; }
    void set_active_palette(std::uint8_t value) override { palette = value; }

    // Uploaded textures, in upload order (any thread).
    std::vector<std::shared_ptr<FakeTexture const>> uploads() const;

    std::shared_ptr<Journal> journal;
    std::atomic<int> repaints { 0 };
    double time { 0.0 };
    bool focused { true };
    bool minimized { false };
    bool close_request { false };
    bool escape { false };
    SystemTheme os_theme { SystemTheme::Dark };
    std::uint8_t palette { 0 };
    std::vector<std::filesystem::path> dropped_files;
    std::vector<std::filesystem::path> clipboard_paths;
    std::optional<RgbaImage> clipboard_picture;
    // When set, the clipboard holds a picture that cannot be read.
    std::optional<std::string> clipboard_error;
    std::vector<ViewportCommand> viewport_commands;
    std::vector<Attention> attention_requests;
    std::vector<std::chrono::milliseconds> delayed_repaints;

private:
    mutable std::mutex m_uploads_mutex;
    std::vector<std::shared_ptr<FakeTexture const>> m_uploads;
};

class FakeTray final : public Tray {
public:
    std::optional<TrayAction> poll_actions() override;
    std::vector<TrayAction> queued;
};

class FakeBrowserSignIn final : public BrowserSignIn {
public:
    explicit FakeBrowserSignIn(std::uint16_t port)
        : m_port(port)
    {
    }
    std::uint16_t port() const override { return m_port; }
    std::string state() const override { return "5e1f"; }
    std::optional<std::string> take_token() override { return std::exchange(token, std::nullopt); }
    std::optional<std::string> token;

private:
    std::uint16_t m_port;
};

class FakeShowRequests final : public ShowRequests {
public:
    bool take_one() override;
    int pending { 0 };
};

struct Toast {
    std::string title;
    std::string body;
};

struct DialogCall {
    std::string kind; // "files", "file" or "save".
    std::string title;
    std::optional<FileFilter> filter;
    std::string default_name;
};

class FakeDesktop final : public DesktopServices {
public:
    explicit FakeDesktop(std::shared_ptr<Journal> journal = std::make_shared<Journal>())
        : journal(std::move(journal))
    {
    }

    Config load_config() override;
    void save_config(Config const& config) override;
    util::Expected<void, std::string> start_token_loader(StoredTokenSender sender, std::shared_ptr<GuiContext>) override;
    void save_token(std::string token) override;
    void delete_token() override;
    std::unique_ptr<ShowRequests> spawn_instance_listener(std::shared_ptr<GuiContext>) override;
    bool autostart_enabled() override;
    bool set_autostart(AutostartChoice choice) override;
    std::unique_ptr<Tray> create_tray(std::shared_ptr<GuiContext>) override;
    util::Expected<std::unique_ptr<BrowserSignIn>, std::string> start_login_listener(std::shared_ptr<GuiContext>) override;
    void open_url(std::string_view url) override;
    void show_toast(std::string title, std::string body, net::Sender<ShowWindow> on_click) override;
    std::vector<std::filesystem::path> pick_files(std::string_view title, std::optional<FileFilter> filter) override;
    std::optional<std::filesystem::path> pick_file(std::string_view title, std::optional<FileFilter> filter) override;
    std::optional<std::filesystem::path> pick_save_path(std::string_view title, std::string_view default_name) override;
    void show_file_dialog(FileDialogRequest request, std::uint64_t id, net::Sender<FileDialogReply> replies) override;

    // With hold_dialogs, a dialog stays open until the test answers it.
    struct HeldDialog {
        FileDialogRequest request;
        std::uint64_t id { 0 };
        net::Sender<FileDialogReply> replies;
        void answer(util::Expected<std::vector<std::filesystem::path>, std::string> paths)
        {
            replies.send(FileDialogReply { id, std::move(paths) });
        }
    };
    bool hold_dialogs { false };
    std::vector<HeldDialog> held_dialogs;

    std::shared_ptr<Journal> journal;
    Config stored_config;
    std::vector<Config> saved_configs;
    // What the token loader thread would find; it "starts" unless refused.
    std::optional<std::string> stored_token;
    bool token_thread_fails { false };
    // Whether the loader answers at once or waits for deliver_token().
    bool token_arrives_at_once { true };
    std::optional<StoredTokenSender> token_sender;
    std::vector<std::string> saved_tokens;
    int token_deletions { 0 };
    // What the keyring holds after the saves and deletions so far.
    std::optional<std::string> keyring;
    bool autostart { false };
    // A write that fails leaves `autostart` as it was.
    bool autostart_write_fails { false };
    bool has_tray { true };
    bool login_listener_fails { false };
    std::vector<std::string> opened_urls;
    std::vector<Toast> toasts;
    std::vector<net::Sender<ShowWindow>> toast_senders;
    // Answers of the next dialogs, and what each dialog was asked.
    std::deque<std::vector<std::filesystem::path>> dialog_answers;
    std::vector<DialogCall> dialog_calls;
    // Set while the App runs, so tests can queue requests.
    FakeShowRequests* instance_requests { nullptr };
    FakeTray* tray { nullptr };
    FakeBrowserSignIn* browser_sign_in { nullptr };
};

// Records every command; events are queued by the test.
class RecordingNet final : public NetLink {
public:
    // How often the reconnect wait was cut short.
    int reconnect_wakeups { 0 };

public:
    void send(NetCommand command) override { commands.push_back(std::move(command)); }
    std::vector<net::NetEvent> take_events() override;
    void reconnect_now() override { ++reconnect_wakeups; }

    // The recorded commands of one alternative, in order.
    template<typename T>
    std::vector<T> sent() const
    {
        std::vector<T> found;
        for (auto const& command : commands) {
            if (auto const* value = std::get_if<T>(&command))
                found.push_back(*value);
        }
        return found;
    }
    // The REST requests of one kind, in order.
    template<typename T>
    std::vector<T> requests() const
    {
        std::vector<T> found;
        for (auto const& command : commands) {
            if (auto const* rest = std::get_if<Rest>(&command)) {
                if (auto const* value = std::get_if<T>(&rest->request))
                    found.push_back(*value);
            }
        }
        return found;
    }
    // The live-session messages of one kind, in order.
    template<typename T>
    std::vector<T> messages() const
    {
        std::vector<T> found;
        for (auto const& command : commands) {
            if (auto const* ws = std::get_if<net::command::Ws>(&command)) {
                if (auto const* value = std::get_if<T>(&ws->message))
                    found.push_back(*value);
            }
        }
        return found;
    }

    std::vector<NetCommand> commands;
    std::vector<net::NetEvent> events;
};

class ManualClock final : public Clock {
public:
    Instant now() const override { return instant; }
    std::chrono::system_clock::time_point wall_now() const override { return wall; }
    void advance(std::chrono::nanoseconds step)
    {
        instant += step;
        wall += std::chrono::duration_cast<std::chrono::system_clock::duration>(step);
    }

    Instant instant { std::chrono::seconds(1000) };
    std::chrono::system_clock::time_point wall { std::chrono::seconds(1'767'225'600) }; // 2026-01-01T00:00:00Z
};

// Everything a headless App needs, wired together with one journal.
struct Harness {
    Harness();

    AppServices services();

    std::shared_ptr<Journal> journal;
    std::shared_ptr<FakeGui> gui;
    std::shared_ptr<FakeDesktop> desktop;
    std::shared_ptr<ManualClock> clock;
    // The network link the App gets; owned by the App once it is built.
    RecordingNet* net { nullptr };
    // Refuses to start threads when set.
    bool threads_fail { false };
};

}
