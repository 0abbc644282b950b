/*
 * Feeds server messages about private chats, contacts, tasks and the account into a session, then
 * checks the account state, status line, toasts and outgoing requests that result. A test prepares
 * state by writing to app->account or by calling the app as a user would, hands in messages with
 * s.server(), and reads what net(), desktop() and gui() recorded. The signed-in user is db-1,
 * called Ann, and the peer is usually db-2. Recorded commands and toasts pile up within a session,
 * so tests clear them after setup or compare with an earlier count. Table-driven tests build a new
 * session for each row, so no row sees what another left behind.
 */
#include "session_helpers.h"

namespace app::testing {
namespace {

namespace server = protocol::server;
using protocol::client::GetPrivateHistory;

// Leaves the peer's role and photo at their defaults; a test that needs them sets them on the
// result. Times are plain strings, and an empty one is allowed.
records::ConversationSummary summary(std::string peer, std::string name, std::string last_message, std::string last_ts,
    std::uint32_t unread = 0)
{
    records::ConversationSummary c;
    c.peer_id = std::move(peer);
    c.peer_name = std::move(name);
    c.last_message = std::move(last_message);
    c.last_ts = std::move(last_ts);
    c.unread_count = unread;
    return c;
}

// The first field of these messages names the conversation, not the author: p2 was written by db-1
// and is still found under db-2. The history has to be delivered first, because edits, reactions
// and deletions only change messages already listed for that peer.
TEST(ServerPrivate, EditsDeletionsAndReactionsFindThePeersMessage)
{
    SessionApp s;
    s.server(server::PrivateHistory { "db-2", { pm_entry("p1", "db-2", "db-1", "hi"), pm_entry("p2", "db-1", "db-2", "yo") },
        true, false });
    s.server(server::PrivateMessageEdited { "db-2", "p2", "yo!" });
    s.server(server::PrivateReactionUpdate { "db-2", "p1", { { "x", { "db-1" } } } });
    s.server(server::PrivateMessageDeleted { "db-2", "p1" });
    // Unknown peers and messages change nothing and create nothing.
    s.server(server::PrivateMessageEdited { "db-9", "p2", "no" });
    s.server(server::PrivateMessageDeleted { "db-2", "zz" });
    auto const& list = s.app->account.private_messages.at("db-2");
    EXPECT_EQ(list[1].text, "yo!");
    EXPECT_TRUE(list[1].edited);
    // A deleted message stays in the list as an emptied entry, so p2 keeps index 1. Its text goes,
    // but the reaction set before the deletion remains.
    EXPECT_TRUE(list[0].deleted);
    EXPECT_TRUE(list[0].text.empty());
    EXPECT_EQ(list[0].reactions.size(), 1u);
    // Uses contains() because operator[] would itself create the entry whose absence is being
    // checked.
    EXPECT_FALSE(s.app->account.private_messages.contains("db-9"));
}

// The third field of PrivateHistory says whether the user may write to this peer, and each page
// settles it anew: false adds db-2 to messaging_blocked, a later true takes it out again.
TEST(ServerPrivateHistory, CanSendBlocksAndUnblocksTheConversation)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    s.server(server::PrivateHistory { "db-2", {}, false, false });
    EXPECT_TRUE(s.app->account.messaging_blocked.contains("db-2"));
    // A blocked conversation offers no target for attachments, even though it is the open one.
    EXPECT_FALSE(s.app->attach_target());
    s.server(server::PrivateHistory { "db-2", {}, true, false });
    EXPECT_FALSE(s.app->account.messaging_blocked.contains("db-2"));
}

// The marker is placed by counting unread messages back from the newest while skipping own ones.
// With a count of 2 and the list p1, p2, p3, p4 (own), p3 and p2 are the unread ones, so the
// marker goes to p2. Counting p4 as well would put it at p3, one message too late.
TEST(ServerPrivateHistory, OpenConversationGetsItsMarkerAndStateResets)
{
    SessionApp s;
    s.app->conversation_entry("db-2").unread_count = 2;
    s.app->open_private_chat("db-2");
    // Put in by hand so that the check below proves the arriving page takes it out.
    s.app->account.history_loading.insert("db-2");
    s.server(server::PrivateHistory { "db-2",
        { pm_entry("p1", "db-2", "db-1", "a"), pm_entry("p2", "db-2", "db-1", "b"), pm_entry("p3", "db-2", "db-1", "c"),
            pm_entry("p4", "db-1", "db-2", "mine") },
        true, true });
    EXPECT_FALSE(s.app->account.history_loading.contains("db-2"));
    EXPECT_TRUE(s.app->account.history_has_more.at("db-2"));
    EXPECT_FALSE(s.app->conversation.awaiting_history);
    EXPECT_EQ(s.app->conversation.marker_settle_frames, 3u);
    ASSERT_TRUE(s.app->conversation.unread_marker);
    EXPECT_EQ(s.app->conversation.unread_marker->message_id, "p2");
    EXPECT_EQ(s.app->conversation.new_below.target, ChatTarget::private_chat("db-2"));
}

// After a reconnect the newest page may overlap what is already shown. If it does, the two are
// joined by message id, so older pages the user had loaded are not lost.
TEST(ServerPrivateHistory, AfterReconnectAPageSharingAMessageIsMerged)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    s.server(server::PrivateHistory { "db-2", { pm_entry("p1", "db-2", "db-1", "a"), pm_entry("p2", "db-2", "db-1", "b") },
        true, true });
    // Stands for an older page loaded earlier. The newest page from the server does not contain
    // p0, so it survives only if the lists are really merged.
    s.app->account.private_messages["db-2"].insert(s.app->account.private_messages["db-2"].begin(),
        chat_message_from_private_entry(pm_entry("p0", "db-2", "db-1", "older"), "db-1"));
    // Drops the requests made so far, so that the single GetPrivateHistory counted below is the
    // one the reconnect caused.
    s.net().commands.clear();
    s.deliver(net::event::Connected {});
    EXPECT_EQ(s.app->account.history_merge_target, ChatTarget::private_chat("db-2"));
    EXPECT_EQ(s.net().messages<GetPrivateHistory>().size(), 1u);

