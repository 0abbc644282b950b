/*
 * Tests what the app does with messages: sending, uploading, editing, deleting, typing notices and
 * loading older history, plus the helpers around them for names, mentions, emoji and link
 * previews. A test puts text, drafts or attachments into the conversation state, calls one action
 * and looks at the commands the fake network recorded. It then plays the service's part by
 * delivering events, and checks how the answer is merged into the local message lists. Ids tie the
 * two halves together, letting the app match an answer or an echo to what it sent. Opening a
 * conversation may send commands too, so the record is often cleared before the action under test.
 */
#include "session_helpers.h"

namespace app::testing {
namespace {

namespace client = protocol::client;

// Builds an attachment whose content is held in memory, so no test here needs a file on disk. The
// five characters of its content match the size 5 in the FileRef records that the tests send back.
PendingAttachment memory_attachment(std::string name)
{
    return { nullptr, net::MemorySource { std::move(name), "text/plain", "bytes" } };
}

// A refused message must not cost the user what was typed: text and reply draft stay, nothing is
// sent, and the reason is queued as an error. The last case is connected, so there the muted peer
// alone causes the refusal.
TEST(SendMessage, RefusalsKeepTheComposer)
{
    struct Case {
        ConnectionState state;
        bool muted_peer;
        char const* shown;
    };
    for (auto c : { Case { ConnectionState::Connecting, false, "Not connected to server yet." },
             Case { ConnectionState::Disconnected, false, "Not connected \u2013 message not sent." },
             Case { ConnectionState::Offline, false, "Not connected \u2013 message not sent." },
             Case { ConnectionState::Connected, true, "This user is muted \u2014 they will not receive your message." } }) {
        SessionApp s;
        s.app->open_private_chat("db-2");
        s.net().commands.clear();
        if (c.muted_peer)
            s.app->account.muted_users.insert("db-2");
        // Set directly and after the conversation was opened, so that the state affects the send
        // and not the setup.
        s.app->account.connection_state = c.state;
        s.app->conversation.composer_text = "hello";
        s.app->conversation.reply_to = ReplyDraft { "m1", "Bo", "hi" };
        s.app->send_message();
        ASSERT_TRUE(s.app->queued_status);
        EXPECT_EQ(s.app->queued_status->text, c.shown);
        EXPECT_EQ(s.app->queued_status->kind, StatusKind::Error);
        EXPECT_EQ(s.app->conversation.composer_text, "hello");
        EXPECT_TRUE(s.app->conversation.reply_to);
        EXPECT_TRUE(s.net().commands.empty());
        // The queued refusal shows on the next frame.
        s.frame();
        EXPECT_EQ(status_text(*s.app), c.shown);
    }
}

// In a room the sender's own message is not added locally. The list stays empty until the service
// sends the message back, unlike in private conversations, where a local copy is made at once.
TEST(SendMessage, RoomMessagesWaitForTheServiceToFileThem)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.net().commands.clear();
    // Blanks and line breaks around the text are trimmed, so "hi all" is sent. Of the reply draft,
    // the message carries the id.
    s.app->conversation.composer_text = "  hi all \n";
    s.app->conversation.reply_to = ReplyDraft { "m1", "Bo", "hi" };
    s.app->send_message();
    auto chats = s.net().messages<client::Chat>();
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0].message, "hi all");
    EXPECT_EQ(chats[0].reply_to, "m1");
    EXPECT_TRUE(s.app->conversation.composer_text.empty());
    EXPECT_FALSE(s.app->conversation.reply_to);
    EXPECT_TRUE(s.app->account.room_messages.empty());
}

// Text that is empty after trimming is not a message. The composer keeps its blanks, since nothing
// was sent that would clear it.
TEST(SendMessage, BlanksAloneSendNothing)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.net().commands.clear();
    s.app->conversation.composer_text = " \t ";
    s.app->send_message();
    EXPECT_TRUE(s.net().commands.empty());
    EXPECT_EQ(s.app->conversation.composer_text, " \t ");
}

