// The settings page over a headless App: what Save sends or refuses, the
// page's geometry and Account entry forms, filling and dropping the form,
// the switches that save at once, the theme cards, the data export and
// the narrow "Sign out".

#include "views/settings/settings_page.h"
#include "views/settings/settings_rules.h"
#include "ui/kit/palette.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

// Tall enough that the whole page fits without scrolling.
constexpr ui::Vec2 tall { 1180, 2200 };
// Narrow enough for the layout that puts "Sign out" at the foot, and tall enough for that foot to
// be drawn and clicked.
constexpr ui::Vec2 narrow_tall { 560, 2400 };

// The settings page opened for a signed-in account. Signing in comes first because opening the
// page fills its form from the account.
struct Page : ViewFixture {
    explicit Page(ui::Vec2 size = tall)
        : ViewFixture(size)
    {
        signed_in(app());
        app().open_settings_page();
        frames(3);
    }
};

// One row of the save table: what the account and the form hold, then the outcome. When refusal is
// set the sent_ fields are not read, so those rows leave them out.
struct SaveCase {
    std::string_view what;
    std::string name;
    std::string username;
    // The address the account already has. Unless it is blank, it goes out in place of the one
    // typed.
    std::optional<std::string> account_email;
    std::string typed_email;
    // The notice when nothing is sent, else the request's fields.
    std::optional<std::string> refusal;
    std::string sent_name;
    std::string sent_username;
    std::string sent_email;
};

TEST(ProfileSave, SendsTrimmedValuesOrRefusesWithTheNotice)
{
    std::string const username_rule = "3\u201324 characters: letters, digits, dot, underscore. No spaces.";
    std::vector<SaveCase> const cases {
        { "blank name wins over a bad username", "   ", "a b", std::nullopt, "", "Your name cannot be empty." },
        { "leading at signs dropped", "  Ann  ", " @@ann.b ", std::nullopt, "", {}, "Ann", "ann.b", "" },
        { "only at signs fails the rule", "Ann", "@@@", std::nullopt, "", username_rule },
        { "too short", "Ann", "ab", std::nullopt, "", username_rule },
        { "known address sent unchanged", "Ann", "ann", "Ann@Example.test", "other@x.test", {}, "Ann", "ann",
            "Ann@Example.test" },
        { "blank address counts as none", "Ann", "ann", "   ", " new@x.test ", {}, "Ann", "ann", "new@x.test" },
        { "typed blank address sent empty", "Ann", "ann", std::nullopt, "   ", {}, "Ann", "ann", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own app, so no request, notice or saving flag carries over from the
        // row before.
        ViewFixture f;
        signed_in(f.app());
        f.app().account.me->email = c.account_email;
        auto& form = f.app().account.profile_form;
        form.name = c.name;
        form.username = c.username;
        form.email = c.typed_email;
        // Called directly and without drawing a frame, so the page has no chance to fill the form
        // from the account and overwrite the values set above.
        ui::save_profile(f.app());
        auto sent = f.net().requests<net::rest::UpdateProfile>();
        if (c.refusal) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(form.message, c.refusal);
            EXPECT_FALSE(form.message_ok);
            // A refusal must leave saving off, or the user could not correct the field and try
            // again.
            EXPECT_FALSE(form.saving);
            // The fields keep what was typed.
            EXPECT_EQ(form.name, c.name);
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].name, c.sent_name);
        EXPECT_EQ(sent[0].username, c.sent_username);
        EXPECT_EQ(sent[0].email, c.sent_email);
        // saving stays on until the service answers, and this is what holds back a second request.
        EXPECT_TRUE(form.saving);
        EXPECT_FALSE(form.message);
        // Trimming and dropping at signs apply to the request alone; the field still shows what
        // the user typed.
        EXPECT_EQ(form.username, c.username);
    }
}

