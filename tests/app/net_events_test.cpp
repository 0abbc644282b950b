/*
 * Drives the application with events from the network layer and checks what they change in the
 * account, conversation and status state, and which requests go out in answer. A test builds a
 * SessionApp, writes the starting state straight into it where needed, hands over events, then
 * reads the state and the outgoing commands. Commands pile up over the life of a SessionApp, so
 * tests that count them after a setup step clear the list first. Table-driven tests build a new
 * SessionApp per case, so no state leaks from one case to the next.
 */
#include "helpers.h"
#include "session_helpers.h"

#include <thread>

namespace app::testing {
namespace {

namespace client = protocol::client;

records::UserSearchHit hit(std::int32_t id, std::string name)
{
    return { id, std::move(name) };
}

TEST(NetEvents, AppliedInPostingOrderAndLaterOnesWaitForTheNextFrame)
{
    SessionApp s;
    // Both lists are queued before the single handling call. One room named "Second" at the end
    // means the later list replaced the earlier one: appending would leave two rooms, and the
    // opposite order would leave "First".
    s.net().events.push_back(net::event::RoomList { { room_info(1, "First") } });
    s.net().events.push_back(net::event::RoomList { { room_info(2, "Second") } });
    s.app->handle_net_events(s.gui());
    // An ASSERT rather than an EXPECT, because the next line indexes the vector and must not run
    // when it is empty.
    ASSERT_EQ(s.app->account.rooms.size(), 1u);
    EXPECT_EQ(s.app->account.rooms[0].name, "Second");
}

TEST(Connection, ReconnectedIsShownOnceAfterDisconnections)
{
    SessionApp s;
    EXPECT_FALSE(s.app->status.text);
    // A round brings one Connecting and one Disconnected, so the expected count of 3 is one step
    // per round; counting both events would give 6.
    for (int i = 0; i < 3; ++i) {
        s.deliver(net::event::Connecting {});
        EXPECT_EQ(s.app->account.connection_state, ConnectionState::Connecting);
        s.deliver(net::event::Disconnected { "timed out" });
    }
    EXPECT_EQ(s.app->account.reconnect_count, 3u);
    EXPECT_EQ(s.app->account.disconnect_reason, "timed out");
    EXPECT_EQ(s.app->account.connection_state, ConnectionState::Disconnected);
    // These two are filled by hand so that the checks after Connected can tell a reset from a
    // value that was never set. A new connection has to start without the marks of the old one, or
    // presence and history would count as already dealt with.
    s.app->account.presence_sent = true;
    s.app->account.history_fetched = { "db-2" };
    s.deliver(net::event::Connected {});
    EXPECT_EQ(status_text(*s.app), "Reconnected!");
    EXPECT_EQ(s.app->account.reconnect_count, 0u);
    EXPECT_FALSE(s.app->account.disconnect_reason);
    EXPECT_FALSE(s.app->account.presence_sent);
    EXPECT_TRUE(s.app->account.history_fetched.empty());
    EXPECT_EQ(s.net().requests<net::rest::LoadUnread>().size(), 1u);
}

TEST(Connection, ReconnectInARoomKeepsTheComposerAndTheTimeline)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    // A filled timeline with more history behind it, so that the checks after the reconnect can
    // show that neither the messages nor the has-more flag were reset.
    std::vector<records::ChatEntry> fifty;
    for (int i = 0; i < 50; ++i)
        fifty.push_back(chat_entry(fmt::format("m{}", i), "db-2", "x"));
    s.server(protocol::server::RoomHistory { 5, fifty, true, std::nullopt });
    // Text, attachment, reply and edit are all set at once, so that losing any one of them on
    // reconnect fails the test.
    s.app->conversation.composer_text = "half a thought";
    s.app->conversation.attachments.push_back({ nullptr, net::MemorySource { "a.txt", "text/plain", "x" } });
    s.app->conversation.reply_to = ReplyDraft { "m3", "Bo", "x" };
    s.app->conversation.editing = EditDraft { "m4", "edited" };
    // Drops what the first join queued, so the one JoinRoom counted below can only come from the
    // reconnect.
    s.net().commands.clear();
    s.deliver(net::event::Disconnected { "x" });
    s.deliver(net::event::Connected {});
    EXPECT_EQ(s.net().messages<client::JoinRoom>().size(), 1u);
    EXPECT_EQ(s.app->account.room_messages.size(), 50u);
    EXPECT_TRUE(s.app->account.room_has_more);
    // The rejoin must not put the view back into its waiting state while the old messages are
    // still there to show.
    EXPECT_FALSE(s.app->conversation.awaiting_history);
    EXPECT_EQ(s.app->conversation.composer_text, "half a thought");
    EXPECT_EQ(s.app->conversation.attachments.size(), 1u);
    EXPECT_TRUE(s.app->conversation.reply_to && s.app->conversation.editing);
    // The kept messages make the next history answer something to merge, and the target records
    // which chat that merge belongs to.
    EXPECT_EQ(s.app->account.history_merge_target, ChatTarget::room(5));
}

TEST(Connection, ReconnectInAPrivateConversationAsksForItsHistoryAgain)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    // Opening the chat may have asked for history already; clearing leaves only what the reconnect
    // asks for.
    s.net().commands.clear();
    s.deliver(net::event::Connected {});
    auto asked = s.net().messages<client::GetPrivateHistory>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].peer_id, "db-2");
    // Connected empties this set, as the first connection test shows, so finding the peer here
    // means it was added again after the reset, together with the new request.
    EXPECT_TRUE(s.app->account.history_fetched.contains("db-2"));
    // Nothing kept: no merge.
    EXPECT_FALSE(s.app->account.history_merge_target);
}