// The local copy and the sent message must share one id, because that id is how later answers from
// the service are matched to the copy.
TEST(SendMessage, PrivateMessagesGetALocalCopyWithTheIdSent)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    s.net().commands.clear();
    s.app->conversation.composer_text = "one";
    s.app->conversation.reply_to = ReplyDraft { "p0", "Bo", "earlier" };
    s.app->send_message();
    s.app->conversation.composer_text = "two";
    s.app->send_message();

    auto sent = s.net().messages<client::PrivateChat>();
    ASSERT_EQ(sent.size(), 2u);
    auto const& list = s.app->account.private_messages.at("db-2");
    ASSERT_EQ(list.size(), 2u);
    // Same millisecond, different ids.
    EXPECT_NE(sent[0].id, sent[1].id);
    EXPECT_EQ(sent[0].id, list[0].id);
    // The id is built from the clock's milliseconds and a counter. The test clock stands still at
    // 2026-01-01T00:00:00 UTC, which is 1767225600000, so the counter alone tells the two messages
    // apart, as 1 and 2.
    EXPECT_EQ(*sent[0].id, "d-1767225600000-1");
    EXPECT_EQ(*sent[1].id, "d-1767225600000-2");
    EXPECT_EQ(sent[0].reply_to, "p0");
    EXPECT_EQ(list[0].sender_name, "Ann");
    EXPECT_EQ(list[0].sender_role, "member");
    EXPECT_TRUE(list[0].mine);
    ASSERT_TRUE(list[0].reply_to);
    // The quoted excerpt comes from the reply draft. The message p0 itself is not loaded in this
    // session.
    EXPECT_EQ(list[0].reply_to->excerpt, "earlier");
    // Sending also updates the entry in the conversation list, which shows the later of the two
    // messages.
    auto const& entry = s.app->conversation_entry("db-2");
    EXPECT_EQ(entry.last_message, "two");
    EXPECT_EQ(entry.last_ts, "2026-01-01T00:00:00+00:00");
    EXPECT_TRUE(s.app->conversation.scroll_to_bottom);
}

// All attachments of one send travel in a single request, while uploads_in_flight counts files:
// one request with two files gives 2.
TEST(SendMessage, AttachmentsToARoomGoAsOneUpload)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.net().commands.clear();
    s.app->conversation.attachments.push_back(memory_attachment("a.txt"));
    s.app->conversation.attachments.push_back(memory_attachment("b.txt"));
    // Blank text does not stop the send when there are attachments. The upload goes out without a
    // message.
    s.app->conversation.composer_text = "   ";
    s.app->send_message();
    auto uploads = s.net().requests<net::rest::SendAttachments>();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(std::get<net::RoomTarget>(uploads[0].target).room_id, 5);
    EXPECT_EQ(uploads[0].files.size(), 2u);
    EXPECT_FALSE(uploads[0].message);
    ASSERT_TRUE(uploads[0].local_id) << "the send is known by its id";
    EXPECT_TRUE(uploads[0].local_id->starts_with("u-"));
    EXPECT_TRUE(s.app->conversation.attachments.empty());
    EXPECT_EQ(s.app->uploads_in_flight(ChatTarget::room(5)), 2u);

    // The event lists one file, yet the status says 2. The number comes from what was recorded for
    // this local id when the upload started, not from the event's list.
    s.deliver(net::event::AttachmentsSent {
        { records::FileRef { 1, "a.txt", "text/plain", 5 } }, uploads[0].target, std::nullopt, std::nullopt, uploads[0].local_id });
    EXPECT_EQ(status_text(*s.app), "Sent 2 files");
    EXPECT_TRUE(s.app->account.private_messages.empty());
}

// The local id given to the upload becomes the id of the message. The finished upload adds the
// local copy under it, and the service's echo with the same id is then recognised and dropped.
TEST(SendMessage, PrivateAttachmentsCarryTheLocalIdAndTheEchoIsNotAddedAgain)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    s.net().commands.clear();
    s.app->conversation.attachments.push_back(memory_attachment("a.txt"));
    s.app->conversation.composer_text = "look";
    s.app->send_message();
    auto uploads = s.net().requests<net::rest::SendAttachments>();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(std::get<net::PeerTarget>(uploads[0].target).user_key, "db-2");
    EXPECT_EQ(uploads[0].message, "look");
    ASSERT_TRUE(uploads[0].local_id);
    std::string const id = *uploads[0].local_id;

    records::FileRef file { 1, "a.txt", "text/plain", 5 };
    s.deliver(net::event::AttachmentsSent { { file }, uploads[0].target, "look", std::nullopt, id });
    auto const& list = s.app->account.private_messages.at("db-2");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, id);
    EXPECT_EQ(list[0].text, "look");
    EXPECT_EQ(status_text(*s.app), "Sent");
    EXPECT_EQ(s.app->conversation_entry("db-2").last_message, "look");

    // The echo repeats the id but has a later time. Matching goes by id, so the list still holds
    // one message.
    s.server(protocol::server::PrivateMessageSent { "db-2", id, "look", { file }, "2026-01-01T00:00:01+00:00",
        std::nullopt });
    EXPECT_EQ(s.app->account.private_messages.at("db-2").size(), 1u);
}