TEST(SettingsGeometry, ColumnAndEntryForms)
{
    // The column is 720 wide and centred: (1180 - 720) / 2 = 230 on the left. It keeps 18 from the
    // top and the bottom, so it ends at 780 - 18 = 762.
    auto wide = ui::settings_column(ui::Rect::from_min_size({ 0, 0 }, { 1180, 780 }), false);
    EXPECT_FLOAT_EQ(wide.right - wide.left, 720);
    EXPECT_FLOAT_EQ(wide.left, 230);
    EXPECT_FLOAT_EQ(wide.top, 18);
    EXPECT_FLOAT_EQ(wide.bottom, 762);
    // 768 is 720 plus two margins of 24, so the column still has its full width here and its
    // margins are 24.
    auto exact = ui::settings_column(ui::Rect::from_min_size({ 0, 0 }, { 768, 780 }), false);
    EXPECT_FLOAT_EQ(exact.left, 24);
    EXPECT_FLOAT_EQ(exact.right, 744);
    // The narrow form uses smaller margins, 12 at the sides and 10 at the top: 560 - 12 = 548.
    auto narrow = ui::settings_column(ui::Rect::from_min_size({ 0, 0 }, { 560, 780 }), true);
    EXPECT_FLOAT_EQ(narrow.left, 12);
    EXPECT_FLOAT_EQ(narrow.right, 548);
    EXPECT_FLOAT_EQ(narrow.top, 10);

    // 460 itself still gets the row form; anything below it is stacked.
    EXPECT_EQ(ui::account_entry_form(460), ui::EntryForm::Row);
    EXPECT_EQ(ui::account_entry_form(459.9f), ui::EntryForm::Stacked);
}

TEST(SettingsPage, FillsItsFormOnTheFirstFrameAndBackDropsEdits)
{
    ViewFixture f(tall);
    signed_in(f.app());
    // As "Add email" opens it: only the flag.
    f.app().account.settings_open = true;
    // The page fills the form while it is drawn, so callers that just set the flag also get the
    // account's values.
    f.frame();
    auto& form = f.app().account.profile_form;
    EXPECT_TRUE(form.filled);
    EXPECT_EQ(form.name, "Alice");
    EXPECT_TRUE(f.shows("Profile & settings"));

    ASSERT_TRUE(f.fill(ui::settings_id::name, "X"));
    // fill types at the end of the existing text and does not replace it, hence "AliceX".
    EXPECT_EQ(form.name, "AliceX");
    ASSERT_TRUE(f.click("Back"));
    EXPECT_FALSE(f.app().account.settings_open);
    // Dropping filled is what makes the next opening read the account again. If it stayed set,
    // "AliceX" would come back as if it had been saved.
    EXPECT_FALSE(form.filled);
    f.app().account.settings_open = true;
    f.frame();
    EXPECT_EQ(f.app().account.profile_form.name, "Alice");
}

TEST(SettingsPage, SaveButtonAndEnterSendOnceUntilAnAnswer)
{
    Page f;
    ASSERT_TRUE(f.click("Save"));
    ASSERT_EQ(f.net().requests<net::rest::UpdateProfile>().size(), 1u);
    EXPECT_TRUE(f.shows("Saving\u2026"));
    // The result is ignored on purpose: the button may take the click or refuse it, as long as no
    // second request goes out.
    static_cast<void>(f.click("Saving\u2026"));
    EXPECT_EQ(f.net().requests<net::rest::UpdateProfile>().size(), 1u);

    // Enter in a field obeys the same rule as the button.
    ASSERT_TRUE(f.fill(ui::settings_id::username, "2"));
    f.press(ui::Key::Enter);
    EXPECT_EQ(f.net().requests<net::rest::UpdateProfile>().size(), 1u);
    // Clearing the flag by hand plays the part of the service's answer, after which sending is
    // allowed again.
    f.app().account.profile_form.saving = false;
    ASSERT_TRUE(f.fill(ui::settings_id::username, "bob"));
    f.press(ui::Key::Enter);
    auto sent = f.net().requests<net::rest::UpdateProfile>();
    ASSERT_EQ(sent.size(), 2u);
    // Compared with the form and not with "bob", because fill has added to the name and to the "2"
    // typed earlier.
    EXPECT_EQ(sent[1].username, f.app().account.profile_form.username);
}

TEST(SettingsPage, RefusalShowsInTheNoticeBox)
{
    Page f;
    f.app().account.profile_form.name = "  ";
    // The name was changed behind the page's back, so a frame is drawn before the click for the
    // widgets to pick it up.
    f.frame();
    ASSERT_TRUE(f.click("Save"));
    EXPECT_TRUE(f.shows("Your name cannot be empty."));
    // The palette is asked for at the time of the check, so the test holds for whichever theme is
    // active.
    EXPECT_EQ(f.colour_of("Your name cannot be empty."), ui::theme::active_palette().danger);
    EXPECT_TRUE(f.net().requests<net::rest::UpdateProfile>().empty());
}

