#pragma once

// The fixture of the headless view tests: an App over the App's fakes
// (app::testing::Harness: recorded network commands, desktop in memory, a
// manual clock) and the UI core's harness drawing a view of it, with the
// fonts and a theme installed and the App's GUI clock kept in step with
// the harness's input time.
//
//     ViewFixture f;
//     f.show([](app::App& app, ui::Ui& ui) { ui::draw_root(app, ui); });
//     ASSERT_TRUE(f.fill("sign-in-email", "ann"));
//     f.press(ui::Key::Enter);
//     EXPECT_EQ(f.net().sent<net::command::SignIn>().size(), 1u);

#include "app/app.h"
#include "app/testing/fakes.h"
#include "ui/testing/harness.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace views_test {

using View = std::function<void(app::App&, ui::Ui&)>;

class ViewFixture {
public:
    explicit ViewFixture(ui::Vec2 size = { 1180, 780 }, std::string_view theme = "midnight");

    app::App& app() { return *m_app; }
    app::testing::RecordingNet& net() { return *fakes.net; }
    app::testing::FakeDesktop& desktop() { return *fakes.desktop; }
    app::testing::FakeGui& gui() { return *fakes.gui; }
    ui::testkit::Harness& screen() { return m_screen; }
    ui::Context& ctx() { return m_screen.ctx(); }

    // The view every frame draws; the root view until told otherwise.
    void show(View view) { m_view = std::move(view); }
    ui::FrameOutput const& frame();
    void frames(int count);
    ui::testkit::Harness::Draw draw();

    // Input, each taking the frames a user's would. A label is a painted
    // text or a tooltip; an id is a widget's test id (see ui/testing).
    [[nodiscard]] bool click(std::string_view label);
    [[nodiscard]] bool click_id(std::string_view id);
    void type(std::string text);
    void press(ui::Key key, ui::Modifiers modifiers = {});
    [[nodiscard]] bool fill(std::string_view field_id, std::string text);
    bool has_focus(std::string_view id) { return m_screen.ctx().focused_id() == ui::Id::make(id); }
    // What the last frame painted.
    bool shows(std::string_view text) const { return m_screen.shows(text); }
    // The colour of a painted text; none when it does not show.
    std::optional<ui::Color> colour_of(std::string_view text) const;

    app::testing::Harness fakes;

private:
    // The frames the last one asked for at once, as the window's loop would
    // draw them after input.
    void settle_input();

    ui::testkit::Harness m_screen;
    std::unique_ptr<app::App> m_app;
    View m_view;
};

// A signed-out App that has finished trying a stored session.
void signed_out(app::App& app);
// Signed in as alice (db-1) with a username, connected.
void signed_in(app::App& app);

}