// The same two answers as above in the opposite order. Either may come first, so both paths have
// to look for the id before adding a message.
TEST(SendMessage, AnEchoBeforeTheUploadEndsLeavesOneCopy)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    s.app->conversation.attachments.push_back(memory_attachment("a.txt"));
    s.app->send_message();
    auto upload = s.net().requests<net::rest::SendAttachments>().at(0);
    auto id = *upload.local_id;
    records::FileRef file { 1, "a.txt", "text/plain", 5 };
    s.server(protocol::server::PrivateMessageSent { "db-2", id, "", { file }, "2026-01-01T00:00:01+00:00", std::nullopt });
    s.deliver(net::event::AttachmentsSent { { file }, upload.target, std::nullopt, std::nullopt, id });
    EXPECT_EQ(s.app->account.private_messages.at("db-2").size(), 1u);
}

TEST(SendMessage, AFailedUploadLeavesNoLocalCopy)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    s.app->conversation.attachments.push_back(memory_attachment("a.txt"));
    s.app->send_message();
    auto upload = s.net().requests<net::rest::SendAttachments>().at(0);
    // The error names the upload by its local id, which is how the app knows which files are no
    // longer in flight.
    s.deliver(net::event::ErrorNotice { "a.txt is too large", upload.local_id });
    EXPECT_EQ(s.app->uploads_in_flight(ChatTarget::private_chat("db-2")), 0u);
    // The closing event still arrives after the failure, with no files in it. It must not add an
    // empty message or replace the error text with a success status.
    s.deliver(net::event::AttachmentsSent { {}, upload.target, std::nullopt, std::nullopt, upload.local_id });
    // Indexing creates an empty list when there is none, so this check holds whether or not the
    // conversation has an entry; at() would throw.
    EXPECT_TRUE(s.app->account.private_messages["db-2"].empty());
    EXPECT_EQ(status_text(*s.app), "a.txt is too large");
}

// Actions that only queue a live-session message refuse, as sending does,
// while the session is not connected, and change nothing locally.
TEST(SessionOnlyActions, RefuseWhileNotConnected)
{
    // One action to be refused. The name appears in failure messages, since all cases run through
    // the same checks.
    struct Case {
        char const* name;
        std::function<void(App&)> act;
    };
    std::vector<Case> cases = {
        { "edit",
            [](App& app) {
                // submit_edit takes no arguments and reads its message id and text from this
                // draft.
                app.conversation.editing = EditDraft { "m1", "changed" };
                app.submit_edit();
            } },
        { "reaction", [](App& app) { app.toggle_reaction("m1", "x"); } },
        { "delete", [](App& app) { app.delete_message("m1", std::nullopt); } },
        { "pin", [](App& app) { app.toggle_pin("m1"); } },
        { "mute", [](App& app) { app.toggle_mute("db-2"); } },
    };
    for (auto& c : cases) {
        SessionApp s;
        s.app->join_room(5, std::nullopt);
        // Loads a message that the edit case could change, so the check for "orig" below would
        // notice a local change made before the refusal.
        s.server(protocol::server::RoomHistory { 5, { chat_entry("m1", "db-2", "orig") }, false, std::nullopt });
        s.deliver(net::event::Disconnected { "gone" });
        s.net().commands.clear();
        c.act(*s.app);
        EXPECT_TRUE(s.net().commands.empty()) << c.name;
        ASSERT_TRUE(s.app->queued_status) << c.name;
        EXPECT_EQ(s.app->queued_status->text, "Not connected \u2013 message not sent.") << c.name;
        EXPECT_EQ(s.app->account.room_messages[0].text, "orig") << c.name;
        EXPECT_FALSE(s.app->account.muted_users.contains("db-2")) << c.name;
    }
}