    // p2 is the shared message: p0 and p1 stay in front, p2 is not doubled and p3 is appended. The
    // last field is false where the first page had true, so an overwritten history_has_more would
    // show.
    s.server(server::PrivateHistory { "db-2", { pm_entry("p2", "db-2", "db-1", "b"), pm_entry("p3", "db-2", "db-1", "c") },
        true, false });
    EXPECT_EQ(
        ids_of(s.app->account.private_messages.at("db-2")), (std::vector<std::string> { "p0", "p1", "p2", "p3" }));
    // A merged page leaves the paging state as it was.
    EXPECT_TRUE(s.app->account.history_has_more.at("db-2"));
}

// Sending puts the message in the timeline at once under a local id. The server's echo carries the
// same id and is recognised by it, so the size stays 1, while the echo's time still updates the
// conversation list.
TEST(ServerPrivateEcho, OwnCopyIsNotAddedTwiceButTheListMoves)
{
    SessionApp s;
    // Newest first: db-3 at 12:00 stands before db-2 at 09:00. The echo at 13:00 must move db-2 to
    // the front.
    s.app->account.conversations = { summary("db-3", "Cy", "x", "2026-01-01T12:00:00+00:00"),
        summary("db-2", "Bo", "", "2026-01-01T09:00:00+00:00") };
    s.app->open_private_chat("db-2");
    s.app->conversation.composer_text = "hello";
    s.app->send_message();
    // Read back from the list because the app makes up this id itself when sending.
    auto local_id = s.app->account.private_messages.at("db-2").back().id;
    s.server(server::PrivateMessageSent { "db-2", local_id, "hello", {}, "2026-01-01T13:00:00+00:00", std::nullopt });
    EXPECT_EQ(s.app->account.private_messages.at("db-2").size(), 1u);
    EXPECT_EQ(s.app->account.conversations[0].peer_id, "db-2");
    EXPECT_EQ(s.app->account.conversations[0].last_ts, "2026-01-01T13:00:00+00:00");

    // An echo of a message sent elsewhere is added, with the service's time.
    s.server(server::PrivateMessageSent { "db-2", "srv-1", "from my phone", {}, "2026-01-01T14:00:00+00:00",
        std::nullopt });
    auto const& added = s.app->account.private_messages.at("db-2").back();
    EXPECT_EQ(added.id, "srv-1");
    EXPECT_TRUE(added.mine);
    // The echo carries no sender name, so the name comes from the signed-in account.
    EXPECT_EQ(added.sender_name, "Ann");
    EXPECT_EQ(added.ts, "2026-01-01T14:00:00+00:00");
}

