/*
 * Sends room messages from the server into a session and checks membership, timeline, pins, room
 * list, typing notices and notifications. Many tests start from InRoom, which goes through joining
 * and the first history page; those about joining or the list alone use a bare SessionApp.
 * Messages reach the app through server(), connection events through deliver(), and the app's
 * answers are read from what net(), desktop() and gui() recorded. Time is a test clock that moves
 * only when advanced, so expiry can be checked to the second. Several tests separate the joined
 * room from the open conversation, because the two can differ.
 */
#include "session_helpers.h"

namespace app::testing {
namespace {

namespace server = protocol::server;

// A session that has joined room 5 ("Five") with two messages.
struct InRoom : SessionApp {
    // Follows the order of a real join: list, request, confirmation, then history. Afterwards m1
    // is by db-2, m2 is by the user (db-1), and the page has reported that older messages exist.
    // Tests rely on these ids and on their positions 0 and 1.
    InRoom()
    {
        app->account.rooms = { room_info(5, "Five"), room_info(7, "Seven") };
        app->join_room(5, std::nullopt);
        // The name before :: is looked up among namespaces and types only, so server:: still means
        // the namespace although server() is also a member function here.
        server(server::RoomJoinSuccess { 5, false });
        server(server::RoomHistory { 5,
            { chat_entry("m1", "db-2", "hello", "2026-01-01T10:00:00+00:00"),
                chat_entry("m2", "db-1", "mine", "2026-01-01T10:01:00+00:00") },
            true, std::nullopt });
        // Lets the tests count requests from zero, without those of the join.
        net().commands.clear();
    }
};

// A user already listed keeps name and role when a join is reported again, so "Renamed" and
// "admin" are ignored; only the unknown guest7 is added. Leaving is matched by id.
TEST(ServerRoomUsers, JoinedUsersAreNotDuplicatedOrRenamed)
{
    InRoom s;
    records::UserData bo { "db-2", "Bo", "member" };
    s.server(server::Users { { bo } });
    s.server(server::UserJoined { { "db-2", "Renamed", "admin" } });
    s.server(server::UserJoined { { "guest7", "guest7", "" } });
    ASSERT_EQ(s.app->account.room_users.size(), 2u);
    EXPECT_EQ(s.app->account.room_users[0].name, "Bo");
    s.server(server::UserLeft { "db-2" });
    ASSERT_EQ(s.app->account.room_users.size(), 1u);
    EXPECT_EQ(s.app->account.room_users[0].id, "guest7");
}

// The user has moved on to room 7 when the answer for room 5 arrives. The server did let the user
// into 5, so joined_room and the list entry say so, but the view and the pending join stay with 7.
// Otherwise a late answer would pull the user back.
TEST(ServerRoomJoin, AnEarlierAnswerWhileAnotherJoinIsPendingOnlyMarksMembership)
{
    SessionApp s;
    auto five = room_info(5, "Five");
    five.is_member = false;
    five.unread = true;
    s.app->account.rooms = { five, room_info(7, "Seven") };
    s.app->join_room(7, std::nullopt);
    s.server(server::RoomJoinSuccess { 5, false });
    EXPECT_EQ(s.app->account.joined_room, 5);
    EXPECT_TRUE(s.app->account.rooms[0].is_member);
    EXPECT_FALSE(s.app->account.rooms[0].unread);
    EXPECT_EQ(s.app->conversation.open_chat, ChatTarget::room(7));
    EXPECT_EQ(s.app->account.joining_room, 7);

    // The awaited answer ends the pending join and sends the view to the newest message.
    s.server(server::RoomJoinSuccess { 7, false });
    EXPECT_EQ(s.app->conversation.open_chat, ChatTarget::room(7));
    EXPECT_FALSE(s.app->account.joining_room);
    EXPECT_TRUE(s.app->conversation.scroll_to_bottom);
}

// A room found by searching is not in the room list yet. Its entry is taken from the search
// results so that it has a name at once, and the full list is requested as well.
TEST(ServerRoomJoin, AnUnlistedRoomComesFromTheSearchAndTheListIsReloaded)
{
    SessionApp s;
    s.app->account.room_search.results = { room_info(9, "Found") };
    s.app->join_room(9, std::nullopt);
    s.net().commands.clear();
    s.server(server::RoomJoinSuccess { 9, true });
    ASSERT_EQ(s.app->account.rooms.size(), 1u);
    EXPECT_EQ(s.app->account.rooms[0].name, "Found");
    EXPECT_EQ(s.net().requests<net::rest::LoadRooms>().size(), 1u);
}

// Neither a join error nor RoomLeft says which room it means: the error is applied to the pending
// join and the leave to the joined room. Both close the conversation, and leaving also empties the
// timeline.
TEST(ServerRoomJoin, ErrorsAndLeavingCloseTheRightConversation)
{
    SessionApp s;
    s.app->join_room(7, std::nullopt);
    s.server(server::RoomJoinError { "full" });
    EXPECT_EQ(status_text(*s.app), "Could not join room: full");
    EXPECT_TRUE(s.app->conversation.open_chat.is_none());
    EXPECT_FALSE(s.app->account.joining_room);

    InRoom r;
    r.server(server::RoomLeft {});
    EXPECT_FALSE(r.app->account.joined_room);
    EXPECT_TRUE(r.app->conversation.open_chat.is_none());
    EXPECT_TRUE(r.app->account.room_messages.empty());
}

TEST(ServerRoomJoin, APrivateRoomsContentIsAskedForOnlyOnceItLetsUsIn)
{
    SessionApp s;
    auto locked = room_info(8, "Locked");
    locked.is_private = true;
    locked.is_member = false;
    s.app->account.rooms = { locked };
    // Counts everything requested since the session began, as nothing is cleared in this test. The
    // totals therefore cover both attempts.
    auto content_requests = [&] {
        return s.net().requests<net::rest::LoadRoomMembers>().size() + s.net().requests<net::rest::LoadPins>().size()
            + s.net().requests<net::rest::LoadTaskLists>().size();
    };

    // A wrong password: only the refusal speaks, nothing else was asked.
    s.app->join_room(8, std::string("wrong"));
    EXPECT_EQ(content_requests(), 0u);
    s.server(server::RoomJoinError { "Wrong password." });
    EXPECT_EQ(status_text(*s.app), "Could not join room: Wrong password.");
    // The refusal also cancels the loads that were waiting for the join, so they cannot be left
    // over for another one.
    EXPECT_FALSE(s.app->account.room_loads_after_join);

    // The right one: members, pins and task lists once the service lets us in.
    s.app->join_room(8, std::string("right"));
    EXPECT_EQ(content_requests(), 0u);
    s.server(server::RoomJoinSuccess { 8, false });
    EXPECT_EQ(s.net().requests<net::rest::LoadRoomMembers>().size(), 1u);
    EXPECT_EQ(s.net().requests<net::rest::LoadPins>().size(), 1u);
    EXPECT_EQ(s.net().requests<net::rest::LoadTaskLists>().size(), 1u);
    // A repeated confirmation must not load again: the total stays at 3, one request each for
    // members, pins and task lists.
    s.server(server::RoomJoinSuccess { 8, false });
    EXPECT_EQ(content_requests(), 3u);
}

// A reason made only of spaces or tabs counts as missing, since it would show up as an empty
// status line.
TEST(ServerRoomJoin, KickedShowsTheReasonOrAFixedText)
{
    struct Case {
        char const* reason;
        char const* shown;
    };
    for (auto c : { Case { "spam", "spam" }, Case { "  \t", "You were kicked from the room." },
             Case { "", "You were kicked from the room." } }) {
        InRoom s;
        s.server(server::Kicked { c.reason });
        EXPECT_EQ(status_text(*s.app), c.shown) << c.reason;
        EXPECT_EQ(s.app->status.kind, StatusKind::Error);
        EXPECT_FALSE(s.app->account.joined_room);
        EXPECT_TRUE(s.app->conversation.open_chat.is_none());
    }
}

// The first page is for room 7 while room 5 is open, so it is dropped and m1 and m2 remain.
TEST(ServerRoomHistory, AppliesOnlyToTheOpenRoomOrWithoutRoomId)
{
    InRoom s;
    s.server(server::RoomHistory { 7, { chat_entry("x", "db-3", "other room") }, false, std::nullopt });
    EXPECT_EQ(ids_of(s.app->account.room_messages), (std::vector<std::string> { "m1", "m2" }));

    // No room id stands for the joined room, whatever is open.
    s.app->open_private_chat("db-3");
    // The message y is newer than the last-read time and by someone else, which would normally
    // earn a marker. None is set because a private chat is open, and the marker belongs to the
    // open conversation.
    s.server(server::RoomHistory { std::nullopt, { chat_entry("y", "db-3", "t", "2026-01-02T00:00:00Z") }, false,
        "2026-01-01T00:00:00Z" });
    EXPECT_EQ(ids_of(s.app->account.room_messages), (std::vector<std::string> { "y" }));
    EXPECT_FALSE(s.app->conversation.unread_marker);
    EXPECT_FALSE(s.app->account.room_has_more);
}

// The marker goes to the first message later than the last-read time that is neither own nor a
// call. From 10:00, m1 is skipped as own and m2 as a call, giving m3. From 10:03, m3 is not later
// than the limit, giving m4. If nothing is newer, or the time cannot be read, there is no marker.
TEST(ServerRoomHistory, MarkerGoesBeforeTheFirstNewerMessageOfSomeoneElse)
{
    struct Case {
        char const* last_read;
        std::optional<std::string> marker;
    };
    // m1 (own, 10:01), m2 (call, 10:02), m3 (other, 10:03), m4 (other, 10:04).
    for (auto const& c : { Case { "2026-01-01T10:00:00+00:00", "m3" }, Case { "2026-01-01T10:03:00+00:00", "m4" },
             Case { "2026-01-01T11:00:00+00:00", std::nullopt }, Case { "not a time", std::nullopt } }) {
        InRoom s;
        auto call = chat_entry("m2", "db-2", "call", "2026-01-01T10:02:00+00:00");
        call.msg_type = "call";
        s.server(server::RoomHistory { 5,
            { chat_entry("m1", "db-1", "own", "2026-01-01T10:01:00+00:00"), call,
                chat_entry("m3", "db-2", "a", "2026-01-01T10:03:00+00:00"),
                chat_entry("m4", "db-2", "b", "2026-01-01T10:04:00+00:00") },
            false, c.last_read });
        if (c.marker) {
            ASSERT_TRUE(s.app->conversation.unread_marker) << c.last_read;
            EXPECT_EQ(s.app->conversation.unread_marker->message_id, *c.marker);
            EXPECT_EQ(s.app->conversation.unread_marker->target, ChatTarget::room(5));
            EXPECT_TRUE(s.app->conversation.scroll_to_marker);
        } else {
            EXPECT_FALSE(s.app->conversation.unread_marker) << c.last_read;
        }
        // These hold with and without a marker: in both cases the page ends the wait for history.
        EXPECT_EQ(s.app->conversation.marker_settle_frames, 3u);
        EXPECT_FALSE(s.app->conversation.awaiting_history);
    }
}

// Follows a lost connection from start to end: the timeline and the unsent text stay, the room is
// joined again, and the page that follows is joined to what is shown, with m2 as the shared
// message.
TEST(ServerRoomHistory, AfterReconnectASharedPageIsMergedAndHasMoreKept)
{
    InRoom s;
    // An older page was loaded before the connection dropped.
    s.app->account.room_messages.insert(
        s.app->account.room_messages.begin(), chat_message_from_room_entry(chat_entry("m0", "db-2", "older"), "db-1"));
    // The page after the reconnect says false. That covers only the page itself and not the older
    // messages already loaded, so the true set here has to survive.
    s.app->account.room_has_more = true;
    s.app->conversation.composer_text = "half-written";
    s.deliver(net::event::Disconnected { "lost" });
    s.deliver(net::event::Connected {});
    EXPECT_EQ(s.app->account.history_merge_target, ChatTarget::room(5));
    EXPECT_EQ(s.app->conversation.composer_text, "half-written");
    EXPECT_EQ(s.net().messages<protocol::client::JoinRoom>().size(), 1u);

    s.server(server::RoomJoinSuccess { 5, false });
    s.server(server::RoomHistory { 5, { chat_entry("m2", "db-1", "mine"), chat_entry("m3", "db-2", "new") }, false,
        std::nullopt });
    EXPECT_EQ(ids_of(s.app->account.room_messages), (std::vector<std::string> { "m0", "m1", "m2", "m3" }));
    EXPECT_TRUE(s.app->account.room_has_more);
    // The merge applies to one page only. If the target stayed set, later pages would be merged as
    // well.
    EXPECT_FALSE(s.app->account.history_merge_target);

    // The next page is not merged again: it replaces.
    s.server(server::RoomHistory { 5, { chat_entry("z", "db-2", "fresh") }, false, std::nullopt });
    EXPECT_EQ(ids_of(s.app->account.room_messages), (std::vector<std::string> { "z" }));
}

// Without a shared id there is no telling how many messages are missing between the kept ones and
// the page. Joining them would hide that gap, so the page replaces the timeline and its own
// has-more value applies.
TEST(ServerRoomHistory, AfterReconnectAPageSharingNothingReplacesTheKeptTimeline)
{
    InRoom s;
    s.deliver(net::event::Connected {});
    s.server(server::RoomHistory { 5, { chat_entry("n1", "db-2", "new") }, true, std::nullopt });
    EXPECT_EQ(ids_of(s.app->account.room_messages), (std::vector<std::string> { "n1" }));
    EXPECT_TRUE(s.app->account.room_has_more);
}

// The message brings only the sender's key, so name and role are looked up: db-2 is among the room
// users, db-3 only among the members under the number 3, and guest9 in neither, so its key serves
// as the name with an empty role.
TEST(ServerRoomMessages, FiledWithTheSendersNameWhateverIsOpen)
{
    InRoom s;
    s.app->account.room_users = { { "db-2", "Bo", "admin" } };
    s.app->account.room_members = { records::MemberInfo { 3, "Cy", std::string("member") } };
    // Ends 5 seconds from now, and the clock is not moved, so only the arriving message can remove
    // it.
    s.app->account.room_typing = { Typer { "db-2", "Bo", s.clock().now() + std::chrono::seconds(5) } };

    s.server(server::UserChat { "db-2", "c1", "from a user", std::nullopt });
    s.server(server::UserChat { "db-3", "c2", "from a member", std::nullopt });
    s.server(server::UserChat { "guest9", "c3", "from a guest", std::nullopt });
    auto const& list = s.app->account.room_messages;
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[2].sender_name, "Bo");
    EXPECT_EQ(list[2].sender_role, "admin");
    EXPECT_EQ(list[3].sender_name, "Cy");
    EXPECT_EQ(list[3].sender_role, "member");
    EXPECT_EQ(list[4].sender_name, "guest9");
    EXPECT_EQ(list[4].sender_role, "");
    EXPECT_TRUE(s.app->account.room_typing.empty());