TEST(RoomEvents, CreatedRoomOpensWithItsInviteDialog)
{
    SessionApp s;
    // The room is not in the list yet, so the event opens nothing. The same event is delivered
    // again once the list holds room 4, and only then do the chat and its dialog open.
    s.deliver(net::event::RoomCreated { 4 });
    EXPECT_FALSE(s.app->account.invite_open);
    s.app->account.rooms = { room_info(4, "Four") };
    s.deliver(net::event::RoomCreated { 4 });
    EXPECT_TRUE(s.app->account.invite_open);
    EXPECT_EQ(s.app->conversation.open_chat, ChatTarget::room(4));
}

TEST(RoomEvents, AnswersForAnotherRoomAreDropped)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    // Search answers are matched on their text as well as their room. With the text set to match,
    // the room id is the only reason left for dropping the answer for room 6.
    s.app->account.history_search_text = "plan";
    s.app->account.history_search_sent = "plan";
    s.deliver(net::event::RoomMembers { 6, { records::MemberInfo { 2, "Bo" } } });
    s.deliver(net::event::RoomFiles { 6, { records::RoomFile {} } });
    s.deliver(net::event::Pins { 6, { chat_entry("p", "db-2", "x") } });
    s.deliver(net::event::HistorySearchResults { 6, "plan", { chat_entry("h", "db-2", "x") } });
    EXPECT_TRUE(s.app->account.room_members.empty() && s.app->account.room_files.empty()
        && s.app->account.pinned_ids.empty() && s.app->account.history_search_results.empty());

    s.deliver(net::event::RoomMembers { 5, { records::MemberInfo { 2, "Bo" } } });
    s.deliver(net::event::RoomFiles { 5, { records::RoomFile {} } });
    // This pin is from db-1 where the dropped one was from db-2, and it must come out marked as
    // the user's own.
    s.deliver(net::event::Pins { 5, { chat_entry("p", "db-1", "x") } });
    s.deliver(net::event::HistorySearchResults { 5, "plan", { chat_entry("h", "db-2", "x") } });
    EXPECT_EQ(s.app->account.room_members.size(), 1u);
    EXPECT_EQ(s.app->account.room_files.size(), 1u);
    EXPECT_TRUE(s.app->account.pinned_ids.contains("p"));
    EXPECT_TRUE(s.app->account.pinned_messages[0].mine);
    EXPECT_EQ(s.app->account.history_search_results.size(), 1u);
    EXPECT_EQ(s.app->account.history_search_shown, "plan");
}

