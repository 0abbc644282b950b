// The roads of the settings page against the stand-in service: a new
// display name and a new photo reach another client, an address is added
// from the reminder, the data export lands where the user chose, and a
// deleted account leaves nothing behind. Then the bad input: files that
// are no picture or far too large, an export folder that is not there, and
// the service refusing each save.

#include "app/png_encode.h"
#include "e2e/client.h"
#include "json/json_value.h"
#include "views/settings/settings_page.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace e2e {
namespace {

// Tall enough that the whole page, with the delete panel open, fits.
ClientOptions const tall { .size = { 1180, 1400 } };
// Three home columns across, so that the contacts show.
ClientOptions const wide { .size = { 1300, 780 } };

// Each test gets its own scratch folder on top of the base fixture's service. Pictures to upload
// and exported files go there, so a test can count what it finds in the folder without meeting
// another test's files.
class SettingsRoads : public test_support::TestServiceFixture {
protected:
    void SetUp() override
    {
        TestServiceFixture::SetUp();
        static int counter = 0;
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the tests of one process apart: the third test in process 4242 works in
        // settings-roads-4242-3.
        m_scratch = std::filesystem::temp_directory_path() / fmt::format("settings-roads-{}-{}", ::getpid(), ++counter);
        std::filesystem::create_directories(m_scratch);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The overload that takes an error code does not throw when the folder cannot be removed,
        // so the base fixture's TearDown below still runs.
        std::filesystem::remove_all(m_scratch, ignored);
        TestServiceFixture::TearDown();
    }
    std::filesystem::path const& scratch() const { return m_scratch; }

