// The settings page's autostart switch over the program's own desktop
// layer, with the XDG folders in a temporary directory: the switch shows
// what is on disk after each flip, and the setting is saved beside it.

#include "client/system_desktop.h"
#include "app/app.h"
#include "app/testing/fakes.h"
#include "desktop/fake_link_opener.h"
#include "desktop/fake_notifier.h"
#include "desktop/launcher_entries.h"
#include "desktop/memory_secret_backend.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/testing/harness.h"
#include "views/settings/settings_page.h"

#include "../desktop/test_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// Points the settings file at the test's folder while it lives.
class ConfigHome {
public:
    explicit ConfigHome(std::filesystem::path const& path)
    {
        if (char const* old = std::getenv("XDG_CONFIG_HOME"))
            m_old = old;
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~ConfigHome()
    {
        if (m_old)
            ::setenv("XDG_CONFIG_HOME", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    ConfigHome(ConfigHome const&) = delete;
    ConfigHome& operator=(ConfigHome const&) = delete;

private:
    std::optional<std::string> m_old;
};

TEST(SettingsAutostart, TheSwitchShowsWhatTheAutostartFolderHolds)
{
    desktop::testing::TempDir dir;
    auto config_home = dir.path() / "config";
    ConfigHome home(config_home);
    desktop::LauncherPaths paths { config_home, dir.path() / "data", dir.path() / "bin" / "moravine" };
    auto entry = *paths.autostart_entry();

    desktop::DesktopServices parts { std::make_unique<desktop::XdgLauncherEntries>(paths),
        std::make_unique<desktop::FakeLinkOpener>(), std::make_shared<desktop::MemorySecretBackend>(),
        std::make_shared<desktop::FakeNotifier>(), {} };
    app::testing::Harness fakes;
    auto services = fakes.services();
    services.desktop = std::make_shared<client::SystemDesktop>(std::move(parts), std::nullopt);
    auto app = app::App::create(services);
    app->account.token = "token-1";
    records::UserInfo me;
    me.id = 1;
    me.name = "Alice";
    me.username = "alice";
    app->account.me = me;
    app->open_settings_page();

    ui::testkit::Harness screen({ 1180, 2200 });
    ui::theme::install_fonts(screen.ctx());
    ui::theme::apply_theme(screen.ctx(), "midnight");
    screen.show([&](ui::Ui& ui) {
        fakes.gui->time = screen.ctx().time();
        ui::settings_page(*app, ui);
    });
    screen.frames(3);
    std::string const label = "Start Moravine when I sign in";

    ASSERT_TRUE(screen.click(label));
    EXPECT_TRUE(std::filesystem::exists(entry));
    EXPECT_TRUE(app->config.start_with_system);
    EXPECT_TRUE(app::Config::load().start_with_system);

    ASSERT_TRUE(screen.click(label));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(app->config.start_with_system);
    EXPECT_FALSE(app::Config::load().start_with_system);

    // A file where the autostart folder belongs: the entry cannot be
    // written, and the switch stays off.
    std::filesystem::remove_all(config_home / "autostart");
    std::ofstream(config_home / "autostart") << "in the way";
    ASSERT_TRUE(screen.click(label));
    EXPECT_FALSE(app->config.start_with_system);
    EXPECT_FALSE(app::Config::load().start_with_system);
    EXPECT_TRUE(std::filesystem::is_regular_file(config_home / "autostart"));
}

}
