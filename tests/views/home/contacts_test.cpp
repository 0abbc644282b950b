// The contacts column over a headless App: the filter and the sections of
// My contacts, the contact menu and the nickname editor, Find people with
// each relation, what applying each ContactAction does, one action per
// frame, bad answers, and nothing of an account left after sign-out.

#include "views/home/contact_action.h"
#include "views/home/contact_menu.h"
#include "views/home/contacts_column.h"
#include "views/home/find_people.h"
#include "views/home/my_contacts.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

using namespace home::contact_action;

// The defaults make an accepted outgoing record with no nickname or username set here. The record
// id and the user id are separate arguments, and the tests give them different values so that a
// mix-up shows: contact(3, 13, ...) is edited and removed as 3 but opens the conversation "db-13".
records::ContactRow contact(std::int32_t id, std::int32_t user, std::string name, std::string status = "accepted",
    std::string direction = "outgoing")
{
    records::ContactRow r;
    r.id = id;
    r.user_id = user;
    r.name = std::move(name);
    r.status = std::move(status);
    r.direction = std::move(direction);
    return r;
}

// Here the id is the person's own, the one contact() takes as its second argument, since a search
// hit carries no contact record.
records::UserSearchHit hit(std::int32_t id, std::string name, std::optional<std::string> username = std::nullopt)
{
    records::UserSearchHit h;
    h.id = id;
    h.name = std::move(name);
    h.username = std::move(username);
    return h;
}

// Draws the contacts column alone in a 420 by 780 area, so a label found on the screen can't come
// from another column of the dashboard.
struct Column : ViewFixture {
    Column()
        : ViewFixture({ 420, 780 })
    {
        signed_in(app());
        show([](app::App& a, ui::Ui& ui) { home::contacts_column(a, ui); });
    }
};

TEST(ContactFilter, PreparedAndMatchedOnNicknameNameAndUsername)
{
    // Both at signs and the trailing space go and the rest is lower-cased, so the filter can be
    // compared with names however it was typed.
    EXPECT_EQ(home::prepare_contact_filter("@@Ann "), "ann");
    // Lower-casing goes beyond ASCII: the UTF-8 bytes C3 89 (É) become C3 A9 (é), and the leading
    // spaces are dropped.
    EXPECT_EQ(home::prepare_contact_filter("  \xC3\x89lo"), "\xC3\xA9lo");
    // "ann" doesn't occur in "Zed", so the first match below can come only from the username.
    auto row = contact(1, 2, "Zed");
    row.username = "annabel";
    EXPECT_TRUE(home::contact_filter_matches("ann", row));
    row.nickname = "Captain";
    EXPECT_TRUE(home::contact_filter_matches("capt", row)) << "the nickname counts though the name lacks it";
    // An empty filter matches every row, which is how split_contacts(rows, "") below keeps all its
    // records.
    EXPECT_TRUE(home::contact_filter_matches("", row));
    // "an" and "bel" both occur in "annabel", but the filter isn't split into words, so the space
    // makes it fail.
    EXPECT_FALSE(home::contact_filter_matches("an bel", row)) << "the whole filter must occur";
    // With no nickname or username set, the name alone decides. "olg" finds "Olga", so the row's
    // text is compared without regard to case as well.
    auto bare = contact(2, 3, "Olga");
    EXPECT_TRUE(home::contact_filter_matches("olg", bare));
    EXPECT_FALSE(home::contact_filter_matches("x", bare));
}

