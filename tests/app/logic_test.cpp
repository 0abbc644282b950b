/*
 * Runs the app one frame at a time against fake services and checks what the frame changed in the
 * app's state and what it sent to the window, the network and the desktop. A test sets inputs on
 * the fakes, such as focus, theme, a close request or queued events, runs a frame and reads back
 * the recorded commands. Those records build up from frame to frame, so tests clear them first or
 * compare running totals. Several tests run a second, unchanged frame to show that an effect
 * follows a change and is not repeated. The Escape tests at the end pin down the order in which
 * open layers close.
 */
#include "session_helpers.h"

#include <filesystem>
#include <fstream>

namespace app::testing {
namespace {

namespace client = protocol::client;

// Totals the viewport commands of one kind recorded so far, not those of the last frame. A frame
// that sends nothing new leaves the number as it was, which is how the tests below show that
// nothing was repeated.
template<typename T>
std::size_t count_commands(FakeGui const& gui)
{
    return std::count_if(gui.viewport_commands.begin(), gui.viewport_commands.end(),
        [](auto const& c) { return std::holds_alternative<T>(c); });
}

// The token arrives late here. The first frame finds nothing, so the app stays in its restoring
// state and sends no command. The frame after the token arrives turns it into one SignInWithToken
// with the base URL of the stored config.
TEST(FrameStoredToken, WaitsThenSignsInWithTheConfiguredOrigin)
{
    Harness harness;
    harness.desktop->stored_config.base_url = "https://chat.test";
    harness.desktop->token_arrives_at_once = false;
    auto app = App::create(harness.services());
    app->logic(*harness.gui);
    EXPECT_TRUE(app->account.restoring_session);
    EXPECT_TRUE(harness.net->commands.empty());

    harness.desktop->token_sender->send(std::string("stored"));
    app->logic(*harness.gui);
    auto sent = harness.net->sent<net::command::SignInWithToken>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].base_url, "https://chat.test");
    EXPECT_EQ(sent[0].token, "stored");
    // Still waiting for the network's answer.
    EXPECT_TRUE(app->account.restoring_session && app->account.auth_busy);
    // The pending load is let go once its token has been taken, so later frames have nothing left
    // to poll.
    EXPECT_FALSE(app->stored_token);
}

// The wait can end without a token in two ways: the loader answers with nullopt, or its sender is
// destroyed without answering. Both must clear the restoring and busy flags, or the user would
// wait for an answer that cannot come.
TEST(FrameStoredToken, NoTokenOrAVanishedLoaderShowsTheSignInPage)
{
    for (bool vanished : { false, true }) {
        Harness harness;
        harness.desktop->token_arrives_at_once = false;
        auto app = App::create(harness.services());
        if (vanished)
            harness.desktop->token_sender.reset();
        else
            harness.desktop->token_sender->send(std::nullopt);
        app->logic(*harness.gui);
        EXPECT_FALSE(app->account.restoring_session || app->account.auth_busy) << vanished;
        EXPECT_FALSE(app->stored_token);
        EXPECT_TRUE(harness.net->commands.empty());
    }
}

TEST(FrameTheme, SystemThemeFollowsTheDesktop)
{
    SessionApp s;
    s.app->theme = "system";
    // Starts at a value other than the 1 expected for the light theme, so the check below shows
    // that the frame itself changed it.
    s.gui().palette = 0;
    s.gui().os_theme = SystemTheme::Light;
    s.frame();
    EXPECT_EQ(s.gui().palette, 1);
    EXPECT_EQ(s.harness.journal->matching("apply_visuals").size(), 1u);
    s.frame();
    EXPECT_EQ(s.harness.journal->matching("apply_visuals").size(), 1u);
    // A theme chosen by name does not follow the desktop: the switch to dark leaves the palette at
    // 1.
    s.app->theme = "midnight";
    s.gui().os_theme = SystemTheme::Dark;
    s.frame();
    EXPECT_EQ(s.gui().palette, 1);
}

TEST(FrameFocus, RegainingFocusRefreshesUnreadAndReadsTheOpenConversation)
{
    SessionApp s;
    s.app->open_private_chat("db-2");
    s.frame();
    s.net().commands.clear();
    // Regaining focus is a change between two frames, so a frame has to see the window unfocused
    // before focus comes back.
    s.gui().focused = false;
    s.frame();
    // These messages become unread while the window is unfocused. Coming back to the open
    // conversation marks them read with a single MarkPrivateRead.
    s.app->conversation_entry("db-2").unread_count = 2;
    s.gui().focused = true;
    s.frame();
    EXPECT_EQ(s.net().requests<net::rest::LoadUnread>().size(), 1u);
    EXPECT_EQ(s.net().messages<client::MarkPrivateRead>().size(), 1u);
    s.frame();
    EXPECT_EQ(s.net().requests<net::rest::LoadUnread>().size(), 1u);
}

