// The root view: which screen fills the window, the width class and its
// spacing preset, the status toast, the drop hint and the legal links.

#include "views/root/drop_hint.h"
#include "views/root/links.h"
#include "views/root/root.h"
#include "views/root/status_toast.h"
#include "views/view_fixture.h"

#include "ui/kit/theme.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

using ui::RootScreen;

// Each row sets up one state and names the screen that must win. The rows that set two things at
// once fix the order: restoring comes before the forms, and sign-up before reset.
TEST(RootScreenChoice, FollowsTheSessionAndTheForms)
{
    struct Case {
        char const* name;
        std::function<void(app::App&)> setup;
        RootScreen expected;
    };
    std::vector<Case> const cases = {
        { "restoring wins over the forms",
            [](app::App& a) {
                // The sign-up form is open as well, so this row fails if the forms are looked at
                // first.
                a.account.restoring_session = true;
                a.account.show_sign_up = true;
            },
            RootScreen::Restoring },
        { "signed out", [](app::App& a) { signed_out(a); }, RootScreen::SignIn },
        { "sign-up before reset",
            [](app::App& a) {
                signed_out(a);
                a.account.show_sign_up = true;
                // Both forms are present here; only the order of the checks decides between them.
                a.account.reset_form = app::ResetForm {};
            },
            RootScreen::SignUp },
        { "reset",
            [](app::App& a) {
                signed_out(a);
                a.account.reset_form = app::ResetForm {};
            },
            RootScreen::PasswordReset },
        { "no username yet",
            [](app::App& a) {
                signed_in(a);
                // A record without a username leads to the form. The next row sets an empty
                // string, which counts as present, so the test must be for a missing value and not
                // for empty text.
                a.account.me->username.reset();
            },
            RootScreen::ChooseUsername },
        { "an empty username is one",
            [](app::App& a) {
                signed_in(a);
                a.account.me->username = "";
            },
            RootScreen::SignedIn },
        { "user record not arrived",
            [](app::App& a) {
                signed_in(a);
                // The session exists but the record does not. That must not be taken for a missing
                // username, or the form would flash up until the record arrives.
                a.account.me.reset();
            },
            RootScreen::SignedIn },
        { "signed in", [](app::App& a) { signed_in(a); }, RootScreen::SignedIn },
    };
    for (auto const& c : cases) {
        // A new fixture for each row, because the setups only add to the state.
        ViewFixture f;
        c.setup(f.app());
        EXPECT_EQ(ui::choose_root_screen(f.app()), c.expected) << c.name;
    }
}

TEST(RootView, TheWidthClassChangesAtSixHundredFortyAndRewritesTheSpacingOnlyThen)
{
    ViewFixture f({ 1180, 780 });
    signed_in(f.app());
    // Held by reference, so the marker is written into the same style that the root view rewrites.
    auto& style = f.ctx().style_for(ui::SystemTheme::Dark);
    // Lets the first frame do its own setting up before a marker is placed.
    f.frame();
    EXPECT_FALSE(f.app().narrow);

    // A marker in the spacing shows whether the preset was written again.
    auto mark = [&] { style.spacing.item_spacing.x = 123.0f; };
    // This works as long as no preset uses 123 as its horizontal item spacing.
    auto rewritten = [&] { return style.spacing.item_spacing.x != 123.0f; };

    struct Step {
        float width;
        bool narrow;
        bool rewrites;
    };
    // The order matters, as each step is judged against the width before it. 640 itself is still
    // wide and 639.9 is narrow, so the limit is exclusive. Going on to 639.5 and 560 stays narrow
    // and must leave the spacing alone; going back to 640 writes it again.
    std::vector<Step> const steps = {
        { 640, false, false },
        { 639.9f, true, true },
        { 639.5f, true, false },
        { 560, true, false },
        { 640, false, true },
        { 1180, false, false },
    };
    for (auto const& s : steps) {
        // Set before each step, since a rewrite in the step before has removed it.
        mark();
        f.screen().set_screen_size({ s.width, 780 });
        f.frame();
        EXPECT_EQ(f.app().narrow, s.narrow) << s.width;
        EXPECT_EQ(rewritten(), s.rewrites) << s.width;
    }
}

TEST(RootView, TheSignedOutScreensLeaveTheWidthClassAlone)
{
    ViewFixture f({ 560, 780 });
    signed_out(f.app());
    f.frames(2);
    // At 560 a signed-in window would be narrow. Here the flag keeps its starting value.
    EXPECT_FALSE(f.app().narrow);
}