TEST(ContactSections, MembershipAndOrder)
{
    auto a = contact(1, 11, "A");
    auto b = contact(2, 12, "B");
    auto c = contact(3, 13, "C");
    // Two online contacts stand after an offline one in the input, so the expected order B, C, A,
    // Any shows both rules: online first, and the input order kept within each group.
    b.online = c.online = true;
    // Four accepted records, one pending request in each direction, and "Odd", pending without a
    // direction, which belongs to no section.
    std::vector<records::ContactRow> rows { a, b, contact(4, 14, "Req", "pending", "incoming"), c,
        contact(5, 15, "Sent", "pending", "outgoing"), contact(6, 16, "Odd", "pending", ""),
        contact(7, 17, "Any", "accepted", "") };
    auto sections = home::split_contacts(rows, "");
    ASSERT_EQ(sections.contacts.size(), 4u);
    EXPECT_EQ(sections.contacts[0]->name, "B");
    EXPECT_EQ(sections.contacts[1]->name, "C");
    EXPECT_EQ(sections.contacts[2]->name, "A");
    EXPECT_EQ(sections.contacts[3]->name, "Any") << "accepted with any direction is a contact";
    EXPECT_EQ(sections.requests.size(), 1u);
    EXPECT_EQ(sections.sent.size(), 1u);
    // matched counts the rows that pass the filter, not the rows placed: 4 contacts + 1 request +
    // 1 sent + "Odd" = 7. The column needs the difference to tell "nothing matched" from "nothing
    // to draw".
    EXPECT_EQ(sections.matched, 7u);
    EXPECT_TRUE(home::incoming_requests(std::vector<records::ContactRow> { a, b }).empty());
    // Only "Req" is both pending and incoming; "Sent" and "Odd" are pending too but fail on the
    // direction.
    EXPECT_EQ(home::incoming_requests(rows).size(), 1u);
}

TEST(MyContacts, SectionsShownForWhatTheFilterLeaves)
{
    Column f;
    // One contact, one sent request and one pending record without a direction. The filters below
    // single out one of the last two, then none of them.
    f.app().account.contacts = { contact(1, 11, "Ann"), contact(2, 12, "Sam Sent", "pending", "outgoing"),
        contact(3, 13, "Odd One", "pending", "") };
    f.frames(2);
    EXPECT_TRUE(f.shows("CONTACTS"));
    EXPECT_TRUE(f.shows("SENT"));
    EXPECT_FALSE(f.shows("REQUESTS"));
    f.app().account.contact_filter = "sam";
    f.frame();
    EXPECT_TRUE(f.shows("SENT"));
    EXPECT_FALSE(f.shows("Ann"));
    EXPECT_FALSE(f.screen().shows_containing("Contacts \u00B7")) << "no caption for an empty section";
    // "odd" matches one record that has no section. The message for no match depends on the
    // matched count, which is 1 here, so neither a row nor the message appears.
    f.app().account.contact_filter = "odd";
    f.frame();
    EXPECT_FALSE(f.shows("No contact matches that.")) << "a match in no section draws nothing";
    EXPECT_FALSE(f.shows("Odd One"));
    // Now the matched count is 0, which brings up the message together with the button that
    // carries the search on to everyone.
    f.app().account.contact_filter = "nobody";
    f.frame();
    EXPECT_TRUE(f.shows("No contact matches that."));
    ASSERT_TRUE(f.click("Search everyone"));
    // The button switches the column's mode and hands the filter text over, so the user needn't
    // type it again.
    EXPECT_TRUE(f.app().account.find_people);
    EXPECT_EQ(f.app().account.people_search_text, "nobody");
}

TEST(MyContacts, RowsAndTheirSecondLine)
{
    Column f;
    // Neither Olive nor Otto has a username, so their second lines differ only by the online flag.
    auto online = contact(1, 11, "Olive");
    online.online = true;
    auto offline = contact(2, 12, "Otto");
    // The name, nickname and username all differ as strings, so the checks below can tell which of
    // them was drawn.
    auto named = contact(3, 13, "Nina");
    named.nickname = "Neen";
    named.username = "nina";
    f.app().account.contacts = { online, offline, named, contact(4, 14, "Rita", "pending", "incoming") };
    f.frames(2);
    EXPECT_TRUE(f.shows("Online")) << "an online contact without username says only that";
    EXPECT_TRUE(f.shows("No username yet"));
    EXPECT_TRUE(f.shows("Neen")) << "the nickname stands for the name";
    EXPECT_FALSE(f.shows("Nina"));
    EXPECT_TRUE(f.shows("Wants to connect"));

    // The button lies within a request row. The click must send the one request without also
    // counting as a click on the row, which for a contact would open a conversation.
    ASSERT_TRUE(f.click("Accept"));
    EXPECT_EQ(f.net().requests<net::rest::AcceptContact>().size(), 1u);
    EXPECT_TRUE(f.app().conversation.open_chat.is_none()) << "request rows ignore clicks";
    ASSERT_TRUE(f.click("Neen"));
    ASSERT_TRUE(f.app().conversation.open_chat.peer_key());
    // The key is "db-" followed by the user id 13. The record id 3 would name another person's
    // conversation.
    EXPECT_EQ(*f.app().conversation.open_chat.peer_key(), "db-13");
    EXPECT_EQ(f.app().conversation_entry("db-13").peer_name, "Nina") << "named with the account's name";
}

