// Answers that arrive late, out of order or after the user has moved on:
// each test drives one such order of requests, answers and user actions and
// checks that the answer lands where it belongs, or nowhere.

#include "helpers.h"
#include "session_helpers.h"

#include <fmt/format.h>

namespace app::testing {
namespace {

namespace client = protocol::client;
namespace server = protocol::server;

// Makes an attachment whose content is held in memory, so no file on disk is needed. The default
// content is five bytes long, which is the size the tests give in the matching FileRef.
PendingAttachment memory_attachment(std::string name, std::string bytes = "bytes")
{
    return { nullptr, net::MemorySource { std::move(name), "text/plain", std::move(bytes) } };
}

// Fifty messages of Bo's, one a minute; the user has read up to the
// fortieth.
std::vector<records::ChatEntry> room_page(int first = 0, int count = 50)
{
    // The index serves as id, text and minute at once: room_page(2, 50) gives m2 to m51, at 10:02
    // to 10:51. Keep first + count at 60 or below, or the minutes stop being valid times.
    std::vector<records::ChatEntry> page;
    for (int i = first; i < first + count; ++i)
        page.push_back(chat_entry(fmt::format("m{}", i), "db-2", fmt::format("line {}", i),
            fmt::format("2026-01-01T10:{:02}:00+00:00", i)));
    return page;
}

// Equals the time room_page gives m40, which makes m41 the first unread message and the place of
// the marker. Change the two together.
constexpr char const* read_up_to_m40 = "2026-01-01T10:40:00+00:00";

// In room 5 with its history shown and the NEW MESSAGES marker placed.
void in_room_with_history(SessionApp& s, std::int32_t room = 5)
{
    s.app->account.rooms = { room_info(room, "Five") };
    s.app->join_room(room, std::nullopt);
    s.server(server::RoomJoinSuccess { room, false });
    s.server(server::RoomHistory { room, room_page(), true, read_up_to_m40 });
    // Forgets the requests made while entering, so that later counts cover only what the test
    // itself causes.
    s.net().commands.clear();
}

// What the message list leaves behind once the reader has scrolled up from
// the marker: no longer at the end, and not following it.
void read_upwards(App& app)
{
    app.conversation.scroll_to_marker = false;
    app.conversation.scroll_to_bottom = false;
    app.conversation.marker_settle_frames = 0;
    // A new App starts with this and at_bottom true, so false here makes an unwanted reset show up
    // when the whole conversation is compared.
    app.conversation.stick_to_bottom = false;
    app.conversation.at_bottom = false;
    app.conversation.list_offset = 1200;
    app.conversation.list_content_height = 4000;
    app.conversation.selected_message = "m12";
    app.conversation.new_below = NewBelow { app.conversation.open_chat, 2 };
}

// Takes a copy of the conversation before the session drops and compares all of it twice: after
// the reconnect alone, and again after the new history page. A difference in the second check only
// therefore points at the merging of history.
TEST(ReconnectInARoom, TheReaderKeepsTheirPlaceAndTheMarker)
{
    SessionApp s;
    in_room_with_history(s);
    ASSERT_TRUE(s.app->conversation.unread_marker);
    EXPECT_EQ(s.app->conversation.unread_marker->message_id, "m41");
    read_upwards(*s.app);
    s.app->conversation.composer_text = "half a thought";
    s.app->account.pinned_ids = { "m3" };
    auto const before = s.app->conversation;

    s.deliver(net::event::Disconnected { "timed out" });
    s.deliver(net::event::Connected {});
    // The App joins the room again by itself, once; the join made on entering was cleared from the
    // commands.
    EXPECT_EQ(s.net().messages<client::JoinRoom>().size(), 1u);
    EXPECT_EQ(s.net().requests<net::rest::LoadRoomMembers>().size(), 1u);
    EXPECT_TRUE(s.app->conversation == before) << "the reconnect itself moves nothing";

    // The service answers the join with the newest page, which holds two
    // messages written while the session was away.
    s.server(server::RoomJoinSuccess { 5, false });
    s.server(server::RoomHistory { 5, room_page(2, 50), true, read_up_to_m40 });
    // The timeline held m0 to m49 and the page brings m2 to m51. The 48 messages in common are not
    // doubled, m50 and m51 are added, and m0 and m1 stay although the page lacks them: 50 + 2 =
    // 52.
    EXPECT_EQ(s.app->account.room_messages.size(), 52u);
    EXPECT_EQ(s.app->account.room_messages.front().id, "m0");
    EXPECT_TRUE(s.app->account.pinned_ids.contains("m3"));
    EXPECT_FALSE(s.app->conversation.scroll_to_bottom);
    EXPECT_TRUE(s.app->conversation == before) << "place, marker, selection and draft stay";
}

TEST(ReconnectInARoom, AReaderAtTheEndStillFollowsIt)
{
    SessionApp s;
    in_room_with_history(s);
    // Both requests to scroll are cleared, so one found set at the end comes from the reconnect.
    // Unlike in read_upwards, stick_to_bottom and at_bottom are left alone, which is what marks
    // this reader as following the end.
    s.app->conversation.scroll_to_marker = false;
    s.app->conversation.scroll_to_bottom = false;
    s.deliver(net::event::Connected {});
    s.server(server::RoomJoinSuccess { 5, false });
    // The page holds m1 to m50, so exactly one message, m50, is new.
    s.server(server::RoomHistory { 5, room_page(1, 50), true, read_up_to_m40 });
    EXPECT_TRUE(s.app->conversation.scroll_to_bottom);
    EXPECT_EQ(s.app->conversation.unread_marker->message_id, "m41");
}

// The ways of leaving a room while its join is still unanswered.
struct MoveOn {
    char const* name;
    // A plain function pointer: the lambdas given here cannot capture and must reach everything
    // through the SessionApp.
    void (*act)(SessionApp&);
    // The chat open once act has run, which must still be the open one after the late answer.
    ChatTarget lands_in;
};

// For each way out, a draft is written after leaving and the join is answered only then. The
// answer may record the membership, but it must not open the room, change the draft or make the
// room a target for sending.
TEST(LateJoinAnswer, AfterMovingOnTheUserStaysAndNothingTypedGoesToTheRoom)
{
    for (auto c : {
             MoveOn { "a private conversation", [](SessionApp& s) { s.app->open_private_chat("db-2"); },
                 ChatTarget::private_chat("db-2") },
             MoveOn { "Escape",
                 [](SessionApp& s) {
                     // The key is down for this one call only, so nothing later in the test sees
                     // Escape pressed.
                     s.gui().escape = true;
                     s.app->handle_escape(s.gui());
                     s.gui().escape = false;
                 },
                 ChatTarget::none() },
         }) {
        SCOPED_TRACE(c.name);
        SessionApp s;
        s.app->account.rooms = { room_info(7, "Seven") };
        s.app->join_room(7, std::nullopt);
        c.act(s);
        s.app->conversation.composer_text = "for Bo only";
        s.app->conversation.attachments.push_back(memory_attachment("bo.txt"));
        s.app->conversation.reply_to = ReplyDraft { "p1", "Bo", "earlier" };
        // Copied after the draft is complete, so the comparison below covers text, attachment and
        // reply as well as the open chat.
        auto const draft = s.app->conversation;
        // Drops the JoinRoom and whatever act sent, leaving only what the late answer triggers.
        s.net().commands.clear();

        s.server(server::RoomJoinSuccess { 7, false });
        EXPECT_EQ(s.app->conversation.open_chat, c.lands_in);
        EXPECT_TRUE(s.app->conversation == draft);
        // Compared with an optional holding 7, so both no joined room and a different one pass.
        EXPECT_NE(s.app->account.joined_room, std::optional<std::int32_t>(7));
        EXPECT_EQ(s.net().messages<client::LeaveRoom>().size(), 1u) << "the session does not stay in the room";
        EXPECT_TRUE(s.app->account.rooms[0].is_member) << "the service let us in all the same";

        // Fifty messages arrive for a room the user has left, and none may be kept.
        s.server(server::RoomHistory { 7, room_page(), false, std::nullopt });
        EXPECT_TRUE(s.app->account.room_messages.empty());

        s.app->send_message();
        EXPECT_TRUE(s.net().messages<client::Chat>().empty());
        EXPECT_TRUE(s.net().messages<client::FileMessage>().empty());
        // In the private case the attachment may rightly go to Bo, so uploads are not forbidden as
        // such; only a room as their target is.
        for (auto const& upload : s.net().requests<net::rest::SendAttachments>())
            EXPECT_FALSE(std::holds_alternative<net::RoomTarget>(upload.target));
    }
}

TEST(LateJoinAnswer, AUserStillWaitingLandsInTheRoomWithItsOwnEmptyComposer)
{
    SessionApp s;
    s.app->account.rooms = { room_info(7, "Seven") };
    s.app->join_room(7, std::nullopt);
    s.app->open_private_chat("db-2");
    s.app->conversation.composer_text = "for Bo only";
    s.app->conversation.attachments.push_back(memory_attachment("bo.txt"));
    // Asking for the room again makes the user wait for it once more. That is the difference from
    // the test above, where the same answer arrives after the user has moved on for good.
    s.app->join_room(7, std::nullopt);
    s.server(server::RoomJoinSuccess { 7, false });
    EXPECT_EQ(s.app->conversation.open_chat, ChatTarget::room(7));
    EXPECT_EQ(s.app->account.joined_room, 7);
    // Bo's text and file must not come along into the room, where the next send would publish
    // them.
    EXPECT_TRUE(s.app->conversation.composer_text.empty());
    EXPECT_TRUE(s.app->conversation.attachments.empty());
}

TEST(LateJoinAnswer, TheRoomJoinedBeforeAnotherJoinDoesNotTakeThatRoomsDraft)
{
    // Room 5 is answered while room 7's join is under way; the user clicks
    // room 5 with room 7's draft in the composer.
    SessionApp s;
    s.app->account.rooms = { room_info(5, "Five"), room_info(7, "Seven") };
    s.app->join_room(5, std::nullopt);
    s.app->join_room(7, std::nullopt);
    // Room 5 is answered while the user already waits for room 7, so the text typed next is meant
    // for room 7.
    s.server(server::RoomJoinSuccess { 5, false });
    s.app->conversation.composer_text = "for room seven";
    s.app->open_room(s.app->account.rooms[0]);
    // The answers come in the opposite order to the user's last choice: room 7 is no longer wanted
    // by now, and room 5, clicked last, is the one that opens.
    s.server(server::RoomJoinSuccess { 7, false });
    s.server(server::RoomJoinSuccess { 5, false });
    EXPECT_EQ(s.app->conversation.open_chat, ChatTarget::room(5));
    EXPECT_TRUE(s.app->conversation.composer_text.empty());
}

// Big files to Bo, then a small one with a word to Cy; Bo's upload ends
// first.
TEST(UploadsInFlight, EachResultLandsInItsOwnConversation)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    // The three files leave in a single request, because send_message is called once after the
    // loop.
    for (auto name : { "one.bin", "two.bin", "three.bin" })
        s.app->conversation.attachments.push_back(memory_attachment(name, std::string(4096, 'x')));
    s.app->send_message();
    s.app->open_private_chat("db-3");
    EXPECT_EQ(s.app->uploads_in_flight(s.app->conversation.open_chat), 0u) << "Cy's composer is free";
    s.app->conversation.attachments.push_back(memory_attachment("small.txt"));
    s.app->conversation.composer_text = "hi";
    s.app->send_message();
    // The count is of files, not of sends: 3 for Bo and 1 for Cy, although only two requests exist
    // below.
    EXPECT_EQ(s.app->uploads_in_flight(ChatTarget::private_chat("db-2")), 3u);
    EXPECT_EQ(s.app->uploads_in_flight(ChatTarget::private_chat("db-3")), 1u);

