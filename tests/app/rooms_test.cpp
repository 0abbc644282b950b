/*
 * Checks the lists at the side of the window and what happens when a room or private chat is
 * opened from them. The first tests cover the sort orders, the next ones the searches, which wait,
 * clean the text and avoid repeated requests. The rest check opening: open_room decides between
 * switching, joining, asking for a password and refusing, join_room resets what belonged to the
 * last room and requests the new one's parts, and open_private_chat leaves the room first. State
 * is written straight into the app, and the outcome is read from its fields and from the recorded
 * network commands.
 */
#include "helpers.h"

#include <gtest/gtest.h>

namespace app::testing {
namespace {

// The times are plain text; an empty last_activity stands for a room without any activity.
records::RoomInfo room(std::int32_t id, std::string name, std::string last_activity = "", std::string created_at = "")
{
    records::RoomInfo info;
    info.id = id;
    info.name = std::move(name);
    info.last_activity = std::move(last_activity);
    info.created_at = std::move(created_at);
    return info;
}

std::vector<std::int32_t> ids_of(std::vector<records::RoomInfo> const& rooms)
{
    std::vector<std::int32_t> ids;
    for (auto const& r : rooms)
        ids.push_back(r.id);
    return ids;
}

TEST(RoomOrder, NewestActivityFirstThenNameIgnoringCase)
{
    // Room 3 comes first by its activity in March, although it was created in 2020: the creation
    // time counts only where there is no activity. Room 4 follows with February. The other four
    // share one time and are ordered by name.
    std::vector<records::RoomInfo> rooms = {
        room(1, "beta", "", "2026-01-01T00:00:00+00:00"),
        room(2, "Alpha", "", "2026-01-01T00:00:00+00:00"),
        room(3, "zeta", "2026-03-01T00:00:00+00:00", "2020-01-01T00:00:00+00:00"),
        // Placed by created_at, since it has no activity.
        room(4, "gamma", "", "2026-02-01T00:00:00+00:00"),
        room(5, "\xC3\x89lan", "", "2026-01-01T00:00:00+00:00"),
        room(6, "alpha", "", "2026-01-01T00:00:00+00:00"),
    };
    App::sort_rooms(rooms);
    // "alpha" and "Alpha" compare equal and keep their order; "élan" sorts
    // by its lower-cased bytes, after the ASCII names.
    EXPECT_EQ(ids_of(rooms), (std::vector<std::int32_t> { 3, 4, 2, 6, 1, 5 }));
}

TEST(ConversationOrder, LatestFirstThenPeerName)
{
    auto entry = [](char const* key, char const* name, char const* ts) {
        records::ConversationSummary c;
        c.peer_id = key;
        c.peer_name = name;
        c.last_ts = ts;
        return c;
    };
    // "c" has the latest time and comes first, and "e" without a time comes last. The three
    // entries of the same day are ordered by name regardless of case; "Ann" and "ann" are equal
    // there, so b stays ahead of d as in the input.
    std::vector<records::ConversationSummary> list = {
        entry("a", "bob", "2026-01-01"),
        entry("b", "Ann", "2026-01-01"),
        entry("c", "zed", "2026-01-02"),
        entry("d", "ann", "2026-01-01"),
        entry("e", "x", ""),
    };
    App::sort_conversations(list);
    std::vector<std::string> keys;
    for (auto const& c : list)
        keys.push_back(c.peer_id);
    EXPECT_EQ(keys, (std::vector<std::string> { "c", "b", "d", "a", "e" }));
}

TEST(MemberOrder, OnlineFirstThenName)
{
    std::vector<MemberRow> rows(3);
    rows[0].name = "bob";
    rows[1].name = "Carl";
    rows[1].online = true;
    rows[2].name = "al";
    // Being online outranks the name: Carl comes before al and bob, who are then in order of their
    // names.
    std::stable_sort(rows.begin(), rows.end(), member_order);
    EXPECT_EQ(rows[0].name, "Carl");
    EXPECT_EQ(rows[1].name, "al");
    EXPECT_EQ(rows[2].name, "bob");
    EXPECT_TRUE(name_order("abc", "ABCD"));
    // Names that differ only in case must compare as not less. Sorting needs a strict order, in
    // which equal items are less in neither direction.
    EXPECT_FALSE(name_order("ABC", "abc"));
}

TEST(RoomSearch, SendsOnceAfterTheTextRestsForTheDelay)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    // Counts the searches sent so far, read afresh from the recorded commands on each call.
    auto searches = [&] { return headless.net().requests<net::rest::SearchRooms>().size(); };