TEST(ContactMenu, ItemsFollowTheNickname)
{
    Column f;
    auto plain = contact(1, 11, "Ann");
    auto named = contact(2, 12, "Ben");
    named.nickname = "Benji";
    // A nickname of spaces only counts as none, both for the name drawn and for the menu's label,
    // though the field does hold a value.
    auto blank = contact(3, 13, "Cy");
    blank.nickname = "   ";
    f.app().account.contacts = { plain, named, blank };
    f.frames(2);
    EXPECT_TRUE(f.shows("Cy")) << "a blank nickname shows the name";
    EXPECT_EQ(home::nickname_menu_label(plain), "Set nickname");
    EXPECT_EQ(home::nickname_menu_label(named), "Edit nickname");
    EXPECT_EQ(home::nickname_menu_label(blank), "Set nickname");

    // The suffix of the test id is the record id, here Ben's 2, not his user id 12.
    ASSERT_TRUE(f.click_id("contact-more-2"));
    // The click opens the menu; another frame is drawn before its items are looked for.
    f.frame();
    EXPECT_TRUE(f.shows("Edit nickname"));
    ASSERT_TRUE(f.click("Edit nickname"));
    ASSERT_TRUE(f.app().account.nickname_edit);
    EXPECT_EQ(f.app().account.nickname_edit->contact_id, 2);
    // The draft starts from the stored nickname, so editing continues from "Benji" and not from
    // the account's name.
    EXPECT_EQ(f.app().account.nickname_edit->text, "Benji");
    f.frame();
    // The focus is accepted under either name of the field, its test id or the id made from the
    // label and the record id.
    EXPECT_TRUE(f.has_focus("nickname-field-2") || f.ctx().focused_id() == ui::Id::make("nickname-field", 2));

    // Another contact's editor replaces this one, dropping its text.
    ASSERT_TRUE(f.click_id("contact-more-1"));
    f.frame();
    ASSERT_TRUE(f.click("Set nickname"));
    // There is a single draft for the whole account, so starting on record 1 overwrites the one
    // for record 2 and nothing is saved on the way.
    EXPECT_EQ(f.app().account.nickname_edit->contact_id, 1);
    EXPECT_EQ(f.app().account.nickname_edit->text, "");
    f.frame();
    EXPECT_TRUE(f.shows("Nickname for Ann")) << "the hint names the account";

    ASSERT_TRUE(f.click_id("contact-more-3"));
    f.frame();
    ASSERT_TRUE(f.click("Remove contact"));
    auto removed = f.net().requests<net::rest::RemoveContact>();
    ASSERT_EQ(removed.size(), 1u) << "removed at once, without a confirmation";
    // The request names the contact record, 3, not the user, 13.
    EXPECT_EQ(removed[0].contact_id, 3);
}

