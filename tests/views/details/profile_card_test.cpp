// The profile card: what it works out about a person, where it stands,
// and the action it offers oneself, a contact, a stranger and an admin.

#include "views/details/details_fixture.h"
#include "views/root/profile_card.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

// can_message has three states: nullopt while the person's record is loading, then true or false.
// The default false gives a loaded card for somebody who may not be messaged.
app::ProfileCard card_for(std::string key, std::string name, std::string role = "", std::optional<bool> can_message = false)
{
    app::ProfileCard c;
    c.key = std::move(key);
    c.name = std::move(name);
    c.role = std::move(role);
    // The corners are left, top, right and bottom, giving a 34 by 34 square like the avatar in the
    // member list.
    c.anchor = { 100, 200, 134, 234 };
    c.can_message = can_message;
    return c;
}

TEST(ProfileCard, FactsForSelfContactStrangerAndAdmin)
{
    ViewFixture f;
    in_general(f.app());
    auto& a = f.app().account;
    // One's own role is what allows kicking; the role on the card belongs to the person shown and
    // decides the badge.
    a.me->role = "admin";
    a.room_users = { records::UserData { .id = "db-2", .name = "Bob" }, records::UserData { .id = "db-5", .name = "Eve" } };
    a.contacts = { contact(40, 2, "Bob", "accepted", "outgoing") };
    // Bob is in the room and yet offline as a contact, so the test can tell which of the two
    // sources decides his presence.
    a.contacts[0].online = false;
    a.contacts[0].nickname = "Bobby";

    auto self = card::card_facts(f.app(), card_for("db-1", "Alice", "superadmin", true));
    EXPECT_TRUE(self.is_self);
    EXPECT_EQ(self.presence, card::Presence::Online);
    EXPECT_EQ(self.badge, "Owner") << "Alice owns General";
    // An admin in a room may kick others but not oneself.
    EXPECT_FALSE(self.may_kick);

    // An accepted contact may be messaged whatever can_message says; its
    // presence is the App's for that contact, even while the room lists it.
    auto bob = card::card_facts(f.app(), card_for("db-2", "Bob", "admin", false));
    EXPECT_TRUE(bob.may_message);
    EXPECT_FALSE(bob.loading);
    EXPECT_EQ(bob.presence, card::Presence::Offline);
    // The nickname becomes the title and the person's own name moves to the second line. Without a
    // nickname, as with Eve, there is no second name.
    EXPECT_EQ(bob.title, "Bobby");
    EXPECT_EQ(bob.second_name, "Bob");
    EXPECT_EQ(bob.badge, "Admin");
    // The admin role on Bob's card does not protect him from being kicked.
    EXPECT_TRUE(bob.may_kick);
    EXPECT_EQ(bob.room_id, 1);

    // A stranger in the room: present means online; the record is loading.
    auto eve = card::card_facts(f.app(), card_for("db-5", "Eve", "", std::nullopt));
    EXPECT_TRUE(eve.loading);
    EXPECT_EQ(eve.presence, card::Presence::Online);
    EXPECT_EQ(eve.title, "Eve") << "a name the App does not know falls back to the card's";
    EXPECT_EQ(eve.second_name, std::nullopt);

    // Somebody met nowhere has no presence; outside a room no Owner and no Kick.
    f.app().conversation.open_chat = app::ChatTarget::private_chat("db-9");
    auto zed = card::card_facts(f.app(), card_for("db-9", "Zed", "superadmin", false));
    EXPECT_EQ(zed.presence, card::Presence::None);
    EXPECT_EQ(zed.badge, "Admin");
    EXPECT_FALSE(zed.may_kick);
    // The same Alice was Owner in General; the badge needs an open room, and her empty role gives
    // nothing to fall back on.
    auto alice_outside = card::card_facts(f.app(), card_for("db-1", "Alice", "", true));
    EXPECT_EQ(alice_outside.badge, std::nullopt);
}

