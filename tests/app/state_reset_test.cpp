/*
 * Checks what signing out and switching conversations leave behind. Each test dirties a
 * SessionApp, makes the transition and then compares. After a sign-out the yardstick is a
 * default-constructed state; after a switch it is a second app that opened the target directly.
 * Some things are meant to outlive the transition, such as the typed login or an upload under way,
 * and are checked for that.
 */
#include "filled_account.h"
#include "session_helpers.h"

namespace app::testing {
namespace {

// Leaves something in the corners of the open conversation: drafts, marks,
// a pending jump, the mention box and the message list's scroll state.
void fill_conversation(App& app)
{
    // The unread marker and the count of new messages below are tied to the chat that is open now,
    // so the conversation to be dirtied has to be open before this runs.
    auto& c = app.conversation;
    c.composer_text = "half a thought";
    c.attachments.push_back({ nullptr, net::MemorySource { "a.txt", "text/plain", "bytes" } });
    c.reply_to = ReplyDraft { "m1", "Bo", "secret plans" };
    c.editing = EditDraft { "m0", "fixed" };
    c.selected_message = "m1";
    c.reaction_picker_for = "m1";
    c.reaction_anchor = Rect { 1, 2, 3, 4 };
    c.unread_marker = UnreadMarker { c.open_chat, "m1" };
    c.new_below = NewBelow { c.open_chat, 3 };
    // Goes through the app instead of setting a field. The scroll and highlight values are
    // assigned afterwards, so they win over anything the jump itself puts there.
    app.jump_to_message("m1");
    c.stick_to_bottom = false;
    c.scroll_anchor = { 400, 20 };
    c.pending_scroll_offset = 12.0f;
    c.list_offset = 300;
    c.highlight = "m1";
    c.highlight_until = 9.0;
    c.focus_composer = true;
    c.mention_box = std::vector<MentionCandidate> { { "db-2", "Bo", "member", std::nullopt } };
    c.mention_at = 4;
}

TEST(SignOut, NothingOfTheAccountOrItsConversationSurvives)
{
    SessionApp s;
    auto& app = *s.app;
    fill_account_state(s);
    fill_conversation(app);
    app.open_settings_page();
    app.account.room_search.pending_query = "fi";
    app.account.emoji_picker_open = true;
    app.account.emoji_scroll_to = 40;
    app.account.pending_uploads = { { ChatTarget::room(5), 2 } };
    app.account.thumbnails[9] = nullptr;
    app.account.messaged_peers.insert("db-2");
    app.start_call("db-2", s.gui());
    // Dereferences the call, so it must exist by now; its own id is sent back so that the
    // acceptance names this call.
    s.server(protocol::server::CallAccepted { app.call->call_id });
    // What outlives the account.
    app.sign_in_login = "ann@example.test";
    app.pictures["db-2"] = nullptr;
    app.home_tab = HomeTab::Contacts;
    auto counter = app.local_message_counter;
    // Guards the test itself: had the filling left either group at its defaults, the comparisons
    // after the sign-out would pass without proving anything.
    ASSERT_FALSE(app.account == AccountState {});
    ASSERT_FALSE(app.conversation == ConversationState {});

    app.sign_out();
    // What the old session still says on its way down changes nothing.
    s.server(protocol::server::UserChat { "db-2", "late", "late", std::nullopt });
    s.deliver(net::event::RoomList { { room_info(6, "Late room") } });
    // Moving the clock on and running a frame gives timed work left from the session a chance to
    // show up before the comparison.
    s.clock().advance(std::chrono::seconds(2));
    s.frame();

    // Compared as a whole, so a field added to either group is covered
    // without being named here.
    EXPECT_TRUE(app.account == AccountState {});
    EXPECT_TRUE(app.conversation == ConversationState {});
    EXPECT_FALSE(app.call);
    EXPECT_EQ(app.sign_in_login, "ann@example.test");
    EXPECT_TRUE(app.pictures.contains("db-2"));
    EXPECT_EQ(app.home_tab, HomeTab::Contacts);
    // The counter may go on but must not start over: from 7, a later 7 or 8 passes and 0 fails.
    EXPECT_GE(app.local_message_counter, counter);
}

// Opens the target the way the home lists do.
void open(App& app, ChatTarget const& target)
{
    // A target with neither a room nor a peer opens nothing.
    if (auto room = target.room_id())
        app.join_room(*room, std::nullopt);
    else if (auto const* peer = target.peer_key())
        app.open_private_chat(*peer);
}

TEST(OpenConversation, StartsAsIfNothingElseHadBeenOpen)
{
    struct Case {
        char const* name;
        ChatTarget from;
        ChatTarget to;
    };
    // Every pair names two different chats, so the second open is a real switch and not a
    // reopening of the same one.
    std::vector<Case> const cases {
        { "room to room", ChatTarget::room(5), ChatTarget::room(6) },
        { "room to private", ChatTarget::room(5), ChatTarget::private_chat("db-2") },
        { "private to room", ChatTarget::private_chat("db-3"), ChatTarget::room(6) },
        { "private to private", ChatTarget::private_chat("db-3"), ChatTarget::private_chat("db-2") },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SessionApp busy;
        open(*busy.app, c.from);
        // A joined room also gets its join answer, history, a pinned message and a search text.
        // The literal 5 matches the one room used as a starting point above, so a case starting
        // from another room needs these messages changed too.
        if (c.from.room_id()) {
            busy.server(protocol::server::RoomJoinSuccess { 5, false });
            busy.server(protocol::server::RoomHistory { 5, { chat_entry("m1", "db-2", "old") }, true, std::nullopt });
            busy.app->account.pinned_ids.insert("m1");
            busy.app->account.history_search_text = "old";
        }
        fill_conversation(*busy.app);
        open(*busy.app, c.to);

        // Opens the same target with nothing before it, so any difference from the busy app is a
        // leftover of the first conversation.
        SessionApp fresh;
        open(*fresh.app, c.to);

        EXPECT_TRUE(busy.app->conversation == fresh.app->conversation);
        if (c.to.room_id()) {
            // The casts to a reference narrow the comparison to the JoinedRoomContent part of the
            // account, without copying it; the rest of the account is not compared.
            EXPECT_TRUE(static_cast<JoinedRoomContent const&>(busy.app->account)
                == static_cast<JoinedRoomContent const&>(fresh.app->account));
        }
    }
}

TEST(OpenConversation, AnUploadInFlightStillSendsAfterTheSwitch)
{
    SessionApp s;
    auto& app = *s.app;
    app.open_private_chat("db-3");
    // Takes its target from open_chat while db-3 is open, so the upload belongs to db-3. After the
    // switch to db-2 it must still be found under that target, not under the chat now open.
    app.account.pending_uploads = { { app.conversation.open_chat, 1, "see file", std::nullopt, "d-1" } };
    app.open_private_chat("db-2");
    EXPECT_EQ(app.uploads_in_flight(ChatTarget::private_chat("db-3")), 1u);
}

}
}