    // A single character is too short for a search: nothing is sent even after five seconds, and
    // having no value tells the caller that there is no answer to show.
    app.account.room_filter = "a";
    EXPECT_EQ(app.room_search_results(0.0), std::nullopt);
    EXPECT_EQ(app.room_search_results(5.0), std::nullopt);
    EXPECT_EQ(searches(), 0u);

    app.account.room_filter = " ab ";
    // The function is called on each frame with the current time in seconds, and these calls are
    // also what sends the search. After 0.21 seconds of rest it is still too early.
    app.room_search_results(1.00);
    app.room_search_results(1.21);
    EXPECT_EQ(searches(), 0u);
    // Changing the text starts the wait again.
    app.account.room_filter = "abc";
    app.room_search_results(1.5);
    app.room_search_results(1.71);
    EXPECT_EQ(searches(), 0u);
    // The text has now rested since 1.5, that is for 0.25 seconds, and the search goes out. At
    // 1.71 it had been 0.21 seconds, which did not suffice.
    app.room_search_results(1.75);
    ASSERT_EQ(searches(), 1u);
    EXPECT_EQ(headless.net().requests<net::rest::SearchRooms>()[0].query, "abc");
    // The text is unchanged, so even a long time later it is not sent again.
    app.room_search_results(9.0);
    EXPECT_EQ(searches(), 1u);
}

TEST(RoomSearch, AnswersOnlyForTheCurrentTextWithListedCopies)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    auto listed = room(1, "Listed", "2026-01-01");
    listed.is_member = true;
    listed.has_password = false;
    app.account.rooms = { listed };
    // The search also returns room 1, under an outdated name and without membership. The app's own
    // list knows better, so its copy is to be shown.
    auto found = room(1, "Stale name");
    found.has_password = true;
    app.account.room_search.results_query = "li";
    app.account.room_search.results = { found, room(2, "Other") };

    // The stored results belong to "li". For any other text they are held back, so hits for an
    // earlier text never appear under a newer one.
    app.account.room_filter = "lis";
    EXPECT_EQ(app.room_search_results(0.0), std::nullopt);
    app.account.room_filter = "li";
    auto results = app.room_search_results(0.0);
    ASSERT_TRUE(results.has_value());
    ASSERT_EQ(results->size(), 2u);
    EXPECT_EQ((*results)[0].name, "Listed");
    EXPECT_TRUE((*results)[0].is_member);
    // The one field taken from the search hit: the listed copy says there is no password, the hit
    // says there is, and the hit wins.
    EXPECT_EQ((*results)[0].has_password, std::optional<bool>(true));
    EXPECT_EQ((*results)[1].name, "Other");
}

TEST(PeopleSearch, FiresOncePerCleanedText)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    // An old hit is put in place to show later that a text too short for a search clears the
    // results.
    app.account.people_search_results = { records::UserSearchHit { 1, "x", {}, {}, {} } };
    // Leading at signs and outer blanks are removed before texts are compared, so "@@ab" and " ab
    // " are the same search and just one request is sent.
    app.account.people_search_text = "@@ab";
    app.search_people();
    app.search_people();
    app.account.people_search_text = " ab ";
    app.search_people();
    auto sent = headless.net().requests<net::rest::SearchPeople>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "ab");

    // After the at sign is removed one character is left, which is too short. The old results go
    // away and no request is made.
    app.account.people_search_text = "@a";
    app.search_people();
    EXPECT_TRUE(app.account.people_search_results.empty());
    EXPECT_EQ(headless.net().requests<net::rest::SearchPeople>().size(), 1u);

    // Invitees keep the at sign: it is part of what the user typed.
    app.account.invite_search_text = "@ab";
    app.search_invitees();
    ASSERT_EQ(headless.net().requests<net::rest::SearchInvitees>().size(), 1u);
    EXPECT_EQ(headless.net().requests<net::rest::SearchInvitees>()[0].query, "@ab");
}

