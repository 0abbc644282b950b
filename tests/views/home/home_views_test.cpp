// The dashboard drawn over a headless App: the narrow tab strip and what
// its Contacts tab asks for, the header's menu and chip, the room filter's
// debounce and repaints, the rows that open conversations and rooms, the
// side list, and the empty states.

#include "views/home/contacts_column.h"
#include "views/home/rooms.h"
#include "views/home/side_list.h"
#include "views/root/root.h"
#include "views/root/screens.h"
#include "views/view_fixture.h"

#include "app/time_text.h"
#include "ui/kit/time_label.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

// The user is already a member of the rooms made here.
records::RoomInfo room(std::int32_t id, std::string name)
{
    records::RoomInfo r;
    r.id = id;
    r.name = std::move(name);
    r.is_member = true;
    return r;
}

// The key has the form "db-" and a number, the same one open_chat gives back once the row is
// clicked.
records::ConversationSummary conversation(std::string key, std::string name, std::string last = "hi")
{
    records::ConversationSummary c;
    c.peer_id = std::move(key);
    c.peer_name = std::move(name);
    c.last_message = std::move(last);
    return c;
}

// Pending and incoming is the pair that the header's chip counts, so each record from here adds
// one to it.
records::ContactRow request_from(std::int32_t id, std::int32_t user, std::string name)
{
    records::ContactRow r;
    r.id = id;
    r.user_id = user;
    r.name = std::move(name);
    r.status = "pending";
    r.direction = "incoming";
    return r;
}

// Signs in with three rooms and two conversations but no contacts, so the requests chip starts out
// hidden. "design Crew" begins with a small letter so that the room filter can be tested with
// capitals.
void demo(app::App& app)
{
    signed_in(app);
    app.account.rooms = { room(1, "General"), room(2, "Random"), room(3, "design Crew") };
    app.account.conversations = { conversation("db-2", "Bob Stone", "See you"), conversation("db-3", "Carol Diaz") };
}

TEST(HomeTabs, TheStripChoosesTheColumnAndContactsReloads)
{
    // 560 is below the 760 where the wide form begins, so the tab strip is drawn and one column
    // shows at a time.
    ViewFixture f({ 560, 780 });
    demo(f.app());
    f.frames(2);
    EXPECT_TRUE(f.shows("Chats"));
    EXPECT_TRUE(f.shows("Bob Stone")) << "Chats is the first tab";
    ASSERT_TRUE(f.click("Rooms"));
    EXPECT_EQ(f.app().home_tab, app::HomeTab::Rooms);
    EXPECT_TRUE(f.shows("Create Room")) << "the new choice shows in the same frame";
    ASSERT_TRUE(f.click("Chats"));
    EXPECT_TRUE(f.net().requests<net::rest::LoadContacts>().empty()) << "Chats and Rooms send nothing";
    ASSERT_TRUE(f.click("Contacts"));
    // The second click finds Contacts already chosen and must still ask for the list, which makes
    // choosing the tab again a way to refresh it.
    ASSERT_TRUE(f.click("Contacts"));
    EXPECT_EQ(f.app().home_tab, app::HomeTab::Contacts);
    EXPECT_EQ(f.net().requests<net::rest::LoadContacts>().size(), 2u) << "once per click, also on the chosen tab";
}

TEST(HomeTabs, WideShowsEveryColumnAndNoStrip)
{
    ViewFixture f;
    demo(f.app());
    f.frames(2);
    EXPECT_TRUE(f.shows("Create Room"));
    EXPECT_TRUE(f.shows("Bob Stone"));
    EXPECT_TRUE(f.shows("Find people"));
    // The word "Chats" appears only on the strip, so its absence shows that the strip wasn't
    // drawn.
    EXPECT_FALSE(f.shows("Chats"));
}

TEST(HomeHeader, AccountMenuActions)
{
    ViewFixture f;
    demo(f.app());
    f.app().account.me->role = "superadmin";
    f.frames(2);
    // The panel is opened twice to show that each opening loads its lists anew: 2 openings of 3
    // lists make the 6 requests counted below.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(f.click("Account"));
        f.frame();
        ASSERT_TRUE(f.click("Admin Panel"));
        EXPECT_TRUE(f.app().account.admin_open);
        // Closed by hand so that the next pass, and the menu steps after the loop, start from the
        // dashboard again.
        f.app().account.admin_open = false;
        f.frame();
    }
    EXPECT_EQ(f.net().requests<net::rest::AdminLoadList>().size(), 6u);
    auto loads = f.net().requests<net::rest::AdminLoadList>();
    // The lists are asked for in a fixed order, the rooms first, which is also the tab the panel
    // opens on.
    EXPECT_EQ(loads[0].section, net::rest::AdminSection::Rooms);
    EXPECT_EQ(loads[1].section, net::rest::AdminSection::Users);
    EXPECT_EQ(loads[2].section, net::rest::AdminSection::ActiveUsers);
    EXPECT_EQ(f.app().account.admin_tab, app::AdminTab::Rooms);

    ASSERT_TRUE(f.click("Account"));
    f.frame();
    EXPECT_TRUE(f.shows("@alice"));
    ASSERT_TRUE(f.click("Profile & settings"));
    EXPECT_TRUE(f.app().account.settings_open);
    EXPECT_FALSE(f.app().account.admin_open);
}