// No chat with db-5 was opened, so there is no timeline to add to and none is started; only the
// conversation list learns of the message. With an empty text, the preview shows the name of the
// attached file instead.
TEST(ServerPrivateEcho, PeerNeverAskedForGetsOnlyAConversationEntry)
{
    SessionApp s;
    s.server(server::PrivateMessageSent { "db-5", "e1", "", { records::FileRef { 1, "a.pdf", "application/pdf", 3 } }, "",
        std::nullopt });
    EXPECT_FALSE(s.app->account.private_messages.contains("db-5"));
    auto const& entry = s.app->account.conversations.at(0);
    EXPECT_EQ(entry.peer_id, "db-5");
    EXPECT_EQ(entry.last_message, "a.pdf");
    // No time from the service: the current UTC time.
    EXPECT_EQ(entry.last_ts, "2026-01-01T00:00:00+00:00");
}

// An echo with an empty time still gets one from the clock, which starts at midnight on 2026-01-01
// in these tests. The label shown to the user must not be blanked by the missing time either.
TEST(ServerPrivateEcho, WithoutTimeTheLocalLabelsStay)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    s.server(server::PrivateMessageSent { "db-2", "e1", "hi", {}, "", std::nullopt });
    auto const& added = s.app->account.private_messages.at("db-2").back();
    EXPECT_EQ(added.ts, "2026-01-01T00:00:00+00:00");
    EXPECT_FALSE(added.time_label.empty());
}

// Text and time move only forward: the item from January 1 is older than the listed January 2, so
// "newer text" stays. The unread count, name and role do not depend on age and are taken from the
// item, which also replaces the "Loading..." placeholder.
TEST(ServerUnreadNotifications, OlderItemsKeepTheNewerTextButSetTheCount)
{
    SessionApp s;
    s.app->account.conversations = { summary("db-2", "Loading...", "newer text", "2026-01-02T00:00:00+00:00") };
    records::UnreadPmItem older { "db-2", "Bo", "admin", 4, "older text", "2026-01-01T00:00:00+00:00" };
    records::UnreadPmItem fresh { "db-3", "Cy", "", 1, "new", "2026-01-03T00:00:00+00:00" };
    s.server(server::UnreadPrivateNotifications { { older, fresh } });
    ASSERT_EQ(s.app->account.conversations.size(), 2u);
    // The list is sorted again after the update: db-3 with January 3 comes before db-2, which kept
    // January 2.
    auto const& cy = s.app->account.conversations[0];
    auto const& bo = s.app->account.conversations[1];
    EXPECT_EQ(cy.peer_id, "db-3");
    EXPECT_EQ(bo.last_message, "newer text");
    EXPECT_EQ(bo.last_ts, "2026-01-02T00:00:00+00:00");
    EXPECT_EQ(bo.unread_count, 4u);
    EXPECT_EQ(bo.peer_name, "Bo");
    EXPECT_EQ(bo.peer_role, "admin");
}

