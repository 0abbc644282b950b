/*
 * Builds an App from a fake Harness and checks what App::create leaves behind: the order of its
 * start-up steps, the settings it corrects, and the parts that stay absent when a service is
 * lacking. Each fake is prepared before App::create, since creation already acts on the stored
 * configuration, the autostart entry and the token. Results are then read from the App's own
 * fields and from what the harness recorded. The last two tests go past construction and drive the
 * status line and muting.
 */
#include "helpers.h"

#include <gtest/gtest.h>

namespace app::testing {
namespace {

TEST(AppConstruction, RunsItsStepsInTheFixedOrder)
{
    HeadlessApp headless;
    // HeadlessApp has already run App::create in its constructor, so the journal is full here. The
    // whole list is compared: a step that is added, dropped or moved fails the test.
    EXPECT_EQ(headless.harness.journal->entries(),
        (std::vector<std::string> {
            "install_fonts",
            "graphics_error_hook",
            "spawn_instance_listener",
            "load_config",
            "start_net",
            "autostart_enabled",
            "apply_theme system",
            "start_token_loader",
            "spawn_thread decode",
            "create_tray",
        }));
}

TEST(AppConstruction, ThemeFallsBackToSystemWithoutSaving)
{
    struct Case {
        char const* stored;
        char const* applied;
    };
    // A name that is not recognised, the empty one included, is replaced by "system".
    Case const cases[] = {
        { "paper", "paper" },
        { "midnight", "midnight" },
        { "Light", "system" },
        { "neon", "system" },
        { "", "system" },
    };
    for (auto const& c : cases) {
        Harness harness;
        harness.desktop->stored_config.theme = c.stored;
        auto app = App::create(harness.services());
        EXPECT_EQ(app->config.theme, c.applied) << c.stored;
        EXPECT_EQ(app->theme, c.applied) << c.stored;
        // Exactly one entry may match, so applying the stored name first and correcting it
        // afterwards would fail.
        EXPECT_EQ(harness.journal->matching("apply_theme"), (std::vector<std::string> { std::string("apply_theme ") + c.applied }));
        // The fallback stays in memory: a stored "neon" runs as "system", but the user's
        // configuration is not written back.
        EXPECT_TRUE(harness.desktop->saved_configs.empty()) << c.stored;
    }
}

TEST(AppConstruction, AutostartEntryWinsOverTheStoredSetting)
{
    for (bool entry : { true, false }) {
        Harness harness;
        // The stored setting is the opposite of the entry in both rounds, so a matching result can
        // only come from the entry.
        harness.desktop->stored_config.start_with_system = !entry;
        harness.desktop->autostart = entry;
        auto app = App::create(harness.services());
        EXPECT_EQ(app->config.start_with_system, entry);
    }
}

TEST(AppConstruction, SignInFormStartsWithTheLastName)
{
    Harness harness;
    harness.desktop->stored_config.last_email = "ada@example.org";
    auto app = App::create(harness.services());
    EXPECT_EQ(app->sign_in_login, "ada@example.org");
    EXPECT_TRUE(app->account.sign_in_password.empty());
}

TEST(AppConstruction, TokenLoaderDecidesWhetherSignInIsAwaited)
{
    {
        Harness harness;
        harness.desktop->stored_token = "secret";
        auto app = App::create(harness.services());
        EXPECT_TRUE(app->account.auth_busy);
        EXPECT_TRUE(app->account.restoring_session);
        ASSERT_TRUE(app->stored_token.has_value());
        // Polled once without waiting, so the fake loader must have delivered by the time
        // App::create returns.
        auto delivered = app->stored_token->try_receive();
        ASSERT_TRUE(delivered.has_value());
        // Two optionals are nested: the outer one says that the loader answered, the inner one
        // holds the token it found.
        EXPECT_EQ(*delivered, std::optional<std::string>("secret"));
    }
    {
        // Without the thread the sign-in page shows at once.
        Harness harness;
        // With no loader there is no receiver and no token to wait for, so both waiting flags must
        // start out false.
        harness.desktop->token_thread_fails = true;
        auto app = App::create(harness.services());
        EXPECT_FALSE(app->account.auth_busy);
        EXPECT_FALSE(app->account.restoring_session);
        EXPECT_FALSE(app->stored_token.has_value());
    }
}

TEST(AppConstruction, MissingTrayAndDecoderLeaveTheirPartsAbsent)
{
    Harness harness;
    harness.desktop->has_tray = false;
    // This makes the "decode" thread fail; the token loader has its own switch,
    // token_thread_fails.
    harness.threads_fail = true;
    auto app = App::create(harness.services());
    EXPECT_EQ(app->tray, nullptr);
    EXPECT_FALSE(app->image_jobs.has_value());
    EXPECT_FALSE(app->decoded_images.has_value());
    // Requests still fill the sets, so nothing is asked twice, and the
    // bytes are dropped without a decoder.
    app->request_picture("https://pics/a.png");
    app->queue_image_job(image_job::Avatar { "https://pics/a.png", "bytes" });
    app->take_decoded_images();
    EXPECT_TRUE(app->pictures.empty());
    EXPECT_TRUE(app->pictures_requested.contains("https://pics/a.png"));
}

TEST(AppConstruction, InitialState)
{
    HeadlessApp headless;
    auto const& app = *headless.app;
    EXPECT_TRUE(app.conversation.open_chat.is_none());
    EXPECT_EQ(app.account.connection_state, ConnectionState::Offline);
    EXPECT_FALSE(app.account.presence_sent.has_value());
    EXPECT_TRUE(app.conversation.stick_to_bottom);
    EXPECT_TRUE(app.conversation.at_bottom);
    EXPECT_EQ(app.home_tab, HomeTab::Chats);
    EXPECT_EQ(app.account.room_search.changed_at, -1.0);
    EXPECT_FALSE(app.account.tasks.room.has_value());
    EXPECT_NE(app.tray, nullptr);
    EXPECT_NE(app.instance_show, nullptr);
}

TEST(AppStatus, ASecondStatusReplacesTheFirstWithItsOwnExpiry)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    headless.gui().time = 10.0;
    app.show_status(headless.gui(), "first", StatusKind::Info);
    headless.gui().time = 10.5;
    app.show_status_text(headless.gui(), "second", StatusKind::Error);
    EXPECT_EQ(app.status.text, std::optional<std::string>("second"));
    EXPECT_EQ(app.status.kind, StatusKind::Error);
    // Four seconds from the second status's own start, 10.5 + 4 = 14.5; counting from the first
    // would give 14.0.
    EXPECT_DOUBLE_EQ(app.status.expires_at, 14.5);
}

TEST(AppMute, TogglesAndTellsTheService)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    // A new App starts Offline, so the connection is set by hand before anything is sent.
    app.account.connection_state = ConnectionState::Connected;
    app.toggle_mute("db-3");
    EXPECT_TRUE(app.account.muted_users.contains("db-3"));
    app.toggle_mute("db-3");
    EXPECT_FALSE(app.account.muted_users.contains("db-3"));
    auto sent = headless.net().messages<protocol::client::MuteUser>();
    // Each toggle sends the resulting state, not a bare "toggle": true for the first, false for
    // the second.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "db-3");
    EXPECT_TRUE(sent[0].muted);
    EXPECT_FALSE(sent[1].muted);
}

}
}