    auto uploads = s.net().requests<net::rest::SendAttachments>();
    ASSERT_EQ(uploads.size(), 2u);
    // The local id ties a result to the send that caused it. It also becomes the id of the message
    // in the timeline, as the checks below show.
    auto const bo_id = *uploads[0].local_id;
    auto const cy_id = *uploads[1].local_id;
    std::vector<records::FileRef> bo_files { { 1, "one.bin", "text/plain", 4096 }, { 2, "two.bin", "text/plain", 4096 },
        { 3, "three.bin", "text/plain", 4096 } };
    records::FileRef cy_file { 4, "small.txt", "text/plain", 5 };
    // Cleared so that Bo's result, arriving while Cy's chat is open, would be caught if it asked
    // for a scroll.
    s.app->conversation.scroll_to_bottom = false;

    // Bo's result carries his own target and local id, so it must be filed under db-2 although
    // db-3 is the open chat.
    s.deliver(net::event::AttachmentsSent { bo_files, uploads[0].target, std::nullopt, std::nullopt, bo_id });
    EXPECT_EQ(status_text(*s.app), "Sent 3 files");
    ASSERT_EQ(s.app->account.private_messages["db-2"].size(), 1u);
    EXPECT_EQ(s.app->account.private_messages["db-2"][0].id, bo_id);
    EXPECT_EQ(s.app->account.private_messages["db-2"][0].files.size(), 3u);
    EXPECT_TRUE(s.app->account.private_messages["db-3"].empty());
    EXPECT_FALSE(s.app->conversation.scroll_to_bottom) << "Cy's conversation does not move";
    EXPECT_EQ(s.app->conversation_entry("db-3").last_message, "");

