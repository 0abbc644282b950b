/*
 * Feeds server messages into a session with a fake desktop, window and network, then checks what
 * the user would notice: sounds, toasts, attention requests, unread counts and the stored
 * messages. Private messages go through the mute check, replay detection by message id, the
 * conversation entry and finally the decision to notify. Room messages and incoming calls follow
 * their own rules. The tests count exact numbers of toasts and blips, so a fresh SessionApp is
 * made for each test or table case.
 */
#include "session_helpers.h"

namespace app::testing {
namespace {

namespace server = protocol::server;

// Delivers one text message as if the service had sent it. Leaving out the time sends none, and
// the app then has to supply its own.
void private_text(SessionApp& s, std::string from, std::string id, std::string text,
    std::optional<std::string> ts = std::nullopt)
{
    s.server(server::UserPrivateMessage { std::move(from), std::move(id), std::move(text), std::move(ts), std::nullopt });
}

TEST(PrivateMessageArrival, AMutedSenderLeavesNoTrace)
{
    SessionApp s;
    // The mute is in place before the message arrives, and it stops everything: no sound, no
    // toast, and not even an empty conversation entry or message list.
    s.app->account.muted_users.insert("db-2");
    private_text(s, "db-2", "p1", "hi");
    EXPECT_EQ(s.calls->blips, 0);
    EXPECT_TRUE(s.app->account.conversations.empty());
    EXPECT_TRUE(s.app->account.private_messages.empty());
    EXPECT_TRUE(s.desktop().toasts.empty());
}

TEST(PrivateMessageArrival, ReadingTheConversationMarksItReadWithoutANotification)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    // Opening the chat already sends a MarkPrivateRead. Clearing the commands makes the single one
    // counted below come from the message's arrival.
    s.net().commands.clear();
    private_text(s, "db-2", "p1", "hi", "2026-01-01T08:00:00+00:00");
    // The sound still plays for a conversation being read; what falls away is the toast and the
    // unread count.
    EXPECT_EQ(s.calls->blips, 1);
    EXPECT_TRUE(s.desktop().toasts.empty());
    EXPECT_EQ(s.app->conversation_entry("db-2").unread_count, 0u);
    auto reads = s.net().messages<protocol::client::MarkPrivateRead>();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].peer_id, "db-2");
    EXPECT_TRUE(s.app->conversation.scroll_to_bottom);
    auto const& message = s.app->account.private_messages.at("db-2").back();
    EXPECT_EQ(message.ts, "2026-01-01T08:00:00+00:00");
    EXPECT_FALSE(message.mine);
}

TEST(PrivateMessageArrival, OtherwiseCountedAndNotified)
{
    struct Case {
        bool open;
        bool hidden;
        bool focused;
    };
    // Each case breaks one condition for counting a message as read at once. The first has the
    // chat open and focused but the window hidden, the second has it open but unfocused, and the
    // third is focused with no chat open. All three must give the same result.
    for (auto c : { Case { true, true, true }, Case { true, false, false }, Case { false, false, true } }) {
        SessionApp s;
        if (c.open)
            s.app->open_private_chat("db-2");
        s.app->window_hidden = c.hidden;
        s.gui().focused = c.focused;
        private_text(s, "db-2", "p1", "hi");
        // The first message of an account names the conversation "Loading..."
        // until the account's record arrives.
        ASSERT_EQ(s.desktop().toasts.size(), 1u);
        EXPECT_EQ(s.desktop().toasts[0].title, "Loading...");
        EXPECT_EQ(s.desktop().toasts[0].body, "hi");
        EXPECT_EQ(s.app->conversation_entry("db-2").unread_count, 1u);
        EXPECT_EQ(s.gui().attention_requests.back(), Attention::Informational);
        EXPECT_EQ(s.calls->blips, 1);
    }
}