TEST(NicknameEditor, EnterSavesTrimmedEscapeCancelsAClickElsewhereKeepsIt)
{
    Column f;
    auto named = contact(2, 12, "Ben");
    named.nickname = "Benji";
    f.app().account.contacts = { contact(1, 11, "Ann"), named };
    // The draft is set directly, which opens the editor without going through the menu.
    f.app().account.nickname_edit = app::NicknameDraft { 2, "Benji" };
    // The frames let the field be drawn and take the focus, since the typing that follows goes to
    // whatever has it.
    f.frames(3);
    // The typed text lands after the existing "Benji", and the draft keeps its spaces: trimming
    // waits for the save.
    f.type(" Big B ");
    // Clicking the filter moves the focus away from the nickname field.
    ASSERT_TRUE(f.click_id("contact-filter"));
    f.frames(2);
    ASSERT_TRUE(f.app().account.nickname_edit) << "a click elsewhere neither saves nor closes";
    EXPECT_EQ(f.app().account.nickname_edit->text, "Benji Big B ");
    EXPECT_TRUE(f.net().requests<net::rest::SetContactNickname>().empty());

    // The focus has to return to the field before Enter is pressed, since the filter took it
    // above.
    ASSERT_TRUE(f.click_id("nickname-field-2"));
    f.press(ui::Key::Enter);
    EXPECT_FALSE(f.app().account.nickname_edit);
    auto saved = f.net().requests<net::rest::SetContactNickname>();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].contact_id, 2);
    EXPECT_EQ(saved[0].nickname, "Benji Big B") << "sent trimmed";

    // Three spaces trim to an empty string, and that is still sent, because an empty nickname is
    // how the stored one is cleared.
    f.app().account.nickname_edit = app::NicknameDraft { 2, "   " };
    f.frames(2);
    ASSERT_TRUE(f.click("Save nickname"));
    saved = f.net().requests<net::rest::SetContactNickname>();
    // The recorded requests pile up over the test, so the count includes the save by Enter and the
    // new one is at index 1.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].nickname, "") << "spaces clear the nickname";

    f.app().account.nickname_edit = app::NicknameDraft { 2, "draft" };
    f.frames(2);
    // With the focus in the filter, Escape can't reach the editor through its own field.
    ASSERT_TRUE(f.click_id("contact-filter"));
    f.press(ui::Key::Escape);
    EXPECT_FALSE(f.app().account.nickname_edit) << "Escape cancels also without the focus";
    // The count stays at the two earlier saves, so cancelling sent nothing.
    EXPECT_EQ(f.net().requests<net::rest::SetContactNickname>().size(), 2u);
}

TEST(NicknameEditor, ALaterActionInTheFrameReplacesAnEarlierOne)
{
    Column f;
    f.app().account.contacts = { contact(2, 12, "Ben") };
    f.app().account.nickname_edit = app::NicknameDraft { 2, "Bee" };
    // The editor must be drawn before the check's rectangle can be asked for.
    f.frames(3);
    auto check = f.screen().rect_of("Save nickname");
    ASSERT_TRUE(check);
    // Escape and a click on the check land in the same frame: the check is
    // drawn after the keys are read, so its save wins.
    f.screen().move_pointer(check->center());
    // The pointer's move, the press and the release each get their own frame, so the check is
    // hovered, then held, then clicked.
    f.frame();
    f.screen().press();
    f.frame();
    // Escape and the release are queued before a single frame, so the column reads both in one
    // pass.
    f.screen().key(ui::Key::Escape);
    f.screen().release();
    f.frame();
    auto saved = f.net().requests<net::rest::SetContactNickname>();
    // Escape alone would send nothing. Exactly one request with "Bee" shows that the save took the
    // place of the cancel and that the two weren't both applied.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].nickname, "Bee");
    EXPECT_FALSE(f.app().account.nickname_edit);
}

TEST(NicknameEditor, TheModeStripClosesItAndAHiddenContactKeepsTheText)
{
    Column f;
    f.app().account.contacts = { contact(2, 12, "Ben"), contact(3, 13, "Cy") };
    f.app().account.nickname_edit = app::NicknameDraft { 2, "kept" };
    // The filter leaves only record 3, while the draft belongs to record 2, so the editor has no
    // row to be drawn in. The draft lives in the account state and not in the row, so it survives.
    f.app().account.contact_filter = "cy";
    f.frames(2);
    EXPECT_FALSE(f.shows("Nickname for Ben"));
    ASSERT_TRUE(f.app().account.nickname_edit);
    EXPECT_EQ(f.app().account.nickname_edit->text, "kept");
    f.app().account.contact_filter.clear();
    f.frame();
    EXPECT_TRUE(f.screen().widget_of_test_id("nickname-field-2")) << "shown again with its text";
    // find_people was never set, so this mode is already the chosen one; the click still drops the
    // draft, and without a save.
    ASSERT_TRUE(f.click("My contacts"));
    EXPECT_FALSE(f.app().account.nickname_edit) << "even the selected item closes the editor";
    EXPECT_TRUE(f.net().requests<net::rest::SetContactNickname>().empty());
}