    // Cy's echo comes before the end of her upload, and is hers.
    s.server(server::PrivateMessageSent { "db-3", cy_id, "hi", { cy_file }, "2026-01-01T00:00:01+00:00", std::nullopt });
    ASSERT_EQ(s.app->account.private_messages["db-3"].size(), 1u);
    EXPECT_EQ(s.app->account.private_messages["db-3"][0].files, std::vector { cy_file });
    // The echo has already stored a message under cy_id. The end of the upload meets that id and
    // must not add a second copy, yet it still ends the upload.
    s.deliver(net::event::AttachmentsSent { { cy_file }, uploads[1].target, "hi", std::nullopt, cy_id });
    EXPECT_EQ(status_text(*s.app), "Sent");
    EXPECT_EQ(s.app->account.private_messages["db-3"].size(), 1u);
    EXPECT_EQ(s.app->account.private_messages["db-2"].size(), 1u);
    EXPECT_EQ(s.app->uploads_in_flight(ChatTarget::private_chat("db-2")), 0u);
    EXPECT_EQ(s.app->uploads_in_flight(ChatTarget::private_chat("db-3")), 0u);
}

// Both sends have the same target, room 5, so only the local id can tell whose files have
// finished.
TEST(UploadsInFlight, TwoRoomSendsCountTheirOwnFiles)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.app->conversation.attachments = { memory_attachment("a.txt"), memory_attachment("b.txt") };
    s.app->send_message();
    s.app->conversation.attachments = { memory_attachment("c.txt") };
    s.app->send_message();
    auto uploads = s.net().requests<net::rest::SendAttachments>();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(s.app->uploads_in_flight(ChatTarget::room(5)), 3u);
    // The second ends first.
    s.deliver(net::event::AttachmentsSent { { records::FileRef { 3, "c.txt", "text/plain", 5 } }, uploads[1].target,
        std::nullopt, std::nullopt, uploads[1].local_id });
    EXPECT_EQ(status_text(*s.app), "Sent");
    // Three files were under way and the one-file send is done, which leaves the two of the first
    // send. Ending the oldest send instead would leave 1.
    EXPECT_EQ(s.app->uploads_in_flight(ChatTarget::room(5)), 2u);
    // The result lists no files, yet the status says 2 and the count falls to 0: both numbers come
    // from what was sent, not from what the answer lists.
    s.deliver(net::event::AttachmentsSent { {}, uploads[0].target, std::nullopt, std::nullopt, uploads[0].local_id });
    EXPECT_EQ(status_text(*s.app), "Sent 2 files");
    EXPECT_EQ(s.app->uploads_in_flight(ChatTarget::room(5)), 0u);
}

