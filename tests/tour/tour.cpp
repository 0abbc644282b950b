/*
 * Renders UI screens to PNG files and builds a signed-in account state for them to start from. For
 * each variant of a shot, shoot() makes a new TourApp, sets the theme, runs the shot's setup, then
 * gives run_scene the picture's path and a callback that draws each frame. Setup therefore runs
 * once per picture, before its first frame. demo::signed_in() fits there: it fills in account
 * fields and draws nothing.
 */
#include "tour/tour.h"

#include "tour/demo_emoji.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/testing/scene.h"
#include "views/root/root.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace tour {

TourApp::TourApp()
{
    // TourApp declares fakes before app, so the harness is built before services() is called here
    // and is destroyed after the App created from it.
    app = app::App::create(fakes.services());
}

std::string picture_path(std::string_view screen, Variant const& variant)
{
    return fmt::format("{}/{}-{}-{}.png", MORAVINE_TOUR_DIR, screen, variant.theme, static_cast<int>(variant.width));
}

void shoot(Shot const& shot)
{
    std::filesystem::create_directories(MORAVINE_TOUR_DIR);
    for (auto const& variant : shot.pictures) {
        TourApp fixture;
        auto& app = *fixture.app;
        // Both copies of the theme name are set before setup runs, so setup may change them;
        // apply_theme() still gets variant.theme.
        app.theme = std::string(variant.theme);
        app.config.theme = app.theme;
        if (shot.setup)
            shot.setup(app);
        // Lives outside the callback, which captures it by reference, so it stays false after this
        // picture's first frame.
        bool first = true;
        ui::testkit::SceneOptions options;
        options.size = { variant.width, height };
        options.frames = shot.frames;
        options.png_path = picture_path(shot.screen, variant);
        auto result = ui::testkit::run_scene(options, [&](ui::Context& ctx, ui::Ui& root, ui::testkit::RectDump&) {
            // Each scene has a context of its own: the fonts and the theme
            // go into it before the first frame draws.
            if (first) {
                ui::theme::install_fonts(ctx);
                ui::theme::apply_theme(ctx, variant.theme);
                first = false;
            }
            // The fake clock is set before drawing, so a view that asks it gets the time of this
            // frame.
            fixture.fakes.gui->time = ctx.time();
            // Emoji show as the demo shows them, drawn by the stand-in.
            demo_emoji::serve_pictures(app, ctx);
            if (shot.draw)
                shot.draw(app, root);
            else
                ui::draw_root(app, root);
        });
        EXPECT_TRUE(result) << options.png_path << ": " << (result ? "" : result.error());
    }
}

namespace demo {

namespace {

records::RoomInfo room(std::int32_t id, std::string name, bool is_private, std::int32_t users, bool unread)
{
    records::RoomInfo r;
    r.id = id;
    r.name = std::move(name);
    r.is_private = is_private;
    r.max_capacity = 50;
    r.user_count = users;
    r.is_member = true;
    r.unread = unread;
    r.last_activity = "2026-12-26T09:41:00Z";
    r.created_at = "2026-11-02T10:00:00Z";
    return r;
}

records::ConversationSummary conversation(std::string key, std::string name, std::string last, std::uint32_t unread)
{
    records::ConversationSummary c;
    c.peer_id = std::move(key);
    c.peer_name = std::move(name);
    c.peer_role = "user";
    c.last_message = std::move(last);
    c.last_ts = "2026-12-26T09:30:00Z";
    c.unread_count = unread;
    return c;
}

records::ContactRow contact(std::int32_t id, std::int32_t user, std::string name, std::optional<std::string> username,
    std::string status, std::string direction, bool online)
{
    records::ContactRow c;
    c.id = id;
    c.user_id = user;
    c.name = std::move(name);
    c.username = std::move(username);
    c.role = "user";
    c.status = std::move(status);
    c.direction = std::move(direction);
    c.online = online;
    return c;
}

}

void signed_in(app::App& app)
{
    app.account.token = "tour-token";
    records::UserInfo me;
    me.id = 1;
    me.name = "Alice Martin";
    me.role = "superadmin";
    me.email = "alice@example.test";
    me.username = "alice";
    me.has_password = true;
    app.account.me = me;
    // Matches me.id 1. The conversation keys follow the same pattern with the contacts' user ids:
    // db-2 and user 2 are both Bob Stone, so change them together.
    app.account.my_key = "db-1";
    app.account.connection_state = app::ConnectionState::Connected;
    app.account.restoring_session = false;
    app.account.auth_busy = false;
    app.account.rooms = {
        room(1, "General", false, 6, true),
        room(2, "Random", false, 4, false),
        room(3, "Project X", true, 3, false),
        room(4, "Locked", true, 2, false),
        room(5, "Design reviews", false, 5, true),
    };
    // The index is one below the room id: rooms[3] is Locked (id 4), rooms[4] is Design reviews
    // (id 5). Inserting a room earlier in the list would shift these changes to other rooms.
    app.account.rooms[3].is_member = false;
    app.account.rooms[3].has_password = true;
    app.account.rooms[4].is_new = true;
    // Replaces the valid timestamp from room(), so the tour also covers a room whose time cannot
    // be parsed.
    app.account.rooms[3].last_activity = "not a time";
    app.account.conversations = {
        conversation("db-2", "Bob Stone", "See you at the stand-up", 2),
        conversation("db-3", "Carol Diaz", "Thanks, that works for me!", 0),
        conversation("db-4", "Dave Okafor", "\U0001F44D", 0),
    };
    app.account.contacts = {
        contact(11, 2, "Bob Stone", "bob", "accepted", "outgoing", true),
        contact(12, 3, "Carol Diaz", "carol", "accepted", "incoming", false),
        contact(13, 4, "Dave Okafor", std::nullopt, "pending", "incoming", true),
        contact(14, 6, "Erin Walsh", std::nullopt, "accepted", "outgoing", false),
        contact(15, 7, "Frank Li", "frank", "pending", "outgoing", false),
    };
    app.account.contacts[1].nickname = "Caz";
}

}

}