// The user is already looking at this conversation, so the 3 reported messages are not shown as
// unread, and the server is told that they were read.
TEST(ServerUnreadNotifications, TheOpenConversationIsReadAtOnce)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    // Makes sure the one MarkPrivateRead counted below was caused by the notification and not by
    // opening the chat.
    s.net().commands.clear();
    s.server(server::UnreadPrivateNotifications { { { "db-2", "Bo", "", 3, "x", "2026" } } });
    EXPECT_EQ(s.app->conversation_entry("db-2").unread_count, 0u);
    EXPECT_EQ(s.net().messages<protocol::client::MarkPrivateRead>().size(), 1u);
}

// An empty name, or one that merely repeats the key, counts as no name. Keys starting with "db-"
// then show "Loading...", the key "guest" shows "Guest", and a real name such as "Dee" is kept as
// it is.
TEST(ServerRecentConversations, NamesFallBackByKeyKind)
{
    struct Case {
        char const* key;
        char const* name;
        char const* shown;
    };
    for (auto c : { Case { "db-4", "db-4", "Loading..." }, Case { "guest", "guest", "Guest" },
             Case { "db-4", "", "Loading..." }, Case { "db-4", "Dee", "Dee" } }) {
        SessionApp s;
        s.server(server::RecentConversations { { summary(c.key, c.name, "m", "2026") } });
        ASSERT_EQ(s.app->account.conversations.size(), 1u);
        EXPECT_EQ(s.app->account.conversations[0].peer_name, c.shown) << c.key << "/" << c.name;
    }
}

// Merging goes field by field. The listed db-2 is newer (January 5 against January 1), so its text
// and time stay, while name, role and unread count come from the incoming entry. The photo
// survives because the incoming entry has none.
TEST(ServerRecentConversations, MergesIntoKnownEntriesAndAsksForNewAccounts)
{
    SessionApp s;
    auto known = summary("db-2", "Bo", "kept", "2026-01-05");
    known.peer_photo = "bo.png";
    s.app->account.conversations = { known };
    auto older = summary("db-2", "Bo B.", "older", "2026-01-01", 2);
    older.peer_role = "admin";
    s.server(server::RecentConversations { { older, summary("db-7", "Gil", "new", "2026-01-09", 1) } });
    ASSERT_EQ(s.app->account.conversations.size(), 2u);
    // db-7 is dated January 9 and sorts to the front, which leaves Bo at index 1.
    auto const& bo = s.app->account.conversations[1];
    EXPECT_EQ(bo.peer_name, "Bo B.");
    EXPECT_EQ(bo.peer_photo, "bo.png");
    EXPECT_EQ(bo.peer_role, "admin");
    EXPECT_EQ(bo.last_message, "kept");
    EXPECT_EQ(bo.last_ts, "2026-01-05");
    EXPECT_EQ(bo.unread_count, 2u);
    // Only the account that was not listed yet is looked up. The request takes a number, so "db-7"
    // becomes 7.
    auto asked = s.net().requests<net::rest::LoadUser>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].user_id, 7);
}

// Reading elsewhere resets the count to 0. For a peer without an entry, such as db-9, the message
// is dropped, so no empty conversation appears in the list.
TEST(ServerPrivateRead, ZeroesAnExistingEntryAndCreatesNone)
{
    SessionApp s;
    s.app->account.conversations = { summary("db-2", "Bo", "", "", 5) };
    s.server(server::PrivateRead { "db-2" });
    s.server(server::PrivateRead { "db-9" });
    ASSERT_EQ(s.app->account.conversations.size(), 1u);
    EXPECT_EQ(s.app->account.conversations[0].unread_count, 0u);
}