// After a reconnect the service may send a message again: the bubble shown
// is updated, and nothing rings, counts or notifies twice.
TEST(PrivateMessageArrival, AReplayedIdUpdatesTheShownMessage)
{
    SessionApp s;
    s.gui().focused = false;
    private_text(s, "db-2", "p1", "first", "2026-01-01T08:00:00+00:00");
    private_text(s, "db-2", "p2", "second");
    records::FileRef file { 3, "report.pdf", "application/pdf", 10 };
    // The replay comes as another kind of message, a file instead of a text, and is still matched
    // to p1 by its id. Text and files are taken from it, while the time stays at 08:00 although
    // the replay says 09:00, so the bubble keeps its time.
    s.server(server::UserPrivateFile { "db-2", "p1", { file }, "first, with the file", "2026-01-01T09:00:00+00:00",
        std::nullopt });
    auto const& list = s.app->account.private_messages.at("db-2");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, "p1");
    EXPECT_EQ(list[0].text, "first, with the file");
    EXPECT_EQ(list[0].files.size(), 1u);
    EXPECT_EQ(list[0].ts, "2026-01-01T08:00:00+00:00");
    // Two distinct messages give two sounds, two toasts and two unread; the third delivery adds to
    // none of them.
    EXPECT_EQ(s.calls->blips, 2);
    EXPECT_EQ(s.desktop().toasts.size(), 2u);
    EXPECT_EQ(s.app->conversation_entry("db-2").unread_count, 2u);

    // An edit or deletion seen since is not undone by the replay.
    s.server(server::PrivateMessageEdited { "db-2", "p2", "second, edited" });
    private_text(s, "db-2", "p2", "second");
    EXPECT_EQ(list[1].text, "second, edited");
    // Another peer's message with the same id is that peer's own.
    private_text(s, "db-3", "p1", "other");
    EXPECT_EQ(s.app->account.private_messages.at("db-3").size(), 1u);
    // Without an id nothing is taken for a replay.
    private_text(s, "db-2", "", "a");
    private_text(s, "db-2", "", "b");
    // The list held p1 and p2; the replay of p2 added nothing and the two messages without an id
    // added one each, which makes four.
    EXPECT_EQ(list.size(), 4u);
}

TEST(PrivateMessageArrival, FilesWithoutTextAndLongTexts)
{
    SessionApp s;
    s.gui().focused = false;
    records::FileRef file { 3, "report.pdf", "application/pdf", 10 };
    // The text is a single blank, which counts as no text. The toast then uses a fixed phrase,
    // while the conversation list shows the file's name.
    s.server(server::UserPrivateFile { "guest", "p1", { file }, " ", std::nullopt, std::nullopt });
    ASSERT_EQ(s.desktop().toasts.size(), 1u);
    EXPECT_EQ(s.desktop().toasts[0].title, "Guest");
    EXPECT_EQ(s.desktop().toasts[0].body, "Sent an attachment");
    EXPECT_EQ(s.app->conversation_entry("guest").last_message, "report.pdf");
    // No time from the service: now, in UTC.
    EXPECT_EQ(s.app->account.private_messages.at("guest")[0].ts, "2026-01-01T00:00:00+00:00");

    std::string long_text;
    // Each round appends one character of two bytes, giving 150 characters in 300 bytes. A cut
    // counted in bytes would show up in the size checked below.
    for (int i = 0; i < 150; ++i)
        long_text += "\xC3\xA9";
    private_text(s, "guest", "p2", long_text);
    // The toast keeps 140 characters, here 140 · 2 = 280 bytes, so no character is split. The
    // stored message keeps its full text.
    EXPECT_EQ(s.desktop().toasts[1].body.size(), 280u);
    EXPECT_EQ(s.app->account.private_messages.at("guest")[1].text, long_text);

    // The body is cut before it is judged: nothing but blanks in the first
    // 140 characters says nothing.
    private_text(s, "guest", "p3", std::string(140, ' ') + "late words");
    EXPECT_EQ(s.desktop().toasts[2].body, "Sent an attachment");
}

