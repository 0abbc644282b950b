// The invite, room and contact request dialogs: their enable rules, what
// they send and when they stay open.

#include "views/details/details_fixture.h"
#include "views/dialogs/dialog_host.h"
#include "views/dialogs/invite_dialog.h"
#include "views/dialogs/room_dialogs.h"

#include "app/text.h"
#include "protocol/client_message.h"

#include <gtest/gtest.h>

#include <functional>

namespace views_test {
namespace {

// The dialog host in General, with what `open` set and the first frames
// drawn.
struct DialogFixture : ViewFixture {
    // The order matters: the test's changes land on top of what in_general sets up, and before the
    // first frame, so the dialog is already open when drawing starts. Tests may therefore type or
    // read the focus right after construction.
    explicit DialogFixture(std::function<void(app::AccountState&)> const& open)
    {
        in_general(app());
        open(app().account);
        show([](app::App& app, ui::Ui& ui) { ui::dialogs(app, ui); });
        frames(3);
    }
};

TEST(Dialogs, AFieldTakesTheFocusOnOpeningButTheRoomName)
{
    // One way of opening a dialog and the focus expected after it; open sets the account state
    // that makes ui::dialogs draw the dialog.
    struct Case {
        char const* field;
        bool focused;
        std::function<void(app::AccountState&)> open;
    };
    Case const cases[] = {
        { "invite-field", true, [](app::AccountState& a) { a.invite_open = true; } },
        { "new-room-name", true, [](app::AccountState& a) { a.new_room_open = true; } },
        { "room-password-field", true,
            [](app::AccountState& a) {
                // The dialog refers to its room by id, so the room goes into the list under the
                // same 4.
                a.rooms.push_back(details_room(4, "Locked"));
                a.password_dialog_room = 4;
            } },
        // The rename field holds the name as it is and waits for a click.
        { "rename-room-name", false, [](app::AccountState& a) { a.rename_room_text = app::RenameDraft { 1, "General" }; } },
    };
    for (auto const& c : cases) {
        // A new fixture for each case, so a focus left by one dialog cannot decide the result of
        // the next.
        DialogFixture f(c.open);
        EXPECT_EQ(f.has_focus(c.field), c.focused) << c.field;
    }
}

// Leading @ signs are dropped and mark a username, while an @ further on makes the text an address
// with no closer look, so "x@" passes as one. What remains of a username must be well formed:
// "bob@host" still holds an @, "bo" is too short where "bob" is enough, the umlaut is refused, and
// a lone "@" leaves nothing.
TEST(InviteDialog, WhatASubmittedTextInvites)
{
    // At most one of email and username is set; both null means the text must be refused.
    struct Case {
        char const* text;
        char const* email;
        char const* username;
    };
    for (auto c : { Case { "carol@example.test", "carol@example.test", nullptr }, Case { "x@", "x@", nullptr },
             Case { "@bob", nullptr, "bob" }, Case { "@@bob", nullptr, "bob" }, Case { "bob", nullptr, "bob" },
             Case { "@bob@host", nullptr, nullptr }, Case { "bo", nullptr, nullptr }, Case { "b\u00F6b", nullptr, nullptr },
             Case { "@", nullptr, nullptr } }) {
        auto target = ui::read_invitee(c.text);
        // std::get throws if the variant holds another kind, so a text read as the wrong kind
        // fails the test and ends the loop before the remaining cases.
        if (c.email)
            EXPECT_EQ(std::get<ui::invitee::Email>(target).email, c.email) << c.text;
        else if (c.username)
            EXPECT_EQ(std::get<ui::invitee::Username>(target).username, c.username) << c.text;
        else
            EXPECT_TRUE(std::holds_alternative<ui::invitee::Refused>(target)) << c.text;
    }
    // Three hits for the order of preference: the username wins over the address, the address is
    // used when there is no username, and a hit with neither gives nothing to submit.
    records::UserSearchHit both { .id = 2, .name = "Bob", .email = "bob@example.test", .username = "bob" };
    records::UserSearchHit mail { .id = 3, .name = "Dave", .email = "dave@example.test" };
    records::UserSearchHit none { .id = 4, .name = "Erin" };
    // The result is text of the kind read_invitee takes: "@bob" reads back as the username bob.
    // Without the @ a hit's username would still have to be told apart from other text.
    EXPECT_EQ(ui::hit_submission(both), "@bob");
    EXPECT_EQ(ui::hit_submission(mail), "dave@example.test");
    EXPECT_EQ(ui::hit_submission(none), std::nullopt);
}

TEST(InviteDialog, InviteIsEnabledByATrimmedQueryAndSendsByKind)
{
    DialogFixture f([](app::AccountState& a) { a.invite_open = true; });
    // No click is needed first, because the field took the focus when the dialog opened.
    f.type("   ");
    // click reports success for a disabled button as well, so the proof that nothing happened is
    // the dialog still being open.
    ASSERT_TRUE(f.click("Invite"));
    EXPECT_TRUE(f.app().account.invite_open) << "a disabled Invite";
    // Pressing the button may have moved the focus, and Enter has to reach the field for this
    // check to mean anything.
    ASSERT_TRUE(f.click_id("invite-field"));
    f.press(ui::Key::Enter);
    EXPECT_TRUE(f.app().account.invite_open) << "Enter on blanks does nothing";
    // Covers both attempts above, the button and Enter, as no request was expected from either.
    EXPECT_TRUE(f.net().requests<net::rest::InviteByUsername>().empty());

    ASSERT_TRUE(f.click_id("invite-field"));
    // Blanks still in the field from before and the one typed here are both trimmed, so the name
    // sent is exactly "bob".
    f.type("bob ");
    ASSERT_TRUE(f.click("Invite"));
    auto sent = f.net().requests<net::rest::InviteByUsername>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].room_id, 1);
    EXPECT_EQ(sent[0].username, "bob");
    EXPECT_FALSE(f.app().account.invite_open);
    // The text must be cleared on sending; otherwise the address typed after reopening would be
    // joined to the old name.
    EXPECT_TRUE(f.app().account.invite_search_text.empty());