    // With a private chat open the room's timeline still grows, so nothing is missing when the
    // user comes back.
    s.app->open_private_chat("db-3");
    s.server(server::UserChat { "db-2", "c4", "while away", std::nullopt });
    EXPECT_EQ(s.app->account.room_messages.back().id, "c4");
}

// A message sent again after a reconnect updates its bubble: no second one,
// no second toast, no second count below.
TEST(ServerRoomMessages, AReplayedIdUpdatesTheShownMessage)
{
    InRoom s;
    // Unfocused and scrolled away from the bottom, a new message raises both a toast and the count
    // below. Any replay treated as new would therefore push either number past 1.
    s.gui().focused = false;
    s.app->conversation.at_bottom = false;
    s.app->conversation.stick_to_bottom = false;
    s.server(server::UserChat { "db-2", "c1", "once", std::nullopt });
    records::FileRef file { 4, "a.png", "image/png", 10 };
    // The same id arrives as another kind of message: text and files are both taken from the later
    // one.
    s.server(server::UserFile { "db-2", "c1", { file }, "once, with a file", std::nullopt });
    // A message of the history is replayed too.
    s.server(server::UserChat { "db-2", "m1", "hello again", std::nullopt });
    auto const& list = s.app->account.room_messages;
    ASSERT_EQ(ids_of(list), (std::vector<std::string> { "m1", "m2", "c1" }));
    EXPECT_EQ(list[2].text, "once, with a file");
    EXPECT_EQ(list[2].files.size(), 1u);
    EXPECT_EQ(list[0].text, "hello again");
    EXPECT_EQ(s.desktop().toasts.size(), 1u);
    EXPECT_EQ(s.app->conversation.new_below.count, 1u);

    s.server(server::MessageDeleted { "c1" });
    // A replay must not bring back what was deleted: the entry stays deleted and its text empty.
    s.server(server::UserChat { "db-2", "c1", "once", std::nullopt });
    EXPECT_TRUE(list[2].deleted);
    EXPECT_TRUE(list[2].text.empty());
}

// Only messages by others are counted while the user is scrolled up, and they leave the view where
// it is. An own message instead asks for a scroll to the bottom and leaves the count at 2.
TEST(ServerRoomMessages, NewMessagesBelowAreCountedUnlessAtTheBottomOrOwn)
{
    InRoom s;
    s.app->conversation.at_bottom = false;
    s.app->conversation.stick_to_bottom = false;
    // Reset here so that the check after two messages shows that neither of them asked for
    // scrolling.
    s.app->conversation.scroll_to_bottom = false;
    s.server(server::UserChat { "db-2", "a", "1", std::nullopt });
    s.server(server::UserChat { "db-2", "b", "2", std::nullopt });
    EXPECT_EQ(s.app->conversation.new_below.count, 2u);
    EXPECT_EQ(s.app->conversation.new_below.target, ChatTarget::room(5));
    EXPECT_FALSE(s.app->conversation.scroll_to_bottom);
    s.server(server::UserChat { "db-1", "c", "own", std::nullopt });
    EXPECT_TRUE(s.app->conversation.scroll_to_bottom);
    EXPECT_EQ(s.app->conversation.new_below.count, 2u);
    EXPECT_TRUE(s.app->account.room_messages.back().mine);
}

// A notification needs three things at once: another sender, an unfocused window and a sender who
// is not muted. Only the second row meets them all; each other row breaks exactly one.
TEST(ServerRoomMessages, NotificationsOnlyForOthersWhileTheWindowIsNotFocused)
{
    struct Case {
        char const* sender;
        bool focused;
        bool muted;
        std::size_t toasts;
    };
    for (auto c : { Case { "db-2", true, false, 0 }, Case { "db-2", false, false, 1 }, Case { "db-1", false, false, 0 },
             Case { "db-2", false, true, 0 } }) {
        InRoom s;
        s.app->account.room_users = { { "db-2", "Bo", "" } };
        s.gui().focused = c.focused;
        if (c.muted)
            s.app->account.muted_users.insert("db-2");
        s.server(server::UserChat { c.sender, "x", "hi there", std::nullopt });
        ASSERT_EQ(s.desktop().toasts.size(), c.toasts) << c.sender << c.focused << c.muted;
        if (c.toasts) {
            EXPECT_EQ(s.desktop().toasts[0].title, "Five");
            EXPECT_EQ(s.desktop().toasts[0].body, "Bo: hi there");
            EXPECT_EQ(s.gui().attention_requests.back(), Attention::Informational);
        }
        // Muting suppresses the notification, not the message.
        EXPECT_EQ(s.app->account.room_messages.back().id, "x");
    }
}

// A text of nothing but spaces counts as no text, so the toast gets a fixed phrase. db-2 is not in
// the room's lists here, so the key stands in for the name.
TEST(ServerRoomMessages, AWordlessFileMessageIsAnnouncedAsAnAttachment)
{
    InRoom s;
    s.gui().focused = false;
    records::FileRef file { 4, "a.png", "image/png", 10 };
    s.server(server::UserFile { "db-2", "f1", { file }, "  ", std::nullopt });
    ASSERT_EQ(s.desktop().toasts.size(), 1u);
    EXPECT_EQ(s.desktop().toasts[0].body, "db-2: Sent an attachment");
    EXPECT_EQ(s.app->account.room_messages.back().files.size(), 1u);
}

// Changes are matched by id, and an id that is not in the timeline, like "nope", changes nothing.
// A deletion empties text and files but keeps the entry, so the positions of other messages do not
// shift.
TEST(ServerRoomMessages, ReactionsEditsAndDeletionsChangeTheFirstMatchOnly)
{
    InRoom s;
    s.app->account.pinned_messages = s.app->account.room_messages;
    records::Reaction thumbs { "\U0001F44D", { "db-2" } };
    s.server(server::ReactionUpdate { "m1", { thumbs } });
    s.server(server::MessageEdited { "m2", "changed" });
    s.server(server::ReactionUpdate { "nope", { thumbs } });
    auto& list = s.app->account.room_messages;
    EXPECT_EQ(list[0].reactions.size(), 1u);
    EXPECT_EQ(list[1].text, "changed");
    EXPECT_TRUE(list[1].edited);

    // Given a file only now, so that the check below shows the deletion removing it.
    list[0].files = { records::FileRef { 1, "a", "b", 1 } };
    s.server(server::MessageDeleted { "m1" });
    EXPECT_TRUE(list[0].deleted);
    EXPECT_TRUE(list[0].text.empty());
    EXPECT_TRUE(list[0].files.empty());
    // Pins keep their own copies.
    EXPECT_EQ(s.app->account.pinned_messages[0].text, "hello");
}

// The post names its room, and one for room 7 is dropped while 5 is open. The entry keeps its
// task_list_id, which ties the message to its list.
TEST(ServerRoomMessages, TaskListsPostedOnlyForTheOpenRoom)
{
    InRoom s;
    auto entry = chat_entry("t1", "db-2", "tasks");
    entry.msg_type = "tasks";
    entry.task_list_id = 3;
    s.server(server::TaskListPosted { 7, entry });
    EXPECT_EQ(s.app->account.room_messages.size(), 2u);
    s.server(server::TaskListPosted { 5, entry });
    ASSERT_EQ(s.app->account.room_messages.size(), 3u);
    EXPECT_EQ(s.app->account.room_messages.back().task_list_id, 3);
}

// The message carries only ids and no room, so it is taken to be about the open room. The new set
// replaces the old one completely, and the pins' contents are then requested for room 5.
TEST(ServerRoomPins, ReplacesTheIdsAndReloadsForTheOpenRoom)
{
    InRoom s;
    s.app->account.pinned_ids = { "old" };
    s.server(server::PinsUpdated { { "m1", "m2" } });
    EXPECT_EQ(s.app->account.pinned_ids, (std::unordered_set<std::string> { "m1", "m2" }));
    auto loads = s.net().requests<net::rest::LoadPins>();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].room_id, 5);
}