// A call record names sender and recipient but not which of them is the peer; that is whichever
// side is not db-1. The first record is outgoing and the second has the two swapped, and both
// belong to db-2.
TEST(ServerCallLogged, FiledForThePeerWhoseHistoryWasAskedFor)
{
    SessionApp s;
    auto record = pm_entry("call-1", "db-1", "db-2", "Voice call, 2 min");
    record.msg_type = "call";
    s.server(server::CallLogged { record });
    // Before the chat is opened the call only reaches the conversation list. That is why the
    // timeline later holds call-2 alone, with size 1.
    EXPECT_FALSE(s.app->account.private_messages.contains("db-2"));
    EXPECT_EQ(s.app->conversation_entry("db-2").last_message, "Voice call, 2 min");

    s.app->open_private_chat("db-2");
    record.id = "call-2";
    record.sender_id = "db-2";
    record.recipient_id = "db-1";
    s.server(server::CallLogged { record });
    ASSERT_EQ(s.app->account.private_messages.at("db-2").size(), 1u);
    EXPECT_TRUE(s.app->account.private_messages.at("db-2")[0].is_call);
}

// Each of the four messages reloads the contacts, hence 4 requests, but only the request and the
// acceptance raise a toast. The status line includes the person's name, while the toast's body
// leaves it out.
TEST(ServerContacts, RequestsAndAcceptancesReloadAndNotify)
{
    SessionApp s;
    records::ContactPeer bo { 2, "bo", "Bo" };
    s.server(server::ContactRequest { bo });
    EXPECT_EQ(status_text(*s.app), "Bo (@bo) wants to add you as a contact");
    s.server(server::ContactAccepted { bo });
    EXPECT_EQ(status_text(*s.app), "Bo accepted your contact request");
    s.server(server::ContactRemoved { 2 });
    s.server(server::ContactsChanged {});
    EXPECT_EQ(s.net().requests<net::rest::LoadContacts>().size(), 4u);
    ASSERT_EQ(s.desktop().toasts.size(), 2u);
    EXPECT_EQ(s.desktop().toasts[0].body, "wants to add you as a contact");
    EXPECT_EQ(s.desktop().toasts[1].body, "accepted your contact request");
}

// The same person is listed under the number 2 in contacts and room members, and under the key
// "db-2" in room users and conversations. A change has to be matched in both forms, or some lists
// would keep the old name.
TEST(ServerContacts, PresenceAndProfileChangesReachEveryList)
{
    SessionApp s;
    records::ContactRow row;
    row.user_id = 2;
    row.name = "Bo";
    s.app->account.contacts = { row };
    s.app->account.room_members = { records::MemberInfo { 2, "Bo" } };
    s.app->account.room_users = { { "db-2", "Bo", "" } };
    s.app->account.conversations = { summary("db-2", "Bo", "", "") };
    s.server(server::ContactPresence { 2, true });
    EXPECT_TRUE(s.app->account.contacts[0].online);
    EXPECT_TRUE(s.app->account.room_members[0].online);

    s.server(server::UserProfileChanged { "db-2", "Bob", std::nullopt });
    EXPECT_EQ(s.app->account.contacts[0].name, "Bob");
    EXPECT_EQ(s.app->account.room_members[0].name, "Bob");
    EXPECT_EQ(s.app->account.room_users[0].name, "Bob");
    EXPECT_EQ(s.app->account.conversations[0].peer_name, "Bob");
    EXPECT_FALSE(s.app->account.room_users[0].photo_url);

    // A field without a value means unchanged, not cleared: the name stays "Bob" while the photo
    // is set.
    s.server(server::UserProfileChanged { "db-2", std::nullopt, "b.png" });
    EXPECT_EQ(s.app->account.contacts[0].name, "Bob");
    EXPECT_EQ(s.app->account.contacts[0].photo_url, "b.png");
    EXPECT_EQ(s.app->account.conversations[0].peer_photo, "b.png");

    // The own key updates the signed-in account itself.
    s.server(server::UserProfileChanged { "db-1", "Annie", std::nullopt });
    EXPECT_EQ(s.app->account.me->name, "Annie");
}