    // Reopened: an empty focused field; an address goes out unchanged with Enter.
    f.app().account.invite_open = true;
    // The flag was set from outside the dialog, so frames have to be drawn before the reopened
    // field exists and holds the focus.
    f.frames(3);
    EXPECT_TRUE(f.has_focus("invite-field"));
    f.type("carol@example.test");
    f.press(ui::Key::Enter);
    // Requests are looked up by type, so the earlier invitation by username does not count here.
    auto mails = f.net().requests<net::rest::InviteByEmail>();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].email, "carol@example.test");
}

TEST(InviteDialog, AnInvalidUsernameIsRefusedAndTheDialogStays)
{
    DialogFixture f([](app::AccountState& a) { a.invite_open = true; });
    f.type("@bob@host");
    // Invite is enabled because the text is not blank; whether it names anybody is judged on
    // submission, which is why the refusal comes as a status text.
    ASSERT_TRUE(f.click("Invite"));
    EXPECT_TRUE(f.app().account.invite_open);
    EXPECT_EQ(f.app().account.invite_search_text, "@bob@host");
    // Stops the test here if no status was queued, since the next line dereferences it.
    ASSERT_TRUE(f.app().queued_status);
    EXPECT_EQ(f.app().queued_status->text, "Enter an email address or a @username.");
    // Both kinds are checked because this text has an @ at the front and another inside, so a
    // misreading could go either way.
    EXPECT_TRUE(f.net().requests<net::rest::InviteByUsername>().empty());
    EXPECT_TRUE(f.net().requests<net::rest::InviteByEmail>().empty());
}

TEST(InviteDialog, SearchesFromTwoCharactersAndAHitInvitesByUsername)
{
    DialogFixture f([](app::AccountState& a) { a.invite_open = true; });
    f.type("b");
    EXPECT_TRUE(f.net().requests<net::rest::SearchInvitees>().empty());
    f.type("o");
    // One search after these further frames also shows that an unchanged query is not sent again
    // on each redraw.
    f.frames(2);
    auto searches = f.net().requests<net::rest::SearchInvitees>();
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].query, "bo");

    // The results are written straight into the account, as nothing in the test answers the
    // search. The second hit has neither username nor address, the case for which hit_submission
    // returns nothing.
    f.app().account.invite_search_results = { records::UserSearchHit { .id = 2, .name = "Bob Example", .email = "bob@example.test", .username = "bob" },
        records::UserSearchHit { .id = 9, .name = "Nobody" } };
    f.frames(2);
    EXPECT_TRUE(f.shows("@bob"));
    ASSERT_TRUE(f.click("Nobody"));
    EXPECT_TRUE(f.app().account.invite_open) << "a hit without username or address does nothing";
    // This hit has an address too, yet the invitation goes out by username, following the
    // preference in hit_submission.
    ASSERT_TRUE(f.click("Bob Example"));
    auto sent = f.net().requests<net::rest::InviteByUsername>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].username, "bob");
    EXPECT_FALSE(f.app().account.invite_open);
}