TEST(SettingsPage, AddressIsReadOnlyOnlyWhenTheAccountHasOne)
{
    Page with_address;
    EXPECT_TRUE(with_address.shows("alice@example.test"));
    // A known address is drawn as plain text, so there is no input with this id to click.
    EXPECT_FALSE(with_address.click_id(ui::settings_id::email));

    Page blank;
    blank.app().account.me->email = "  ";
    // Opened again because the fixture had already filled the form from the old address. The two
    // spaces now stand in the field, which is why the typed text lands after them.
    blank.app().open_settings_page();
    blank.frame();
    EXPECT_TRUE(blank.fill(ui::settings_id::email, "a@b.test"));
    EXPECT_EQ(blank.app().account.profile_form.email, "  a@b.test");
}

TEST(SettingsPage, ChangePhotoOpensThePictureDialogOnceAtATime)
{
    Page f;
    // Queued before the click because the fake dialog answers at once, so the upload has already
    // been sent when click returns.
    f.desktop().dialog_answers.push_back({ "/tmp/me.png" });
    ASSERT_TRUE(f.click("Change Photo"));
    ASSERT_EQ(f.desktop().dialog_calls.size(), 1u);
    EXPECT_EQ(f.desktop().dialog_calls[0].title, "Choose a profile photo");
    ASSERT_EQ(f.net().requests<net::rest::UploadProfilePhoto>().size(), 1u);
    EXPECT_TRUE(f.shows("Uploading\u2026"));
    // The button can still be clicked under its new label, but a running upload keeps it from
    // opening another dialog.
    ASSERT_TRUE(f.click("Uploading\u2026"));
    EXPECT_EQ(f.desktop().dialog_calls.size(), 1u);

    // A cancelled dialog changes nothing.
    Page cancelled;
    // No answer was queued, and the fake desktop treats that as a dialog the user cancelled.
    ASSERT_TRUE(cancelled.click("Change Photo"));
    EXPECT_TRUE(cancelled.net().requests<net::rest::UploadProfilePhoto>().empty());
    EXPECT_FALSE(cancelled.app().account.profile_form.photo_uploading);
}

TEST(SettingsPage, SwitchesSaveOnTheSameFrame)
{
    Page f;
    f.app().config.close_to_tray = false;
    // Counted beforehand, so that the check below sees exactly the one write this click causes,
    // whatever was saved earlier.
    auto saves = f.desktop().saved_configs.size();
    ASSERT_TRUE(f.click("Keep running in the notification area"));
    EXPECT_TRUE(f.app().config.close_to_tray);
    ASSERT_EQ(f.desktop().saved_configs.size(), saves + 1);
    EXPECT_TRUE(f.desktop().saved_configs.back().close_to_tray);

    ASSERT_TRUE(f.click("Start Moravine when I sign in"));
    // Starting with the system lives in two places, the desktop's own entry and the config, and
    // they have to agree.
    EXPECT_TRUE(f.desktop().autostart);
    EXPECT_TRUE(f.app().config.start_with_system);
    EXPECT_TRUE(f.desktop().saved_configs.back().start_with_system);

    // A write that fails shows the toggle as it really is.
    f.desktop().autostart_write_fails = true;
    ASSERT_TRUE(f.click("Start Moravine when I sign in"));
    EXPECT_TRUE(f.app().config.start_with_system);
    f.desktop().autostart_write_fails = false;
    ASSERT_TRUE(f.click("Start Moravine when I sign in"));
    EXPECT_FALSE(f.app().config.start_with_system);
    EXPECT_FALSE(f.desktop().autostart);
}

TEST(SettingsPage, ThemeCardAppliesSavesAndTellsTheAccount)
{
    Page f;
    ASSERT_TRUE(f.click("Light"));
    EXPECT_EQ(f.app().theme, "light");
    EXPECT_EQ(f.desktop().saved_configs.back().theme, "light");
    auto sent = f.net().requests<net::rest::SaveTheme>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].theme, "light");
}

TEST(SettingsPage, DownloadAsksWhereAndSendsOnlyWithAPath)
{
    Page f;
    // With no answer queued the dialog counts as cancelled: it was opened with its proposed name,
    // but nothing may be exported.
    ASSERT_TRUE(f.click("Download"));
    ASSERT_EQ(f.desktop().dialog_calls.size(), 1u);
    EXPECT_EQ(f.desktop().dialog_calls[0].kind, "save");
    EXPECT_EQ(f.desktop().dialog_calls[0].title, "Save data");
    EXPECT_EQ(f.desktop().dialog_calls[0].default_name, "moravine-data.json");
    EXPECT_TRUE(f.net().requests<net::rest::ExportMyData>().empty());

    f.desktop().dialog_answers.push_back({ "/tmp/out/mine.json" });
    ASSERT_TRUE(f.click("Download"));
    auto sent = f.net().requests<net::rest::ExportMyData>();
    ASSERT_EQ(sent.size(), 1u);
    // The chosen path is passed on whole, and the proposed file name plays no part once the user
    // has picked another.
    EXPECT_EQ(sent[0].path, std::filesystem::path("/tmp/out/mine.json"));
}

