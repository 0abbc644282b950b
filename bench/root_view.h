#pragma once

// The scene of the view benchmarks: an App over the App's fakes drawn by
// the root view into the UI core's headless harness, with the fonts and a
// theme installed and the fake GUI clock kept in step with the harness.

#include "app/app.h"
#include "app/testing/fakes.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/testing/harness.h"
#include "views/root/root.h"

#include <fmt/format.h>

#include <memory>
#include <string>

namespace bench {

struct RootView {
    explicit RootView(ui::Vec2 size = { 1180, 780 })
        : harness(size)
    {
        app = app::App::create(fakes.services());
        ui::theme::install_fonts(harness.ctx());
        ui::theme::apply_theme(harness.ctx(), "midnight");
        // Signed out, done trying a stored session.
        app->account.restoring_session = false;
        app->account.auth_busy = false;
        app->stored_token.reset();
    }
    void frame()
    {
        harness.frame([&](ui::Ui& root) {
            fakes.gui->time = harness.ctx().time();
            ui::draw_root(*app, root);
        });
    }
    app::testing::Harness fakes;
    ui::testkit::Harness harness;
    std::unique_ptr<app::App> app;
};

// Signed in as "Alice Martin" (db-1, alice), connected.
inline records::UserInfo& sign_in(app::App& app)
{
    app.account.token = "bench";
    records::UserInfo me;
    me.id = 1;
    me.name = "Alice Martin";
    me.username = "alice";
    app.account.me = me;
    app.account.my_key = "db-1";
    app.account.connection_state = app::ConnectionState::Connected;
    return *app.account.me;
}

// Who wrote the n-th message of a busy room: Alice Martin (db-1) three
// times in seven, else one of Members 2 to 6.
struct SampleSender {
    std::string id;
    std::string name;
    bool mine { false };
};
inline SampleSender sample_sender(std::size_t n)
{
    int const sender = static_cast<int>(n % 7 < 3 ? 1 : 2 + n % 5);
    return { fmt::format("db-{}", sender), sender == 1 ? "Alice Martin" : fmt::format("Member {}", sender),
        sender == 1 };
}

}