TEST(NewRoomDialog, RequestTrimsTheNameAndKeepsThePasswordAsTyped)
{
    // Blanks around a name carry no meaning and are cut, but in a password they are characters
    // like others, and cutting them would set a different password from the one typed.
    auto r = ui::new_room_request("  Book club ", " pass word ");
    EXPECT_EQ(r.name, "Book club");
    EXPECT_EQ(r.password, " pass word ");
    EXPECT_TRUE(r.is_private);
    EXPECT_EQ(r.max_capacity, 50);
    // An empty password field means no password at all, expressed as nullopt and not as an empty
    // string.
    EXPECT_EQ(ui::new_room_request("x", "").password, std::nullopt);
    // A tab counts as blank as well, so the enable rule and the trimming of the name agree on what
    // is empty.
    EXPECT_FALSE(ui::new_room_enabled(" \t "));
    EXPECT_TRUE(ui::new_room_enabled(" x "));
}

TEST(NewRoomDialog, BlanksKeepCreateDisabledAndTheNameTakesTheFocusBack)
{
    DialogFixture f([](app::AccountState& a) { a.new_room_open = true; });
    // With both fields empty the click on the password field does not last: the following frames
    // hand the focus back to the name.
    ASSERT_TRUE(f.click_id("new-room-password"));
    f.frames(2);
    EXPECT_TRUE(f.has_focus("new-room-name")) << "both empty: the name field takes the focus back";

    // These blanks go into the name field, which has just regained the focus. Neither Enter nor
    // the button may then create a room.
    f.type("   ");
    f.press(ui::Key::Enter);
    ASSERT_TRUE(f.click("Create"));
    EXPECT_TRUE(f.net().requests<net::rest::CreateRoom>().empty());
    EXPECT_TRUE(f.app().account.new_room_open);

    // Once a field holds text the focus stays where it is put.
    ASSERT_TRUE(f.click_id("new-room-password"));
    f.type("pw");
    f.frames(2);
    EXPECT_TRUE(f.has_focus("new-room-password"));
    ASSERT_TRUE(f.click_id("new-room-name"));
    // The name may still have the earlier blanks beside it; the request carries the trimmed
    // "Club".
    f.type("Club");
    f.press(ui::Key::Enter);
    auto made = f.net().requests<net::rest::CreateRoom>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].name, "Club");
    EXPECT_EQ(made[0].password, "pw");
    EXPECT_FALSE(f.app().account.new_room_open);
    // A sent request empties both fields, unlike Cancel, which leaves the draft in the account for
    // the next opening.
    EXPECT_TRUE(f.app().account.new_room_name.empty() && f.app().account.new_room_password.empty());
}

TEST(NewRoomDialog, ACloseKeepsWhatWasTyped)
{
    DialogFixture f([](app::AccountState& a) { a.new_room_open = true; });
    f.type("Half typed");
    ASSERT_TRUE(f.click("Cancel"));
    EXPECT_FALSE(f.app().account.new_room_open);
    EXPECT_EQ(f.app().account.new_room_name, "Half typed");
}

TEST(NewRoomDialog, ATenThousandCharacterNameStaysBounded)
{
    DialogFixture f([](app::AccountState& a) {
        a.new_room_open = true;
        // The name is put into the state before the dialog is first drawn, so the layout meets the
        // full length at once.
        a.new_room_name = std::string(10000, 'n');
    });
    auto create = f.screen().rect_of("Create");
    ASSERT_TRUE(create);
    // A dialog that grew with its text would push the button's right edge past this limit.
    EXPECT_LT(create->right(), 1180) << "the dialog keeps its width";
    ASSERT_TRUE(f.click("Create"));
    auto made = f.net().requests<net::rest::CreateRoom>();
    ASSERT_EQ(made.size(), 1u) << "the service decides; its refusal comes back as an error notice";
    // The name is sent at full length: the dialog neither shortens it nor disables Create because
    // of it.
    EXPECT_EQ(made[0].name.size(), 10000u);
}