TEST(RoomEvents, InviteTextsFollowTheFlags)
{
    // One row per combination of the two flags, with the status text and kind expected for it.
    struct Case {
        bool joined;
        bool emailed;
        char const* shown;
        StatusKind kind;
    };
    // The kind depends on the email alone: both rows without one are errors, even where the person
    // did get into the room. The member list is reloaded only when someone joined, since an
    // invitation by itself changes no membership.
    for (auto c : { Case { true, true, "bo@x.test is in this room, and has been emailed.", StatusKind::Info },
             Case { true, false, "bo@x.test is in this room now. No email went out \u2014 tell them yourself.",
                 StatusKind::Error },
             Case { false, true, "Invitation emailed to bo@x.test.", StatusKind::Info },
             Case { false, false, "bo@x.test can join now, but no email went out \u2014 send them the link yourself.",
                 StatusKind::Error } }) {
        SessionApp s;
        s.deliver(net::event::InviteSent { "bo@x.test", 5, c.joined, c.emailed });
        EXPECT_EQ(status_text(*s.app), c.shown);
        EXPECT_EQ(s.app->status.kind, c.kind);
        EXPECT_EQ(s.net().requests<net::rest::LoadRoomMembers>().size(), c.joined ? 1u : 0u);
    }
}

TEST(ContactEvents, AcceptedContactsAreAskedForTheirConversationAgain)
{
    SessionApp s;
    // Three peers are blocked, but only db-2 may be asked for: user 3 maps to db-3, whose contact
    // is still pending, and "guest" has no contact row at all.
    s.app->account.messaging_blocked = { "db-2", "db-3", "guest" };
    records::ContactRow accepted;
    accepted.id = 1;
    accepted.user_id = 2;
    accepted.status = "accepted";
    records::ContactRow pending;
    pending.id = 2;
    pending.user_id = 3;
    pending.status = "pending";
    s.deliver(net::event::ContactList { { accepted, pending } });
    EXPECT_EQ(s.app->account.contacts.size(), 2u);
    auto asked = s.net().messages<client::GetPrivateHistory>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].peer_id, "db-2");
    EXPECT_TRUE(s.app->account.history_fetched.contains("db-2"));
}

TEST(ContactEvents, ARecordListedTwiceIsKeptOnce)
{
    SessionApp s;
    auto row = [](std::int32_t id, std::int32_t user, char const* name) {
        records::ContactRow r;
        r.id = id;
        r.user_id = user;
        r.name = name;
        r.status = "accepted";
        return r;
    };
    // Duplicates are judged by record id, not by user. Ids 1, 2, 1, 3 leave three rows, the first
    // row with id 1 wins over "Bob again", and record 3 stays although it names user 2 as well.
    s.deliver(net::event::ContactList { { row(1, 2, "Bob"), row(2, 3, "Cy"), row(1, 2, "Bob again"), row(3, 2, "Bob's second record") } });
    ASSERT_EQ(s.app->account.contacts.size(), 3u);
    EXPECT_EQ(s.app->account.contacts[0].name, "Bob");
    EXPECT_EQ(s.app->account.contacts[2].name, "Bob's second record") << "another record of the same person stays";

    s.app->account.people_search_text = "bo";
    // The same rule for search hits: ids 2, 2, 4 leave two, so "Bo" moves up to index 1.
    s.deliver(net::event::PeopleSearchResults { "bo", { hit(2, "Bob"), hit(2, "Bob"), hit(4, "Bo") } });
    ASSERT_EQ(s.app->account.people_search_results.size(), 2u);
    EXPECT_EQ(s.app->account.people_search_results[1].name, "Bo");
}

TEST(ContactEvents, ABlankNicknameIsNoName)
{
    SessionApp s;
    records::ContactRow row;
    row.id = 1;
    row.user_id = 2;
    row.name = "Bob";
    row.status = "accepted";
    row.nickname = "  ";
    s.deliver(net::event::ContactList { { row } });
    // With the nickname blank, the name from the conversation is shown ahead of the contact's own
    // "Bob". A real nickname then beats both.
    s.app->conversation_entry("db-2").peer_name = "Bob Stone";
    EXPECT_EQ(s.app->display_name_of("db-2"), "Bob Stone");
    row.nickname = "Bobby";
    s.deliver(net::event::ContactList { { row } });
    EXPECT_EQ(s.app->display_name_of("db-2"), "Bobby");
}