// B has no activity time and starts second. The activity is stamped with the clock's time, January
// 1, which is later than A's December 31, so B moves to the front. Room 99 is not in the list, yet
// it still gets a toast, with a title made from its number.
TEST(ServerRoomList, ActivityMarksSortsAndAlwaysNotifies)
{
    SessionApp s;
    auto a = room_info(1, "A");
    a.last_activity = "2025-12-31T00:00:00+00:00";
    s.app->account.rooms = { a, room_info(2, "B") };
    s.server(server::RoomActivity { 2 });
    EXPECT_EQ(s.app->account.rooms[0].id, 2);
    EXPECT_TRUE(s.app->account.rooms[0].unread);
    EXPECT_EQ(s.app->account.rooms[0].last_activity, "2026-01-01T00:00:00+00:00");
    s.server(server::RoomActivity { 99 });
    ASSERT_EQ(s.desktop().toasts.size(), 2u);
    EXPECT_EQ(s.desktop().toasts[0].title, "B");
    EXPECT_EQ(s.desktop().toasts[0].body, "New message");
    EXPECT_EQ(s.desktop().toasts[1].title, "Room 99");
}

// RoomRead only resets the two flags in place. The list is requested again by the other three
// messages, which gives the 3 counted below.
TEST(ServerRoomList, ChangesReloadTheList)
{
    SessionApp s;
    s.app->account.rooms = { room_info(1, "A") };
    s.app->account.rooms[0].unread = true;
    s.app->account.rooms[0].is_new = true;
    s.server(server::RoomRead { 1 });
    EXPECT_FALSE(s.app->account.rooms[0].unread);
    EXPECT_FALSE(s.app->account.rooms[0].is_new);

    s.server(server::RoomsChanged {});
    s.server(server::RoomMembersChanged { 1 });
    s.server(server::RoomInvited { 4, "Four", "Bo" });
    EXPECT_EQ(s.net().requests<net::rest::LoadRooms>().size(), 3u);
    // Members are reloaded only for the open room.
    EXPECT_TRUE(s.net().requests<net::rest::LoadRoomMembers>().empty());
    EXPECT_EQ(status_text(*s.app), "Bo added you to Four");
    ASSERT_EQ(s.desktop().toasts.size(), 1u);
    EXPECT_EQ(s.desktop().toasts[0].title, "Four");
    EXPECT_EQ(s.desktop().toasts[0].body, "added you to this room");
}