// Runs two uploads to the same person and sends two failures: one without a local id, which may
// only be shown, and one naming the second upload, which ends that upload alone.
TEST(UploadsInFlight, OnlyTheUploadsOwnFailureEndsIt)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    s.app->conversation.attachments.push_back(memory_attachment("a.txt"));
    s.app->conversation.composer_text = "look";
    s.app->send_message();
    s.app->conversation.attachments.push_back(memory_attachment("b.txt"));
    s.app->send_message();
    auto uploads = s.net().requests<net::rest::SendAttachments>();
    ASSERT_EQ(uploads.size(), 2u);

    // A thumbnail that is gone says so while the uploads run.
    s.deliver(net::event::ErrorNotice { "HTTP 404" });
    EXPECT_EQ(status_text(*s.app), "HTTP 404");
    // The notice named no upload, so both are still counted.
    EXPECT_EQ(s.app->uploads_in_flight(ChatTarget::private_chat("db-2")), 2u);

    // The second upload fails on its own.
    s.deliver(net::event::ErrorNotice { "b.txt is too large", uploads[1].local_id });
    EXPECT_EQ(s.app->uploads_in_flight(ChatTarget::private_chat("db-2")), 1u);

    records::FileRef file { 1, "a.txt", "text/plain", 5 };
    s.deliver(net::event::AttachmentsSent { { file }, uploads[0].target, "look", std::nullopt, uploads[0].local_id });
    EXPECT_EQ(status_text(*s.app), "Sent");
    auto const& list = s.app->account.private_messages["db-2"];
    // One message for two sends: the upload that failed leaves nothing in the timeline.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, *uploads[0].local_id);
    EXPECT_EQ(list[0].text, "look");
    EXPECT_EQ(s.app->uploads_in_flight(ChatTarget::private_chat("db-2")), 0u);
}