// A name needs two characters after trimming, counted as characters and not as bytes: the accented
// e takes two bytes in UTF-8 but is one character, so it is refused, while two emoji are enough.
TEST(RenameRoomDialog, ValidityAndTheUnchangedName)
{
    struct Case {
        char const* name;
        bool valid;
    };
    for (auto c : { Case { "a", false }, Case { " a ", false }, Case { "ab", true }, Case { "\U0001F600\U0001F601", true },
             Case { "\u00E9", false } })
        EXPECT_EQ(ui::rename_valid(c.name), c.valid) << c.name;
    // The comparison is made after trimming, so blanks added around the present name are no change
    // and give no request.
    EXPECT_EQ(ui::rename_request(1, " General ", "General"), std::nullopt);
    auto r = ui::rename_request(1, " Town square ", "General");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "Town square");
}

TEST(RenameRoomDialog, SaveSendsOnlyANewName)
{
    DialogFixture f([](app::AccountState& a) { a.rename_room_text = app::RenameDraft { 1, "General" }; });
    // The draft equals the room's present name, so Save simply closes the dialog by clearing the
    // draft.
    ASSERT_TRUE(f.click("Save"));
    EXPECT_FALSE(f.app().account.rename_room_text);
    EXPECT_TRUE(f.net().requests<net::rest::RenameRoom>().empty());

    // Save has cleared the draft, so a new one is needed to open the dialog again; the 1 is the
    // room's id.
    f.app().account.rename_room_text = app::RenameDraft { 1, "G" };
    f.frames(2);
    ASSERT_TRUE(f.click("Save"));
    EXPECT_TRUE(f.app().account.rename_room_text) << "one character: Save is disabled";
    ASSERT_TRUE(f.click_id("rename-room-name"));
    f.type("Go ");
    ASSERT_TRUE(f.app().account.rename_room_text);
    // Where the cursor lands in "G" depends on the click, so the result is read back instead of
    // assumed: it could be "GGo " or "Go G". It has to be copied before Enter, which clears the
    // draft holding it.
    std::string typed = f.app().account.rename_room_text->name;
    f.press(ui::Key::Enter);
    auto sent = f.net().requests<net::rest::RenameRoom>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].room_id, 1);
    EXPECT_EQ(sent[0].name, app::trim(typed));
    EXPECT_FALSE(f.app().account.rename_room_text);
}

TEST(RoomPasswordDialog, JoinsWithWhatWasTypedEvenEmptyAndFocusesOnEveryOpening)
{
    DialogFixture f([](app::AccountState& a) {
        a.rooms.push_back(details_room(4, "Locked"));
        a.password_dialog_room = 4;
    });
    EXPECT_TRUE(f.shows("Enter password for \u201CLocked\u201D:"));
    ASSERT_TRUE(f.click("Cancel"));
    EXPECT_FALSE(f.app().account.password_dialog_room);
    // Joining goes out as a protocol message and not as a REST request, so it is looked up through
    // messages.
    EXPECT_TRUE(f.net().messages<protocol::client::JoinRoom>().empty());

    // The id is the same as before, so a focus rule that waited for the room to change would miss
    // this opening.
    f.app().account.password_dialog_room = 4;
    f.frames(3);
    EXPECT_TRUE(f.has_focus("room-password-field")) << "reopened for the same room";
    ASSERT_TRUE(f.click("Join"));
    auto joins = f.net().messages<protocol::client::JoinRoom>();
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].room_id, 4);
    // Join is enabled with nothing typed and sends an empty string, where new_room_request turns
    // an empty password into nullopt.
    EXPECT_EQ(joins[0].password, "");
    EXPECT_FALSE(f.app().account.password_dialog_room);
}

TEST(ClearRoomDialog, ConfirmSendsAndRemembersTheRoom)
{
    // No room with id 9 is in the list, so the dialog has no name to show and must build one from
    // the id.
    DialogFixture f([](app::AccountState& a) { a.clear_room_dialog = 9; });
    EXPECT_TRUE(f.screen().shows_containing("\u201CRoom 9\u201D")) << "a room not listed is named by its id";
    ASSERT_TRUE(f.click("Cancel"));
    EXPECT_TRUE(f.net().requests<net::rest::ClearRoomHistory>().empty());

    f.app().account.clear_room_dialog = 1;
    f.frames(3);
    EXPECT_TRUE(f.screen().shows_containing("\u201CGeneral\u201D"));
    auto buttons = f.screen().count_shown("Clear history");
    EXPECT_EQ(buttons, 2) << "the title and the button";
    // Two texts match this label; the request that follows shows the press reached the button and
    // not the title.
    ASSERT_TRUE(f.click("Clear history"));
    auto sent = f.net().requests<net::rest::ClearRoomHistory>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].room_id, 1);
    // The room's id moves from the dialog state to clearing_history_room, so it is still known
    // after the dialog has closed.
    EXPECT_EQ(f.app().account.clearing_history_room, 1);
    EXPECT_FALSE(f.app().account.clear_room_dialog);
}