// Deleting room 7 takes it out of the list without touching the open room 5. Deleting 5 also
// closes the conversation, ends the membership and empties the timeline. Both reload the list,
// hence 2 requests.
TEST(ServerRoomList, DeletingTheOpenRoomClosesIt)
{
    InRoom s;
    s.server(server::RoomDeleted { 7 });
    EXPECT_EQ(s.app->conversation.open_chat, ChatTarget::room(5));
    EXPECT_EQ(s.app->account.rooms.size(), 1u);
    s.server(server::RoomDeleted { 5 });
    EXPECT_TRUE(s.app->conversation.open_chat.is_none());
    EXPECT_FALSE(s.app->account.joined_room);
    EXPECT_TRUE(s.app->account.room_messages.empty());
    EXPECT_EQ(status_text(*s.app), "This room was deleted.");
    EXPECT_EQ(s.net().requests<net::rest::LoadRooms>().size(), 2u);
}

// Everything that refers to a cleared message has to go with it: pins, search results and the
// reply being written. Otherwise they would point to messages that no longer exist. Task lists are
// requested again for the same room.
TEST(ServerRoomList, ClearingTheOpenRoomEmptiesItsContent)
{
    InRoom s;
    s.app->account.pinned_ids = { "m1" };
    s.app->account.history_search_results = s.app->account.room_messages;
    s.app->conversation.reply_to = ReplyDraft { "m1", "Bo", "hello" };
    // Marks the clearing as the user's own request, which selects the text "History cleared.". The
    // first message uses it up, so the second is reported as done by someone else.
    s.app->account.clearing_history_room = 5;
    s.app->account.rooms[0].last_activity = "2026";
    s.server(server::RoomCleared { 5 });
    EXPECT_TRUE(s.app->account.room_messages.empty());
    EXPECT_TRUE(s.app->account.pinned_ids.empty());
    EXPECT_TRUE(s.app->account.history_search_results.empty());
    EXPECT_FALSE(s.app->conversation.reply_to);
    EXPECT_EQ(s.app->account.tasks.room, 5);
    EXPECT_EQ(s.net().requests<net::rest::LoadTaskLists>().size(), 1u);
    EXPECT_EQ(status_text(*s.app), "History cleared.");
    EXPECT_FALSE(s.app->account.clearing_history_room);

    s.server(server::RoomCleared { 5 });
    EXPECT_EQ(status_text(*s.app), "This room\u2019s history was cleared.");
}