TEST(SharedFiles, AnOpenSectionLoadsTheFilesOfTheRoomShownNow)
{
    struct Case {
        char const* name;
        void (*act)(SessionApp&);
    };
    // Room 5 is joined and the section opened before act runs, so each case has to move the
    // request on to room 6.
    for (auto c : {
             Case { "another room", [](SessionApp& s) { s.app->join_room(6, std::nullopt); } },
             Case { "a reconnect", [](SessionApp& s) {
                       // This case first settles in room 6 with its files already loaded, then
                       // clears the commands. The single request counted below is thus the one
                       // made by the reconnect, which must ask again even though a list is held.
                       s.app->join_room(6, std::nullopt);
                       s.server(server::RoomJoinSuccess { 6, false });
                       s.server(server::RoomHistory { 6, room_page(), false, std::nullopt });
                       s.deliver(net::event::RoomFiles { 6, { records::RoomFile {} } });
                       s.net().commands.clear();
                       s.deliver(net::event::Disconnected { "x" });
                       s.deliver(net::event::Connected {});
                   } },
         }) {
        SCOPED_TRACE(c.name);
        SessionApp s;
        s.app->account.rooms = { room_info(5, "Five"), room_info(6, "Six") };
        s.app->join_room(5, std::nullopt);
        s.app->account.files_open = true;
        s.net().commands.clear();
        c.act(s);
        auto asked = s.net().requests<net::rest::LoadRoomFiles>();
        // Exactly one request: a leftover one for room 5, or a second one for room 6, would fail
        // here.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].room_id, 6);
    }
}

TEST(SharedFiles, AClosedSectionAsksForNothing)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.app->join_room(6, std::nullopt);
    // files_open was not set, so changing rooms must not load a list that nobody is looking at.
    EXPECT_TRUE(s.net().requests<net::rest::LoadRoomFiles>().empty());
}

