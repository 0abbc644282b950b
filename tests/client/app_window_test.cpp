// The App as the window's application, over the GUI context adapter and
// the headless UI core, with the App's other services faked.

#include "client/app_window.h"
#include "client/connection_status.h"
#include "app/testing/fakes.h"
#include "ui/kit/palette.h"
#include "ui/testing/harness.h"
#include "views/root/gui_texture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Members are destroyed in reverse order, so the window and its App go first, while the GUI
// adapter and the UI context they use still exist.
struct WindowFixture {
    ui::testkit::Harness harness;
    app::testing::Harness services;
    std::shared_ptr<client::ShellGui> gui = std::make_shared<client::ShellGui>(harness.ctx(), nullptr, nullptr);
    std::unique_ptr<client::AppWindow> window;

    // The stored settings' theme is set before the App is made.
    explicit WindowFixture(std::optional<std::string> stored_theme = std::nullopt)
    {
        // Without a stored theme the fake desktop keeps its own default.
        if (stored_theme)
            services.desktop->stored_config.theme = *stored_theme;
        auto app_services = services.services();
        // Swaps the fake GUI for the real adapter, the same object the window gets, so that the
        // App's uploads reach the headless backend.
        app_services.gui = gui;
        window = std::make_unique<client::AppWindow>(app::App::create(std::move(app_services)), gui);
    }
    ui::HeadlessBackend& backend() { return dynamic_cast<ui::HeadlessBackend&>(harness.ctx().backend()); }
    // Runs logic before ui within one harness frame.
    void frame()
    {
        harness.frame([&](ui::Ui& root) {
            window->logic(harness.ctx());
            window->ui(harness.ctx(), root);
        });
    }
};

app::RgbaImage pixels(std::uint32_t size)
{
    // An opaque white square at four bytes per pixel: size 16 gives 16 * 16 * 4 = 1024 bytes.
    return { size, size, std::vector<std::uint8_t>(std::size_t(size) * size * 4, 0xff) };
}

TEST(AppWindow, PicturesUploadedElsewhereAreMadeByTheNextFrame)
{
    WindowFixture f;
    f.frame();
    // Taken after a first frame, so that textures made at startup are already counted and only the
    // picture changes the number.
    auto before = f.backend().live_textures();
    // Joined at once, so the picture map is never touched by two threads together. The upload
    // returns a handle straight away, but the live count stays the same until the next frame.
    std::thread([&] { f.window->app().pictures["db-1"] = f.gui->upload_texture("picture-db-1", pixels(16), app::Mipmaps::Linear); }).join();
    EXPECT_EQ(f.backend().live_textures(), before);
    f.frame();
    EXPECT_EQ(f.backend().live_textures(), before + 1);
    EXPECT_TRUE(ui::texture_id(*f.window->app().pictures["db-1"]).has_value());
}

TEST(AppWindow, TheAppsTexturesAreFreedBeforeTheWindowCloses)
{
    WindowFixture f;
    f.frame();
    auto before = f.backend().live_textures();
    // Outlives the window's reset below and stands for a worker that still holds a picture.
    app::TextureHandle kept_by_a_thread;
    // Uploads made during a frame on the UI thread need no further frame: both count as live right
    // after it.
    f.harness.frame([&](ui::Ui&) {
        f.window->app().pictures["db-1"] = f.gui->upload_texture("picture-db-1", pixels(8), app::Mipmaps::Linear);
        f.window->app().pictures["db-2"] = f.gui->upload_texture("picture-db-2", pixels(8), app::Mipmaps::Linear);
        kept_by_a_thread = f.window->app().pictures["db-2"];
    });
    EXPECT_EQ(f.backend().live_textures(), before + 2);

    f.window.reset();
    // Only "db-1" is freed. "db-2" still has a holder, which leaves one texture above the starting
    // count.
    EXPECT_EQ(f.backend().live_textures(), before + 1);
    // A thread that lets go after the window is gone touches nothing.
    std::thread([&] { kept_by_a_thread.reset(); }).join();
    EXPECT_EQ(f.backend().live_textures(), before + 1);
}

