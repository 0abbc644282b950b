// The delete-account panel (password or username, what is sent, Enter,
// Cancel, a refusal and a completed deletion) and the e-mail reminder
// banner (when it shows, the week's snooze by the clock, "Add email").

#include "views/root/root.h"
#include "views/settings/email_reminder.h"
#include "views/settings/settings_page.h"
#include "views/settings/settings_rules.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

// Tall enough that the tests reach the delete panel without scrolling to it.
constexpr ui::Vec2 tall { 1180, 2200 };

// Starts each test with the settings page open and the delete panel already unfolded, for a
// signed-in account whose has_password the test picks.
struct DeletePanel : ViewFixture {
    explicit DeletePanel(std::optional<bool> has_password = true)
        : ViewFixture(tall)
    {
        signed_in(app());
        // Set before the page opens, because this value decides whether the panel asks for a
        // password or for the username. An empty optional means that the service did not say.
        app().account.me->has_password = has_password;
        app().open_settings_page();
        frames(3);
        // EXPECT and not ASSERT: the ASSERT macros return from the function, which a constructor
        // does not allow. A failure here is recorded and the test body still runs.
        EXPECT_TRUE(click("Delete\u2026"));
    }
    // Returns all delete requests since the fixture was made, not just the new ones, so counts in
    // the tests add up. The cast lets a const method call the fixture's non-const net().
    std::vector<net::rest::DeleteAccount> sent() const { return const_cast<DeletePanel*>(this)->net().requests<net::rest::DeleteAccount>(); }
};

TEST(DeleteAccount, PasswordIsSentAsTypedAndStaysInTheField)
{
    DeletePanel f;
    EXPECT_TRUE(f.shows("This cannot be undone. To confirm, enter your password."));
    ASSERT_TRUE(f.fill(ui::settings_id::delete_confirm, "  pw  "));
    ASSERT_TRUE(f.click("Delete my account"));
    auto sent = f.sent();
    ASSERT_EQ(sent.size(), 1u);
    // Spaces can be part of a password, so it goes out untrimmed. Just one of password and confirm
    // is set, which tells the service which proof it was given.
    EXPECT_EQ(sent[0].password, "  pw  ");
    EXPECT_FALSE(sent[0].confirm);
    EXPECT_EQ(f.app().account.profile_form.delete_input, "  pw  ");
    EXPECT_TRUE(f.shows("Deleting\u2026"));
    // The open panel keeps the rest of the page in its place.
    EXPECT_TRUE(f.shows("Keep running in the notification area"));
}

TEST(DeleteAccount, AnAccountWithoutAPasswordConfirmsByName)
{
    struct Case {
        std::string typed;
        std::string confirm;
    };
    // The name is trimmed and its leading at signs are dropped: " @@alice " becomes "alice". "@@"
    // leaves nothing, yet it is still sent as an empty name, because the blank check looks at the
    // typed text and not at what remains of it.
    for (auto const& c : { Case { " @@alice ", "alice" }, Case { "@@", "" } }) {
        SCOPED_TRACE(c.typed);
        // A fresh panel per case, so the request count starts at zero again.
        DeletePanel f(false);
        EXPECT_TRUE(f.shows("This cannot be undone. To confirm, type your username."));
        EXPECT_TRUE(f.shows("@alice"));
        ASSERT_TRUE(f.fill(ui::settings_id::delete_confirm, c.typed));
        // The name is visible as typed.
        EXPECT_TRUE(f.shows(c.typed));
        ASSERT_TRUE(f.click("Delete my account"));
        auto sent = f.sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_FALSE(sent[0].password);
        EXPECT_EQ(sent[0].confirm, c.confirm);
    }
    // Without a has_password value the account is taken to have one.
    DeletePanel unknown(std::nullopt);
    // The fallback asks for the password, just as has_password = true does.
    EXPECT_TRUE(unknown.shows("Password"));
}