// Searches go out as the user types: "pl", then "plan".
TEST(HistorySearch, OnlyTheAnswerToTheCurrentQueryIsShown)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    // Sets the text and the query last sent together, standing in for the search field; no request
    // goes out from here.
    auto type = [&](std::string text) {
        s.app->account.history_search_text = text;
        s.app->account.history_search_sent = text;
    };
    type("pl");
    type("plan");
    s.deliver(net::event::HistorySearchResults { 5, "plan", { chat_entry("h1", "db-2", "the plan") } });
    // The answer to the shorter query comes last and holds two hits, so letting it replace the
    // newer one would show at once.
    s.deliver(net::event::HistorySearchResults { 5, "pl", { chat_entry("h2", "db-2", "plums"),
                                                              chat_entry("h3", "db-2", "please") } });
    EXPECT_EQ(ids_of(s.app->account.history_search_results), std::vector<std::string> { "h1" });
    EXPECT_EQ(s.app->account.history_search_shown, "plan");

    // Backspaced to one character: the query last sent is still "plan", and
    // its answer is still the one to show when the text comes back.
    s.app->account.history_search_text = "p";
    s.deliver(net::event::HistorySearchResults { 5, "plan", { chat_entry("h4", "db-2", "the new plan") } });
    EXPECT_EQ(ids_of(s.app->account.history_search_results), std::vector<std::string> { "h4" });
    EXPECT_EQ(s.app->account.history_search_shown, "plan");
}

// "plan" searched in room 5, then the user moves to room 6: nothing has
// been asked there, so the same words are sent again and an answer for
// room 6 that nobody asked for is not shown.
TEST(HistorySearch, ASearchBelongsToTheRoomItWasSentIn)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.app->account.history_search_text = "plan";
    s.app->account.history_search_sent = "plan";
    s.app->join_room(6, std::nullopt);
    EXPECT_EQ(s.app->account.history_search_sent, "") << "the field asks room 6 when \"plan\" is typed there";
    // Joining room 6 emptied the query last sent, so "plan" no longer matches it, even though the
    // answer names the room now open.
    s.deliver(net::event::HistorySearchResults { 6, "plan", { chat_entry("h1", "db-2", "the plan") } });
    EXPECT_TRUE(s.app->account.history_search_results.empty());
    EXPECT_EQ(s.app->account.history_search_shown, "");
}

TEST(RoomDirectorySearch, AStaleAnswerDoesNotReplaceTheCurrentOne)
{
    SessionApp s;
    double now = 1.0;
    // Asks twice, 0.3 seconds apart on a clock the test supplies: the first call notices the new
    // text, the second comes late enough to send the request. The captured time keeps growing from
    // one use to the next.
    auto type = [&](std::string text) {
        s.app->account.room_filter = std::move(text);
        s.app->room_search_results(now);
        now += 0.3;
        s.app->room_search_results(now);
    };
    type("ab");
    type("abc");
    auto asked = s.net().requests<net::rest::SearchRooms>();
    // One request for each text, although room_search_results was called four times.
    ASSERT_EQ(asked.size(), 2u);
    s.deliver(net::event::RoomSearchResults { "abc", { room_info(12, "abc club") } });
    s.deliver(net::event::RoomSearchResults { "ab", { room_info(11, "ab"), room_info(12, "abc club") } });
    auto shown = s.app->room_search_results(now);
    ASSERT_TRUE(shown);
    // The stale answer has two rooms and the current one has one, so the size alone tells which is
    // shown.
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ((*shown)[0].id, 12);

    // Back to "ab": asked again, and its answer shown once it comes.
    type("ab");
    EXPECT_EQ(s.net().requests<net::rest::SearchRooms>().size(), 3u);
    // No result yet: the earlier answer to "ab" was dropped when it came, not kept for a return to
    // that text.
    EXPECT_FALSE(s.app->room_search_results(now));
    s.deliver(net::event::RoomSearchResults { "ab", { room_info(11, "ab") } });
    shown = s.app->room_search_results(now);
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)[0].id, 11);
}