TEST(SessionOnlyActions, SendTheirMessagesWhenConnected)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.server(protocol::server::RoomHistory { 5, { chat_entry("m1", "db-2", "orig") }, false, std::nullopt });
    s.net().commands.clear();
    // The second argument chooses the message kind: without a peer it is a room message, with one
    // it is a private message addressed to that peer.
    s.app->delete_message("m1", std::nullopt);
    s.app->delete_message("p1", "db-2");
    s.app->toggle_pin("m1");
    s.app->conversation.reaction_picker_for = "m1";
    // Reacting also closes the picker that was open for the message.
    s.app->toggle_reaction("m1", "\U0001F389");
    EXPECT_EQ(s.net().messages<client::DeleteMessage>().size(), 1u);
    ASSERT_EQ(s.net().messages<client::DeletePrivateMessage>().size(), 1u);
    EXPECT_EQ(s.net().messages<client::DeletePrivateMessage>()[0].to, "db-2");
    EXPECT_EQ(s.net().messages<client::PinMessage>().size(), 1u);
    EXPECT_EQ(s.net().messages<client::Reaction>().size(), 1u);
    EXPECT_FALSE(s.app->conversation.reaction_picker_for);
    // The service's answer carries the reactions; none are made up here.
    EXPECT_TRUE(s.app->account.room_messages[0].reactions.empty());
}

TEST(SubmitEdit, ChangesTheMessageAtOnceAndSendsTheRightKind)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.server(protocol::server::RoomHistory { 5, { chat_entry("m1", "db-1", "orig") }, false, std::nullopt });
    // A blank edit is not accepted: the draft stays open. The single EditMessage counted further
    // down shows that this attempt sent nothing.
    s.app->conversation.editing = EditDraft { "m1", "   " };
    s.app->submit_edit();
    EXPECT_TRUE(s.app->conversation.editing);
    s.app->conversation.editing = EditDraft { "m1", " new " };
    s.app->submit_edit();
    EXPECT_FALSE(s.app->conversation.editing);
    // The trimmed text and the edited mark are there before the service has answered.
    EXPECT_EQ(s.app->account.room_messages[0].text, "new");
    EXPECT_TRUE(s.app->account.room_messages[0].edited);
    ASSERT_EQ(s.net().messages<client::EditMessage>().size(), 1u);

    // With a private conversation open, the same call changes the private list and sends
    // EditPrivateMessage with the peer's key.
    s.app->open_private_chat("db-2");
    s.server(protocol::server::PrivateHistory { "db-2", { pm_entry("p1", "db-1", "db-2", "a") }, true, false });
    s.app->conversation.editing = EditDraft { "p1", "b" };
    s.app->submit_edit();
    EXPECT_EQ(s.app->account.private_messages.at("db-2")[0].text, "b");
    auto edits = s.net().messages<client::EditPrivateMessage>();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].to, "db-2");
}

TEST(SendTyping, OncePerConversationEveryThreeSeconds)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.net().commands.clear();
    auto typings = [&] { return s.net().messages<client::Typing>(); };
    // Blank text sends no typing notice and does not start the three-second wait, as the next call
    // goes out with the clock unchanged.
    s.app->conversation.composer_text = " ";
    s.app->send_typing();
    EXPECT_TRUE(typings().empty());
    s.app->conversation.composer_text = "h";
    s.app->send_typing();
    // At 2999 ms the notice is held back. One more millisecond reaches 3000 and it is sent, which
    // also shows that the held-back call did not restart the wait.
    s.clock().advance(std::chrono::milliseconds(2999));
    s.app->send_typing();
    EXPECT_EQ(typings().size(), 1u);
    // A notice for a room names no peer; the private one below carries the peer's key.
    EXPECT_FALSE(typings()[0].to);
    s.clock().advance(std::chrono::milliseconds(1));
    s.app->send_typing();
    EXPECT_EQ(typings().size(), 2u);

    // Another conversation sends at once.
    s.app->open_private_chat("db-2");
    s.app->conversation.composer_text = "x";
    s.app->send_typing();
    ASSERT_EQ(typings().size(), 3u);
    EXPECT_EQ(typings()[2].to, "db-2");

    s.app->account.connection_state = ConnectionState::Disconnected;
    // Ten seconds is well past the wait, so the missing connection is what stops this notice.
    s.clock().advance(std::chrono::seconds(10));
    s.app->send_typing();
    EXPECT_EQ(typings().size(), 3u);
}