TEST(DeleteAccount, BlankInputAndABusyPanelSendNothing)
{
    DeletePanel f;
    ASSERT_TRUE(f.fill(ui::settings_id::delete_confirm, "   "));
    // The button and Enter are separate ways to submit, so the blank check has to hold for both.
    ASSERT_TRUE(f.click("Delete my account"));
    f.press(ui::Key::Enter);
    EXPECT_TRUE(f.sent().empty());

    // fill types after what the field already holds, so the text need not be exactly "pw" here.
    // The test counts requests and leaves their content alone.
    ASSERT_TRUE(f.fill(ui::settings_id::delete_confirm, "pw"));
    f.press(ui::Key::Enter);
    ASSERT_EQ(f.sent().size(), 1u);
    // The first request has no answer yet. The field still takes text, but neither Enter nor the
    // button, now labelled "Deleting…", may send a second deletion.
    ASSERT_TRUE(f.fill(ui::settings_id::delete_confirm, "pw"));
    f.press(ui::Key::Enter);
    ASSERT_TRUE(f.click("Deleting\u2026"));
    EXPECT_EQ(f.sent().size(), 1u);
}

TEST(DeleteAccount, CancelEmptiesTheInputAndAReopenedPanelStartsEmpty)
{
    DeletePanel f;
    ASSERT_TRUE(f.fill(ui::settings_id::delete_confirm, "secret"));
    // Planted by hand so that Cancel has an error to clear as well as an input.
    f.app().account.profile_form.delete_error = "That password is not right.";
    f.frame();
    ASSERT_TRUE(f.click("Cancel"));
    EXPECT_FALSE(f.app().account.profile_form.delete_dialog_open);
    EXPECT_TRUE(f.app().account.profile_form.delete_input.empty());
    EXPECT_TRUE(f.app().account.profile_form.delete_error.empty());

    ASSERT_TRUE(f.click("Delete\u2026"));
    // Something has to be in the field for the second "Delete…" to clear.
    ASSERT_TRUE(f.fill(ui::settings_id::delete_confirm, "x"));
    // A second "Delete…" keeps the panel open and empties it.
    ASSERT_TRUE(f.click("Delete\u2026"));
    EXPECT_TRUE(f.app().account.profile_form.delete_dialog_open);
    EXPECT_TRUE(f.app().account.profile_form.delete_input.empty());
}

TEST(DeleteAccount, RefusalShowsUnderTheFieldAndSuccessSignsOut)
{
    DeletePanel f;
    ASSERT_TRUE(f.fill(ui::settings_id::delete_confirm, "wrong"));
    ASSERT_TRUE(f.click("Delete my account"));
    // An answer from the service is played in three steps: queue the event, let the app handle it,
    // then draw a frame. Text checked before that frame would still be the old one.
    f.net().events.push_back(net::event::DeleteAccountFailed { "That password is not right." });
    f.app().handle_net_events(f.gui());
    f.frame();
    EXPECT_TRUE(f.shows("That password is not right."));
    // The busy flag must fall with the refusal, or the second attempt below would be held back as
    // a repeat.
    EXPECT_FALSE(f.app().account.profile_form.deleting);
    EXPECT_EQ(f.app().account.profile_form.delete_input, "wrong") << "kept to be corrected";

    // Corrected at its end and sent again.
    f.app().account.profile_form.delete_input = "right";
    f.frame();
    ASSERT_TRUE(f.click("Delete my account"));
    ASSERT_EQ(f.sent().size(), 2u);
    EXPECT_EQ(f.sent()[1].password, "right");
    // A completed deletion ends the session like a sign-out: token, account, open page and typed
    // form all go, and the token stored on the desktop is deleted too.
    f.net().events.push_back(net::event::AccountDeleted {});
    f.app().handle_net_events(f.gui());
    f.frame();
    EXPECT_FALSE(f.app().account.token);
    EXPECT_FALSE(f.app().account.me);
    EXPECT_FALSE(f.app().account.settings_open);
    // At least one deletion is required; a repeated one would do no harm, so the exact count is
    // left open.
    EXPECT_GE(f.desktop().token_deletions, 1);
    EXPECT_TRUE(f.app().account.profile_form.name.empty());
    EXPECT_TRUE(f.app().account.profile_form.delete_input.empty());
    EXPECT_EQ(f.app().status.text, "Your account was deleted.");
}