TEST(SearchEvents, AnswersAreKeptOnlyForTheCurrentText)
{
    struct Case {
        char const* typed;
        char const* answered;
        bool kept;
    };
    // The typed text loses its outer spaces and its leading @ before it is compared, so "@ann "
    // matches "ann". Case is kept, so "@Ann " does not match, and neither does the shorter "an".
    for (auto c : { Case { "@ann ", "ann", true }, Case { "@Ann ", "ann", false }, Case { "an", "ann", false } }) {
        SessionApp s;
        s.app->account.people_search_text = c.typed;
        s.deliver(net::event::PeopleSearchResults { c.answered, { hit(1, "Ann") } });
        EXPECT_EQ(s.app->account.people_search_results.size(), c.kept ? 1u : 0u) << c.typed;
    }
    SessionApp s;
    // The invitee search trims spaces but keeps the @, unlike the people search above: " @bo "
    // matches "@bo" and not "bo".
    s.app->account.invite_search_text = " @bo ";
    s.deliver(net::event::InviteeSearchResults { "bo", { hit(2, "Bo") } });
    EXPECT_TRUE(s.app->account.invite_search_results.empty());
    s.deliver(net::event::InviteeSearchResults { "@bo", { hit(2, "Bo") } });
    EXPECT_EQ(s.app->account.invite_search_results.size(), 1u);
    // Nothing writes the user search text, so only an empty query is kept.
    s.deliver(net::event::UserSearchResults { "x", { hit(3, "X") } });
    EXPECT_TRUE(s.app->account.user_search_results.empty());
    s.deliver(net::event::UserSearchResults { "", { hit(3, "X") } });
    EXPECT_EQ(s.app->account.user_search_results.size(), 1u);
    // A room search answer is kept while its query is the one typed last.
    s.deliver(net::event::RoomSearchResults { "gen", { room_info(1, "General") } });
    EXPECT_TRUE(s.app->account.room_search.results_query.empty());
    s.app->account.room_search.pending_query = "gen";
    s.deliver(net::event::RoomSearchResults { "gen", { room_info(1, "General") } });
    EXPECT_EQ(s.app->account.room_search.results_query, "gen");
}

TEST(UserProfileEvent, FillsTheOpenCardAndTheConversation)
{
    SessionApp s;
    s.app->account.profile_card = ProfileCard { "db-2", "Bo", "member", "old.png", "bo" };
    records::ConversationSummary entry;
    entry.peer_id = "db-2";
    entry.peer_name = "Loading...";
    entry.peer_photo = "old.png";
    s.app->account.conversations = { entry };
    // Only the id and name are given, which leaves the other profile values absent. The card and
    // the conversation treat such gaps differently, as the checks below show.
    records::MemberInfo user { 2, "Bo Bright" };
    s.deliver(net::event::UserProfile { user });
    auto const& card = *s.app->account.profile_card;
    EXPECT_EQ(card.name, "Bo Bright");
    // Absent values keep what the card showed.
    EXPECT_EQ(card.role, "member");
    EXPECT_EQ(card.photo_url, "old.png");
    EXPECT_EQ(card.can_message, false);
    auto const& conv = s.app->account.conversations[0];
    EXPECT_EQ(conv.peer_name, "Bo Bright");
    EXPECT_EQ(conv.peer_role, "");
    // In the conversation an absent photo clears it.
    EXPECT_FALSE(conv.peer_photo);

    user.id = 3;
    s.deliver(net::event::UserProfile { user });
    EXPECT_EQ(s.app->account.profile_card->name, "Bo Bright");
}