TEST(OpenRoom, ChoosesBetweenSwitchJoinPasswordAndRefusal)
{
    struct Case {
        char const* name;
        bool is_private;
        bool is_member;
        std::optional<bool> has_password;
        bool already_joined;
        bool expect_join;
        bool expect_dialog;
        bool expect_refusal;
    };
    // A public room or a membership leads straight to joining. For a private room without
    // membership the password flag decides: unknown is treated like yes and opens the dialog, and
    // only a definite no is refused. The last case would be refused by these rules, but having
    // already joined the room is checked first.
    Case const cases[] = {
        { "public", false, false, {}, false, true, false, false },
        { "private member", true, true, {}, false, true, false, false },
        { "private, password unknown", true, false, {}, false, false, true, false },
        { "private with password", true, false, true, false, false, true, false },
        { "invite only", true, false, false, false, false, false, true },
        { "already joined", true, false, false, true, false, false, false },
    };
    for (auto const& c : cases) {
        HeadlessApp headless;
        auto& app = *headless.app;
        auto info = room(5, "Den");
        info.is_private = c.is_private;
        info.is_member = c.is_member;
        info.has_password = c.has_password;
        // A draft and an old password are left over on purpose. The dialog has to start with an
        // empty password, and switching back to the joined room has to keep the draft.
        app.conversation.composer_text = "draft";
        app.account.room_password_input = "old";
        if (c.already_joined)
            app.account.joined_room = 5;
        app.open_room(info);

        EXPECT_EQ(headless.net().messages<protocol::client::JoinRoom>().size(), c.expect_join ? 1u : 0u) << c.name;
        EXPECT_EQ(app.account.password_dialog_room.has_value(), c.expect_dialog) << c.name;
        if (c.expect_dialog)
            EXPECT_TRUE(app.account.room_password_input.empty()) << c.name;
        if (c.expect_refusal) {
            ASSERT_TRUE(app.queued_status.has_value()) << c.name;
            EXPECT_EQ(app.queued_status->text, "\u201C" "Den\u201D is invite-only. Ask one of its members to invite you.");
            EXPECT_EQ(app.queued_status->kind, StatusKind::Error);
        } else {
            // Apart from the refusal, none of the outcomes queues a status message.
            EXPECT_FALSE(app.queued_status.has_value()) << c.name;
        }
        if (c.already_joined) {
            // Only the view switches; nothing is cleared or sent.
            EXPECT_EQ(app.conversation.open_chat, ChatTarget::room(5));
            EXPECT_EQ(app.conversation.composer_text, "draft");
            EXPECT_TRUE(headless.net().commands.empty());
        }
    }
}