TEST(RootView, RestoringAsksForEveryFrame)
{
    ViewFixture f;
    f.app().account.restoring_session = true;
    // 0 asks for the next frame without delay, which keeps the screen moving while the session is
    // restored.
    EXPECT_EQ(f.frame().repaint_after, 0);
    signed_out(f.app());
    // The first frames may ask for more at once, so they are let pass before measuring.
    f.frames(3);
    EXPECT_GT(f.frame().repaint_after, 0);
}

TEST(StatusToast, RepaintsEveryFifthOfASecondAndGoesOnTheFirstFrameAfterItsTime)
{
    ViewFixture f;
    signed_in(f.app());
    f.frame();
    // The toast gets its expiry through the gui, while the frames run on the screen's clock. The
    // two have to agree first, or the expiry would be off.
    f.gui().time = f.screen().time();
    f.app().show_status(f.gui(), "Saved", app::StatusKind::Info);
    double expires = f.app().status.expires_at;
    // The first frames load the toast's icon.
    f.frames(3);
    auto const& out = f.frame();
    EXPECT_NEAR(out.repaint_after, ui::toast_repaint_seconds, 1e-9);
    EXPECT_TRUE(f.app().status.text);

    // Moves the clock to the expiry. One frame there still keeps the text, and the one after it
    // clears it.
    f.screen().advance_time(expires - f.screen().time());
    f.frame();
    EXPECT_TRUE(f.app().status.text) << "shown up to its expiry";
    f.frame();
    EXPECT_FALSE(f.app().status.text);
}

TEST(StatusToast, SitsCentredAboveTheBottomAndGrowsWithItsText)
{
    ui::Rect screen = ui::Rect::from_min_size({ 0, 0 }, { 1180, 780 });
    auto one_line = ui::toast_layout(screen, { 100, 17 });
    // 100 of text plus 44 on its left and 16 on its right make 160. The text height of 17 is
    // raised to 18 and 24 is added, giving 42; two lines of 40 give 64.
    EXPECT_FLOAT_EQ(one_line.box.width(), 160);
    EXPECT_FLOAT_EQ(one_line.box.height(), 42) << "at least 18 high inside";
    EXPECT_FLOAT_EQ(one_line.box.center().x, 590);
    EXPECT_FLOAT_EQ(one_line.box.bottom(), 780 - 132);
    EXPECT_FLOAT_EQ(one_line.icon.left(), one_line.box.left() + 16);
    EXPECT_FLOAT_EQ(one_line.text_pos.x, one_line.box.left() + 44);
    auto two_lines = ui::toast_layout(screen, { 300, 40 });
    EXPECT_FLOAT_EQ(two_lines.box.height(), 64);
    // The width for text is capped at 420. A 500 wide screen is too small for that and leaves 380.
    EXPECT_FLOAT_EQ(ui::toast_wrap_width(screen), 420);
    EXPECT_FLOAT_EQ(ui::toast_wrap_width(ui::Rect::from_min_size({ 0, 0 }, { 500, 600 })), 380);
}

TEST(DropHint, CardGeometry)
{
    auto tall = ui::drop_hint_layout(ui::Rect::from_min_size({ 0, 0 }, { 1180, 780 }));
    // 14 is kept free on each side: 1180 - 28 = 1152. The height would be 752 the same way but
    // stops at 440. The low area below stays under that limit, with 300 - 28 = 272.
    EXPECT_FLOAT_EQ(tall.card.width(), 1152);
    EXPECT_FLOAT_EQ(tall.card.height(), 440);
    EXPECT_EQ(tall.card.center(), tall.area.center());
    // Icon and texts are placed from the middle of the area, here at 390, and not from the card's
    // edges.
    EXPECT_FLOAT_EQ(tall.icon.center().y, 390 - 34);
    EXPECT_FLOAT_EQ(tall.icon.width(), 44);
    EXPECT_FLOAT_EQ(tall.title_top.y, 390 + 16);
    EXPECT_FLOAT_EQ(tall.target_top.y, 390 + 40);
    auto low = ui::drop_hint_layout(ui::Rect::from_min_size({ 300, 100 }, { 600, 300 }));
    EXPECT_FLOAT_EQ(low.card.height(), 272);
    EXPECT_FLOAT_EQ(low.card.width(), 572);
}

TEST(DropHint, ShowsOnlyWhileFilesHover)
{
    ViewFixture f;
    signed_in(f.app());
    // Must be the same order and id that the hint is drawn with; otherwise the count stays 0 even
    // while files hover.
    ui::LayerId layer { ui::Order::Overlay, ui::Id::make("drop-hint") };
    f.frame();
    EXPECT_EQ(std::count(f.ctx().layer_order().begin(), f.ctx().layer_order().end(), layer), 0);
    f.screen().hover_files({ "/tmp/a.png" });
    f.frame();
    EXPECT_EQ(std::count(f.ctx().layer_order().begin(), f.ctx().layer_order().end(), layer), 1);
    f.screen().hover_files({});
    f.frames(2);
    EXPECT_EQ(std::count(f.ctx().layer_order().begin(), f.ctx().layer_order().end(), layer), 0);
}