TEST(HomeHeader, AdminPanelOnlyForTheExactRoles)
{
    for (auto [role, shown] : std::vector<std::pair<std::optional<std::string>, bool>> {
             { "admin", true }, { "superadmin", true }, { "Admin", false }, { "admin ", false }, { std::nullopt, false } }) {
        // Each role gets its own App, so an open menu or other state from the one before can't
        // affect the result.
        ViewFixture f;
        demo(f.app());
        f.app().account.me->role = role;
        f.frame();
        // The menu itself opens for every role; the role decides only whether this one item is in
        // it.
        ASSERT_TRUE(f.click("Account"));
        f.frame();
        EXPECT_EQ(f.shows("Admin Panel"), shown) << role.value_or("(none)");
    }
}

TEST(HomeHeader, WithoutTheUserRecordTheButtonSaysYou)
{
    ViewFixture f;
    demo(f.app());
    // The user record is removed while the token stays, so the user is signed in but has no name
    // or role to show.
    f.app().account.me.reset();
    f.frames(2);
    EXPECT_TRUE(f.shows("You"));
    ASSERT_TRUE(f.click("Account"));
    f.frame();
    EXPECT_EQ(f.screen().count_shown("You"), 2) << "on the button and in the menu";
    // Without a record there is no role, and that is treated like an ordinary user.
    EXPECT_FALSE(f.shows("Admin Panel"));
    ASSERT_TRUE(f.click("Sign out"));
    // Signing out doesn't depend on the user record either.
    EXPECT_FALSE(f.app().account.token);
}

TEST(HomeHeader, RequestsChip)
{
    ViewFixture f;
    demo(f.app());
    f.frame();
    EXPECT_FALSE(f.shows("Contact request")) << "no chip without requests";
    f.app().account.contacts = { request_from(1, 5, "Eve") };
    f.frame();
    EXPECT_TRUE(f.shows("Contact request"));
    // Adds 119 requests to the first, 120 in all, which is past what the badge can show.
    for (int i = 2; i <= 120; ++i)
        f.app().account.contacts.push_back(request_from(i, 100 + i, "Someone"));
    f.frame();
    EXPECT_TRUE(f.shows("Contact requests"));
    // The badge stops at 99 without a plus sign, unlike the count pill of Find people.
    EXPECT_TRUE(f.shows("99"));
    ASSERT_TRUE(f.click("Contact requests"));
    EXPECT_TRUE(f.app().account.contact_requests_open);
}

TEST(HomeHeader, ConnectionDotHoverText)
{
    ViewFixture f;
    demo(f.app());
    f.app().account.connection_state = app::ConnectionState::Disconnected;
    f.app().account.disconnect_reason = "The server went away";
    // Looks through the widgets' names and not the painted text, because the pointer never rests
    // on the dot here and its hover text isn't drawn.
    auto named = [&](std::string_view text) {
        auto const& names = f.ctx().widget_names();
        return std::any_of(names.begin(), names.end(), [&](auto const& n) { return n.name == text; });
    };
    f.frame();
    EXPECT_TRUE(named("The server went away"));
    // The reason stays in the account, so the check shows that the state alone removes the dot.
    f.app().account.connection_state = app::ConnectionState::Connected;
    f.frame();
    EXPECT_FALSE(named("The server went away")) << "no dot while connected";
    // The old reason is still stored, yet this state uses its own text.
    f.app().account.connection_state = app::ConnectionState::Connecting;
    f.frame();
    EXPECT_TRUE(named("Connecting\u2026"));
}