// The card is 288 wide, starts 10 to the right of the anchor and 24 above its top: 134 + 10 = 144
// and 200 - 24 = 176. On the left side it is 900 - 10 - 288 = 602. An anchor at the top gives 20 -
// 24 = -4, which is raised to 10.
TEST(ProfileCard, PlacementBesideTheAnchorWithinTheScreen)
{
    ui::Rect screen = ui::Rect::from_min_size({ 0, 0 }, { 1180, 780 });
    struct Case {
        ui::Rect anchor;
        ui::Rect screen;
        float x, y;
    };
    // The edge case in numbers: from 842 the card spans 882 to 1170, leaving exactly 10 of 1180.
    // From 843 it would end at 1171, so it flips to 843 - 10 - 288 = 545. On the 200 by 200 screen
    // neither side fits and the left and top margins win over the right and bottom ones.
    for (auto c : {
             Case { ui::Rect::from_min_size({ 100, 200 }, { 34, 34 }), screen, 144, 176 },
             // Too close to the right edge: flips to the left of the anchor.
             Case { ui::Rect::from_min_size({ 900, 200 }, { 34, 34 }), screen, 602, 176 },
             // Exactly 10 left at the right edge still fits; one less flips.
             Case { ui::Rect::from_min_size({ 842, 20 }, { 30, 30 }), screen, 882, 10 },
             Case { ui::Rect::from_min_size({ 843, 20 }, { 30, 30 }), screen, 545, 10 },
             // Near the bottom: kept 10 above it.
             Case { ui::Rect::from_min_size({ 100, 700 }, { 34, 34 }), screen, 144, 780 - 330 - 10 },
             // A screen too small keeps the left and top margins.
             Case { ui::Rect::from_min_size({ 50, 50 }, { 20, 20 }), ui::Rect::from_min_size({ 0, 0 }, { 200, 200 }), 10, 10 },
         }) {
        auto r = card::card_rect(c.anchor, c.screen, false, 330);
        EXPECT_EQ(r.left(), c.x) << c.anchor.left();
        EXPECT_EQ(r.top(), c.y) << c.anchor.left();
        EXPECT_EQ(r.width(), 288);
    }
    // As a sheet the card ignores the anchor, takes the screen's full width and stands on its
    // bottom edge: 780 - 300 = 480.
    auto sheet = card::card_rect(ui::Rect::from_min_size({ 100, 200 }, { 34, 34 }), ui::Rect::from_min_size({ 0, 0 }, { 560, 780 }),
        true, 300);
    EXPECT_EQ(sheet, ui::Rect::from_min_size({ 0, 480 }, { 560, 300 }));
}

void show_card(ViewFixture& f)
{
    f.show([](app::App& app, ui::Ui& ui) { card::profile_card(app, ui.ctx()); });
}

TEST(ProfileCard, SelfOffersEditProfile)
{
    ViewFixture f;
    in_general(f.app());
    // Opens the card through the App and not by setting the state, so the facts shown for oneself
    // come from that route.
    f.app().open_profile_card("db-1", { 100, 200, 134, 234 }, "Alice", std::nullopt, "");
    show_card(f);
    f.frames(12);
    EXPECT_TRUE(f.shows("This is you"));
    EXPECT_TRUE(f.shows("@alice"));
    EXPECT_TRUE(f.shows("Online"));
    ASSERT_TRUE(f.click("Edit profile"));
    // Editing leaves the card for the settings, so the two are not open together.
    EXPECT_FALSE(f.app().account.profile_card);
    EXPECT_TRUE(f.app().account.settings_open);
}

TEST(ProfileCard, AContactGetsMessageAndCall)
{
    ViewFixture f;
    in_general(f.app());
    f.app().account.contacts = { contact(40, 2, "Bob", "accepted", "outgoing", "bob") };
    // can_message is false on purpose: being an accepted contact is enough for the Message button.
    f.app().account.profile_card = card_for("db-2", "Bob", "", false);
    show_card(f);
    f.frames(12);
    // Checked before Message is pressed, since that press closes the card and takes the call
    // button with it.
    EXPECT_TRUE(f.screen().hover("Voice call"));
    ASSERT_TRUE(f.click("Message"));
    EXPECT_FALSE(f.app().account.profile_card);
    EXPECT_EQ(f.app().conversation.open_chat, app::ChatTarget::private_chat("db-2"));
    EXPECT_TRUE(f.app().conversation.focus_composer);
}

TEST(ProfileCard, AStrangerLoadsThenCanBeAdded)
{
    ViewFixture f;
    in_general(f.app());
    // The nullopt puts the card in its loading state, in which it must offer neither action, as it
    // does not yet know which one applies.
    f.app().account.profile_card = card_for("db-7", "Gina", "", std::nullopt);
    show_card(f);
    f.frames(12);
    EXPECT_FALSE(f.shows("Add as contact")) << "a spinner while the record loads";
    EXPECT_FALSE(f.shows("Message"));
    // A value above zero asks for a repaint after a pause; zero would mean redrawing at once, over
    // and over.
    EXPECT_GT(f.screen().last_output().repaint_after, 0) << "the spinner turns by delayed repaints";

    // Gives the card the answer it was waiting for, which ends the loading and lets it choose an
    // action.
    f.app().account.profile_card->can_message = false;
    f.frames(2);
    EXPECT_TRUE(f.shows("You can message your contacts and the people in your private rooms."));
    ASSERT_TRUE(f.click("Add as contact"));
    auto asked = f.net().requests<net::rest::RequestContactById>();
    ASSERT_EQ(asked.size(), 1u);
    // The request takes the number from the key "db-7", not the key itself.
    EXPECT_EQ(asked[0].user_id, 7);
    EXPECT_EQ(asked[0].name, "Gina");
    EXPECT_TRUE(f.shows("Request sent"));
    EXPECT_FALSE(f.shows("Add as contact"));
}