// The room named in the message decides, not the room_id inside the list: the first message says
// room 6 and is ignored although its list says 5.
TEST(ServerTasks, ChangesGoToTheLoadedRoomOnly)
{
    SessionApp s;
    s.app->account.tasks.reset_for_room(5);
    records::TaskList list;
    list.id = 1;
    list.room_id = 5;
    list.title = "Do";
    s.server(server::TaskListChanged { 6, list });
    EXPECT_TRUE(s.app->account.tasks.lists.empty());
    s.server(server::TaskListChanged { 5, list });
    ASSERT_EQ(s.app->account.tasks.lists.size(), 1u);
    s.server(server::TaskListDeleted { 5, 1 });
    EXPECT_TRUE(s.app->account.tasks.lists.empty());
}

// The toast is left out only if the notice is for the open room and the window is both visible and
// focused. Changing any one of the three brings it back, as the last three rows show.
TEST(ServerTasks, NoticeIsQuietOnlyForTheRoomBeingRead)
{
    struct Case {
        std::int32_t room;
        bool hidden;
        bool focused;
        bool toast;
    };
    for (auto c : { Case { 5, false, true, false }, Case { 5, true, true, true }, Case { 5, false, false, true },
             Case { 6, false, true, true } }) {
        SessionApp s;
        s.app->account.rooms = { room_info(5, "Five") };
        s.app->join_room(5, std::nullopt);
        s.app->window_hidden = c.hidden;
        s.gui().focused = c.focused;
        s.server(server::TaskNotice { c.room, "Bo finished \"ship it\"" });
        ASSERT_EQ(s.desktop().toasts.size(), c.toast ? 1u : 0u) << c.room << c.hidden << c.focused;
        if (c.toast) {
            // Room 6 is not in the room list, so its title is built from the number.
            EXPECT_EQ(s.desktop().toasts[0].title, c.room == 5 ? "Five" : "Room 6");
            EXPECT_EQ(s.desktop().toasts[0].body, "Bo finished \"ship it\"");
        }
    }
}

// The number of saves is compared with the count before the first message, so saves made at
// startup do not matter. Only the change to "paper" adds one; repeating it or naming an unknown
// theme neither changes the theme nor writes the configuration again.
TEST(ServerAccount, ThemeChangesAreAppliedOnceAndUnknownOnesIgnored)
{
    SessionApp s;
    auto saves = s.desktop().saved_configs.size();
    s.server(server::ThemeChanged { "paper" });
    EXPECT_EQ(s.app->theme, "paper");
    EXPECT_EQ(s.desktop().saved_configs.size(), saves + 1);
    s.server(server::ThemeChanged { "paper" });
    s.server(server::ThemeChanged { "neon" });
    EXPECT_EQ(s.app->theme, "paper");
    EXPECT_EQ(s.desktop().saved_configs.size(), saves + 1);
}

// Tells a deletion made elsewhere, shown as an error, from one the user asked for, shown as
// information. In either order of arrival the text must be the right one, and the session must not
// sign out twice.
TEST(ServerAccount, AccountDeletedSignsOut)
{
    SessionApp s;
    s.server(server::AccountDeleted {});
    EXPECT_FALSE(s.app->account.token);
    EXPECT_EQ(s.net().sent<net::command::SignOut>().size(), 1u);
    EXPECT_EQ(status_text(*s.app), "This account was deleted.");
    EXPECT_EQ(s.app->status.kind, StatusKind::Error);

    // The user's own deletion was answered first: the session's word of it
    // comes after the sign-out and changes nothing.
    SessionApp own;
    own.deliver(net::event::AccountDeleted {});
    own.server(server::AccountDeleted {});
    EXPECT_EQ(own.net().sent<net::command::SignOut>().size(), 1u);
    EXPECT_EQ(status_text(*own.app), "Your account was deleted.");
    EXPECT_EQ(own.app->status.kind, StatusKind::Info);

    // Or it comes first, while that deletion is on its way.
    SessionApp first;
    // This flag alone makes the same server message read as the user's own deletion.
    first.app->account.profile_form.deleting = true;
    first.server(server::AccountDeleted {});
    EXPECT_FALSE(first.app->account.token);
    EXPECT_EQ(status_text(*first.app), "Your account was deleted.");
    EXPECT_EQ(first.app->status.kind, StatusKind::Info);
}