    std::filesystem::path write_file(std::string const& name, std::string const& bytes) const
    {
        auto path = m_scratch / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is handed out. Binary mode keeps the picture bytes
        // as they are.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A small square picture of one colour.
    std::filesystem::path write_picture(std::string const& name) const
    {
        // The pixels start empty and the loop appends four bytes, red, green, blue and full alpha,
        // for each of the 256 pixels. That makes 16 * 16 * 4 = 1024 bytes, which must match the
        // stated width and height.
        app::RgbaImage image { 16, 16, {} };
        for (int i = 0; i < 16 * 16; ++i)
            image.pixels.insert(image.pixels.end(), { 30, 160, 90, 255 });
        auto png = app::encode_png(image);
        // ASSERT_TRUE needs a function that returns void, so this one uses EXPECT_TRUE. If
        // encoding fails, the test is marked as failed and an empty file is written instead of
        // reading an optional that holds nothing.
        EXPECT_TRUE(png.has_value());
        return write_file(name, png.value_or(std::string()));
    }

private:
    std::filesystem::path m_scratch;
};

// Through the account menu, as a user opens it.
void open_settings(Client& client)
{
    // A failed ASSERT here leaves only this helper, not the test that called it. Callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE so that they stop too, instead of going on without an open
    // page.
    ASSERT_TRUE(client.click("Account"));
    ASSERT_TRUE(client.click("Profile & settings"));
    // The flag alone would be true before the page is drawn, and the clicks that follow need drawn
    // widgets, so both the state and the screen are waited for.
    ASSERT_TRUE(client.run_until([&] { return client.app().account.settings_open && client.shows("Profile & settings"); }));
}

// Replaces what a field holds, as select-all and typing do.
void replace_text(Client& client, std::string_view field, std::string text)
{
    // The field is named by its test id, not by its label. The click has to come first, because
    // the key presses and the typing go to whatever has the focus.
    ASSERT_TRUE(client.click_id(field));
    client.press(ui::Key::A, ui::Modifiers::ctrl_only());
    client.type(std::move(text));
}

// Gives a pointer into the live contact list, or null when the user has no row yet. A changed list
// can leave the pointer dangling, so callers look the row up again after running frames instead of
// keeping it.
records::ContactRow const* contact(app::App& app, std::int32_t user_id)
{
    for (auto const& row : app.account.contacts) {
        if (row.user_id == user_id)
            return &row;
    }
    return nullptr;
}

// Returns a copy of the settings form's message, empty while there is none. Comparing an empty
// optional with a text gives false, so a wait such as notice(alice) == "Profile saved!" simply
// goes on until the message is there.
std::optional<std::string> notice(Client& client)
{
    return client.app().account.profile_form.message;
}

TEST_F(SettingsRoads, NewDisplayNameShowsAtTheOtherClient)
{
    Client alice(service, tall);
    Client bob(service, wide);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(bob.sign_in_as("bob"));
    // Bob has to show the old name before Alice changes it. Otherwise his first load could already
    // bring the new name, and the test would not show that a change reaches a client that is
    // already running.
    ASSERT_TRUE(bob.run_until([&] { return bob.screen().shows_containing("Alice Example"); }));

    ASSERT_NO_FATAL_FAILURE(open_settings(alice));
    ASSERT_NO_FATAL_FAILURE(replace_text(alice, ui::settings_id::name, "  Alicia Marsh "));
    ASSERT_TRUE(alice.click("Save"));
    // When the wait runs out, the failure prints the message that did appear, or a dash if there
    // was none.
    ASSERT_TRUE(alice.run_until([&] { return notice(alice) == "Profile saved!"; })) << notice(alice).value_or("-");
    EXPECT_EQ(alice.app().account.me->name, "Alicia Marsh");
    // The field keeps what was typed; the request carried the trimmed name.
    EXPECT_EQ(alice.app().account.profile_form.name, "  Alicia Marsh ");

    ASSERT_TRUE(bob.run_until([&] { return bob.screen().shows_containing("Alicia Marsh"); }));
    // The row is looked up by user id 1, which is Alice's, and not by name, since the name is what
    // changes.
    EXPECT_EQ(contact(bob.app(), 1)->name, "Alicia Marsh");
    EXPECT_FALSE(bob.screen().shows_containing("Alice Example"));
}

TEST_F(SettingsRoads, NewPhotoChangesTheAvatarAtTheOtherClient)
{
    Client alice(service, tall);
    Client bob(service, wide);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(bob.sign_in_as("bob"));
    ASSERT_TRUE(bob.run_until([&] { return contact(bob.app(), 1) != nullptr; }));
    // This is a copy of the value, not a reference into the row, so it can still be compared after
    // Bob's contacts have been updated.
    auto old_photo = contact(bob.app(), 1)->photo_url;

    ASSERT_NO_FATAL_FAILURE(open_settings(alice));
    // The answer has to be queued before the click: the fake dialog has already been called when
    // the click returns, as the count of calls right below shows.
    alice.desktop().fake.dialog_answers.push_back({ write_picture("me.png") });
    ASSERT_TRUE(alice.click("Change Photo"));
    ASSERT_EQ(alice.desktop().fake.dialog_calls.size(), 1u);
    EXPECT_EQ(alice.desktop().fake.dialog_calls[0].title, "Choose a profile photo");
    ASSERT_TRUE(alice.run_until([&] { return notice(alice) == "Photo updated!"; })) << notice(alice).value_or("-");
    auto new_photo = alice.app().account.me->photo_url;
    ASSERT_TRUE(new_photo);
    EXPECT_NE(new_photo, old_photo);
    EXPECT_TRUE(alice.shows("Change Photo"));
    // The new address arrives with the answer to the upload, but the picture behind it is fetched
    // separately and stored under that address, so it needs a wait of its own.
    ASSERT_TRUE(alice.run_until([&] { return alice.app().pictures.contains(*new_photo); }));

    // Bob's contacts draw the new picture once it has arrived.
    ASSERT_TRUE(bob.run_until([&] { return contact(bob.app(), 1)->photo_url == new_photo; }));
    // Having the new address in the contact row does not mean that the picture is there, so Bob
    // too is waited for in two steps: first the address, then the picture.
    ASSERT_TRUE(bob.run_until([&] { return bob.app().pictures.contains(*new_photo); }));
}

TEST_F(SettingsRoads, AnAddressIsAddedFromTheReminder)
{
    // dave has no address and the service asks to remind him.
    Client dave(service, tall);
    ASSERT_TRUE(dave.sign_in_as("dave"));
    ASSERT_TRUE(dave.run_until([&] { return dave.shows("Add an email address"); }));
    ASSERT_TRUE(dave.click("Add email"));
    ASSERT_TRUE(dave.run_until([&] { return dave.shows("Profile & settings"); }));
    // Following the reminder's button also puts the reminder away, so it must not stand over the
    // settings page.
    EXPECT_FALSE(dave.shows("Add an email address"));
    EXPECT_EQ(dave.app().account.profile_form.name, "Dave Example");

    ASSERT_TRUE(dave.fill(ui::settings_id::email, " Dave@Example.test "));
    dave.press(ui::Key::Enter);
    ASSERT_TRUE(dave.run_until([&] { return notice(dave) == "Profile saved!"; })) << notice(dave).value_or("-");
    EXPECT_EQ(dave.app().account.me->email, "dave@example.test");
    // The address is the account's now: shown, no longer editable.
    dave.frame();
    EXPECT_TRUE(dave.shows("dave@example.test"));
    EXPECT_FALSE(dave.screen().widget_of_test_id(ui::settings_id::email));

    ASSERT_TRUE(dave.click("Back"));
    // The reminder could come back a few frames after the page closes, so the client runs on for a
    // while before its absence is checked.
    dave.run_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(dave.shows("Add an email address"));
    // Asks the service directly with a token of its own, so the check does not rest on what the
    // client believes it has saved.
    auto me = service.request("GET", "/user/me", {}, service.issue_token("dave"));
    ASSERT_EQ(me.status, 200) << me.body;
    auto record = json::parse_json_value(me.body);
    ASSERT_TRUE(record);
    ASSERT_NE(record->find("email"), nullptr);
    EXPECT_EQ(record->find("email")->as_string(), "Dave@Example.test");
}

TEST_F(SettingsRoads, TheExportIsTheServicesFileWhereTheUserChose)
{
    Client alice(service, tall);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_NO_FATAL_FAILURE(open_settings(alice));

    // Cancelled: nothing is asked of the service.
    ASSERT_TRUE(alice.click("Download"));
    auto chosen = scratch() / "my data.json";
    alice.desktop().fake.dialog_answers.push_back({ chosen });
    ASSERT_TRUE(alice.click("Download"));
    ASSERT_EQ(alice.desktop().fake.dialog_calls.size(), 2u);
    EXPECT_EQ(alice.desktop().fake.dialog_calls[1].title, "Save data");
    EXPECT_EQ(alice.desktop().fake.dialog_calls[1].default_name, "moravine-data.json");
    ASSERT_TRUE(alice.run_until([&] { return alice.app().status.text == "Saved moravine-data.json"; }))
        << alice.app().status.text.value_or("-");

    std::ifstream in(chosen, std::ios::binary);
    // Stream buffer iterators read each byte, white space included, which the comparison with the
    // service's answer needs. The extra parentheses around the first argument keep the line from
    // being read as a function declaration.
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto expected = service.request("GET", "/user/me/export", {}, service.issue_token("alice"));
    ASSERT_EQ(expected.status, 200);
    EXPECT_EQ(written, expected.body);
    auto exported = json::parse_json_value(written);
    ASSERT_TRUE(exported);
    ASSERT_NE(exported->find("account"), nullptr);
    EXPECT_EQ(exported->find("account")->find("username")->as_string(), "alice");
    // Counts the entries of the scratch folder; a default-made iterator marks the end. Exactly one
    // entry means that the export left no temporary or partial file beside the chosen one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch()), {}), 1);
}

TEST_F(SettingsRoads, ADeletedAccountLandsOnSignInWithNothingLeft)
{
    // Carol signs in through the form, with her login filled in from the last e-mail, because the
    // test needs a token in the keyring. It is checked before the deletion, so that the empty
    // keyring afterwards means something.
    Client carol(service, { .size = { 1180, 1400 }, .last_email = "carol" });
    ASSERT_TRUE(carol.run_until([&] { return carol.shows("Sign in"); }));
    ASSERT_TRUE(carol.fill("sign-in-password", "carol-pass"));
    carol.press(ui::Key::Enter);
    ASSERT_TRUE(carol.run_until([&] { return carol.signed_in(); }));
    ASSERT_TRUE(carol.desktop().fake.keyring);
    ASSERT_NO_FATAL_FAILURE(open_settings(carol));

    ASSERT_TRUE(carol.click("Delete\u2026"));
    ASSERT_TRUE(carol.fill(ui::settings_id::delete_confirm, "carol-wrong"));
    ASSERT_TRUE(carol.click("Delete my account"));
    ASSERT_TRUE(carol.run_until([&] { return carol.shows("That password is not right."); }));
    // A refused deletion must change nothing: she is still signed in and the stored token is still
    // there.
    EXPECT_TRUE(carol.app().account.me);
    EXPECT_TRUE(carol.desktop().fake.keyring);

    // The refused password stays in the field to be corrected.
    ASSERT_TRUE(carol.click_id(ui::settings_id::delete_confirm));
    EXPECT_EQ(carol.app().account.profile_form.delete_input, "carol-wrong");
    // The click may have put the caret anywhere in the text. End moves it behind the last
    // character, so eleven backspaces, one for each character of "carol-wrong", empty the field.
    carol.press(ui::Key::End);
    for (std::size_t i = 0; i < std::string_view("carol-wrong").size(); ++i)
        carol.press(ui::Key::Backspace);
    carol.type("carol-pass");
    carol.press(ui::Key::Enter);
    ASSERT_TRUE(carol.run_until([&] { return carol.shows("Sign in") && !carol.app().account.token; }));
    EXPECT_EQ(carol.app().status.text, "Your account was deleted.");
    EXPECT_FALSE(carol.desktop().fake.keyring);
    // This refers to the live account state, not a copy, so the checks below see what the deletion
    // left in the running client.
    auto const& account = carol.app().account;
    EXPECT_FALSE(account.me);
    EXPECT_TRUE(account.my_key.empty());
    EXPECT_TRUE(account.rooms.empty());
    EXPECT_TRUE(account.conversations.empty());
    EXPECT_TRUE(account.contacts.empty());
    EXPECT_FALSE(account.settings_open);
    EXPECT_TRUE(account.profile_form.delete_input.empty());
    // The password went only in the request's body, and the service has
    // no such account any more.
    EXPECT_EQ(service.log().find("carol-pass"), std::string::npos);
    // The service gives out an empty token for a user it does not know, so this shows that the
    // account is gone there and not only in the client.
    EXPECT_TRUE(service.issue_token("carol").empty());
    // A late answer or a reconnect could still bring something of the old session back, so the
    // sign-in screen must hold for a while longer.
    carol.run_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(carol.shows("Sign in"));
}

TEST_F(SettingsRoads, PhotosThatCannotBeUsedSayWhyAndKeepTheForm)
{
    Client alice(service, tall);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_NO_FATAL_FAILURE(open_settings(alice));
    auto photo = alice.app().account.me->photo_url;
    // An unsaved edit is put into the form first, so that each failed upload below can be checked
    // for leaving it alone.
    replace_text(alice, ui::settings_id::name, "Edited name");

    // 50u << 20 is 52,428,800 bytes. The PNG signature replaces the first eight zero bytes one for
    // one, so the size stays the same and the file starts like a real picture; it is refused for
    // its size, not as an unknown format.
    std::string fifty_megabytes(50u << 20, '\0');
    fifty_megabytes.replace(0, 8, "\x89PNG\r\n\x1a\n");
    struct Case {
        std::string_view what;
        std::filesystem::path file;
        std::string shown;
    };
    // The third file is never written: its path is only named, so the dialog hands over a file
    // that cannot be opened, and the system's own reason ends up in the message.
    std::vector<Case> const cases {
        { "text under a picture's name", write_file("notes.png", "just some words, no picture"),
            "That file is not a picture." },
        { "50 MB", write_file("huge.png", fifty_megabytes), "That picture is too large." },
        { "gone before the upload", scratch() / "missing.png",
            "Could not read the picture: No such file or directory" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        alice.desktop().fake.dialog_answers.push_back({ c.file });
        ASSERT_TRUE(alice.click("Change Photo"));
        // The wait is for the upload to end, not for a message, because the message of the case
        // before may still be in the form.
        ASSERT_TRUE(alice.run_until([&] { return !alice.app().account.profile_form.photo_uploading; }, 30s));
        EXPECT_EQ(notice(alice), c.shown);
        EXPECT_FALSE(alice.app().account.profile_form.message_ok);
        // The message is in the form's state already, but the screen shows it only after another
        // frame is drawn.
        alice.frame();
        EXPECT_TRUE(alice.shows(c.shown));
        EXPECT_TRUE(alice.shows("Change Photo"));
        EXPECT_EQ(alice.app().account.me->photo_url, photo);
        EXPECT_EQ(alice.app().account.profile_form.name, "Edited name");
    }
}

TEST_F(SettingsRoads, AnExportFolderThatIsNotThereIsSaidSo)
{
    Client alice(service, tall);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_NO_FATAL_FAILURE(open_settings(alice));
    // The folder between the scratch folder and the file is never made, so opening the file for
    // writing fails. The export must report this and must not create the missing folder, which the
    // check on the path below would reveal.
    auto nowhere = scratch() / "no such folder" / "data.json";
    alice.desktop().fake.dialog_answers.push_back({ nowhere });
    ASSERT_TRUE(alice.click("Download"));
    ASSERT_TRUE(alice.run_until([&] { return alice.app().status.text.has_value(); }));
    EXPECT_EQ(alice.app().status.kind, app::StatusKind::Error);
    EXPECT_TRUE(alice.app().status.text->starts_with("Could not save: ")) << *alice.app().status.text;
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_TRUE(alice.shows("Profile & settings"));
}

TEST_F(SettingsRoads, RefusedSavesShowTheServicesTextAndKeepTheEdits)
{
    Client alice(service, tall);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_NO_FATAL_FAILURE(open_settings(alice));
    // A reference into the live form, so the waits below see its flags change without fetching it
    // again.
    auto const& form = alice.app().account.profile_form;

    // A username another account has.
    replace_text(alice, ui::settings_id::username, "bob");
    ASSERT_TRUE(alice.click("Save"));
    ASSERT_TRUE(alice.run_until([&] { return !form.saving && notice(alice); }));
    EXPECT_FALSE(form.message_ok);
    // The wording for a taken username is the service's own, so the test asks only that there is
    // some text.
    std::string taken = *notice(alice);
    EXPECT_FALSE(taken.empty());
    EXPECT_EQ(form.username, "bob");
    EXPECT_EQ(alice.app().account.me->username, "alice");

    // A failing service, with its own text and with a bare status.
    replace_text(alice, ui::settings_id::username, "alice");
    replace_text(alice, ui::settings_id::name, "Alice Renamed");
    struct Case {
        std::string rule;
        std::string shown;
    };
    // A count of 1 uses each rule up with the one save of its case. The first refusal brings a
    // text, which is shown as it is; the second brings only a status, so the client's own wording
    // is shown.
    std::vector<Case> const cases {
        { R"({"target":"http","action":"status","status":503,"body":{"error":"Down for upkeep."},"path":"/update-profile","count":1})",
            "Down for upkeep." },
        { R"({"target":"http","action":"status","status":500,"path":"/update-profile","count":1})", "Error saving profile." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.shown);
        ASSERT_EQ(service.add_fault(c.rule).status, 201);
        ASSERT_TRUE(alice.click("Save"));
        ASSERT_TRUE(alice.run_until([&] { return !form.saving && notice(alice); }));
        EXPECT_EQ(notice(alice), c.shown);
        alice.frame();
        EXPECT_TRUE(alice.shows(c.shown));
        EXPECT_EQ(form.name, "Alice Renamed");
        // The account's record takes the new name only when a save is accepted, while the form
        // keeps the edit all along.
        EXPECT_EQ(alice.app().account.me->name, "Alice Example");
    }
    // The same edits go through once the service takes them.
    ASSERT_TRUE(alice.click("Save"));
    ASSERT_TRUE(alice.run_until([&] { return notice(alice) == "Profile saved!"; }));
    EXPECT_EQ(alice.app().account.me->name, "Alice Renamed");

    // A refused theme is kept here: applied, and in the settings file.
    ASSERT_EQ(service.add_fault(R"({"target":"http","action":"status","status":500,"path":"/user/theme"})").status, 201);
    ASSERT_TRUE(alice.click("Paper"));
    alice.run_for(std::chrono::milliseconds(300));
    EXPECT_EQ(alice.app().theme, "paper");
    // Calling back() on an empty vector is undefined, so the test stops here if no settings were
    // saved.
    ASSERT_FALSE(alice.desktop().fake.saved_configs.empty());
    EXPECT_EQ(alice.desktop().fake.saved_configs.back().theme, "paper");
}

}
}
