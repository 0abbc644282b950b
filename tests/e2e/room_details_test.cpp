// Roads through the room details and the room dialogs: a private room is
// made, people are invited and join, a pin and a search reach the other
// side, the room is renamed and cleared; a contact request is accepted from
// its dialog; and the service's refusals come back as errors.

#include "e2e/client.h"
#include "e2e/room_roads.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

namespace e2e {
namespace {

class RoomDetails : public test_support::TestServiceFixture { };

std::optional<std::int32_t> room_named(Client& c, std::string_view name)
{
    for (auto const& r : c.app().account.rooms)
        if (r.name == name)
            return r.id;
    return std::nullopt;
}

bool has_message(app::Timeline const& timeline, std::string_view text)
{
    return std::any_of(timeline.begin(), timeline.end(), [&](auto const& m) { return m.text == text; });
}

std::string status_text(Client& c) { return c.app().status.text.value_or(""); }

TEST_F(RoomDetails, APrivateRoomIsMadeSharedPinnedSearchedRenamedAndCleared)
{
    Client alice(service);
    Client bob(service);
    Client carol(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(bob.sign_in_as("bob"));
    ASSERT_TRUE(carol.sign_in_as("carol"));

    // Alice makes a private room with a password; it opens with the invite
    // dialog.
    ASSERT_TRUE(alice.click("Create Room"));
    ASSERT_TRUE(alice.fill("new-room-name", "  Book club "));
    ASSERT_TRUE(alice.fill("new-room-password", "secret words"));
    ASSERT_TRUE(alice.click("Create"));
    ASSERT_TRUE(alice.run_until([&] { return room_named(alice, "Book club") && alice.app().account.invite_open; }));
    std::int32_t room = *room_named(alice, "Book club");
    ASSERT_TRUE(alice.in_room(room));
    auto made = std::find_if(alice.app().account.rooms.begin(), alice.app().account.rooms.end(),
        [&](auto const& r) { return r.id == room; });
    EXPECT_TRUE(made->is_private);
    EXPECT_TRUE(made->has_password);

    // Bob by username, from the dialog the creation opened.
    ASSERT_TRUE(stands_still(alice, [&] { return alice.screen().rect_of_test_id("invite-field"); }));
    ASSERT_TRUE(alice.fill("invite-field", "@bob"));
    // The people found for the text come in as rows above the button.
    ASSERT_TRUE(alice.run_until([&] { return !alice.app().account.invite_search_results.empty(); }));
    ASSERT_TRUE(stands_still(alice, [&] {
        auto button = alice.screen().widget_of("Invite");
        return button ? std::optional<ui::Rect>(button->rect) : std::nullopt;
    }));
    ASSERT_TRUE(alice.click("Invite"));
    ASSERT_TRUE(alice.run_until([&] { return status_text(alice).starts_with("@bob is in this room"); })) << status_text(alice);
    // Carol by e-mail, from the Members section (once the status line that
    // lies over the panel's foot has gone).
    ASSERT_TRUE(alice.run_until([&] { return !alice.app().status.text; }));
    ASSERT_TRUE(alice.click("Members"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Invite people"); }));
    ASSERT_TRUE(alice.click("Invite people"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Name, @username or email"); })) << alice.app().account.invite_open;
    ASSERT_TRUE(alice.fill("invite-field", "carol@example.test"));
    alice.press(ui::Key::Enter);
    ASSERT_TRUE(alice.run_until([&] { return alice.app().account.room_members.size() == 3; }));
    alice.frame();
    EXPECT_TRUE(alice.shows("@carol"));
    EXPECT_TRUE(alice.shows("3/3") || alice.shows("2/3") || alice.shows("1/3"));

    // Bob is told, finds the room in his list and joins it.
    ASSERT_TRUE(bob.run_until([&] { return room_named(bob, "Book club").has_value(); }));
    ASSERT_TRUE(carol.run_until([&] { return room_named(carol, "Book club").has_value(); }));
    bob.frame();
    ASSERT_TRUE(bob.click("Book club"));
    ASSERT_TRUE(bob.in_room(room));
    EXPECT_FALSE(bob.app().account.password_dialog_room) << "a member is not asked for the password";

    // Alice writes; an old message first, then the one she pins.
    for (std::string text : { "The old plan was Friday", "Read chapter one", "Pin me please" }) {
        ASSERT_TRUE(alice.fill("composer-field", text));
        alice.press(ui::Key::Enter);
        ASSERT_TRUE(alice.run_until([&] { return has_message(alice.app().account.room_messages, text); }));
    }
    // Pinned from the message's action bar.
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Pin me please"); }));
    ASSERT_TRUE(alice.screen().hover("Pin me please"));
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().widget_of("Pin").has_value(); }));
    ASSERT_TRUE(alice.click("Pin"));
    ASSERT_TRUE(bob.click("Pinned messages"));
    ASSERT_TRUE(bob.run_until([&] { return has_message(bob.app().account.pinned_messages, "Pin me please"); }));
    bob.frame();
    EXPECT_TRUE(bob.shows("Pin me please"));

    // Bob searches the history and jumps to the old message.
    bob.app().account.pins_open = false;
    bob.frame();
    ASSERT_TRUE(bob.click("Search history"));
    bob.frame();
    EXPECT_TRUE(bob.has_focus("history-search"));
    bob.type("old plan");
    ASSERT_TRUE(bob.run_until([&] { return !bob.app().account.history_search_results.empty(); }));
    bob.frame();
    auto old = std::find_if(bob.app().account.room_messages.begin(), bob.app().account.room_messages.end(),
        [](auto const& m) { return m.text == "The old plan was Friday"; });
    ASSERT_NE(old, bob.app().account.room_messages.end());
    auto const old_id = old->id;
    // The hit, not the message itself, which the list shows as well.
    ASSERT_TRUE(bob.click_id(fmt::format("hit-{}", old_id)));
    // The message list brings the loaded message into view and flashes it.
    ASSERT_TRUE(bob.run_until([&] { return bob.app().conversation.highlight == old_id; }));
    EXPECT_FALSE(bob.app().conversation.pending_jump);

    // Alice renames the room; Bob's header follows.
    ASSERT_TRUE(alice.click("Room options"));
    alice.frame();
    ASSERT_TRUE(alice.click("Rename room\u2026"));
    alice.frame();
    // The field starts with the current name: replaced whole.
    ASSERT_TRUE(alice.click_id("rename-room-name"));
    alice.press(ui::Key::A, ui::Modifiers::ctrl_only());
    alice.type("Reading club");
    ASSERT_TRUE(alice.click("Save"));
    ASSERT_TRUE(bob.run_until([&] { return room_named(bob, "Reading club").has_value(); }));
    bob.frame();
    EXPECT_TRUE(bob.shows("Reading club"));

    // Alice clears the history; Bob's messages and pins go.
    ASSERT_TRUE(alice.click("Room options"));
    alice.frame();
    ASSERT_TRUE(alice.click("Clear history\u2026"));
    alice.frame();
    ASSERT_TRUE(alice.screen().shows_containing("\u201CReading club\u201D"));
    ASSERT_TRUE(alice.click("Clear history"));
    ASSERT_TRUE(bob.run_until([&] {
        return bob.app().account.room_messages.empty() && bob.app().account.pinned_messages.empty();
    }));
    ASSERT_TRUE(alice.run_until([&] { return alice.app().account.room_messages.empty(); }));
}

TEST_F(RoomDetails, AContactRequestIsAcceptedFromTheDialog)
{
    Client bob(service);
    Client dave(service);
    ASSERT_TRUE(bob.sign_in_as("bob"));
    ASSERT_TRUE(dave.sign_in_as("dave"));
    dave.app().send_rest(net::rest::RequestContactById { 2, "Bob Example" });
    ASSERT_TRUE(bob.run_until([&] {
        return std::any_of(bob.app().account.contacts.begin(), bob.app().account.contacts.end(),
            [](auto const& c) { return c.user_id == 4 && c.status == "pending" && c.direction == "incoming"; });
    }));
    bob.frame();
    ASSERT_TRUE(bob.click_id("contact-requests-chip"));
    bob.frame();
    EXPECT_TRUE(bob.shows("Contact requests"));
    auto row = std::find_if(bob.app().account.contacts.begin(), bob.app().account.contacts.end(),
        [](auto const& c) { return c.user_id == 4; });
    ASSERT_TRUE(bob.click_id(fmt::format("accept-{}", row->id)));
    ASSERT_TRUE(bob.run_until([&] {
        return std::any_of(bob.app().account.contacts.begin(), bob.app().account.contacts.end(),
            [](auto const& c) { return c.user_id == 4 && c.status == "accepted"; });
    }));
    ASSERT_TRUE(bob.run_until([&] { return !bob.app().account.contact_requests_open; }))
        << "the dialog closes itself once no request is left";
    ASSERT_TRUE(dave.run_until([&] {
        return std::any_of(dave.app().account.contacts.begin(), dave.app().account.contacts.end(),
            [](auto const& c) { return c.user_id == 2 && c.status == "accepted"; });
    }));
}

TEST_F(RoomDetails, TheServicesRefusalsComeBackAsErrors)
{
    Client carol(service);
    ASSERT_TRUE(carol.sign_in_as("carol"));
    ASSERT_TRUE(carol.enter_general());

    // Carol owns nothing here: a rename put to the service is refused and
    // the name stays.
    carol.app().account.rename_room_text = app::RenameDraft { 1, "Mine now" };
    ASSERT_TRUE(carol.run_until([&] { return carol.shows("Save"); }));
    ASSERT_TRUE(carol.click("Save"));
    ASSERT_TRUE(carol.run_until([&] { return status_text(carol) == "Only the room's owner can rename it."; }));
    EXPECT_EQ(carol.app().status.kind, app::StatusKind::Error);
    EXPECT_TRUE(room_named(carol, "General"));

    carol.app().account.clear_room_dialog = 1;
    ASSERT_TRUE(carol.run_until([&] { return carol.shows("Clear history"); }));
    ASSERT_TRUE(carol.click("Clear history"));
    ASSERT_TRUE(carol.run_until([&] { return status_text(carol) == "Only the room's owner can clear its history."; }));
    EXPECT_FALSE(carol.app().account.room_messages.empty());

    // A name of 10,000 characters is the service's to refuse; the dialog
    // has closed and the error names the limit.
    carol.app().account.new_room_open = true;
    carol.app().account.new_room_name = std::string(10000, 'n');
    ASSERT_TRUE(carol.run_until([&] { return carol.shows("Create"); }));
    ASSERT_TRUE(carol.click("Create"));
    ASSERT_TRUE(carol.run_until([&] { return status_text(carol) == "Room names are at most 64 characters."; }));
    EXPECT_FALSE(carol.app().account.new_room_open);
    EXPECT_FALSE(std::any_of(carol.app().account.rooms.begin(), carol.app().account.rooms.end(),
        [](auto const& r) { return r.name.size() > 64; }));

    // An invitation to nobody.
    carol.app().account.invite_open = true;
    ASSERT_TRUE(carol.run_until([&] { return carol.shows("Name, @username or email"); }));
    ASSERT_TRUE(carol.fill("invite-field", "@nobody_here"));
    ASSERT_TRUE(carol.click("Invite"));
    ASSERT_TRUE(carol.run_until([&] { return status_text(carol) == "Nobody has that username."; }));
    EXPECT_EQ(carol.app().status.kind, app::StatusKind::Error);
}

TEST_F(RoomDetails, AnAdminKicksFromTheProfileCardAndOthersAreRefused)
{
    Client alice(service);
    Client carol(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(carol.sign_in_as("carol"));
    ASSERT_TRUE(carol.enter_general());

    // Carol is no administrator: a kick put to the service is refused.
    carol.app().account.pending_confirm = app::confirm::KickMember { "Bob Example", 1, 2 };
    ASSERT_TRUE(carol.run_until([&] { return carol.shows("Kick"); }));
    ASSERT_TRUE(carol.click("Kick"));
    ASSERT_TRUE(carol.run_until([&] { return carol.app().status.text.has_value(); }));
    EXPECT_EQ(carol.app().status.kind, app::StatusKind::Error) << status_text(carol);

    // Alice opens Carol's card from the member list and kicks her.
    ASSERT_TRUE(alice.enter_general());
    ASSERT_TRUE(alice.run_until([&] {
        auto const& users = alice.app().account.room_users;
        return std::any_of(users.begin(), users.end(), [](auto const& u) { return u.id == "db-3"; });
    }));
    ASSERT_TRUE(alice.click("Members"));
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().widget_of_test_id("member-3").has_value(); }));
    ASSERT_TRUE(alice.click_id("member-3"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Kick"); }));
    ASSERT_TRUE(alice.click("Kick"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Kick Caz from the room for 1 day?") || alice.screen().shows_containing("from the room for 1 day?"); }));
    ASSERT_TRUE(alice.click("Kick"));
    ASSERT_TRUE(carol.run_until([&] { return carol.app().conversation.open_chat.is_none() || !carol.app().account.joined_room; }))
        << "the kicked member leaves the room";
}

TEST_F(RoomDetails, APasswordLetsSomeoneIntoAPrivateRoomWithoutAnInvite)
{
    Client alice(service);
    Client dave(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(dave.sign_in_as("dave"));
    alice.app().send_rest(net::rest::CreateRoom { "Night owls", true, "moonlight", 10 });
    ASSERT_TRUE(alice.run_until([&] { return room_named(alice, "Night owls").has_value(); }));
    std::int32_t room = *room_named(alice, "Night owls");

    // Dave is told of the room (a link, say) and is asked for its password.
    records::RoomInfo told;
    told.id = room;
    told.name = "Night owls";
    told.is_private = true;
    told.has_password = true;
    dave.app().open_room(told);
    ASSERT_TRUE(dave.run_until([&] { return dave.shows("Private room"); }));
    EXPECT_TRUE(dave.has_focus("room-password-field"));
    dave.type("sunlight");
    dave.press(ui::Key::Enter);
    // Refused: the room closes again and the status says why (nothing else
    // of the room was asked for, so no other refusal covers it).
    ASSERT_TRUE(dave.run_until([&] {
        return !dave.app().account.joining_room && dave.app().conversation.open_chat.is_none()
            && dave.app().status.text && dave.app().status.kind == app::StatusKind::Error;
    }));
    dave.run_for(300ms);
    EXPECT_TRUE(dave.app().status.text->starts_with("Could not join room: ")) << *dave.app().status.text;
    EXPECT_FALSE(dave.app().account.joined_room == room);

    dave.app().open_room(told);
    ASSERT_TRUE(dave.run_until([&] { return dave.shows("Private room"); }));
    EXPECT_TRUE(dave.has_focus("room-password-field")) << "the prompt focuses its field on every opening";
    dave.type("moonlight");
    ASSERT_TRUE(dave.click("Join"));
    ASSERT_TRUE(dave.in_room(room));
    ASSERT_TRUE(dave.run_until([&] { return room_named(dave, "Night owls").has_value(); }))
        << "a member now, the room is in his list";
}

TEST_F(RoomDetails, ASearchFindsAnOldMessageAndJumpsToIt)
{
    ASSERT_TRUE(service.change_settings(R"({"history_page":20})"));
    Client bob(service);
    ASSERT_TRUE(bob.sign_in_as("bob"));
    ASSERT_TRUE(bob.enter_general());
    ASSERT_TRUE(bob.run_until([&] { return !bob.app().account.room_messages.empty(); }));
    ASSERT_TRUE(bob.click("Search history"));
    bob.frame();
    bob.type("friday");
    ASSERT_TRUE(bob.run_until([&] { return !bob.app().account.history_search_results.empty(); }));
    bob.frame();
    // The oldest hit lies beyond the first page of history.
    auto const hit = bob.app().account.history_search_results.back();
    EXPECT_FALSE(std::any_of(bob.app().account.room_messages.begin(), bob.app().account.room_messages.end(),
        [&](auto const& m) { return m.id == hit.id; }));
    ASSERT_TRUE(bob.run_until([&] { return bob.screen().widget_of_test_id("hit-" + hit.id).has_value(); }));
    ASSERT_TRUE(bob.click_id("hit-" + hit.id));
    ASSERT_TRUE(bob.run_until([&] { return !bob.app().conversation.pending_jump && bob.app().conversation.highlight == hit.id; }))
        << "older pages are loaded until the message is found";
    EXPECT_TRUE(std::any_of(bob.app().account.room_messages.begin(), bob.app().account.room_messages.end(),
        [&](auto const& m) { return m.id == hit.id; }));
}

}
}