TEST(FramePresence, SentOnChangeOnlyWhileConnected)
{
    SessionApp s;
    s.frame();
    s.frame();
    // Reads the sent messages afresh at each call, so the counts are totals since the session
    // began.
    auto presences = [&] { return s.net().messages<client::Presence>(); };
    ASSERT_EQ(presences().size(), 1u);
    EXPECT_TRUE(presences()[0].active);
    EXPECT_FALSE(presences()[0].ttl_secs);

    // Hiding the window makes the user inactive. Two frames run, but one message goes out, because
    // the second frame sees no change.
    s.app->window_hidden = true;
    s.frame();
    s.frame();
    ASSERT_EQ(presences().size(), 2u);
    EXPECT_FALSE(presences()[1].active);

    s.deliver(net::event::Disconnected { "x" });
    // The window becomes visible again while there is no connection. The change is not sent, so
    // the total stays at 2.
    s.app->window_hidden = false;
    s.frame();
    EXPECT_EQ(presences().size(), 2u);
    // A new session hears it again.
    s.deliver(net::event::Connected {});
    s.frame();
    EXPECT_EQ(presences().size(), 3u);
}

TEST(FrameTitle, CountsUnreadConversationsAndRooms)
{
    SessionApp s;
    s.frame();
    auto title = [&] {
        // Searched from the back because earlier titles stay in the list and the newest one is
        // wanted.
        for (auto it = s.gui().viewport_commands.rbegin(); it != s.gui().viewport_commands.rend(); ++it) {
            if (auto const* t = std::get_if<viewport::Title>(&*it))
                return t->text;
        }
        return std::string();
    };
    EXPECT_EQ(title(), "Moravine");
    // The title counts conversations and rooms, not messages: two conversations (4 and 1 unread)
    // and one unread room give 3, not 6.
    s.app->conversation_entry("db-2").unread_count = 4;
    s.app->conversation_entry("db-3").unread_count = 1;
    s.app->account.rooms = { room_info(1, "One") };
    s.app->account.rooms[0].unread = true;
    s.frame();
    EXPECT_EQ(title(), "Moravine (3)");
    // A title is sent when its text changes, so a frame with the same counts adds no command.
    auto titles = count_commands<viewport::Title>(s.gui());
    s.frame();
    EXPECT_EQ(count_commands<viewport::Title>(s.gui()), titles);
    s.app->account.conversations.clear();
    s.app->account.rooms.clear();
    s.frame();
    EXPECT_EQ(title(), "Moravine");
}

TEST(FrameWindow, CloseHidesToTheTrayAndQuitCloses)
{
    SessionApp s;
    s.app->config.close_to_tray = true;
    s.gui().close_request = true;
    s.frame();
    // Lowered again so that the request stands for one click and does not act on the next frame.
    s.gui().close_request = false;
    EXPECT_TRUE(s.app->window_hidden);
    EXPECT_EQ(count_commands<viewport::CancelClose>(s.gui()), 1u);
    // With the window hidden, the frame asks for another one 250 ms later. Frames are what read
    // the tray's queue, so they have to keep coming.
    EXPECT_EQ(s.gui().delayed_repaints.back(), std::chrono::milliseconds(250));

    // Both tray actions are taken in the same frame, unlike the show requests tested below, so
    // Quit takes effect even with Show ahead of it.
    s.desktop().tray->queued = { TrayAction::Show, TrayAction::Quit };
    s.frame();
    EXPECT_TRUE(s.app->quitting);
    EXPECT_EQ(count_commands<viewport::Close>(s.gui()), 1u);
    // Once quitting, a close request is not cancelled.
    s.gui().close_request = true;
    s.frame();
    EXPECT_EQ(count_commands<viewport::CancelClose>(s.gui()), 1u);
}

// A hidden window would have no tray icon to bring it back, so close_to_tray has no effect here
// and the close request goes through.
TEST(FrameWindow, WithoutATrayClosingIsNotCancelled)
{
    Harness harness;
    harness.desktop->has_tray = false;
    auto app = App::create(harness.services());
    app->config.close_to_tray = true;
    harness.gui->close_request = true;
    app->logic(*harness.gui);
    EXPECT_FALSE(app->window_hidden);
    EXPECT_EQ(count_commands<viewport::CancelClose>(*harness.gui), 0u);
}