TEST(OlderHistory, AsksOnceWithTheOldestMessageAndRecordsTheAnchor)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.server(protocol::server::RoomHistory { 5,
        { chat_entry("m1", "db-2", "a", "2026-01-01T10:00:00+00:00"), chat_entry("m2", "db-2", "b") }, true,
        std::nullopt });
    // The list's height and offset before loading are kept as an anchor, against which the view
    // can be placed once older messages are added above.
    s.app->conversation.list_content_height = 900;
    s.app->conversation.list_offset = 40;
    s.app->load_older_history();
    // The first request is still unanswered, so this call sends nothing.
    s.app->load_older_history();
    auto asked = s.net().requests<net::rest::LoadOlderRoomHistory>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].before, "m1");
    EXPECT_EQ(asked[0].before_ts, "2026-01-01T10:00:00+00:00");
    // The first flag says whether there is more to load, the second whether a request is under
    // way.
    EXPECT_EQ(s.app->history_flags(), (std::pair { true, true }));
    EXPECT_TRUE(s.app->conversation.scroll_anchor_pending);
    EXPECT_EQ(s.app->conversation.scroll_anchor.content_height, 900);

    // A page of only known messages adds nothing and ends the paging.
    records::RoomPage page { { chat_entry("m1", "db-2", "a") }, true };
    s.deliver(net::event::OlderRoomHistory { 5, page });
    EXPECT_EQ(s.app->account.room_messages.size(), 2u);
    EXPECT_EQ(s.app->history_flags(), (std::pair { false, false }));
    EXPECT_FALSE(s.app->conversation.scroll_anchor_pending);
}

TEST(OlderHistory, NewPagesGoInFrontWithoutRepeats)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.server(protocol::server::RoomHistory { 5, { chat_entry("m3", "db-2", "c") }, true, std::nullopt });
    s.app->load_older_history();
    // m3 is already loaded and is skipped. m1 and m2 are new and go in front in their own order,
    // and since the page brought something new, its claim that more follows is kept.
    records::RoomPage page { { chat_entry("m1", "db-2", "a"), chat_entry("m2", "db-2", "b"), chat_entry("m3", "db-2", "c") },
        true };
    s.deliver(net::event::OlderRoomHistory { 5, page });
    EXPECT_EQ(ids_of(s.app->account.room_messages), (std::vector<std::string> { "m1", "m2", "m3" }));
    EXPECT_TRUE(s.app->account.room_has_more);
}

TEST(OlderHistory, PrivatePagesForAClosedConversationOnlyClearTheirFlag)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    s.server(protocol::server::PrivateHistory { "db-2", { pm_entry("p5", "db-2", "db-1", "x") }, true, true });
    s.app->load_older_history();
    ASSERT_EQ(s.net().requests<net::rest::LoadOlderPrivateHistory>().size(), 1u);
    EXPECT_EQ(s.app->history_flags(), (std::pair { true, true }));
    // The user changes to another conversation while the page for db-2 is on its way.
    s.app->open_private_chat("db-3");
    records::PmPage page { { pm_entry("p4", "db-2", "db-1", "older") }, true };
    s.deliver(net::event::OlderPrivateHistory { "db-2", page });
    // The late page is not merged, so db-2 keeps its single message. Its loading flag must still
    // be cleared, or older history for db-2 could not be asked for again.
    EXPECT_FALSE(s.app->account.history_loading.contains("db-2"));
    EXPECT_EQ(s.app->account.private_messages.at("db-2").size(), 1u);

    s.app->open_private_chat("db-2");
    s.app->load_older_history();
    s.deliver(net::event::OlderPrivateHistory { "db-2", page });
    EXPECT_EQ(ids_of(s.app->account.private_messages.at("db-2")), (std::vector<std::string> { "p4", "p5" }));
    s.app->load_older_history();
    // This event does not say which conversation it belongs to. The loading flag is cleared while
    // the more flag stays true, so the user can try again.
    s.deliver(net::event::OlderHistoryFailed {});
    EXPECT_EQ(s.app->history_flags(), (std::pair { true, false }));
}

// Follows one key through its sources as they fill up: a usable nickname comes first, then the
// contact's name, and "Someone" when there is neither. A conversation's peer name serves for a key
// without a contact.
TEST(SpeakerName, FallsBackPastNamesThatAreOnlyKeys)
{
    SessionApp s;
    EXPECT_EQ(s.app->speaker_name("db-1"), "Ann");
    EXPECT_EQ(s.app->speaker_name("db-2"), "Someone");
    // A contact's nickname that is itself an account key gives way to the
    // contact's own name.
    records::ContactRow row;
    // User id 2 belongs to the key "db-2", so this contact is the one looked up below.
    row.user_id = 2;
    row.status = "accepted";
    row.nickname = "db-77";
    s.app->account.contacts = { row };
    EXPECT_EQ(s.app->speaker_name("db-2"), "Someone");
    s.app->account.contacts[0].name = "Bo";
    EXPECT_EQ(s.app->speaker_name("db-2"), "Bo");
    s.app->account.contacts[0].nickname = "Bobby";
    EXPECT_EQ(s.app->speaker_name("db-2"), "Bobby");
    s.app->conversation_entry("guest").peer_name = "Guest";
    EXPECT_EQ(s.app->speaker_name("guest"), "Guest");
}