TEST(ContactRequestsDialog, ListsOnlyIncomingRequestsAndAnswersEach)
{
    DialogFixture f([](app::AccountState& a) {
        // To be listed a contact must be both pending and incoming. Contact 12 fails on the
        // direction and 13 on the status; 11 has a 300 character name to test the layout.
        a.contacts = { contact(10, 20, "Gina", "pending", "incoming", "gina"),
            contact(11, 21, std::string(300, 'L'), "pending", "incoming"),
            contact(12, 22, "Out Going", "pending", "outgoing"), contact(13, 23, "Friend", "accepted", "incoming") };
        a.contact_requests_open = true;
    });
    auto& a = f.app().account;
    EXPECT_TRUE(f.shows("Gina"));
    EXPECT_TRUE(f.shows("@gina"));
    EXPECT_FALSE(f.shows("Out Going"));
    EXPECT_FALSE(f.shows("Friend"));
    // The long name is cut short of the two buttons.
    auto decline = f.screen().rect_of_test_id("decline-11");
    auto accept = f.screen().rect_of_test_id("accept-11");
    ASSERT_TRUE(decline && accept);
    EXPECT_LT(decline->right(), accept->left()) << "accept at the right edge, decline to its left";
    // The drawn name may be shortened and no longer equal the full one, so it is recognised by its
    // first letters.
    for (auto const& t : f.screen().texts()) {
        if (t.text.starts_with("LLL"))
            EXPECT_LT(t.pos.x + t.size.x, decline->left());
    }

    // The buttons and the requests both use the contact's id, 10, and not the person's id, 20.
    // Declining is sent as RemoveContact.
    ASSERT_TRUE(f.click_id("accept-10"));
    ASSERT_TRUE(f.click_id("decline-11"));
    ASSERT_EQ(f.net().requests<net::rest::AcceptContact>().size(), 1u);
    EXPECT_EQ(f.net().requests<net::rest::AcceptContact>()[0].contact_id, 10);
    ASSERT_EQ(f.net().requests<net::rest::RemoveContact>().size(), 1u);
    EXPECT_EQ(f.net().requests<net::rest::RemoveContact>()[0].contact_id, 11);
    EXPECT_TRUE(a.contact_requests_open) << "the dialog stays until the list is reloaded";

    // Answered elsewhere: once the last request is gone the dialog closes.
    a.contacts = { contact(13, 23, "Friend", "accepted", "incoming") };
    // The dialog closes while being drawn, on finding no pending incoming request; the accepted
    // contact still in the list does not keep it open.
    f.frames(2);
    EXPECT_FALSE(a.contact_requests_open);
}

TEST(ContactRequestsDialog, ManyRequestsScrollInsideTheWindow)
{
    DialogFixture f([](app::AccountState& a) {
        // Contact ids run from 100 to 139, so the first row's button is accept-100 and the last
        // one's accept-139.
        for (int i = 0; i < 40; ++i)
            a.contacts.push_back(contact(100 + i, 200 + i, "Person " + std::to_string(i), "pending", "incoming"));
        a.contact_requests_open = true;
    });
    auto first = f.screen().rect_of_test_id("accept-100");
    ASSERT_TRUE(first);
    EXPECT_FALSE(f.shows("Person 39")) << "the last rows wait below, inside the dialog";
    // A row cut by the scroll area may have a position beyond the window, so what is measured is
    // the part left inside its clip rectangle. That part must end at or above 780.
    for (auto const& t : f.screen().texts())
        if (t.text.starts_with("Person "))
            EXPECT_LE(ui::Rect::from_min_size(t.pos, t.size).intersect(t.clip).bottom(), 780);
    for (int i = 0; i < 20; ++i) {
        // The pointer is placed over the list, to the left of the first row's Accept button, so
        // that the wheel scrolls the list.
        f.screen().move_pointer(first->center() - ui::Vec2 { 150, 0 });
        // Negative y moves towards the later rows. Twenty steps of 400 make 8000, or 200 for each
        // of the 40 rows, more than enough to reach the end.
        f.screen().scroll({ 0, -400 });
        f.frame();
    }
    EXPECT_TRUE(f.shows("Person 39"));
    ASSERT_TRUE(f.click_id("accept-139"));
    EXPECT_EQ(f.net().requests<net::rest::AcceptContact>().back().contact_id, 139);
}

}
}