TEST(ContactActions, WhatApplyingEachDoes)
{
    // No frame is drawn in this test. The actions are applied straight to the App, so what is seen
    // comes from them and not from the column.
    ViewFixture f;
    signed_in(f.app());
    auto& app = f.app();

    // The old text is there to be overwritten by a filter that isn't blank.
    app.account.people_search_text = "before";
    app.account.contact_filter = "  @ann ";
    home::apply_contact_action(app, SearchEveryone {});
    EXPECT_TRUE(app.account.find_people);
    EXPECT_EQ(app.account.people_search_text, "  @ann ") << "copied as typed";
    // The stored text stays as typed and is prepared only on sending: "  @ann " goes out as "ann".
    app.search_people();
    ASSERT_EQ(f.net().requests<net::rest::SearchPeople>().size(), 1u);
    EXPECT_EQ(f.net().requests<net::rest::SearchPeople>()[0].query, "ann");
    // A blank filter still switches the mode but must not wipe a search text the user already has.
    app.account.contact_filter = "   ";
    app.account.people_search_text = "kept";
    home::apply_contact_action(app, SearchEveryone {});
    EXPECT_EQ(app.account.people_search_text, "kept");

    // The entry exists beforehand with a role, so the action below has something it could wrongly
    // erase.
    auto& entry = app.conversation_entry("db-9");
    entry.peer_role = "admin";
    // Starting on another tab makes the action's switch to Chats visible.
    app.home_tab = app::HomeTab::Rooms;
    // The user id 9 gives the key "db-9", so the action updates the entry prepared above and
    // doesn't add a second one.
    home::apply_contact_action(app, OpenConversation { "Nine", "", std::nullopt, 9 });
    EXPECT_EQ(app.conversation_entry("db-9").peer_name, "Nine");
    EXPECT_EQ(app.conversation_entry("db-9").peer_role, "admin") << "an empty role leaves it";
    EXPECT_EQ(app.home_tab, app::HomeTab::Chats);
    EXPECT_EQ(*app.conversation.open_chat.peer_key(), "db-9");

    home::apply_contact_action(app, SendRequest { 5, "Eve" });
    home::apply_contact_action(app, Accept { 6 });
    home::apply_contact_action(app, Remove { 7 });
    EXPECT_EQ(f.net().requests<net::rest::RequestContactById>()[0].user_id, 5);
    EXPECT_EQ(f.net().requests<net::rest::RequestContactById>()[0].name, "Eve");
    EXPECT_EQ(f.net().requests<net::rest::AcceptContact>()[0].contact_id, 6);
    EXPECT_EQ(f.net().requests<net::rest::RemoveContact>()[0].contact_id, 7);

    // Two starts in a row leave one draft, the later one, and neither start nor cancel sends a
    // request.
    home::apply_contact_action(app, StartNickname { 1, "one" });
    home::apply_contact_action(app, StartNickname { 2, "" });
    EXPECT_EQ(app.account.nickname_edit->contact_id, 2);
    home::apply_contact_action(app, CancelNickname {});
    EXPECT_FALSE(app.account.nickname_edit);
    EXPECT_TRUE(f.net().requests<net::rest::SetContactNickname>().empty());
}

TEST(FindPeople, QueryStates)
{
    Column f;
    f.app().account.find_people = true;
    // Once spaces and at signs are removed these leave "", "a", "a" and "b". The length is judged
    // after that, so "@a" is still too short though it has two characters.
    for (auto query : { "@", "a", "@a", "  b " }) {
        f.app().account.people_search_text = query;
        f.frame();
        EXPECT_TRUE(f.shows("Search everyone on Moravine by name, @username or email.")) << query;
    }
    // Two characters remain after the at signs, which is enough for the column to send a search by
    // itself while it is drawn.
    f.app().account.people_search_text = "@@ab";
    f.frame();
    ASSERT_FALSE(f.net().requests<net::rest::SearchPeople>().empty());
    EXPECT_EQ(f.net().requests<net::rest::SearchPeople>().back().query, "ab");
    EXPECT_TRUE(f.shows("Nobody found for \u201C" "ab\u201D."));
}