TEST(EmailReminder, DueForAMissingOrBlankAddressUntilSnoozed)
{
    ViewFixture f;
    auto& a = f.app();
    signed_in(a);
    // Switched on for the whole table, so that each row depends only on its own three values.
    a.account.me->email_reminder = true;
    struct Case {
        std::optional<std::string> email;
        std::int64_t snoozed_until;
        bool settings_open;
        bool due;
    };
    std::int64_t const now = 1'767'225'600;
    // Blank text counts as no address. A snooze ends at its own time: until now + 1 the reminder
    // is held back, until now it is due. Open settings hold it back as well.
    std::vector<Case> const cases = {
        { std::nullopt, 0, false, true },
        { " \t ", 0, false, true },
        { "a@b.test", 0, false, false },
        { std::nullopt, now + 1, false, false },
        { std::nullopt, now, false, true },
        { std::nullopt, 0, true, false },
    };
    for (auto const& c : cases) {
        a.account.me->email = c.email;
        a.config.email_reminder_snoozed_until = c.snoozed_until;
        a.account.settings_open = c.settings_open;
        EXPECT_EQ(ui::email_reminder_due(a, now), c.due) << c.email.value_or("(none)") << " " << c.snoozed_until;
    }
    // With the address missing, the settings closed and no snooze left from the last row, only the
    // switched-off flag can be the reason for false.
    a.account.me->email_reminder = false;
    a.account.me->email.reset();
    a.account.settings_open = false;
    EXPECT_FALSE(ui::email_reminder_due(a, now));
}

TEST(LegalLinks, TheRowIsCentredAndNeverPushedPastItsStart)
{
    ViewFixture f;
    // Captured by reference, so changing it later gives the next frame a narrower area.
    float width = 1180;
    f.show([&](app::App& app, ui::Ui& root) {
        root.allocate_ui_at_rect(ui::Rect::from_min_size({ 10, 10 }, { width, 100 }), [&](ui::Ui& area) {
            area.set_width(width);
            ui::legal_links(app, area);
        });
    });
    f.frame();
    float total = ui::legal_links_width(f.ctx());
    auto privacy = f.screen().rect_of("Privacy notice");
    ASSERT_TRUE(privacy);
    // The space before the row is half of what is left over, rounded to 1/32.
    EXPECT_NEAR(privacy->left(), 10 + ui::round_to_1_32((width - total) / 2), 0.5f);
    auto imprint = f.screen().rect_of("Imprint");
    ASSERT_TRUE(imprint);
    EXPECT_NEAR(imprint->right() - privacy->left(), total, 0.5f);

    // Now the row is 40 too long. Plain centring would start it 20 to the left of the area, but it
    // has to stay at 10.
    width = total - 40;
    f.frame();
    privacy = f.screen().rect_of("Privacy notice");
    ASSERT_TRUE(privacy);
    EXPECT_NEAR(privacy->left(), 10, 0.5f) << "no leading space and no wrapping";
}

TEST(LegalLinks, EachLinkOpensItsPageByClickOrKeyboard)
{
    ViewFixture f;
    f.app().config.base_url = "http://svc.test/";
    f.show([](app::App& app, ui::Ui& ui) { ui::legal_links(app, ui); });
    ASSERT_TRUE(f.click("Terms of use"));
    // The base already ends in a slash and the path brings its own, hence the two in a row.
    EXPECT_EQ(f.desktop().opened_urls, (std::vector<std::string> { "http://svc.test//terms" }))
        << "base_url is used as configured";
    // Tab gives the first link the keyboard focus, the next Tab the next
    // link; Enter activates the focused one.
    f.press(ui::Key::Tab);
    f.press(ui::Key::Tab);
    f.press(ui::Key::Tab);
    f.press(ui::Key::Enter);
    ASSERT_EQ(f.desktop().opened_urls.size(), 2u);
    // The imprint has a full address of its own and is opened without the base_url in front.
    EXPECT_EQ(f.desktop().opened_urls[1], ui::imprint_url);
    // The separators are no links.
    ASSERT_TRUE(f.screen().hover("\u00B7"));
    EXPECT_EQ(f.screen().last_output().platform.cursor, ui::Cursor::Default);
    ASSERT_TRUE(f.screen().hover("Privacy notice"));
    EXPECT_EQ(f.screen().last_output().platform.cursor, ui::Cursor::PointingHand);
}

}
}