TEST(UnreadEvent, FlagsFollowTheSummaryExceptForTheJoinedRoom)
{
    SessionApp s;
    s.app->account.rooms = { room_info(1, "One"), room_info(2, "Two"), room_info(3, "Three") };
    s.app->account.rooms[2].unread = true;
    s.app->account.joined_room = 2;
    records::ConversationSummary a;
    a.peer_id = "db-2";
    a.unread_count = 3;
    records::ConversationSummary b;
    b.peer_id = "db-3";
    b.unread_count = 4;
    s.app->account.conversations = { a, b };
    // Rooms 1 and 2 and peer db-2 are listed as unread. Room 2 stays unflagged because it is the
    // joined one, and room 3 loses its old flag because it is not listed. The peers come without
    // counts of their own, so db-2 keeps its 3 while the unlisted db-3 drops to 0.
    s.deliver(net::event::UnreadCounts { { 9, { 1, 2 }, { "db-2" } } });
    EXPECT_TRUE(s.app->account.rooms[0].unread);
    EXPECT_FALSE(s.app->account.rooms[1].unread);
    EXPECT_FALSE(s.app->account.rooms[2].unread);
    EXPECT_EQ(s.app->account.conversations[0].unread_count, 3u);
    EXPECT_EQ(s.app->account.conversations[1].unread_count, 0u);
}

TEST(ContentEvents, PicturesGoToTheDecoderAndComeBackAsTextures)
{
    SessionApp s;
    auto bmp = bmp_bytes(2, 1);
    s.deliver(net::event::PictureBytes { "/avatars/2.png", bmp });
    s.deliver(net::event::FileImageBytes { 7, false, bmp });
    // The textures need not be there right after delivery, so this keeps handling events until
    // both maps have an entry. The limit of 200 rounds of 10 ms, about two seconds, turns a lost
    // picture into a failed check instead of a hang.
    for (int i = 0; i < 200 && (s.app->pictures.empty() || s.app->account.thumbnails.empty()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        s.app->handle_net_events(s.gui());
    }
    EXPECT_TRUE(s.app->pictures.contains("/avatars/2.png"));
    EXPECT_TRUE(s.app->account.thumbnails.contains(7));
}

TEST(ContentEvents, EmojiDataIsShared)
{
    SessionApp s;
    s.deliver(net::event::EmojiData {});
    EXPECT_TRUE(s.app->emoji_data);
}

TEST(TaskEvents, ErrorsShowTheirTextAndReloadTheLists)
{
    // Here room is the one named by the event, room_open says whether room 5 is joined first, and
    // reloaded is the room whose lists should be asked for, if any.
    struct Case {
        char const* text;
        std::optional<std::int32_t> room;
        bool room_open;
        char const* shown;
        std::optional<std::int32_t> reloaded;
    };
    char const* fallback = "Couldn\u2019t save. Try again.";
    // Raw HTTP status text is replaced by the fallback, while a readable message is shown as it
    // came. The event's own room goes first for the reload, so 8 wins over the open room 5;
    // without it the open room is used, and with neither nothing is reloaded.
    for (auto c : { Case { "HTTP 500 Internal Server Error", std::nullopt, true, fallback, 5 },
             Case { "", 8, false, fallback, 8 }, Case { "Not your list", std::nullopt, false, "Not your list", std::nullopt },
             Case { "Not your list", 8, true, "Not your list", 8 } }) {
        SessionApp s;
        if (c.room_open)
            s.app->join_room(5, std::nullopt);
        // Joining may queue loads of its own, which would spoil the count of reloads below.
        s.net().commands.clear();
        s.deliver(net::event::TaskError { c.text, c.room });
        EXPECT_EQ(status_text(*s.app), c.shown);
        auto reloads = s.net().requests<net::rest::LoadTaskLists>();
        ASSERT_EQ(reloads.size(), c.reloaded ? 1u : 0u) << c.text;
        if (c.reloaded) {
            EXPECT_EQ(reloads[0].room_id, *c.reloaded);
        }
    }
}

TEST(TaskEvents, ListsAndCommentsGoToThePanel)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    records::TaskList list;
    list.id = 3;
    list.room_id = 5;
    s.deliver(net::event::TaskLists { 5, { list } });
    list.title = "Renamed";
    // The update carries the same id 3, so it has to replace the list in place; the size of 1
    // rules out a second copy.
    s.deliver(net::event::TaskListUpdated { list });
    ASSERT_EQ(s.app->account.tasks.lists.size(), 1u);
    EXPECT_EQ(s.app->account.tasks.lists[0].title, "Renamed");
    records::TaskComment comment;
    comment.id = 1;
    comment.item_id = 10;
    s.deliver(net::event::TaskComments { 10, {} });
    s.deliver(net::event::TaskCommentAdded { comment });
    EXPECT_EQ(s.app->account.tasks.comments.at(10).size(), 1u);
    s.deliver(net::event::TaskCommentDeleted { 10, 1 });
    // The at call throws for a missing key, so this also checks that item 10 keeps its entry after
    // its last comment is gone.
    EXPECT_TRUE(s.app->account.tasks.comments.at(10).empty());
    s.deliver(net::event::TaskListDeleted { 5, 3 });
    EXPECT_TRUE(s.app->account.tasks.lists.empty());
}