TEST(JoinRoom, ClearsTheRoomStateAndAsksForItsParts)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    auto listed = room(8, "Den");
    listed.is_new = true;
    // From here on each piece of state that belongs to a room is given some content, so that the
    // checks after the call can tell a cleared field from one that was empty all along.
    app.account.rooms = { listed };
    app.account.room_messages.push_back({});
    app.account.room_users.push_back({});
    app.account.room_members.push_back({});
    app.account.pinned_ids.insert("p");
    app.conversation.composer_text = "draft";
    app.conversation.reply_to = ReplyDraft { "1", "a", "b" };
    app.conversation.editing = EditDraft { "1", "x" };
    app.conversation.attachments.push_back({ nullptr, net::PathSource { "/tmp/a" } });
    app.account.room_has_more = true;
    app.conversation.pending_scroll_offset = 3.0f;
    // The task lists belong to room 2 at this point. Joining has to move them to the new room and
    // drop the old content.
    app.account.tasks.reset_for_room(2);
    app.account.tasks.lists.push_back({});

    app.join_room(8, std::string("pw"));

    EXPECT_TRUE(app.account.room_messages.empty());
    EXPECT_TRUE(app.account.room_users.empty());
    // Members are the exception: the old entries remain when the join is requested, while
    // messages, users and pins are emptied at once.
    EXPECT_EQ(app.account.room_members.size(), 1u);
    EXPECT_TRUE(app.account.pinned_ids.empty());
    EXPECT_TRUE(app.conversation.composer_text.empty());
    EXPECT_FALSE(app.conversation.reply_to || app.conversation.editing || app.conversation.pending_scroll_offset);
    EXPECT_TRUE(app.conversation.attachments.empty());
    EXPECT_TRUE(app.conversation.awaiting_history);
    EXPECT_FALSE(app.account.room_has_more);
    EXPECT_EQ(app.conversation.open_chat, ChatTarget::room(8));
    // The app records the room as being joined, not yet as joined; the request has been sent but
    // not answered.
    EXPECT_EQ(app.account.joining_room, std::optional<std::int32_t>(8));
    EXPECT_FALSE(app.account.rooms[0].is_new);
    EXPECT_EQ(app.account.tasks.room, std::optional<std::int32_t>(8));
    EXPECT_TRUE(app.account.tasks.lists.empty());

    auto& net = headless.net();
    // The join and the three loads below are all that is sent. No LeaveRoom is among them, as no
    // room was joined before.
    ASSERT_EQ(net.commands.size(), 4u);
    auto join = net.messages<protocol::client::JoinRoom>();
    ASSERT_EQ(join.size(), 1u);
    EXPECT_EQ(join[0].room_id, 8);
    EXPECT_EQ(join[0].password, std::optional<std::string>("pw"));
    EXPECT_EQ(net.requests<net::rest::LoadRoomMembers>().at(0).room_id, 8);
    EXPECT_EQ(net.requests<net::rest::LoadPins>().at(0).room_id, 8);
    EXPECT_EQ(net.requests<net::rest::LoadTaskLists>().at(0).room_id, 8);
}

TEST(OpenPrivateChat, LeavesTheRoomAndAsksForHistoryOncePerSession)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    // A joined room makes the first opening send a LeaveRoom. By the second opening the room has
    // been left, so the count stays at one.
    app.account.joined_room = 3;
    app.conversation.selected_message = "m";
    app.conversation.composer_text = "draft";

    app.open_private_chat("db-9");
    EXPECT_FALSE(app.account.joined_room.has_value());
    EXPECT_EQ(app.conversation.open_chat, ChatTarget::private_chat("db-9"));
    EXPECT_FALSE(app.conversation.selected_message.has_value());
    EXPECT_TRUE(app.conversation.composer_text.empty());
    EXPECT_TRUE(app.conversation.scroll_to_bottom);
    EXPECT_TRUE(app.conversation.awaiting_history);
    auto& net = headless.net();
    EXPECT_EQ(net.messages<protocol::client::LeaveRoom>().size(), 1u);
    EXPECT_EQ(net.messages<protocol::client::MarkPrivateRead>().size(), 1u);
    EXPECT_EQ(net.messages<protocol::client::GetPrivateHistory>().size(), 1u);
    // The unknown account gets an entry and its profile is asked for.
    ASSERT_EQ(app.account.conversations.size(), 1u);
    EXPECT_EQ(app.account.conversations[0].peer_name, "Loading...");
    EXPECT_EQ(net.requests<net::rest::LoadUser>().at(0).user_id, 9);

    // With a message present and the history already requested, opening the chat again does not
    // wait for history. It marks the chat read once more, but requests neither the history nor the
    // profile again.
    app.account.private_messages["db-9"].push_back({});
    app.open_private_chat("db-9");
    EXPECT_FALSE(app.conversation.awaiting_history);
    EXPECT_EQ(app.conversation.marker_settle_frames, 3u);
    EXPECT_EQ(net.messages<protocol::client::MarkPrivateRead>().size(), 2u);
    EXPECT_EQ(net.messages<protocol::client::GetPrivateHistory>().size(), 1u);
    EXPECT_EQ(net.messages<protocol::client::LeaveRoom>().size(), 1u);
    EXPECT_EQ(net.requests<net::rest::LoadUser>().size(), 1u);
}

