// The conversation frame: which panels a conversation gets, the room and
// private headers with their buttons, the reconnect bar and the call button.

#include "views/chat/chat_view.h"
#include "views/chat/private_header.h"
#include "views/chat/reconnect_bar.h"
#include "views/chat/room_header.h"
#include "views/view_fixture.h"

#include "ui/kit/palette.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace views_test {
namespace {

// Ownership and the manage and delete rights stay at their defaults; a test that needs them sets
// them on the row in account.rooms.
records::RoomInfo room(std::int32_t id, std::string name, bool is_private)
{
    records::RoomInfo r;
    r.id = id;
    r.name = std::move(name);
    r.is_private = is_private;
    r.is_member = true;
    return r;
}

records::ConversationSummary conversation(std::string key, std::string name, std::uint32_t unread)
{
    records::ConversationSummary c;
    c.peer_id = std::move(key);
    c.peer_name = std::move(name);
    c.unread_count = unread;
    return c;
}

// Signed in with a few rooms, General (1) open and joined.
void in_room(app::App& app, std::int32_t id = 1)
{
    signed_in(app);
    app.account.rooms = { room(1, "General", false), room(3, "Project X", true) };
    app.conversation.open_chat = app::ChatTarget::room(id);
    app.account.joined_room = id;
}

void show_chat(ViewFixture& f)
{
    // The view is drawn again from the app's state in every later frame, so tests change the state
    // and run frames without calling this again.
    f.show([](app::App& app, ui::Ui& ui) { chat::chat_view(app, ui); });
}

// The status message shown now or waiting to be shown.
std::string status_text(app::App const& a)
{
    // Text already on show wins over a queued message; with neither, the result is empty.
    return a.status.text.value_or(a.queued_status ? a.queued_status->text : "");
}

TEST(ConversationLayout, DrawsOnlyWhatTheOpenConversationHas)
{
    ViewFixture f;
    signed_in(f.app());
    show_chat(f);
    f.frame();
    EXPECT_FALSE(f.screen().hover("Back")) << "nothing open: no header";
    // The view records its area even with no conversation open.
    ASSERT_TRUE(f.app().chat_rect);
    EXPECT_EQ(f.app().chat_rect->max_x, 1180);

    in_room(f.app());
    f.frames(2);
    EXPECT_TRUE(f.shows("General"));
    EXPECT_TRUE(f.screen().hover("Room options"));

    // A room no longer listed is named by its id.
    f.app().conversation.open_chat = app::ChatTarget::room(9);
    // The account lists rooms 1 and 3, so there is no name to find for 9.
    f.frames(2);
    EXPECT_TRUE(f.shows("Room 9"));

    // A peer who may not be messaged gets no call button; an account can be called, a guest cannot.
    struct Case {
        char const* key;
        bool blocked;
        bool call_button;
    };
    for (auto c : { Case { "db-2", false, true }, Case { "db-2", true, false }, Case { "guest-7", false, false } }) {
        // One fixture serves all three cases, so the blocked peers are emptied before each.
        f.app().account.messaging_blocked.clear();
        if (c.blocked)
            f.app().account.messaging_blocked.insert(c.key);
        f.app().conversation.open_chat = app::ChatTarget::private_chat(c.key);
        f.frames(2);
        EXPECT_EQ(f.screen().hover("Voice call"), c.call_button) << c.key << " blocked " << c.blocked;
    }
}

// The rows fit a needed width of 508 plus the name, the name capped at 200 and the sum raised to
// at least 560. A name of 100 needs 608; one of 40 gives 548 and so needs 560. A row of exactly
// the needed width is not compact, and the narrow flag makes the header compact even at 2000.
TEST(RoomHeader, CompactRuleAtTheBoundary)
{
    struct Case {
        bool narrow;
        float name;
        float row;
        bool compact;
    };
    Case const cases[] = {
        { true, 10, 2000, true },
        { false, 250, 707.9f, true }, // a long name counts as 200: 708 is needed
        { false, 250, 708, false },
        { false, 40, 559, true }, // a short name still needs 560
        { false, 40, 560, false },
        { false, 100, 608, false },
        { false, 100, 607, true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(chat::compact_header(c.narrow, c.name, c.row), c.compact) << c.name << " in " << c.row;
}

TEST(RoomHeader, StatusFollowsTheSession)
{
    auto const& p = ui::theme::active_palette();
    using S = app::ConnectionState;
    struct Case {
        // In the rows below the facts are, in order: the state, the count of failed attempts, the
        // seconds since the last ping, the error text and the time that drives the blink.
        chat::SessionFacts in;
        ui::Color dot;
        std::optional<std::string> tooltip;
        std::optional<std::string> label;
        // 1.0 in the connected rows, 0.25 while the dot blinks, and unset once the session is
        // offline or given up as lost.
        std::optional<double> repaint_after;
    };
    // The dot and the label change at different ages of the ping: at 11 seconds the dot already
    // warns but there is no label, at 13 the label has joined it, and at 21 the dot shows danger.
    // While reconnecting, the dot has its full colour at time 0.2 and a quarter of it at 0.7. The
    // tenth failure ends the blinking and replaces the attempt count with the lost label.
    std::vector<Case> const cases = {
        { { S::Offline, 0, {}, {}, 0 }, p.text_muted, "Offline", {}, {} },
        // Connected, the tooltip's count of seconds is kept current.
        { { S::Connected, 0, {}, {}, 0 }, p.success, "Connected", {}, 1.0 },
        { { S::Connected, 0, 10, {}, 0 }, p.success, "Last ping received: 10s ago", {}, 1.0 },
        { { S::Connected, 0, 11, {}, 0 }, p.warning, "Last ping received: 11s ago", {}, 1.0 },
        { { S::Connected, 0, 13, {}, 0 }, p.warning, "Last ping received: 13s ago", "Connection is slow\u2026", 1.0 },
        { { S::Connected, 0, 21, {}, 0 }, p.danger, "Last ping received: 21s ago", "Connection is slow\u2026", 1.0 },
        // The first attempt counts as 1 before any failure; the dot blinks.
        { { S::Connecting, 0, {}, {}, 0.2 }, p.warning, {}, "Reconnecting... (1/10)", 0.25 },
        { { S::Disconnected, 9, {}, "refused", 0.7 }, p.warning.scaled(0.25f), "refused", "Reconnecting... (9/10)", 0.25 },
        { { S::Disconnected, 10, {}, "refused", 0.2 }, p.danger, "refused", "Connection lost", {} },
    };
    for (auto const& c : cases) {
        auto s = chat::header_status(c.in);
        EXPECT_EQ(s.dot, c.dot) << c.label.value_or("-");
        EXPECT_EQ(s.tooltip, c.tooltip);
        EXPECT_EQ(s.label, c.label);
        EXPECT_EQ(s.repaint_after, c.repaint_after) << c.label.value_or("-");
    }
}

TEST(RoomHeader, CountsOfMembersAndTasks)
{
    ViewFixture f;
    in_room(f.app());
    auto& app = f.app();
    for (int id : { 1, 2, 3 }) {
        records::MemberInfo m;
        m.id = id;
        // One row is flagged online; the signed-in user makes the expected count 2.
        m.online = id == 2;
        app.account.room_members.push_back(m);
    }
    // Five entries here against three member rows: the expected total of 5 follows this list,
    // while the online count needs the flags in room_members.
    app.account.room_users.resize(5);
    auto members = chat::member_count(app);
    EXPECT_EQ(members.online, 2u) << "oneself counts as online";
    EXPECT_EQ(members.total, 5u);

    records::TaskList list;
    for (auto status : { "done", "blocked", "open", "done" }) {
        records::TaskItem item;
        item.status = status;
        list.items.push_back(item);
    }
    // The same four tasks twice, so the counts must add up over the lists: done 2 + 2, blocked 1 +
    // 1, total 4 + 4. An open task counts in the total alone.
    app.account.tasks.lists = { list, list };
    auto tasks = chat::task_count(app.account.tasks);
    EXPECT_EQ(tasks.done, 4u);
    EXPECT_EQ(tasks.blocked, 2u);
    EXPECT_EQ(tasks.total, 8u);
}

TEST(RoomHeader, EachToolbarButtonActsOnTheApp)
{
    ViewFixture f;
    // Room 3 is the private one; the options menu tests below show that a plain member of a public
    // room is not offered invites.
    in_room(f.app(), 3);
    show_chat(f);
    f.frames(2);
    auto& app = f.app();
    struct Case {
        char const* button;
        std::function<bool(app::App const&)> flag;
    };
    std::vector<Case> const cases = {
        { "Members", [](auto const& a) { return a.account.members_open; } },
        { "Pinned messages", [](auto const& a) { return a.account.pins_open; } },
        { "Tasks", [](auto const& a) { return a.account.tasks_open; } },
        { "Shared files", [](auto const& a) { return a.account.files_open; } },
        { "Search history", [](auto const& a) { return a.account.search_open; } },
    };
    // The second click also shuts the panel again, so each button is tried with the earlier panels
    // closed.
    for (auto const& c : cases) {
        ASSERT_TRUE(f.click(c.button)) << c.button;
        EXPECT_TRUE(c.flag(app)) << c.button;
        ASSERT_TRUE(f.click(c.button)) << c.button;
        EXPECT_FALSE(c.flag(app)) << c.button << " toggles back";
    }
    // Only opening Shared files asks for the files.
    EXPECT_EQ(f.net().requests<net::rest::LoadRoomFiles>().size(), 1u);

    ASSERT_TRUE(f.click("Invite"));
    EXPECT_TRUE(app.account.invite_open);
}

TEST(RoomHeader, BackLeavesTheLiveRoomOnce)
{
    ViewFixture f;
    in_room(f.app());
    show_chat(f);
    f.frames(2);
    ASSERT_TRUE(f.click("Back"));
    EXPECT_TRUE(f.app().conversation.open_chat.is_none());
    EXPECT_FALSE(f.app().account.joined_room);
    // The fixture keeps the messages of its whole life, so the same count of 1 at the end of the
    // test means that the second Back added none.
    EXPECT_EQ(f.net().messages<protocol::client::LeaveRoom>().size(), 1u);

    // Open again without a joined room: Back sends nothing.
    f.app().conversation.open_chat = app::ChatTarget::room(1);
    f.frames(2);
    ASSERT_TRUE(f.click("Back"));
    EXPECT_EQ(f.net().messages<protocol::client::LeaveRoom>().size(), 1u);
}

TEST(RoomOptions, OffersWhatTheUserMayDo)
{
    struct Case {
        char const* name;
        // Changes the General room as in_room made it: public, with membership and no further
        // rights. An empty function leaves it so.
        std::function<void(records::RoomInfo&)> rights;
        float width;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    // At 560 the menu takes in entries that are toolbar buttons in a wide header, so a plain
    // member no longer gets the line about nothing to change. Leaving for good depends on two
    // flags: the room must be private and the user must not own it. Managing and deleting are
    // separate rights that work in a public room too.
    std::vector<Case> const cases = {
        { "public member, wide", [](auto&) {}, 1180, { "Nothing to change here" }, { "Leave this room for good\u2026", "Invite people" } },
        { "public member, narrow", [](auto&) {}, 560, { "Search history", "Shared files", "Pinned messages" }, { "Nothing to change here" } },
        { "private member", [](auto& r) { r.is_private = true; }, 1180, { "Invite people", "Leave this room for good\u2026" }, {} },
        { "private owner", [](auto& r) { r.is_private = true; r.is_owner = true; }, 1180, { "Invite people" }, { "Leave this room for good\u2026" } },
        { "manager and deleter", [](auto& r) { r.can_manage = true; r.can_delete = true; }, 1180,
            { "Rename room\u2026", "Clear history\u2026", "Delete room for everyone\u2026" }, { "Nothing to change here" } },
    };
    for (auto const& c : cases) {
        // The window size is given when the fixture is made, so each case builds its own.
        ViewFixture f({ c.width, 780 });
        in_room(f.app());
        // Index 0 is General, the room in_room has just opened.
        c.rights(f.app().account.rooms[0]);
        show_chat(f);
        f.frames(2);
        ASSERT_TRUE(f.click("Room options")) << c.name;
        f.frame(); // a popup measures itself in its first frame
        for (auto const& item : c.shown)
            EXPECT_TRUE(f.shows(item)) << c.name << ": " << item;
        for (auto const& item : c.hidden)
            EXPECT_FALSE(f.shows(item)) << c.name << ": " << item;
    }
}

TEST(RoomOptions, ItemsFillTheDialogState)
{
    ViewFixture f;
    in_room(f.app(), 3);
    // Index 1 is Project X with id 3, the open room. Being private, not owned, manageable and
    // deletable, it offers all four items picked below.
    auto& r = f.app().account.rooms[1];
    r.can_manage = true;
    r.can_delete = true;
    show_chat(f);
    f.frames(2);
    // A pick closes the menu, so each item needs it opened again, with a frame in between for the
    // popup to lay itself out before the item is looked up.
    auto pick = [&](char const* item) {
        EXPECT_TRUE(f.click("Room options"));
        f.frame();
        EXPECT_TRUE(f.click(item)) << item;
        f.frame();
        EXPECT_FALSE(f.shows(item)) << "the menu closes after " << item;
    };
    pick("Rename room\u2026");
    ASSERT_TRUE(f.app().account.rename_room_text);
    EXPECT_EQ(f.app().account.rename_room_text->room_id, 3);
    // Renaming starts from the current name, so the dialog holds it along with the id; clearing
    // the history below keeps just the id.
    EXPECT_EQ(f.app().account.rename_room_text->name, "Project X");
    pick("Clear history\u2026");
    EXPECT_EQ(f.app().account.clear_room_dialog, 3);
    pick("Leave this room for good\u2026");
    // The slot holds one of several kinds of confirmation. It is tested before it is dereferenced,
    // and get_if gives null if another kind is waiting, so both failures end at the assertion
    // below.
    auto const* leave = f.app().account.pending_confirm ? std::get_if<app::confirm::LeaveRoom>(&*f.app().account.pending_confirm) : nullptr;
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->name, "Project X");
    EXPECT_EQ(leave->room_id, 3);
    EXPECT_TRUE(leave->is_private);
    // Leaving and deleting share this slot; emptying it makes sure the next check sees what Delete
    // put there. The leave pointer points into the slot and must not be used from here on.
    f.app().account.pending_confirm.reset();
    pick("Delete room for everyone\u2026");
    auto const* del = f.app().account.pending_confirm ? std::get_if<app::confirm::DeleteRoom>(&*f.app().account.pending_confirm) : nullptr;
    ASSERT_TRUE(del);
    EXPECT_EQ(del->room_id, 3);
}

// Any click while a header popup is open closes it: on a row (after the
// row acted), on the popup's own frame or padding, or outside it.
TEST(HeaderPopups, AnyClickClosesThem)
{
    struct Case {
        char const* button;
        char const* shown;
        std::function<void(ViewFixture&, ui::Rect popup)> click;
    };
    std::vector<Case> const cases = {
        { "Room options", "Nothing to change here", [](ViewFixture& f, ui::Rect popup) {
             // Two units below the popup's top edge, which is still above its first item.
             f.screen().click_at({ popup.center().x, popup.top() + 2 }, f.draw());
         } },
        { "Room options", "Nothing to change here", [](ViewFixture& f, ui::Rect) { f.screen().click_at({ 400, 400 }, f.draw()); } },
        { "Private messages", "Bob", [](ViewFixture& f, ui::Rect popup) {
             f.screen().click_at({ popup.center().x, popup.top() + 2 }, f.draw());
         } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.button);
        ViewFixture f;
        in_room(f.app());
        // One unread message gets this conversation listed in the popup; a read one would also
        // need its peer in messaged_peers.
        f.app().account.conversations = { conversation("db-2", "Bob", 1) };
        show_chat(f);
        f.frames(2);
        ASSERT_TRUE(f.click(c.button));
        f.frame();
        ASSERT_TRUE(f.shows(c.shown));
        // The popup's padding lies just above its first item (a row, or
        // the one line of a menu with nothing to offer).
        auto row = f.screen().widget_of(c.shown);
        // The page itself lies in the Middle layer, so a widget in another layer is taken as a row
        // of the popup. Where there is none, as for a plain line of text, the rectangle of the
        // text is used.
        auto item = row && row->layer.order != ui::Order::Middle ? std::optional<ui::Rect>(row->rect) : f.screen().rect_of(c.shown);
        ASSERT_TRUE(item);
        // The top is set 5 above the item. With an item at 100 the popup is taken to start at 95,
        // and a click 2 below that lands at 97, in the padding.
        ui::Rect popup = ui::Rect::from_min_max({ item->left(), item->top() - 5 }, item->max);
        c.click(f, popup);
        // The click changes the state; one more frame draws the screen without the popup.
        f.frame();
        EXPECT_FALSE(f.shows(c.shown));
        EXPECT_TRUE(f.app().conversation.open_chat == app::ChatTarget::room(1)) << "the padding is no row";
    }
}

TEST(TypingPill, TheNewestMessageStaysAboveIt)
{
    ViewFixture f;
    in_room(f.app());
    // A long list makes the scroll position matter: a few messages could end far above the pill,
    // and the check would pass by itself.
    for (int i = 0; i < 30; ++i) {
        app::TimelineMessage m;
        m.id = "m" + std::to_string(i);
        m.sender_id = "db-2";
        m.sender_name = "Bob";
        m.text = "Message number " + std::to_string(i);
        f.app().account.room_messages.push_back(m);
    }
    // A text of its own keeps rect_of from landing on another message, as the numbered texts begin
    // alike.
    f.app().account.room_messages.back().text = "The newest one";
    f.app().conversation.awaiting_history = false;
    // The view must follow the end of the list when the pill takes up room. The frames run before
    // anyone types let the scroll settle first, so the pill arrives on a list already at its
    // bottom.
    f.app().conversation.stick_to_bottom = true;
    show_chat(f);
    f.frames(4);
    // The entry runs out 5 seconds after the fixture's clock, so it is still valid in the frames
    // drawn next.
    f.app().account.room_typing = { { "db-3", "Cy", f.fakes.clock->now() + std::chrono::seconds(5) } };
    f.frames(4);
    auto newest = f.screen().rect_of("The newest one");
    auto pill = f.screen().rect_of("Cy is typing");
    ASSERT_TRUE(newest);
    ASSERT_TRUE(pill);
    // At least 6 units stay free between the two: with the pill's top at 700 the message must end
    // at 694 or higher up.
    EXPECT_LE(newest->bottom(), pill->top() - 6) << "the pill covers no text of the newest message";
}

TEST(PrivateMessages, RowsAreUnreadFirstAndOnlyThoseWorthAttention)
{
    ViewFixture f;
    in_room(f.app());
    auto& app = f.app();
    app.account.conversations = {
        conversation("db-2", "Bob", 0), // read, written to: listed
        conversation("db-3", "Carol", 2),
        conversation("db-4", "Dave", 0), // read, from an earlier session: not listed
        conversation("db-5", "Erin", 1),
    };
    app.account.messaged_peers = { "db-2" };
    auto rows = chat::pm_list_rows(app);
    // Four conversations less Dave leave three. Bob comes first in the account's list but last
    // here, since he has nothing unread.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, "db-3");
    EXPECT_EQ(rows[1].key, "db-5");
    EXPECT_EQ(rows[2].key, "db-2");
    EXPECT_FALSE(rows[2].unread);

    show_chat(f);
    f.frames(2);
    ASSERT_TRUE(f.click("Private messages"));
    f.frame();
    ASSERT_TRUE(f.click("Erin"));
    EXPECT_EQ(app.conversation.open_chat, app::ChatTarget::private_chat("db-5"));
    // Picking a row from inside a room does two things: it opens the private chat and tells the
    // service that the room is left.
    EXPECT_EQ(f.net().messages<protocol::client::LeaveRoom>().size(), 1u) << "the joined room is left";

    // messaged_peers still names db-2, yet without a conversation there is nothing to list: the
    // set keeps existing rows and adds none.
    app.account.conversations.clear();
    app.conversation.open_chat = app::ChatTarget::room(1);
    f.frames(2);
    ASSERT_TRUE(f.click("Private messages"));
    f.frame();
    EXPECT_TRUE(f.shows("No messages"));
}

TEST(PrivateHeader, NameAndUsernameAndTheirCard)
{
    ViewFixture f;
    signed_in(f.app());
    records::ContactRow bob;
    // Id 2 ties this contact to the open chat db-2, which is where the header gets the username
    // from.
    bob.user_id = 2;
    bob.name = "Bob Stone";
    bob.username = "bob";
    f.app().account.contacts = { bob };
    f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
    show_chat(f);
    f.frames(2);
    EXPECT_TRUE(f.shows("@bob"));
    ASSERT_TRUE(f.click_id("pm-peer"));
    ASSERT_TRUE(f.app().account.profile_card);
    EXPECT_EQ(f.app().account.profile_card->key, "db-2");

    // Back closes without a word to the service.
    f.app().account.profile_card.reset();
    // Counted just before the click, so that whatever earlier frames sent does not matter. No room
    // was joined in this test, so Back has none to leave.
    auto before = f.net().commands.size();
    ASSERT_TRUE(f.click("Back"));
    EXPECT_TRUE(f.app().conversation.open_chat.is_none());
    EXPECT_EQ(f.net().commands.size(), before);
}

TEST(ReconnectBar, ShowsFromTenFailuresAndRetryWakesTheNetwork)
{
    using S = app::ConnectionState;
    struct Case {
        S state;
        std::uint32_t attempts;
        bool shown;
    };
    // The count matters only while disconnected or connecting; offline and connected hide the bar
    // even at 20 failures.
    for (auto c : { Case { S::Disconnected, 9, false }, Case { S::Disconnected, 10, true }, Case { S::Connecting, 12, true },
             Case { S::Offline, 20, false }, Case { S::Connected, 20, false } })
        EXPECT_EQ(chat::reconnect_bar_shown(c.state, c.attempts), c.shown) << c.attempts;

    // The bar and its Retry must work the same over a room and over a private chat.
    for (bool private_chat : { false, true }) {
        ViewFixture f;
        in_room(f.app());
        if (private_chat)
            f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
        f.app().account.connection_state = S::Disconnected;
        f.app().account.reconnect_count = 10;
        show_chat(f);
        f.frames(2);
        EXPECT_TRUE(f.shows("Connection lost"));
        ASSERT_TRUE(f.click("Retry"));
        // Retry sets the count back to 0, and that alone hides the bar, as the state is still
        // Disconnected and 0 is below 10. The room header then counts 0 as the first attempt and
        // reads 1/10.
        EXPECT_EQ(f.app().account.reconnect_count, 0u);
        EXPECT_EQ(f.net().reconnect_wakeups, 1);
        f.frames(2);
        EXPECT_FALSE(f.screen().shows("Retry"));
        if (!private_chat)
            EXPECT_TRUE(f.shows("Reconnecting... (1/10)"));
    }
}

TEST(VoiceCallButton, TwoClicksPlaceOneCall)
{
    ViewFixture f;
    signed_in(f.app());
    f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
    show_chat(f);
    f.frames(2);
    ASSERT_TRUE(f.click("Voice call"));
    // The call exists in the app straight after the click, before any answer from the service; the
    // second click runs into it.
    ASSERT_TRUE(f.app().call);
    // From here the button is drawn by itself, so the second click goes to the button's own code
    // whatever the full view shows during a call.
    f.show([](app::App& app, ui::Ui& ui) { chat::voice_call_button(app, "db-2", ui); });
    f.frames(1);
    ASSERT_TRUE(f.click("Voice call"));
    EXPECT_EQ(f.net().messages<protocol::client::CallInvite>().size(), 1u);
    EXPECT_EQ(status_text(f.app()), "You are already in a call.");
}

TEST(VoiceCallButton, TheAppRefusesWhileACallRunsOrTheSessionIsDown)
{
    using P = app::CallPhase;
    using S = app::ConnectionState;
    struct Case {
        // Unset means that no call is running, so the refusal has to come from the session state.
        std::optional<P> running;
        S session;
        char const* status;
    };
    Case const cases[] = {
        { P::Calling, S::Connected, "You are already in a call." },
        { P::Ringing, S::Connected, "You are already in a call." },
        { P::Connecting, S::Connected, "You are already in a call." },
        { P::Connected, S::Connected, "You are already in a call." },
        { P::Interrupted, S::Connected, "You are already in a call." },
        { std::nullopt, S::Disconnected, "Not connected \u2014 try again in a moment." },
        { std::nullopt, S::Connecting, "Not connected \u2014 try again in a moment." },
    };
    for (auto const& c : cases) {
        ViewFixture f;
        signed_in(f.app());
        f.app().account.connection_state = c.session;
        if (c.running) {
            app::ActiveCall other;
            // Another peer than the one whose button is clicked, so a call that got replaced would
            // show by its key.
            other.peer_key = "db-3";
            other.phase = *c.running;
            f.app().call = std::move(other);
        }
        f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
        show_chat(f);
        f.frames(2);
        // The button is still there to click in each case; the refusal is a status message and no
        // invite.
        ASSERT_TRUE(f.click("Voice call"));
        EXPECT_TRUE(f.net().messages<protocol::client::CallInvite>().empty());
        EXPECT_EQ(status_text(f.app()), c.status);
        // A running call is left as it was.
        EXPECT_EQ(f.app().call ? f.app().call->peer_key : "", c.running ? "db-3" : "");
    }
}

TEST(ReactPopup, StaysOnScreen)
{
    ui::Rect screen = ui::Rect::from_min_size({ 0, 0 }, { 1180, 780 });
    struct Case {
        ui::Rect anchor;
        // The top left corner of the popup.
        ui::Vec2 expected;
    };
    // The popup is 306 wide and centred on the anchor: centre 515 less 153 is 362. Its top is 60
    // above the anchor's, 300 to 240. For an anchor at 20 that would be -40, so it goes 6 below
    // the anchor's bottom edge instead, 50 to 56. Sideways it keeps 6 from the screen's edges:
    // centre 15 would give -138 and becomes 6, centre 1170 would give 1017 and becomes 1180 - 306
    // - 6 = 868.
    Case const cases[] = {
        { ui::Rect::from_min_size({ 500, 300 }, { 30, 30 }), { 515 - 153, 240 } },
        { ui::Rect::from_min_size({ 500, 20 }, { 30, 30 }), { 515 - 153, 56 } }, // below near the top
        { ui::Rect::from_min_size({ 0, 300 }, { 30, 30 }), { 6, 240 } },
        { ui::Rect::from_min_size({ 1160, 300 }, { 20, 30 }), { 1180 - 312, 240 } },
    };
    for (auto const& c : cases) {
        auto r = chat::react_popup_rect(c.anchor, screen);
        EXPECT_EQ(r.min.x, c.expected.x);
        EXPECT_EQ(r.min.y, c.expected.y);
        EXPECT_EQ(r.width(), 306);
    }
}

TEST(ReactPopup, PicksAQuickReactionOrHandsOverToThePicker)
{
    ViewFixture f;
    in_room(f.app());
    auto& app = f.app();
    app.conversation.reaction_picker_for = "m-1";
    // Given as two corners, this is the 30 by 30 anchor at (500, 300) of the placement test above.
    app.conversation.reaction_anchor = { 500, 300, 530, 330 };
    app.conversation.selected_message = "m-1";
    show_chat(f);
    f.frames(2);
    // The button is looked for by its test id first and by its label if that fails; one of the two
    // must hit.
    ASSERT_TRUE(f.click_id("react-more") || f.click("More emoji"));
    EXPECT_FALSE(app.conversation.reaction_picker_for);
    EXPECT_TRUE(app.account.emoji_picker_open);
    // The message id moves from the popup to the picker, so the picker knows what to react to.
    EXPECT_EQ(app.account.emoji_picker_for, "m-1");
    f.frames(2);
    // One request, though the picker has been drawn for more than one frame.
    EXPECT_EQ(f.net().requests<net::rest::LoadEmojiData>().size(), 1u);

    app.account.emoji_picker_open = false;
    app.conversation.reaction_picker_for = "m-1";
    f.frames(2);
    ASSERT_TRUE(f.click(chat::quick_reactions[1]));
    auto sent = f.net().messages<protocol::client::Reaction>();
    ASSERT_EQ(sent.size(), 1u);
    // The emoji is two code points, the heart and its variation selector, and must be sent and
    // remembered whole.
    EXPECT_EQ(sent[0].emoji, "\u2764\uFE0F");
    EXPECT_FALSE(app.conversation.reaction_picker_for);
    EXPECT_FALSE(app.conversation.selected_message);
    EXPECT_EQ(app.config.recent_emoji.front(), "\u2764\uFE0F");

    // A press elsewhere closes it; Escape too.
    app.conversation.reaction_picker_for = "m-1";
    f.frames(2);
    // The popup lies around x 362 to 668 with its top at 240, so this point is outside both it and
    // the anchor.
    f.screen().click_at({ 100, 600 }, f.draw());
    EXPECT_FALSE(app.conversation.reaction_picker_for);
}

TEST(ReactPopup, ClosesOnEscapeOrAPressOutsideItAndItsAnchor)
{
    struct Case {
        char const* what;
        std::function<void(ViewFixture&)> act;
        bool stays;
    };
    // The anchor's centre is (515, 315). The popup starts at (362, 240), so (365, 245) is inside
    // it, 3 and 5 units from its corner, where no cell is hit.
    std::vector<Case> const cases = {
        // The React button that opened it toggles it itself.
        { "on the anchor", [](ViewFixture& f) { f.screen().click_at({ 515, 315 }, f.draw()); }, true },
        { "between the cells", [](ViewFixture& f) { f.screen().click_at({ 515 - 150, 245 }, f.draw()); }, true },
        { "outside", [](ViewFixture& f) { f.screen().click_at({ 900, 600 }, f.draw()); }, false },
        { "escape", [](ViewFixture& f) { f.press(ui::Key::Escape); }, false },
    };
    for (auto const& c : cases) {
        ViewFixture f;
        in_room(f.app());
        f.app().conversation.reaction_picker_for = "m-1";
        f.app().conversation.reaction_anchor = { 500, 300, 530, 330 };
        show_chat(f);
        f.frames(2);
        c.act(f);
        f.frames(1);
        EXPECT_EQ(f.app().conversation.reaction_picker_for.has_value(), c.stays) << c.what;
        // Neither closing the popup nor a press between its cells may send a reaction.
        EXPECT_TRUE(f.net().messages<protocol::client::Reaction>().empty()) << c.what;
    }
}

TEST(EmojiPicker, PicksGoToTheComposerOrReactToTheMessage)
{
    ViewFixture f;
    in_room(f.app());
    auto& app = f.app();
    app.conversation.composer_text = "hi ";
    app.account.emoji_picker_open = true;
    // Calls the handler of a pick directly, so this test draws no frames and needs no emoji data.
    auto pick = [&](std::string const& emoji) { chat::apply_picked_emoji(app, f.ctx(), emoji); };

    // For the composer: appended at the end each time, the picker stays.
    pick("\U0001F44D");
    pick("\U0001F389");
    EXPECT_EQ(app.conversation.composer_text, "hi \U0001F44D\U0001F389");
    EXPECT_TRUE(app.account.emoji_picker_open);
    EXPECT_EQ(app.config.recent_emoji.front(), "\U0001F389");

    // For a message: one reaction, the selection cleared, the picker closed.
    app.account.emoji_picker_for = "m-1";
    app.conversation.selected_message = "m-1";
    pick("\U0001F525");
    auto sent = f.net().messages<protocol::client::Reaction>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message_id, "m-1");
    EXPECT_EQ(sent[0].emoji, "\U0001F525");
    EXPECT_FALSE(app.account.emoji_picker_open);
    EXPECT_FALSE(app.account.emoji_picker_for);
    EXPECT_FALSE(app.conversation.selected_message);
    // A pick that became a reaction must leave the draft as it was.
    EXPECT_EQ(app.conversation.composer_text, "hi \U0001F44D\U0001F389");

    // The next picker, opened from the composer, writes into it again.
    app.account.emoji_picker_open = true;
    pick("\U0001F64F");
    EXPECT_EQ(app.conversation.composer_text, "hi \U0001F44D\U0001F389\U0001F64F");
    EXPECT_EQ(f.net().messages<protocol::client::Reaction>().size(), 1u);
}

}
}