TEST(FrameWindow, ShowRequestsAreTakenOnePerQueuePerFrame)
{
    SessionApp s;
    s.app->window_hidden = true;
    // Two requests in one queue need two frames: the focus total goes to 1, then 2, and stays
    // there on the third.
    s.app->show_window_tx.send(ShowWindow {});
    s.app->show_window_tx.send(ShowWindow {});
    s.frame();
    EXPECT_FALSE(s.app->window_hidden);
    EXPECT_EQ(count_commands<viewport::Focus>(s.gui()), 1u);
    s.frame();
    EXPECT_EQ(count_commands<viewport::Focus>(s.gui()), 2u);
    s.frame();
    EXPECT_EQ(count_commands<viewport::Focus>(s.gui()), 2u);

    // Now a request waits in each of two queues, the one for other instances and the app's own.
    // One frame empties both but focuses the window once.
    s.desktop().instance_requests->pending = 1;
    s.app->show_window_tx.send(ShowWindow {});
    s.frame();
    // Both queues gave one; the window is shown once.
    EXPECT_EQ(count_commands<viewport::Focus>(s.gui()), 3u);
    EXPECT_EQ(s.desktop().instance_requests->pending, 0);
    s.frame();
    EXPECT_EQ(count_commands<viewport::Focus>(s.gui()), 3u);
}

TEST(FrameOrder, EventsAreAppliedAfterTheQueuedStatusAndBeforeTheTitle)
{
    SessionApp s;
    s.frame();
    // A status queued by an action and one set by an event in the same
    // frame: the event's comes later and stays.
    s.app->queue_status("queued", StatusKind::Error);
    // Put straight into the fake's event list, so that both events wait for the same frame as the
    // queued status.
    s.net().events.push_back(net::event::Notice { "from the network" });
    records::ConversationSummary unread;
    unread.peer_id = "db-9";
    unread.unread_count = 1;
    s.net().events.push_back(net::event::ServerMessage { std::make_unique<protocol::ServerMessage>(
        protocol::server::RecentConversations { { unread } }) });
    s.frame();
    EXPECT_EQ(status_text(*s.app), "from the network");
    // The title of the same frame already counts what the events brought.
    std::vector<std::string> titles;
    for (auto const& command : s.gui().viewport_commands) {
        if (auto const* t = std::get_if<viewport::Title>(&command))
            titles.push_back(t->text);
    }
    // If the title were worked out before the events were applied, the second entry would be
    // missing after this frame.
    EXPECT_EQ(titles, (std::vector<std::string> { "Moravine", "Moravine (1)" }));
}

TEST(FrameOrder, DroppedFilesNeedAnOpenConversation)
{
    SessionApp s;
    // No conversation is open yet, so the drop is answered with a status message.
    s.gui().dropped_files = { "/nonexistent/a.txt" };
    s.frame();
    EXPECT_EQ(status_text(*s.app), "Open a conversation to attach files");
    s.app->join_room(5, std::nullopt);
    // The process id keeps test processes that run at the same time from sharing the file, which
    // stays in place until the frame has handled the drop.
    auto dropped = std::filesystem::temp_directory_path() / ("moravine-dropped-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(dropped) << "x";
    s.gui().dropped_files = { dropped };
    s.frame();
    std::filesystem::remove(dropped);
    EXPECT_EQ(s.app->conversation.attachments.size(), 1u);
}

TEST(Escape, ClosesOneLayerAtATimeInOrder)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    s.app->account.emoji_picker_open = true;
    s.app->account.pending_confirm = confirm::DeleteRoom { "Five", 5 };
    s.app->account.new_room_open = true;
    s.app->account.settings_open = true;
    s.app->account.profile_form.filled = true;
    // Left on for the whole test, so every frame below acts as one more press of Escape.
    s.gui().escape = true;

    s.frame();
    EXPECT_FALSE(s.app->account.emoji_picker_open);
    EXPECT_TRUE(s.app->account.pending_confirm);
    s.frame();
    // The confirmation and the new-room form close together in this one step, while the settings
    // stay for the next.
    EXPECT_FALSE(s.app->account.pending_confirm || s.app->account.new_room_open);
    EXPECT_TRUE(s.app->account.settings_open);
    s.frame();
    EXPECT_FALSE(s.app->account.settings_open || s.app->account.profile_form.filled);
    EXPECT_EQ(s.app->conversation.open_chat, ChatTarget::room(5));
    s.net().commands.clear();
    s.frame();
    // The room is not joined yet: it closes without a LeaveRoom.
    EXPECT_TRUE(s.app->conversation.open_chat.is_none());
    EXPECT_TRUE(s.net().messages<client::LeaveRoom>().empty());
}