TEST(ConversationEntry, GuestsNeedNoProfile)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    // The name has no account number, so there is no record to fetch. The entry is named "Guest"
    // for good reason at once, without the "Loading..." used for accounts, and a second call finds
    // the same entry.
    auto& guest = app.conversation_entry("Wanderer");
    EXPECT_EQ(guest.peer_name, "Guest");
    EXPECT_EQ(guest.unread_count, 0u);
    EXPECT_FALSE(guest.peer_photo.has_value());
    app.conversation_entry("Wanderer");
    EXPECT_EQ(app.account.conversations.size(), 1u);
    EXPECT_TRUE(headless.net().commands.empty());
    // "db-" without a valid number is a guest name too.
    EXPECT_EQ(app.conversation_entry("db-x").peer_name, "Guest");
}

TEST(UnreadMarker, GoesBeforeTheNthNewestMessageOfThePeer)
{
    // Makes a message with just the fields the marker depends on: the id, whether it is the user's
    // own, and whether it is a call.
    auto from = [](char const* id, bool mine, bool call = false) {
        TimelineMessage m;
        m.id = id;
        m.mine = mine;
        m.is_call = call;
        return m;
    };
    struct Case {
        char const* name;
        std::uint32_t unread;
        Timeline timeline;
        std::optional<std::string> marker;
        std::uint32_t left_pending;
    };
    // Counting runs backwards from the newest message and skips the user's own messages and calls.
    // In the first case c is one and b is two, so the marker goes before b. If the count exceeds
    // what is there, the oldest message of the peer is taken. If the peer has none at all, no
    // marker is set and the count stays pending.
    Case const cases[] = {
        { "two of three", 2, { from("a", false), from("me", true), from("b", false), from("c", false) }, "b", 0 },
        { "more unread than messages", 3, { from("a", false), from("b", false) }, "a", 0 },
        { "calls and own messages skipped", 1, { from("a", false), from("call", false, true), from("me", true) }, "a", 0 },
        { "only own messages", 2, { from("me", true) }, std::nullopt, 2 },
        { "nothing unread", 0, { from("a", false) }, std::nullopt, 0 },
    };
    for (auto const& c : cases) {
        HeadlessApp headless;
        auto& app = *headless.app;
        app.account.private_messages["p"] = c.timeline;
        app.conversation.pending_unread_count = c.unread;
        app.place_unread_marker("p");
        if (c.marker) {
            ASSERT_TRUE(app.conversation.unread_marker.has_value()) << c.name;
            EXPECT_EQ(app.conversation.unread_marker->message_id, *c.marker) << c.name;
            EXPECT_EQ(app.conversation.unread_marker->target, ChatTarget::private_chat("p"));
            EXPECT_TRUE(app.conversation.scroll_to_marker);
        } else {
            EXPECT_FALSE(app.conversation.unread_marker.has_value()) << c.name;
        }
        // Once a marker is placed the pending count is used up, so the same unread messages are
        // not marked a second time.
        EXPECT_EQ(app.conversation.pending_unread_count, c.left_pending) << c.name;
    }
}

TEST(RoomName, FallsBackToTheId)
{
    HeadlessApp headless;
    headless.app->account.rooms = { room(1, "Den") };
    EXPECT_EQ(headless.app->room_name(1), "Den");
    // A room that is not in the list still gets a name to show, made from its number.
    EXPECT_EQ(headless.app->room_name(42), "Room 42");
}

}
}