// Gives the stamp of the latest request of one kind, which a test hands back with the answer to
// say which request it belongs to. An empty list is reported with EXPECT, since ASSERT cannot be
// used in a function that returns a value, and 0 is returned so that back() is not called on
// nothing.
template<typename Request>
std::uint64_t last_asked(SessionApp& s)
{
    auto asked = s.net().requests<Request>();
    EXPECT_FALSE(asked.empty());
    return asked.empty() ? 0 : asked.back().asked;
}

// The total counts one for each room and each private conversation. Members of a braced list are
// evaluated from left to right, so both sizes are read before the vectors are moved away; the
// total must stay first.
records::Summary summary(std::vector<std::int32_t> rooms, std::vector<std::string> dms)
{
    return { static_cast<std::uint32_t>(rooms.size() + dms.size()), std::move(rooms), std::move(dms) };
}

// Looks the person up without adding an entry. A result of 0 means either nothing unread or no
// conversation at all.
std::uint32_t unread_of(App& app, std::string const& key)
{
    for (auto const& entry : app.account.conversations)
        if (entry.peer_id == key)
            return entry.unread_count;
    return 0;
}

TEST(UnreadSummary, ASummaryNeverLowersACountRaisedAfterItWasAskedFor)
{
    SessionApp s;
    s.app->account.rooms = { room_info(3, "Three") };
    s.deliver(net::event::Disconnected { "x" });
    s.deliver(net::event::Connected {});
    // Reconnecting asks for the unread summary. This stamp places the request before the message
    // and the room activity that follow.
    auto const first = last_asked<net::rest::LoadUnread>(s);

    // While the summary is on its way: a message from Bo, activity in room 3.
    s.server(server::UserPrivateMessage { "db-2", "p1", "hello", "2026-01-01T10:00:00+00:00", std::nullopt });
    s.server(server::RoomActivity { 3 });
    ASSERT_EQ(unread_of(*s.app, "db-2"), 1u);
    // The summary claims that nothing is unread, but it was asked for before p1 and the activity
    // in room 3, so neither may be cleared by it.
    s.deliver(net::event::UnreadCounts { summary({}, {}), first });
    EXPECT_EQ(unread_of(*s.app, "db-2"), 1u);
    EXPECT_TRUE(s.app->account.rooms[0].unread);
    s.app->update_title(s.gui());
    // One unread message from Bo and one unread room make the 2.
    EXPECT_EQ(s.app->window_title, "Moravine (2)");

    // A summary asked for after both, saying they were read elsewhere, is
    // the newer word.
    s.deliver(net::event::Connected {});
    auto const second = last_asked<net::rest::LoadUnread>(s);
    // The same empty summary now clears both, because its request was made after they were raised.
    // Only the stamp differs from the first delivery.
    s.deliver(net::event::UnreadCounts { summary({}, {}), second });
    EXPECT_EQ(unread_of(*s.app, "db-2"), 0u);
    EXPECT_FALSE(s.app->account.rooms[0].unread);

    // And an older one coming last changes nothing.
    s.server(server::UserPrivateMessage { "db-2", "p2", "again", "2026-01-01T10:01:00+00:00", std::nullopt });
    // The old stamp comes back with different content: it would mark room 3 unread and clear Bo's
    // new message p2, and both are refused.
    s.deliver(net::event::UnreadCounts { summary({ 3 }, {}), first });
    EXPECT_EQ(unread_of(*s.app, "db-2"), 1u);
    EXPECT_FALSE(s.app->account.rooms[0].unread);
}