TEST(RoomFilter, LocalFilterThenDebouncedSearchWithRepaints)
{
    ViewFixture f;
    demo(f.app());
    f.frames(3);
    // Counts the searches sent so far. It is a lambda because the number is needed again after
    // each step of the clock.
    auto searches = [&] { return f.net().requests<net::rest::SearchRooms>().size(); };
    ASSERT_TRUE(f.fill("dash-room-search", "D"));
    f.frames(2);
    EXPECT_TRUE(f.shows("design Crew")) << "one character filters the local list, ignoring case";
    EXPECT_FALSE(f.shows("General"));
    // The output tells how soon another frame is wanted. A longer delay than 0.12 s means that
    // nothing is being waited for.
    EXPECT_GT(f.screen().last_output().repaint_after, 0.12) << "no repaints for one character";
    // A whole second is well past the waiting time, so it is the length of the text that holds the
    // search back.
    f.screen().advance_time(1);
    f.frames(2);
    EXPECT_EQ(searches(), 0u);

    f.type("E");
    // The second letter starts the wait. Without input nothing else would draw a frame, so the
    // column has to ask for repaints itself or the search would never be sent.
    EXPECT_LE(f.screen().last_output().repaint_after, 0.12);
    f.screen().advance_time(0.1);
    f.frame();
    EXPECT_EQ(searches(), 0u) << "the text has not stood 0.22 s yet";
    // 0.1 + 0.15 = 0.25 s have now passed since the last letter, which is over the 0.22 s.
    f.screen().advance_time(0.15);
    f.frame();
    ASSERT_EQ(searches(), 1u);
    // The query goes out as typed; ignoring case is a matter of the local filter only.
    EXPECT_EQ(f.net().requests<net::rest::SearchRooms>()[0].query, "DE");
    f.frame();
    EXPECT_GT(f.screen().last_output().repaint_after, 0.12) << "no repaints once the query is sent";
    f.screen().advance_time(1);
    f.frames(3);
    EXPECT_EQ(searches(), 1u) << "sent once";
    EXPECT_TRUE(f.shows("design Crew")) << "the local filter shows until the answer matches";
    EXPECT_FALSE(f.shows("SEARCH RESULTS"));

    // Plays the server's answer. Results count only when their query equals the present text, so a
    // late answer to an earlier text can't replace the list.
    f.app().account.room_search.results_query = "DE";
    f.app().account.room_search.results = { room(9, "Deep Space") };
    f.frame();
    EXPECT_TRUE(f.shows("SEARCH RESULTS"));
    EXPECT_TRUE(f.shows("Deep Space"));
    EXPECT_GT(f.screen().last_output().repaint_after, 0.12) << "the answer needs no repaints after its own frame";

    // An answer without rooms has a message of its own, different from the one for an unmatched
    // local filter.
    f.app().account.room_search.results.clear();
    f.frame();
    EXPECT_TRUE(f.shows("No rooms found."));
}

TEST(RoomFilter, EmptyListAndUnmatchedFilterSayNoRoomsYet)
{
    ViewFixture f;
    signed_in(f.app());
    f.frame();
    EXPECT_TRUE(f.shows("No rooms yet."));
    f.app().account.rooms = { room(1, "General") };
    // Two letters remain after trimming, enough for a search, but its waiting time hasn't passed,
    // so the local list still decides what is shown.
    f.app().account.room_filter = "  zz ";
    f.frame();
    EXPECT_TRUE(f.shows("No rooms yet.")) << "only the searching flag chooses the text";
    f.app().account.room_filter = " GEN ";
    f.frame();
    EXPECT_TRUE(f.shows("General")) << "trimmed, and case is ignored";
}

TEST(HomeRows, AConversationOrARoomOpensAfterTheList)
{
    ViewFixture f;
    demo(f.app());
    f.frames(2);
    ASSERT_TRUE(f.click("Carol Diaz"));
    ASSERT_TRUE(f.app().conversation.open_chat.peer_key());
    EXPECT_EQ(*f.app().conversation.open_chat.peer_key(), "db-3");

    // A second fixture is needed because the first has left the dashboard for the conversation it
    // opened.
    ViewFixture g;
    demo(g.app());
    g.frames(2);
    ASSERT_TRUE(g.click("Random"));
    // The join may still be under way or already done, so either field may hold the room. The
    // final 0 matches no room and makes the check fail if neither does.
    EXPECT_EQ(g.app().account.joining_room.value_or(g.app().account.joined_room.value_or(0)), 2);
}

TEST(HomeRows, ClickingCreateRoomOnlySetsTheFlag)
{
    ViewFixture f;
    demo(f.app());
    f.frames(2);
    ASSERT_TRUE(f.click("Create Room"));
    EXPECT_TRUE(f.app().account.new_room_open);
    // The button only opens the form, and nothing is sent before that is filled in.
    EXPECT_TRUE(f.net().requests<net::rest::CreateRoom>().empty());
}