// The save dialog does not hold the window: frames go on while it is open,
// the export goes once it answers, and a desktop without dialogs says so.
TEST(SettingsPage, DownloadWaitsForTheDialogWithoutBlocking)
{
    Page f;
    // From here the fake desktop keeps each dialog open until the test answers it, as a real one
    // would while the user is choosing.
    f.desktop().hold_dialogs = true;
    ASSERT_TRUE(f.click("Download"));
    ASSERT_EQ(f.desktop().held_dialogs.size(), 1u);
    EXPECT_EQ(f.desktop().held_dialogs[0].request.title, "Save data");
    EXPECT_EQ(f.desktop().held_dialogs[0].request.default_name, "moravine-data.json");
    f.frames(3);
    EXPECT_TRUE(f.shows("Download my data")) << "the page is drawn while the dialog is open";
    EXPECT_TRUE(f.net().requests<net::rest::ExportMyData>().empty());
    // Answering does not reach the app by itself. The reply waits until take_file_dialog_replies
    // picks it up, and the export is sent from there.
    f.desktop().held_dialogs[0].answer(std::vector<std::filesystem::path> { "/tmp/late.json" });
    f.app().take_file_dialog_replies(f.gui());
    f.frame();
    ASSERT_EQ(f.net().requests<net::rest::ExportMyData>().size(), 1u);
    EXPECT_EQ(f.net().requests<net::rest::ExportMyData>()[0].path, std::filesystem::path("/tmp/late.json"));

    ASSERT_TRUE(f.click("Download"));
    // Answered dialogs stay in held_dialogs, so the second one has index 1.
    ASSERT_EQ(f.desktop().held_dialogs.size(), 2u);
    f.desktop().held_dialogs[1].answer(util::unexpected(std::string("No file dialog is available on this desktop.")));
    f.app().take_file_dialog_replies(f.gui());
    f.frame();
    // An error is told to the user in the status line, unlike a cancelled dialog, and like it
    // sends no export: the count stays at the one from before.
    EXPECT_EQ(f.app().status.text, std::optional<std::string>("No file dialog is available on this desktop."));
    EXPECT_EQ(f.net().requests<net::rest::ExportMyData>().size(), 1u);
}

TEST(SettingsPage, ChangePhotoOpensNoSecondDialogWhileOneIsOpen)
{
    Page f;
    f.desktop().hold_dialogs = true;
    ASSERT_TRUE(f.click("Change Photo"));
    // The label is still "Change Photo" because no upload starts before the dialog answers. The
    // upload flag cannot stop this click, so the open dialog itself has to.
    ASSERT_TRUE(f.click("Change Photo"));
    ASSERT_EQ(f.desktop().held_dialogs.size(), 1u) << "the second click waits for the open dialog";
    f.desktop().held_dialogs[0].answer(std::vector<std::filesystem::path> { "/tmp/me.jpg" });
    f.app().take_file_dialog_replies(f.gui());
    f.frame();
    EXPECT_EQ(f.net().requests<net::rest::UploadProfilePhoto>().size(), 1u);
    // The record of the open dialog must go once its reply is taken, or the button would stay
    // blocked after the first photo.
    EXPECT_TRUE(f.app().account.file_dialogs.empty());
}

TEST(SettingsPage, SignOutAtTheFootOnlyWhenNarrow)
{
    Page wide;
    EXPECT_FALSE(wide.shows("Sign out"));

    Page narrow(narrow_tall);
    ASSERT_TRUE(narrow.shows("Sign out"));
    ASSERT_TRUE(narrow.click("Sign out"));
    // Signing out also closes the page and drops its form, so that whoever signs in next does not
    // find the previous person's values in it.
    EXPECT_FALSE(narrow.app().account.token);
    EXPECT_FALSE(narrow.app().account.settings_open);
    EXPECT_FALSE(narrow.app().account.profile_form.filled);
}

}
}