// The pins and messages held in the session belong to the open room 5, so clearing room 7 must
// leave them alone and reset only that room's unread flag and activity time.
TEST(ServerRoomList, ClearingAnotherRoomOnlyResetsItsListEntry)
{
    InRoom s;
    s.app->account.pinned_ids = { "m1" };
    s.app->account.rooms[1].unread = true;
    s.app->account.rooms[1].last_activity = "2026-02-01";
    s.server(server::RoomCleared { 7 });
    EXPECT_FALSE(s.app->account.rooms[1].unread);
    EXPECT_TRUE(s.app->account.rooms[1].last_activity.empty());
    EXPECT_EQ(s.app->account.pinned_ids.size(), 1u);
    EXPECT_EQ(s.app->account.room_messages.size(), 2u);
}

// A typing notice lasts 5 seconds and is renewed by the next one. Counted from Bo's first, the
// renewal at second 2 moves the end to 7. The entry is still there at 6, when the first would have
// run out, and gone at exactly 7. Renewing keeps the name first seen. The user's own notice is
// ignored altogether.
TEST(ServerTyping, RoomTypersAreRenewedAndExpire)
{
    InRoom s;
    s.server(server::Typing { "db-1", "Ann", 5 });
    EXPECT_TRUE(s.app->account.room_typing.empty());
    EXPECT_TRUE(s.gui().delayed_repaints.empty());

    s.server(server::Typing { "db-2", "Bo", 5 });
    s.clock().advance(std::chrono::seconds(2));
    s.server(server::Typing { "db-2", "Bo again", 5 });
    ASSERT_EQ(s.app->account.room_typing.size(), 1u);
    EXPECT_EQ(s.app->account.room_typing[0].name, "Bo");
    // Another room's typing is not kept, but the repaint is still asked.
    s.server(server::Typing { "db-3", "Cy", 7 });
    EXPECT_EQ(s.app->account.room_typing.size(), 1u);
    // Two notices from Bo and one from Cy each ask for a repaint after the full 5 seconds, so the
    // expired entry disappears even if nothing else happens.
    EXPECT_EQ(s.gui().delayed_repaints.size(), 3u);
    EXPECT_EQ(s.gui().delayed_repaints.back(), std::chrono::milliseconds(5000));

    s.clock().advance(std::chrono::seconds(4));
    s.frame();
    EXPECT_EQ(s.app->account.room_typing.size(), 1u);
    s.clock().advance(std::chrono::seconds(1));
    // Taken before the frame, because dropping the expired typer must itself ask for another
    // repaint.
    int repaints = s.gui().repaints;
    s.frame();
    EXPECT_TRUE(s.app->account.room_typing.empty());
    EXPECT_GT(s.gui().repaints, repaints);
}