TEST(ProfileCard, AnIncomingRequestIsAcceptedAndTheCardStays)
{
    ViewFixture f;
    in_general(f.app());
    f.app().account.contacts = { contact(55, 6, "Finn", "pending", "incoming") };
    f.app().account.profile_card = card_for("db-6", "Finn", "", false);
    show_card(f);
    f.frames(12);
    ASSERT_TRUE(f.click("Accept request"));
    auto accepted = f.net().requests<net::rest::AcceptContact>();
    ASSERT_EQ(accepted.size(), 1u);
    // Accepting needs the id of the contact record, 55, and not that of the person, 6.
    EXPECT_EQ(accepted[0].contact_id, 55);
    EXPECT_TRUE(f.app().account.profile_card);

    // Turns the request into one sent by oneself, which the open card must follow on the next
    // frames without being opened again.
    f.app().account.contacts = { contact(56, 6, "Finn", "pending", "outgoing") };
    f.frames(2);
    EXPECT_TRUE(f.shows("Request sent"));
}

TEST(ProfileCard, AnAdminKicksThroughTheConfirmation)
{
    ViewFixture f;
    in_general(f.app());
    f.app().account.me->role = "superadmin";
    // Carol is put among the room's users, as the person to be kicked from the open room.
    f.app().account.room_users = { records::UserData { .id = "db-3", .name = "Carol" } };
    f.app().account.profile_card = card_for("db-3", "Carol", "", false);
    show_card(f);
    f.frames(12);
    ASSERT_TRUE(f.click("Kick"));
    EXPECT_FALSE(f.app().account.profile_card);
    ASSERT_TRUE(f.app().account.pending_confirm);
    // pending_confirm is an optional holding a variant, so it is checked before being
    // dereferenced. get_if gives null for any other kind of confirmation, which the next line
    // catches.
    auto const* kick = std::get_if<app::confirm::KickMember>(&*f.app().account.pending_confirm);
    ASSERT_TRUE(kick);
    EXPECT_EQ(kick->name, "Carol");
    EXPECT_EQ(kick->room_id, 1);
    EXPECT_EQ(kick->user_id, 3);
    EXPECT_TRUE(f.net().requests<net::rest::AdminKick>().empty()) << "nothing is sent before the confirmation";
}

TEST(ProfileCard, APressOutsideClosesItAndOneInsideDoesNot)
{
    for (auto button : { ui::PointerButton::Primary, ui::PointerButton::Secondary }) {
        // A new fixture for each button, because the card is closed at the end of the round.
        ViewFixture f;
        in_general(f.app());
        f.app().account.profile_card = card_for("db-2", "Bob", "", false);
        show_card(f);
        f.frames(12);
        // The name is drawn on the card, so its centre is a point certain to be inside.
        auto name = f.screen().rect_of("Bob");
        ASSERT_TRUE(name);
        f.screen().click_at(name->center(), f.draw(), button);
        f.frame();
        EXPECT_TRUE(f.app().account.profile_card);
        // Well clear of the card: by the placement rule it runs from 134 + 10 = 144 to 432 across.
        f.screen().click_at({ 900, 700 }, f.draw(), button);
        f.frame();
        EXPECT_FALSE(f.app().account.profile_card);
    }
}

TEST(ProfileCard, NarrowIsAFullWidthBottomSheet)
{
    ViewFixture f({ 560, 780 });
    in_general(f.app());
    f.app().narrow = true;
    f.app().account.profile_card = card_for("db-2", "Bob", "", false);
    show_card(f);
    f.frames(12);
    auto add = f.screen().rect_of("Add as contact");
    ASSERT_TRUE(add);
    auto note = f.screen().rect_of("You can message your contacts and the people in your private rooms.");
    ASSERT_TRUE(note);
    // The note's lower edge lies about 18 above the window's bottom, with 6 of tolerance for text
    // metrics, which holds only if the sheet reaches down to the edge.
    EXPECT_NEAR(note->bottom(), 780 - 18, 6) << "the card ends at the screen's bottom";
}

}
}