TEST(Escape, LeavesAJoinedRoomButJustClosesAPrivateConversation)
{
    SessionApp s;
    s.app->join_room(5, std::nullopt);
    // This answer is what makes the room a joined one. Without it Escape would close the room and
    // send no LeaveRoom, as in the test above.
    s.server(protocol::server::RoomJoinSuccess { 5, false });
    s.net().commands.clear();
    s.gui().escape = true;
    s.frame();
    EXPECT_EQ(s.net().messages<client::LeaveRoom>().size(), 1u);
    EXPECT_FALSE(s.app->account.joined_room);

    s.gui().escape = false;
    s.app->open_private_chat("db-2");
    s.net().commands.clear();
    s.gui().escape = true;
    s.frame();
    EXPECT_TRUE(s.app->conversation.open_chat.is_none());
    EXPECT_TRUE(s.net().messages<client::LeaveRoom>().empty());
}

TEST(Escape, EachLayerInItsPlace)
{
    // One layer that Escape can close: how to open it and how to tell whether it is still open.
    struct Case {
        char const* name;
        std::function<void(App&)> open;
        std::function<bool(App const&)> is_open;
    };
    // The order of this table is the expected closing order, topmost layer first. A new layer has
    // to be inserted at its proper place, not appended.
    std::vector<Case> cases = {
        { "admin confirmation",
            [](App& a) {
                a.account.pending_admin_action = admin_action::DeleteRoom { 1, "x" };
            },
            [](App const& a) { return a.account.pending_admin_action.has_value(); } },
        { "viewer", [](App& a) { a.account.media_viewer = records::FileRef {}; },
            [](App const& a) { return a.account.media_viewer.has_value(); } },
        { "reaction picker", [](App& a) { a.conversation.reaction_picker_for = "m"; },
            [](App const& a) { return a.conversation.reaction_picker_for.has_value(); } },
        { "toolbar", [](App& a) { a.conversation.selected_message = "m"; },
            [](App const& a) { return a.conversation.selected_message.has_value(); } },
        { "card", [](App& a) { a.account.profile_card = ProfileCard {}; },
            [](App const& a) { return a.account.profile_card.has_value(); } },
        { "attach menu", [](App& a) { a.account.attach_menu_open = true; },
            [](App const& a) { return a.account.attach_menu_open; } },
        { "invite",
            [](App& a) {
                // The flag and the search text make up one layer. As is_open reports either of
                // them, Escape has to clear both to pass.
                a.account.invite_open = true;
                a.account.invite_search_text = "bo";
            },
            [](App const& a) { return a.account.invite_open || !a.account.invite_search_text.empty(); } },
        { "contact requests", [](App& a) { a.account.contact_requests_open = true; },
            [](App const& a) { return a.account.contact_requests_open; } },
        { "admin panel", [](App& a) { a.account.admin_open = true; },
            [](App const& a) { return a.account.admin_open; } },
        { "narrow details",
            [](App& a) {
                // Details sections are an Escape layer in the narrow layout. This last case is
                // opened in every round, so the whole table is tested with narrow set.
                a.narrow = true;
                a.account.files_open = a.account.members_open = true;
            },
            [](App const& a) { return a.account.files_open || a.account.members_open; } },
    };
    // Each layer, opened together with every layer below it, is the one
    // that closes first.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SessionApp s;
        s.app->join_room(5, std::nullopt);
        // With i = 0 all ten layers are open and the admin confirmation must go first; with i = 9
        // just the narrow details are open.
        for (std::size_t j = i; j < cases.size(); ++j)
            cases[j].open(*s.app);
        s.gui().escape = true;
        s.frame();
        EXPECT_FALSE(cases[i].is_open(*s.app)) << cases[i].name;
        for (std::size_t j = i + 1; j < cases.size(); ++j)
            EXPECT_TRUE(cases[j].is_open(*s.app)) << cases[i].name << " closed " << cases[j].name;
    }
    // Details sections stay in the wide layout: Escape closes the room.
    SessionApp wide;
    wide.app->join_room(5, std::nullopt);
    wide.app->account.files_open = true;
    wide.gui().escape = true;
    wide.frame();
    EXPECT_TRUE(wide.app->account.files_open);
    EXPECT_TRUE(wide.app->conversation.open_chat.is_none());
}

}
}