// A notice without a room is a private one, held under the sender's key. Unlike in a room, a
// second notice replaces the first, so the name becomes "Bo B.". The message itself ends the
// typing before any time has passed.
TEST(ServerTyping, PrivateTypersAreReplacedAndRemovedByTheirMessage)
{
    SessionApp s;
    s.server(server::Typing { "db-2", "Bo", std::nullopt });
    s.server(server::Typing { "db-2", "Bo B.", std::nullopt });
    ASSERT_EQ(s.app->account.private_typing.size(), 1u);
    EXPECT_EQ(s.app->account.private_typing.at("db-2").name, "Bo B.");
    s.server(server::UserPrivateMessage { "db-2", "p1", "hi", std::nullopt, std::nullopt });
    EXPECT_TRUE(s.app->account.private_typing.empty());
}

// The server tells the session its own key, which replaces the one held so far.
TEST(ServerSession, ConnectedSetsTheOwnKeyAndPongTheSignOfLife)
{
    SessionApp s;
    s.server(server::Connected { "db-44" });
    EXPECT_EQ(s.app->account.my_key, "db-44");
    // Moves the clock away from the session's start, so that the time stored for the pong cannot
    // be one set earlier.
    s.clock().advance(std::chrono::seconds(9));
    s.server(server::Pong {});
    EXPECT_EQ(s.app->account.server_alive_at, s.clock().now());
}

// One message serves both directions, and its flag chooses the text.
TEST(ServerSession, YouWereMutedTellsByWhom)
{
    SessionApp s;
    s.server(server::YouWereMuted { "Bo", true });
    EXPECT_EQ(status_text(*s.app), "Bo muted you \u2014 you will not see their messages.");
    s.server(server::YouWereMuted { "Bo", false });
    EXPECT_EQ(status_text(*s.app), "Bo unmuted you.");
}

}
}