TEST(UnreadSummary, ARoomListAnsweredOutOfOrderKeepsWhatChangedSince)
{
    SessionApp s;
    // Makes versions of the same room 3 that differ only in membership and unread mark, the two
    // values a late list could wrongly set back.
    auto listed = [](bool member, bool unread) {
        auto room = room_info(3, "Three");
        room.is_member = member;
        room.unread = unread;
        return room;
    };
    s.deliver(net::event::RoomList { { listed(false, false) } });
    // The notice makes the App ask for the list again, and the stamp of that request is read on
    // the next line.
    s.server(server::RoomsChanged {});
    auto const older = last_asked<net::rest::LoadRooms>(s);
    // Joined and then written to while the list is on its way.
    s.app->join_room(3, std::nullopt);
    s.server(server::RoomJoinSuccess { 3, false });
    // Opening Bo's chat takes room 3 off the screen, so the activity that follows marks it as
    // unread.
    s.app->open_private_chat("db-2");
    s.server(server::RoomActivity { 3 });
    s.server(server::RoomsChanged {});
    auto const newer = last_asked<net::rest::LoadRooms>(s);

    // This list was asked for before the join and the activity and denies both. It may be taken,
    // but not for those two values.
    s.deliver(net::event::RoomList { { listed(false, false) }, older });
    EXPECT_TRUE(s.app->account.rooms[0].is_member);
    EXPECT_TRUE(s.app->account.rooms[0].unread);

    // The changed name shows which list was applied last, since membership alone would also
    // survive through the rule checked above.
    auto renamed = listed(true, true);
    renamed.name = "Three, renamed";
    s.deliver(net::event::RoomList { { renamed }, newer });
    s.deliver(net::event::RoomList { { listed(false, false) }, older });
    EXPECT_EQ(s.app->account.rooms[0].name, "Three, renamed") << "the older list came last and is dropped";
    EXPECT_TRUE(s.app->account.rooms[0].is_member);
}

TEST(LateAnswers, OnlyTheirOwnConversationTakesThem)
{
    // Room 5 is joined; room 6 is opened; room 5's members come late.
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.server(server::RoomJoinSuccess { 5, false });
    s.app->join_room(6, std::nullopt);
    s.deliver(net::event::RoomMembers { 5, { records::MemberInfo { 2, "Bo" } } });
    // Room 5 is still the last one whose join was answered, but the user has gone on to room 6, so
    // its members must not appear there.
    EXPECT_TRUE(s.app->account.room_members.empty());
    s.deliver(net::event::RoomMembers { 6, { records::MemberInfo { 3, "Cy" } } });
    ASSERT_EQ(s.app->account.room_members.size(), 1u);
    EXPECT_EQ(s.app->account.room_members[0].name, "Cy");

    // Reading upwards in Bo's conversation while Cy's history, a call with
    // Cy and an upload to Cy end.
    s.app->open_private_chat("db-3");
    s.app->conversation.attachments.push_back(memory_attachment("c.txt"));
    s.app->send_message();
    // Copied now, because its target and local id are needed for the result delivered much later.
    auto upload = s.net().requests<net::rest::SendAttachments>().back();
    s.app->open_private_chat("db-2");
    s.server(server::PrivateHistory { "db-2", { pm_entry("b1", "db-2", "db-1", "hi") }, true, false });
    // Bo's own history has just loaded; clearing the request to scroll stands for a reader who has
    // moved up. Each delivery for Cy below must leave it cleared.
    s.app->conversation.scroll_to_bottom = false;

    s.server(server::PrivateHistory { "db-3", { pm_entry("c1", "db-3", "db-1", "yo") }, true, false });
    EXPECT_FALSE(s.app->conversation.scroll_to_bottom) << "history of another conversation";
    auto call = pm_entry("call1", "db-1", "db-3", "Voice call");
    call.msg_type = "call";
    s.server(server::CallLogged { call });
    EXPECT_FALSE(s.app->conversation.scroll_to_bottom) << "a call in another conversation";
    s.deliver(net::event::AttachmentsSent { { records::FileRef { 9, "c.txt", "text/plain", 5 } }, upload.target,
        std::nullopt, std::nullopt, upload.local_id });
    EXPECT_FALSE(s.app->conversation.scroll_to_bottom) << "an upload to another conversation";

    // The counter-check: the flag does change when the history is for the open chat, so the false
    // results above were not simply a flag that never moves.
    s.server(server::PrivateHistory { "db-2", { pm_entry("b1", "db-2", "db-1", "hi") }, true, false });
    EXPECT_TRUE(s.app->conversation.scroll_to_bottom) << "its own history still scrolls";
}

}
}