TEST(MentionCandidates, UsersThenMembersEachNameOnceUpToSix)
{
    SessionApp s;
    for (int i = 0; i < 4; ++i)
        s.app->account.room_users.push_back({ fmt::format("g{}", i), fmt::format("User {}", i), "" });
    // A user without a name cannot be mentioned and takes none of the six places.
    s.app->account.room_users.push_back({ "g9", "", "" });
    // "User 1" is already listed as a room user and is dropped as a repeat, although its key
    // differs. The four users, Zed and Yan fill the six places, so Xi is left out.
    s.app->account.room_members
        = { records::MemberInfo { 2, "User 1" }, records::MemberInfo { 3, "Zed", std::string("admin") },
              records::MemberInfo { 4, "Yan" }, records::MemberInfo { 5, "Xi" } };
    auto all = s.app->mention_candidates("");
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[4].name, "Zed");
    EXPECT_EQ(all[4].key, "db-3");
    EXPECT_EQ(all[4].role, "admin");
    EXPECT_EQ(all[5].name, "Yan");

    // The search ignores case: "USER 2" finds "User 2" and no one else.
    auto some = s.app->mention_candidates("USER 2");
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].key, "g2");
}

TEST(RecentEmoji, MovesToTheFrontAndKeepsTwentyFour)
{
    SessionApp s;
    for (int i = 0; i < 24; ++i)
        s.app->remember_emoji(fmt::format("e{}", i));
    // e3 is already in the full list, so it moves to the front and nothing is pushed out. The list
    // now runs e3, e23 and so on down to e0.
    s.app->remember_emoji("e3");
    EXPECT_EQ(s.app->config.recent_emoji.size(), 24u);
    EXPECT_EQ(s.app->config.recent_emoji.front(), "e3");
    EXPECT_EQ(std::count(s.app->config.recent_emoji.begin(), s.app->config.recent_emoji.end(), "e3"), 1);
    // A new emoji in a full list pushes out the last one, e0, which leaves e1 at the end. The
    // changed list is saved with the config.
    s.app->remember_emoji("new");
    EXPECT_EQ(s.app->config.recent_emoji.size(), 24u);
    EXPECT_EQ(s.app->config.recent_emoji.back(), "e1");
    EXPECT_EQ(s.desktop().saved_configs.back().recent_emoji.front(), "new");
}

TEST(LinkPreview, AskedOnceAndAnsweredFromTheCache)
{
    SessionApp s;
    // The first call sends the request and returns nothing. The second finds it pending and does
    // not ask again, so calling this repeatedly costs one request per link.
    EXPECT_FALSE(s.app->link_preview("https://a.test"));
    EXPECT_FALSE(s.app->link_preview("https://a.test"));
    EXPECT_EQ(s.net().requests<net::rest::LoadLinkPreview>().size(), 1u);
    records::LinkPreview preview;
    preview.url = "https://a.test";
    preview.title = "A";
    s.deliver(net::event::LinkPreview { "https://a.test", preview });
    auto found = s.app->link_preview("https://a.test");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, "A");
}

TEST(Toolbar, JumpsAndSelectionToggle)
{
    SessionApp s;
    // The same id selects the message and, given again, clears the selection.
    s.app->toggle_message_toolbar("m1");
    EXPECT_EQ(s.app->conversation.selected_message, "m1");
    s.app->toggle_message_toolbar("m1");
    EXPECT_FALSE(s.app->conversation.selected_message);
    s.app->join_room(5, std::nullopt);
    s.app->account.pins_open = s.app->account.search_open = true;
    // The jump is stored together with the open conversation, so it stays tied to room 5. The pins
    // and search panels close with it.
    s.app->jump_to_message("m9");
    ASSERT_TRUE(s.app->conversation.pending_jump);
    EXPECT_EQ(s.app->conversation.pending_jump->target, ChatTarget::room(5));
    EXPECT_FALSE(s.app->account.pins_open || s.app->account.search_open);
}

}
}