TEST(ProfileEvents, SavedProfileAndPhotoUpdateTheAccount)
{
    SessionApp s;
    s.app->account.me->email = "old@x.test";
    s.app->account.profile_form.saving = true;
    s.deliver(net::event::ProfileSaved { "Ann B", "  Ann@Example.TEST ", "annb" });
    EXPECT_EQ(s.app->account.me->email, "ann@example.test");
    EXPECT_EQ(s.app->account.me->name, "Ann B");
    EXPECT_EQ(s.app->account.me->username, "annb");
    EXPECT_EQ(s.app->account.profile_form.message, "Profile saved!");
    EXPECT_FALSE(s.app->account.profile_form.saving);
    // An email of nothing but spaces does not overwrite the stored one.
    s.deliver(net::event::ProfileSaved { "Ann B", " ", "annb" });
    EXPECT_EQ(s.app->account.me->email, "ann@example.test");

    s.app->account.profile_form.photo_uploading = true;
    s.deliver(net::event::PhotoUploaded { "/avatars/1.jpg" });
    EXPECT_EQ(s.app->account.me->photo_url, "/avatars/1.jpg");
    // The new photo path also leads to one fetch, since the event brings the path and not the
    // picture itself.
    EXPECT_EQ(s.net().requests<net::rest::FetchPicture>().size(), 1u);
    EXPECT_EQ(s.app->account.profile_form.message, "Photo updated!");
    EXPECT_TRUE(s.app->account.profile_form.message_ok);

    s.deliver(net::event::ProfileError { "Too big" });
    EXPECT_EQ(s.app->account.profile_form.message, "Too big");
    EXPECT_FALSE(s.app->account.profile_form.message_ok);
    EXPECT_FALSE(s.app->account.profile_form.photo_uploading);
}

TEST(AdminEvents, ListsBySectionAndReloadsWhileThePanelIsOpen)
{
    SessionApp s;
    json::JsonValue row(std::string("r"));
    // The sections get one, two and three rows, so a list stored under the wrong section shows up
    // as a wrong size.
    s.deliver(net::event::AdminList { "rooms", { row } });
    s.deliver(net::event::AdminList { "users", { row, row } });
    s.deliver(net::event::AdminList { "active-users", { row, row, row } });
    EXPECT_EQ(s.app->account.admin_rooms.size(), 1u);
    EXPECT_EQ(s.app->account.admin_users.size(), 2u);
    EXPECT_EQ(s.app->account.admin_active_users.size(), 3u);

    // With the panel closed the action only shows its message. The same event with the panel open
    // also reloads lists.
    s.deliver(net::event::AdminActionDone { "Kicked", "active-users" });
    EXPECT_EQ(status_text(*s.app), "Kicked");
    EXPECT_TRUE(s.net().requests<net::rest::AdminLoadList>().empty());
    s.app->account.admin_open = true;
    s.deliver(net::event::AdminActionDone { "Kicked", "active-users" });
    auto loads = s.net().requests<net::rest::AdminLoadList>();
    // The section named by the event is loaded first and the rooms list follows it.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].section, net::rest::AdminSection::ActiveUsers);
    EXPECT_EQ(loads[1].section, net::rest::AdminSection::Rooms);
}

TEST(NoticeEvents, InfoAndErrorStatus)
{
    SessionApp s;
    s.deliver(net::event::Notice { "Saved a.pdf" });
    EXPECT_EQ(status_text(*s.app), "Saved a.pdf");
    EXPECT_EQ(s.app->status.kind, StatusKind::Info);
    // The two notice events differ in the status kind they set, which is what sets a failure apart
    // from plain information.
    s.deliver(net::event::ErrorNotice { "Could not save: disk full" });
    EXPECT_EQ(s.app->status.kind, StatusKind::Error);
}

}
}