// A password must not outlive the place it was typed in, whichever way the user leaves.
TEST(DeleteAccount, TheTypedPasswordGoesWithThePanelAndThePage)
{
    for (auto const* how : { "cancel", "page closed" }) {
        SCOPED_TRACE(how);
        DeletePanel f;
        ASSERT_TRUE(f.fill(ui::settings_id::delete_confirm, "secret"));
        ASSERT_TRUE(f.click("Delete my account"));
        // The refusal comes first because it ends the request and leaves the password in the
        // field, which is the state where it could be left behind.
        f.net().events.push_back(net::event::DeleteAccountFailed { "That password is not right." });
        f.app().handle_net_events(f.gui());
        f.frame();
        ASSERT_EQ(f.app().account.profile_form.delete_input, "secret");
        // how is a plain char pointer, and comparing it directly would compare addresses. The
        // string_view compares the text.
        if (std::string_view(how) == "cancel") {
            ASSERT_TRUE(f.click("Cancel"));
        } else {
            // Escape is held for a single logic pass and then released, so later passes do not see
            // it again.
            f.gui().escape = true;
            f.app().logic(f.gui());
            f.gui().escape = false;
            EXPECT_FALSE(f.app().account.settings_open);
        }
        EXPECT_TRUE(f.app().account.profile_form.delete_input.empty());
    }
}

// An account that has no address and still wants the reminder, which are the two conditions for
// the banner to be due here.
struct Reminder : ViewFixture {
    Reminder()
    {
        signed_in(app());
        app().account.me->email.reset();
        app().account.me->email_reminder = true;
        frames(3);
    }
    // Reads the app's clock, which the tests can move forward, and not the system's.
    std::int64_t now() { return ui::unix_now(app()); }
};

TEST(EmailReminder, BannerStandsAboveTheHomeAndNeverAboveAPage)
{
    // When it is due is the root's rule; here, what the banner draws and
    // that a full-window page starts at the window's top without it.
    Reminder f;
    EXPECT_TRUE(f.shows("Add an email address"));
    EXPECT_TRUE(f.shows("Without one, a forgotten password can't be reset."));
    EXPECT_TRUE(f.shows("Add email"));
    ASSERT_TRUE(f.screen().hover("Close"));

    // Exactly one of the two pages is open in each pass: settings first, then admin.
    for (bool settings : { true, false }) {
        SCOPED_TRACE(settings ? "settings" : "admin");
        f.app().account.settings_open = settings;
        f.app().account.admin_open = !settings;
        f.frame();
        EXPECT_FALSE(f.shows("Add an email address"));
        if (settings) {
            auto back = f.screen().rect_of("Back");
            ASSERT_TRUE(back);
            // Inside the header card as it stands at the window's top.
            auto column = ui::settings_column(f.screen().ctx().screen_rect(), false);
            // Had the banner kept its place, it would have pushed the header card and its "Back"
            // button further down than this.
            EXPECT_LT(back->bottom(), column.top + 60);
        }
    }
}

TEST(EmailReminder, CloseSnoozesForAWeekAndSaves)
{
    Reminder f;
    // Read before the click. The exact comparison works because the fake clock stands still until
    // it is advanced. A week is 7 * 24 * 3600 = 604800 seconds.
    std::int64_t start = f.now();
    ASSERT_TRUE(f.click("Close"));
    EXPECT_EQ(f.app().config.email_reminder_snoozed_until, start + 604800);
    EXPECT_EQ(f.desktop().saved_configs.back().email_reminder_snoozed_until, start + 604800);
    f.frame();
    EXPECT_FALSE(f.shows("Add an email address"));
    // This lands exactly on the stored time, so the banner has to return once now equals the end
    // of the snooze and not a second later.
    f.fakes.clock->advance(std::chrono::seconds(604800));
    f.frame();
    EXPECT_TRUE(f.shows("Add an email address"));
}

TEST(EmailReminder, AddEmailOpensTheFilledPageWithAnEditableField)
{
    Reminder f;
    // A leftover value: if the page kept the old form instead of filling it from the account, this
    // name would still be there.
    f.app().account.profile_form.name = "stale";
    ASSERT_TRUE(f.click("Add email"));
    EXPECT_TRUE(f.app().account.settings_open);
    // The click opens the page and the next frame draws it, so what the page shows can be checked
    // from here on.
    f.frame();
    EXPECT_FALSE(f.shows("Add an email address"));
    EXPECT_EQ(f.app().account.profile_form.name, "Alice");
    // The field takes typing because the account has no address; with one it would be read-only.
    EXPECT_TRUE(f.fill(ui::settings_id::email, "a@b.test"));
}

}
}