// A "not_a_contact" refusal with a private chat open blocks that peer and asks for its history
// again, since a history page says whether writing is allowed. In a room there is no peer to
// block, so only the text is shown. An unknown reason gets the general text.
TEST(ServerAccount, SendRejectedExplainsWhy)
{
    struct Case {
        char const* reason;
        bool private_open;
        char const* shown;
        bool refetch;
    };
    char const* not_contact = "You can message people in your contacts, or who share a private room with you.";
    for (auto c : { Case { "rate_limited", true, "Sending too fast \u2014 message was not sent.", false },
             Case { "not_a_contact", true, not_contact, true }, Case { "not_a_contact", false, not_contact, false },
             Case { "whatever", true, "Message was not sent.", false } }) {
        SessionApp s;
        if (c.private_open)
            s.app->open_private_chat("db-2");
        else
            s.app->join_room(5, std::nullopt);
        // Removes what opening the chat or room sent, so that only a history request caused by the
        // refusal is counted.
        s.net().commands.clear();
        s.server(server::SendRejected { c.reason });
        EXPECT_EQ(status_text(*s.app), c.shown) << c.reason;
        EXPECT_EQ(s.app->account.messaging_blocked.contains("db-2"), c.refetch) << c.reason;
        EXPECT_EQ(s.net().messages<GetPrivateHistory>().size(), c.refetch ? 1u : 0u) << c.reason;
    }
}

// A refusal that comes while a deletion waits for its answer is the
// deletion's; one after the deletion was carried out, or after another
// message went out, is a send's.
TEST(ServerAccount, ARefusedDeletionSaysSoAndNotThatAMessageWasNotSent)
{
    // A refusal carries just a reason and no message id, so what it refers to has to be worked out
    // from what happened before it. Each row's function runs between the deletion request and the
    // refusal.
    struct Case {
        char const* name;
        std::function<void(SessionApp&)> between;
        char const* shown;
    };
    std::vector<Case> const cases = {
        { "refused", [](SessionApp&) {}, "Message was not deleted." },
        { "typing meanwhile", [](SessionApp& s) { s.app->send_ws(protocol::client::Typing {}); },
            "Message was not deleted." },
        { "carried out", [](SessionApp& s) { s.server(server::MessageDeleted { "m-1" }); }, "Message was not sent." },
        { "carried out, private",
            [](SessionApp& s) { s.server(server::PrivateMessageDeleted { "db-2", "m-1" }); }, "Message was not sent." },
        { "a message sent after it",
            [](SessionApp& s) { s.app->send_ws(protocol::client::Chat { "hello", std::nullopt }); },
            "Message was not sent." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SessionApp s;
        s.app->join_room(5, std::nullopt);
        s.app->send_ws(protocol::client::DeleteMessage { "m-1" });
        // Set by hand to the id of the deletion just requested; it marks that its answer is still
        // due.
        s.app->account.deletion_awaited = "m-1";
        c.between(s);
        s.server(server::SendRejected { "not_allowed" });
        EXPECT_EQ(status_text(*s.app), c.shown);
        // Whatever happened in between, nothing is awaited afterwards, so a later refusal is not
        // blamed on this deletion.
        EXPECT_FALSE(s.app->account.deletion_awaited);
    }
}

}
}