TEST(FindPeople, EachRelationHasItsBadgeAndButtons)
{
    Column f;
    f.app().account.find_people = true;
    f.app().account.people_search_text = "pe";
    // With the sent text equal to the typed one, the state is that of a search already made, and
    // the results set below stand for its answer.
    f.app().account.people_search_sent = "pe";
    // User 2 has two records, 32 pending and 34 accepted, to show which of them is used when both
    // fit. User 4 has none and is therefore a stranger.
    f.app().account.contacts = { contact(31, 1, "Con", "accepted"), contact(32, 2, "Asker", "pending", "incoming"),
        contact(33, 3, "Asked", "pending", "outgoing"), contact(34, 2, "Later record", "accepted") };
    f.app().account.people_search_results = { hit(1, "Con"), hit(2, "Asker"), hit(3, "Asked"), hit(4, "Stranger") };
    f.frames(2);
    EXPECT_TRUE(f.shows("In your contacts"));
    EXPECT_TRUE(f.shows("Wants to connect")) << "the first record decides";
    EXPECT_TRUE(f.shows("Request sent"));
    EXPECT_TRUE(f.shows("No username yet"));
    EXPECT_EQ(f.screen().count_shown("Send message"), 0) << "icon buttons have no painted label";
    ASSERT_TRUE(f.click("Accept"));
    ASSERT_EQ(f.net().requests<net::rest::AcceptContact>().size(), 1u);
    EXPECT_EQ(f.net().requests<net::rest::AcceptContact>()[0].contact_id, 32) << "the record's id, not the person's";
    ASSERT_TRUE(f.click("Send contact request"));
    ASSERT_EQ(f.net().requests<net::rest::RequestContactById>().size(), 1u);
    // A stranger has no contact record, so this request carries the person's id, unlike Accept
    // above.
    EXPECT_EQ(f.net().requests<net::rest::RequestContactById>()[0].user_id, 4);

    // The tab is moved off Chats first so that the switch made by opening the conversation can be
    // seen.
    f.app().home_tab = app::HomeTab::Contacts;
    ASSERT_TRUE(f.click("Asked"));
    // A request that is only sent doesn't prevent a conversation, and the key comes from the hit's
    // id 3, not from record 33.
    EXPECT_EQ(*f.app().conversation.open_chat.peer_key(), "db-3");
    EXPECT_EQ(f.app().home_tab, app::HomeTab::Chats);
}

TEST(ContactBadInput, TenThousandHitsAndRecordsWithMissingFields)
{
    Column f;
    f.app().account.find_people = true;
    f.app().account.people_search_text = "zz";
    f.app().account.people_search_sent = "zz";
    // The ids run from 1 while the names run from 0, so no hit has the id 0 and the last one is
    // "Person 9999".
    for (int i = 0; i < 10000; ++i)
        f.app().account.people_search_results.push_back(hit(i + 1, "Person " + std::to_string(i)));
    f.frames(2);
    EXPECT_TRUE(f.shows("Person 0"));
    EXPECT_FALSE(f.shows("Person 9999")) << "only the rows in view are drawn";
    EXPECT_TRUE(f.shows("99+")) << "the count pill stays small";

    f.app().account.find_people = false;
    // One record has nothing but an id. The other has user 0, an empty name and no direction, but
    // its accepted status still puts it in the contacts section.
    records::ContactRow bare;
    bare.id = 1;
    f.app().account.contacts = { bare, contact(2, 0, "", "accepted", "") };
    f.frames(2);
    EXPECT_TRUE(f.shows("CONTACTS")) << "a nameless record still draws";
}

TEST(ContactsAfterSignOut, NothingOfTheAccountShows)
{
    ViewFixture f;
    signed_in(f.app());
    f.app().account.contacts = { contact(1, 2, "Secret Friend") };
    // My contacts is the mode shown first, so these hits sit unseen in the state until Find people
    // is opened after the second sign-in.
    f.app().account.people_search_results = { hit(3, "Secret Hit") };
    f.frames(2);
    EXPECT_TRUE(f.shows("Secret Friend"));
    f.app().sign_out();
    f.frame();
    // The test adds no contacts or hits after signing in again, so a name that still appeared
    // would be left over from the first session.
    signed_in(f.app());
    f.app().account.find_people = true;
    f.frames(2);
    EXPECT_FALSE(f.shows("Secret Friend"));
    EXPECT_FALSE(f.shows("Secret Hit"));
}

}
}