// The room row's time follows the messages said in the room while the user
// was in it, the user's own included: coming home shows the new time.
TEST(HomeRows, ARoomRowShowsTheTimeOfTheLastMessageSaidInIt)
{
    ViewFixture f;
    demo(f.app());
    for (auto& r : f.app().account.rooms)
        r.last_activity = "2025-06-01T10:00:00Z";
    // The room has to be both joined and open, as it is while the user is in it, for the message
    // to be counted as said there.
    f.app().account.joined_room = 2;
    f.app().conversation.open_chat = app::ChatTarget::room(2);
    // The sender is the user's own key, the case that would be missed if only other people's
    // messages moved the time.
    f.net().events.push_back(net::event::ServerMessage { std::make_unique<protocol::ServerMessage>(
        protocol::server::UserChat { f.app().account.my_key, "m-1", "On my way", std::nullopt }) });
    // The event is handled without drawing, so the room list is already up to date when the
    // dashboard is next shown.
    f.app().handle_net_events(f.gui());
    f.app().conversation.open_chat = app::ChatTarget::none();
    f.app().account.joined_room.reset();
    f.frames(3);
    // The expected label is made from the fixture's clock in the same way as the row's, so it
    // doesn't depend on the day the test runs.
    std::string now = ui::kit::time_label(app::now_rfc3339(f.app().clock().wall_now()));
    std::string old = ui::kit::time_label("2025-06-01T10:00:00Z");
    // If both times gave the same label, the checks below could pass without the row having
    // changed.
    ASSERT_NE(now, old);
    EXPECT_EQ(f.app().account.rooms.front().id, 2) << "the room moves to the top";
    EXPECT_TRUE(f.shows(now));
    EXPECT_EQ(f.screen().count_shown(old), 2) << "the other rooms keep theirs";
}

TEST(HomeEmpty, EveryColumnSaysWhatIsMissing)
{
    // Three across: the conversations column is as tall as the others.
    ViewFixture f({ 1300, 780 });
    signed_in(f.app());
    f.frames(2);
    EXPECT_TRUE(f.shows("No conversations yet"));
    EXPECT_TRUE(f.shows("No rooms yet."));
    EXPECT_TRUE(f.shows("No contacts yet"));
    // The click lands on the button of the empty contacts list or the mode strip; what matters is
    // that the mode changes in the account state.
    ASSERT_TRUE(f.click("Find people"));
    f.frame();
    EXPECT_TRUE(f.app().account.find_people) << "the empty list's button switches to Find people";
    EXPECT_TRUE(f.shows("Search everyone on Moravine by name, @username or email."));
}

TEST(SideList, ModeCaptionSearchAndTheOpenEntry)
{
    // The side list alone: the open conversation's header beside it names
    // the same room and peer.
    View const side = [](app::App& app, ui::Ui& ui) { home::side_list(app, ui); };
    ViewFixture f;
    // Replaces the whole dashboard view before anything is drawn.
    f.show(side);
    demo(f.app());
    f.app().conversation.open_chat = app::ChatTarget::room(1);
    // The open conversation and the joined room agree, which is the state in which a click on that
    // room has nothing left to do.
    f.app().account.joined_room = 1;
    f.app().account.room_filter = "rand";
    f.frames(2);
    EXPECT_TRUE(f.shows("ROOMS"));
    EXPECT_TRUE(f.screen().widget_of_test_id("side-room-search")) << "the room search is shared";
    EXPECT_TRUE(f.shows("Random"));
    EXPECT_FALSE(f.shows("General")) << "the dashboard's text filters here too";

    // The filter hides "General", so it has to be cleared before that row can be clicked.
    f.app().account.room_filter.clear();
    f.frame();
    ASSERT_TRUE(f.click("General"));
    EXPECT_TRUE(f.net().messages<protocol::client::JoinRoom>().empty()) << "the open room is not opened again";
    ASSERT_TRUE(f.click("Random"));
    // One join in all, so the click on the open room before it really sent none.
    EXPECT_EQ(f.net().messages<protocol::client::JoinRoom>().size(), 1u);

    ViewFixture g;
    g.show(side);
    demo(g.app());
    // An open private chat turns the list to conversations, where the room search has no place.
    g.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
    g.frames(2);
    EXPECT_TRUE(g.shows("CONVERSATIONS"));
    EXPECT_FALSE(g.screen().widget_of_test_id("side-room-search"));
    // All commands are counted, of whatever kind, so the click can't pass by sending something the
    // test doesn't name.
    auto sent = g.net().commands.size();
    ASSERT_TRUE(g.click("Bob Stone"));
    EXPECT_EQ(g.net().commands.size(), sent) << "a click on the open conversation does nothing";
    ASSERT_TRUE(g.click("Carol Diaz"));
    EXPECT_EQ(*g.app().conversation.open_chat.peer_key(), "db-3");
}

}
}
