#pragma once

// One user's window, headless, against the stand-in service: the real App
// with its network thread, the real views drawn by the UI core's harness,
// and a desktop layer that keeps settings and tokens in memory but runs the
// real browser sign-in listener and the real link checks. A test drives it
// like a user (click, type, press) and runs frames until what it waits for
// holds. Several clients may run side by side, one per account.
//
//     e2e::Client alice(service);
//     ASSERT_TRUE(alice.sign_in_as("alice"));
//     ASSERT_TRUE(alice.click("General"));
//     ASSERT_TRUE(alice.run_until([&] { return alice.app().joined_room; }));

#include "app/app.h"
#include "app/testing/fakes.h"
#include "call/call_types.h"
#include "client/x11_clipboard.h"
#include "desktop/fake_link_opener.h"
#include "desktop/file_chooser.h"
#include "support/test_service.h"
#include "ui/testing/harness.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace call {
class Registry;
}

namespace client {
class ShellGui;
}

namespace e2e {

using namespace std::chrono_literals;

class FrameRequests;

struct ClientOptions {
    ui::Vec2 size { 1180, 780 };
    // The settings the App starts with; base_url is the service's unless
    // given.
    std::string base_url;
    std::string last_email;
    std::string theme { "midnight" };
    // What the token store holds at start: the App tries it (restoring).
    std::optional<std::string> stored_token;
    // The call engine. When given, calls run through call control over a
    // registry of this client's own, which its network thread routes to;
    // without one they ring but never start an engine.
    call::EngineEntry call_engine;
    // File dialogs through the real portal code on the session bus (a test
    // runs on a private one with the stand-in portal) instead of the fake's
    // answers.
    bool portal_dialogs { false };
    // The clipboard the window offers: its text and its encoded picture
    // (client/x11_clipboard.h). Empty unless given.
    std::function<std::optional<std::string>()> clipboard_text;
    std::function<client::ClipboardBytesRead()> clipboard_picture;
    // Draws in place of the root view: a road through views that the root
    // view does not place yet.
    std::function<void(app::App&, ui::Ui&)> scene;
};

// The desktop layer of a test client. Everything but the browser sign-in
// listener and the link check is held in memory (see app::testing).
class TestDesktop final : public app::DesktopServices {
public:
    app::Config load_config() override { return fake.load_config(); }
    void save_config(app::Config const& config) override { fake.save_config(config); }
    util::Expected<void, std::string> start_token_loader(app::StoredTokenSender sender,
        std::shared_ptr<app::GuiContext> gui) override
    {
        return fake.start_token_loader(std::move(sender), std::move(gui));
    }
    void save_token(std::string token) override { fake.save_token(std::move(token)); }
    void delete_token() override { fake.delete_token(); }
    std::unique_ptr<app::ShowRequests> spawn_instance_listener(std::shared_ptr<app::GuiContext> gui) override
    {
        return fake.spawn_instance_listener(std::move(gui));
    }
    bool autostart_enabled() override { return fake.autostart_enabled(); }
    bool set_autostart(app::AutostartChoice choice) override { return fake.set_autostart(choice); }
    std::unique_ptr<app::Tray> create_tray(std::shared_ptr<app::GuiContext> gui) override
    {
        return fake.create_tray(std::move(gui));
    }
    // The real loopback listener.
    util::Expected<std::unique_ptr<app::BrowserSignIn>, std::string> start_login_listener(
        std::shared_ptr<app::GuiContext> gui) override;
    // Checked as the program checks it, then recorded instead of launched.
    void open_url(std::string_view url) override;
    void show_toast(std::string title, std::string body, net::Sender<app::ShowWindow> on_click) override
    {
        fake.show_toast(std::move(title), std::move(body), std::move(on_click));
    }
    std::vector<std::filesystem::path> pick_files(std::string_view title, std::optional<app::FileFilter> filter) override
    {
        return fake.pick_files(title, std::move(filter));
    }
    std::optional<std::filesystem::path> pick_file(std::string_view title, std::optional<app::FileFilter> filter) override
    {
        return fake.pick_file(title, std::move(filter));
    }
    std::optional<std::filesystem::path> pick_save_path(std::string_view title, std::string_view default_name) override
    {
        return fake.pick_save_path(title, default_name);
    }
    // Through the portal when the client has one, else the fake's answers.
    void show_file_dialog(app::FileDialogRequest request, std::uint64_t id,
        net::Sender<app::FileDialogReply> replies) override;

    // The addresses that passed the check and would have reached the browser.
    std::vector<std::string> opened() const { return links.opened(); }

    app::testing::FakeDesktop fake;
    desktop::FakeLinkOpener links;
    std::unique_ptr<desktop::FileChooser> portal;
};

class Client {
public:
    explicit Client(test_support::TestService const& service, ClientOptions options = {});
    ~Client();
    Client(Client const&) = delete;
    Client& operator=(Client const&) = delete;

    app::App& app() { return *m_app; }
    ui::testkit::Harness& screen() { return m_screen; }
    TestDesktop& desktop() { return *m_desktop; }
    // Null without a call engine.
    call::Registry* calls() { return m_calls.get(); }
    test_support::TestService const& service() const { return m_service; }

    // One frame as the window draws it: the App's logic, then the views.
    void frame();
    // Frames until the condition holds, for at most the time limit; the
    // network thread's answers arrive in between. The limit is generous: on
    // a loaded machine a frame and a round trip to the service can be slow,
    // and a condition that holds ends the wait at once.
    bool run_until(std::function<bool()> const& done, std::chrono::milliseconds limit = 30s);
    // Frames for a while, to show that something does not happen.
    void run_for(std::chrono::milliseconds span);

    // Input, each taking the frames a user's would. Clicks are false when
    // nothing with that label or id shows.
    [[nodiscard]] bool click(std::string_view label);
    // A widget by its test id (the form fields carry theirs).
    [[nodiscard]] bool click_id(std::string_view id);
    void type(std::string text);
    void press(ui::Key key, ui::Modifiers modifiers = {});
    // Clicks into a field and types into it.
    [[nodiscard]] bool fill(std::string_view field_id, std::string text);
    bool has_focus(std::string_view id);

    // Signs a demo account in without the sign-in screen, the way a stored
    // session does, and waits for the live session and the first lists.
    [[nodiscard]] bool sign_in_as(std::string_view login);
    // Signed in, connected, and the rooms and the user record have arrived.
    bool signed_in() const;

    // The room is open and joined.
    bool in_room(std::int32_t id);
    // In the room with its history shown: the first frames bring the unread
    // marker into view before the list follows new messages again.
    bool history_shown(std::int32_t id);
    // Opens General (room 1) from the room list and waits for its history.
    [[nodiscard]] bool enter_general();

    // Whether the last frame painted the text.
    bool shows(std::string_view text) const;

private:
    ui::testkit::Harness::Draw draw();
    void settle_input();

    test_support::TestService const& m_service;
    ui::testkit::Harness m_screen;
    // What the App and its threads asked of the window between frames.
    std::shared_ptr<FrameRequests> m_requests;
    std::shared_ptr<client::ShellGui> m_gui;
    std::shared_ptr<TestDesktop> m_desktop;
    std::shared_ptr<call::Registry> m_calls;
    std::unique_ptr<app::App> m_app;
    std::function<void(app::App&, ui::Ui&)> m_scene;
};

// Alice and Bob signed in and both in General with its history shown
// (Alice first), where the roads between two clients start.
[[nodiscard]] bool both_in_general(Client& alice, Client& bob);

}