TEST(PrivateMessageArrival, TheListIsSortedNewestFirst)
{
    SessionApp s;
    private_text(s, "db-2", "p1", "a", "2026-01-01T08:00:00+00:00");
    private_text(s, "db-3", "p2", "b", "2026-01-01T09:00:00+00:00");
    // This message at 10:00 puts db-2 back ahead of db-3, whose latest is from 09:00. It joins the
    // existing entry, so there are still two conversations and db-2 has two unread.
    private_text(s, "db-2", "p3", "c", "2026-01-01T10:00:00+00:00");
    ASSERT_EQ(s.app->account.conversations.size(), 2u);
    EXPECT_EQ(s.app->account.conversations[0].peer_id, "db-2");
    EXPECT_EQ(s.app->account.conversations[0].unread_count, 2u);
    EXPECT_EQ(s.app->account.conversations[0].last_message, "c");
}

TEST(RoomMessageNotification, RulesInOrder)
{
    struct Case {
        char const* name;
        char const* sender;
        bool hidden;
        bool focused;
        bool room_open;
        bool toast;
    };
    // The "own" and "other app" cases differ in nothing but the sender, so the sender alone stops
    // the first toast. "hidden" shows that a hidden window notifies even while it reports focus,
    // and "no room open" that an unfocused window is not enough by itself.
    for (auto c : { Case { "own", "db-1", true, false, true, false }, Case { "focused", "db-2", false, true, true, false },
             Case { "hidden", "db-2", true, true, true, true }, Case { "other app", "db-2", false, false, true, true },
             Case { "no room open", "db-2", false, false, false, false } }) {
        SessionApp s;
        if (c.room_open)
            s.app->join_room(9, std::nullopt);
        s.app->window_hidden = c.hidden;
        s.gui().focused = c.focused;
        s.app->notify_room_message(s.gui(), c.sender, "Bo", "hello");
        ASSERT_EQ(s.desktop().toasts.size(), c.toast ? 1u : 0u) << c.name;
        if (c.toast) {
            // The room is not in the list: its number stands in.
            EXPECT_EQ(s.desktop().toasts[0].title, "Room 9");
            EXPECT_EQ(s.desktop().toasts[0].body, "Bo: hello");
            EXPECT_EQ(s.gui().attention_requests.back(), Attention::Informational);
        }
    }
}

TEST(IncomingCallNotification, BringsAHiddenWindowForward)
{
    SessionApp s;
    s.app->window_hidden = true;
    // The conversation already has a name for this peer, and it wins over the "Bob (caller)" sent
    // with the call. The photo still comes from the call, since the entry has none.
    s.app->conversation_entry("db-2").peer_name = "Bo";
    s.server(server::CallIncoming { "c-1", { "db-2", "Bob (caller)", "p.png" } });
    ASSERT_TRUE(s.app->call);
    EXPECT_EQ(s.app->call->peer_name, "Bo");
    EXPECT_EQ(s.app->call->peer_photo, "p.png");
    EXPECT_EQ(s.gui().attention_requests.back(), Attention::Critical);
    ASSERT_EQ(s.desktop().toasts.size(), 1u);
    EXPECT_EQ(s.desktop().toasts[0].title, "Bo");
    // The window's state is read after a frame has run; the toast and the critical attention
    // request are there before it.
    s.frame();
    EXPECT_FALSE(s.app->window_hidden);
}

TEST(IncomingCallNotification, UnknownCallersAreNamedByTheirRecord)
{
    SessionApp s;
    // The same person is known as a room member under id 2. The name sent with the call wins over
    // the member's "Bo", but the call has no photo, so the member's is used.
    s.app->account.room_members = { records::MemberInfo { 2, "Bo", std::nullopt, std::string("member.png") } };
    s.server(server::CallIncoming { "c-1", { "db-2", "Bo Caller", std::nullopt } });
    EXPECT_EQ(s.app->call->peer_name, "Bo Caller");
    EXPECT_EQ(s.app->call->peer_photo, "member.png");
}

}
}