TEST(ConnectionStatus, OneLineForEachStateOfTheApp)
{
    using State = app::ConnectionState;
    // One row per situation; `restoring` drives both restoring_session and auth_busy.
    struct Case {
        bool signed_in;
        bool restoring;
        State state;
        std::uint32_t reconnects;
        char const* line;
    };
    // The attempt shown is never below 1, so counts 0 and 1 both read "1/10". From 10 on the line
    // is "Connection lost", even while Connecting with a count of 25. Offline with a token reads
    // as connecting, not as signed out.
    std::vector<Case> const cases = {
        { false, false, State::Offline, 0, "Signed out" },
        { false, true, State::Offline, 0, "Signing in\u2026" },
        { true, false, State::Offline, 0, "Connecting\u2026" },
        { true, false, State::Connecting, 0, "Reconnecting... (1/10)" },
        { true, false, State::Connecting, 1, "Reconnecting... (1/10)" },
        { true, false, State::Disconnected, 9, "Reconnecting... (9/10)" },
        { true, false, State::Disconnected, 10, "Connection lost" },
        { true, false, State::Connecting, 25, "Connection lost" },
        { true, false, State::Connected, 0, "Connected" },
        // A connection resets the count, but the line never depends on it.
        { true, false, State::Connected, 12, "Connected" },
    };
    app::testing::Harness services;
    auto app = app::App::create(services.services());
    // One App serves all rows, so each row sets every field the line is tested against and nothing
    // carries over from the row before.
    for (auto const& c : cases) {
        app->account.token = c.signed_in ? std::optional<std::string>("t") : std::nullopt;
        app->account.restoring_session = c.restoring;
        app->account.auth_busy = c.restoring;
        app->account.connection_state = c.state;
        app->account.reconnect_count = c.reconnects;
        EXPECT_EQ(client::connection_status_line(*app), c.line)
            << c.signed_in << " " << int(c.state) << " " << c.reconnects;
    }
}

}

// Follows a theme from the stored name to the active palette index and on to the context's style.
// In the names used here, "paper" is palette 3 and "graphite" 2, while "system" gives 0 for dark
// and 1 for light.
TEST(AppWindow, TheStoredThemeChoosesThePaletteAndTheChoiceMovesIt)
{
    {
        WindowFixture f("paper");
        // Checked before any frame has run: making the window is enough to apply the stored theme.
        EXPECT_EQ(ui::theme::ACTIVE_PALETTE, 3);
        EXPECT_EQ(f.harness.ctx().style().visuals.window_fill, ui::theme::PALETTES[3].surface);
        EXPECT_EQ(f.harness.ctx().theme(), ui::SystemTheme::Light);

        f.frame();
        f.window->app().set_theme_choice(*f.gui, "graphite");
        EXPECT_EQ(ui::theme::ACTIVE_PALETTE, 2);
        EXPECT_EQ(f.harness.ctx().style().visuals.active.bg_fill, ui::theme::PALETTES[2].accent);
        // A name that is no theme changes nothing.
        f.window->app().set_theme_choice(*f.gui, "Paper");
        // Names are matched with case, so "Paper" is unknown and both the palette and the stored
        // choice stay on graphite.
        EXPECT_EQ(ui::theme::ACTIVE_PALETTE, 2);
        EXPECT_EQ(f.window->app().theme, "graphite");
    }
    {
        // "system" follows the operating system from frame to frame; an
        // unknown stored name counts as "system".
        WindowFixture f("sepia");
        // Palette 0 applies before the harness has set any system theme.
        EXPECT_EQ(ui::theme::ACTIVE_PALETTE, 0);
        f.harness.set_system_theme(ui::SystemTheme::Light);
        // Two frames are run after each change of system theme before the palette is checked.
        f.frame();
        f.frame();
        EXPECT_EQ(ui::theme::ACTIVE_PALETTE, 1);
        EXPECT_EQ(f.harness.ctx().style().visuals.window_fill, ui::theme::PALETTES[1].surface);
        f.harness.set_system_theme(ui::SystemTheme::Dark);
        f.frame();
        f.frame();
        EXPECT_EQ(ui::theme::ACTIVE_PALETTE, 0);
    }
    // The active palette is a global, so it is put back for later tests in the same process.
    ui::theme::ACTIVE_PALETTE = 0;
}
