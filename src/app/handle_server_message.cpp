// The live-session messages of the session itself, of rooms and their
// messages, the room list and typing indicators.

#include "app/server_message_handler.h"

#include "app/text.h"
#include "app/timeline_replays.h"

#include <algorithm>

#include <fmt/format.h>

namespace app {

namespace {

// This span serves both as a typer's expiry and as the repaint delay, so the repaint falls when
// the entry lapses. Each further Typing message starts the span anew: messages at 0 s and 3 s keep
// the indicator up until 8 s.
constexpr std::chrono::seconds typing_shown_for { 5 };
// Loaded into marker_settle_frames each time a history page replaces the open room's timeline. The
// handlers for private conversations have their own constant of this name, so changing one leaves
// the other as it is.
constexpr std::uint32_t marker_settle_frame_count = 3;

// Returns null if no message has the id, and the first one if several do. The pointer leads into
// the timeline itself, so use it before anything is added to that timeline or the timeline is
// replaced.
TimelineMessage* first_with_id(Timeline& timeline, std::string const& id)
{
    auto found = std::find_if(timeline.begin(), timeline.end(), [&](auto const& m) { return m.id == id; });
    return found == timeline.end() ? nullptr : &*found;
}

// Returns null for a room that is not listed. The pointer leads into the vector: after a
// push_back, erase or sort it may dangle or name another room, so look the room up again or finish
// with it first.
records::RoomInfo* listed_room(std::vector<records::RoomInfo>& rooms, std::int32_t id)
{
    auto found = std::find_if(rooms.begin(), rooms.end(), [&](auto const& r) { return r.id == id; });
    return found == rooms.end() ? nullptr : &*found;
}

}

// The visit picks the operator() overload for the alternative held. The message is passed on as a
// modifiable lvalue, which lets the handlers move strings out of it. A new handler is built for
// each message, so a key set by Connected is in place for the messages that follow.
void App::handle_server_message(GuiContext& gui, protocol::ServerMessage message)
{
    std::visit(ServerMessageHandler { *this, gui, account.my_key }, message);
}

// Returns true if an indicator went away. Nothing is added between the two counts, so comparing
// the sums is enough. The bound is inclusive: an entry whose until equals now goes at once and
// doesn't wait for another frame.
bool App::expire_typers(Instant now)
{
    auto before = account.room_typing.size() + account.private_typing.size();
    std::erase_if(account.room_typing, [&](auto const& typer) { return typer.until <= now; });
    std::erase_if(account.private_typing, [&](auto const& entry) { return entry.second.until <= now; });
    return account.room_typing.size() + account.private_typing.size() != before;
}

void ServerMessageHandler::operator()(protocol::server::Connected& message)
{
    app.account.my_key = std::move(message.your_id);
}

// The list is replaced as a whole; UserJoined and UserLeft then adjust it one user at a time.
void ServerMessageHandler::operator()(protocol::server::Users& message)
{
    app.account.room_users = std::move(message.users);
}

void ServerMessageHandler::operator()(protocol::server::UserJoined& message)
{
    auto& users = app.account.room_users;
    // A user already in the list, for instance from a full Users list, keeps the existing entry
    // and gets no second one.
    if (std::none_of(users.begin(), users.end(), [&](auto const& u) { return u.id == message.user.id; }))
        users.push_back(std::move(message.user));
}

void ServerMessageHandler::operator()(protocol::server::UserLeft& message)
{
    std::erase_if(app.account.room_users, [&](auto const& u) { return u.id == message.id; });
}

// An answer has one of three effects: it opens the room the user waits for, it only records what
// the session has joined while another join is pending, or it is undone with LeaveRoom because the
// user has moved on.
void ServerMessageHandler::operator()(protocol::server::RoomJoinSuccess& message)
{
    auto const room_id = message.room_id;
    // A room joined from the search results is not listed yet. Its search entry is copied over so
    // that the lookup below finds it before LoadRooms is answered. If the results don't hold it
    // either, the flags below are skipped.
    if (!listed_room(app.account.rooms, room_id)) {
        auto& found = app.account.room_search.results;
        auto hit = std::find_if(found.begin(), found.end(), [&](auto const& r) { return r.id == room_id; });
        if (hit != found.end())
            app.account.rooms.push_back(*hit);
        app.send_rest(net::rest::LoadRooms {});
    }
    // Looked up again because the push_back above may have moved the elements.
    if (auto* room = listed_room(app.account.rooms, room_id)) {
        room->is_member = true;
        room->unread = false;
    }
    app.account.answer_order.room_changed(room_id);
    // The answer to an earlier join while another one is pending changes
    // only what the session has joined.
    bool const other_join = app.account.joining_room && *app.account.joining_room != room_id;
    // The user left for another conversation or the home view before the
    // answer came: the room is not opened over what they are doing now,
    // and the session leaves it again.
    bool const wanted = app.conversation.open_chat == ChatTarget::room(room_id);
    // With room 7 joined but the home view open and no other join pending, both flags are false
    // and the session leaves 7 again. If a join of 9 is pending when the answer for 7 comes,
    // other_join is true and no LeaveRoom is sent.
    if (!other_join && !wanted) {
        app.forget_pending_join();
        app.account.joined_room.reset();
        app.send_ws(protocol::client::LeaveRoom {});
        return;
    }
    app.account.joined_room = room_id;
    // The request is cleared before loading, so it is served once; a second success for the same
    // room doesn't load the content again through it.
    if (app.account.room_loads_after_join == room_id) {
        app.account.room_loads_after_join.reset();
        app.load_room_content(room_id);
    }
    // joining_room must stay set here: it belongs to the join still under way, and its own answer
    // clears it.
    if (other_join)
        return;
    app.account.joining_room.reset();
    // When the next history page is to be merged into a kept timeline, the RoomHistory handler
    // decides about scrolling from where the reader is. Scrolling here would pull someone reading
    // older messages to the end.
    if (app.account.history_merge_target != ChatTarget::room(room_id))
        app.conversation.scroll_to_bottom = true;
}

void ServerMessageHandler::operator()(protocol::server::RoomJoinError& message)
{
    app.show_status(gui, fmt::format("Could not join room: {}", message.reason), StatusKind::Error);
    app.account.room_loads_after_join.reset();
    // The exchange clears the pending join in any case and keeps its room for the comparison. The
    // view closes only if it still shows the room that failed; a conversation opened in the
    // meantime stays.
    if (auto pending = std::exchange(app.account.joining_room, std::nullopt);
        pending && app.conversation.open_chat.room_id() == *pending)
        app.conversation.open_chat = ChatTarget::none();
}

void ServerMessageHandler::operator()(protocol::server::RoomLeft&)
{
    app.account.joined_room.reset();
    // With a join pending, the open chat may already be the next room, so its messages, users and
    // view are left alone. Going from room 3 to room 8, a RoomLeft for 3 that arrives while
    // joining_room is 8 resets only joined_room. An open private conversation is not touched
    // either.
    if (app.conversation.open_chat.room_id() && !app.account.joining_room) {
        app.account.room_messages.clear();
        app.account.room_users.clear();
        app.conversation.open_chat = ChatTarget::none();
    }
}

void ServerMessageHandler::operator()(protocol::server::Kicked& message)
{
    if (is_blank(message.reason))
        app.show_status_text(gui, "You were kicked from the room.", StatusKind::Error);
    else
        app.show_status(gui, std::move(message.reason), StatusKind::Error);
    app.account.joined_room.reset();
    app.conversation.open_chat = ChatTarget::none();
}

void ServerMessageHandler::operator()(protocol::server::YouWereMuted& message)
{
    if (message.muted)
        app.show_status(gui, fmt::format("{} muted you \u2014 you will not see their messages.", message.by),
            StatusKind::Info);
    else
        app.show_status(gui, fmt::format("{} unmuted you.", message.by), StatusKind::Info);
}

// The page either merges into the timeline kept over a reconnect or replaces the timeline, in
// which case the unread marker and the scroll state are set up afresh.
void ServerMessageHandler::operator()(protocol::server::RoomHistory& message)
{
    auto open_room = app.conversation.open_chat.room_id();
    // A page for a room other than the open one is dropped. A page that names no room is taken as
    // it comes.
    if (message.room_id && open_room != message.room_id)
        return;

    Timeline page;
    page.reserve(message.messages.size());
    for (auto& entry : message.messages)
        page.push_back(chat_message_from_room_entry(std::move(entry), own_key));

    // After a reconnect the kept timeline takes the page in, so older pages
    // loaded before stay.
    if (open_room && app.account.history_merge_target == ChatTarget::room(*open_room)) {
        // Cleared before the merge, so the target holds for one page and the next one replaces the
        // timeline as usual.
        app.account.history_merge_target.reset();
        auto handed_back = merge_history_page(app.account.room_messages, std::move(page));
        // An empty result means the kept timeline took the page in. room_has_more is then left
        // alone, since the kept messages may reach further back than this page. If the page is
        // handed back, it is treated below like a first load.
        if (!handed_back) {
            app.account.room_history_loading = false;
            app.conversation.awaiting_history = false;
            if (app.conversation.at_bottom || app.conversation.stick_to_bottom)
                app.conversation.scroll_to_bottom = true;
            return;
        }
        page = std::move(*handed_back);
    }

    app.account.room_messages = std::move(page);
    // Reset before the search, so a page without last_read, or with nothing unread, leaves no
    // marker from before.
    app.conversation.unread_marker.reset();
    if (message.last_read && open_room) {
        if (auto last_read = parse_rfc3339(*message.last_read)) {
            // The marker goes on the first message after last_read that is neither the user's own
            // nor a call. With last_read at 10:00 and messages at 09:58, 10:00, 10:03 (own) and
            // 10:05, it lands on 10:05: the comparison is strict, and own messages don't count as
            // unread. A message whose time can't be parsed is passed over.
            for (auto const& m : app.account.room_messages) {
                if (m.mine || m.is_call)
                    continue;
                auto at = parse_rfc3339(m.ts);
                if (at && *at > *last_read) {
                    app.conversation.unread_marker = UnreadMarker { app.conversation.open_chat, m.id };
                    app.conversation.scroll_to_marker = true;
                    break;
                }
            }
        }
    }
    // The timeline is new from here on, so the count of messages below starts at zero and the
    // waiting flags of the earlier load are lowered.
    app.conversation.new_below = NewBelow { app.conversation.open_chat, 0 };
    app.account.room_has_more = message.has_more;
    app.account.room_history_loading = false;
    app.conversation.scroll_anchor_pending = false;
    app.conversation.scroll_to_bottom = true;
    app.conversation.awaiting_history = false;
    app.conversation.marker_settle_frames = marker_settle_frame_count;
}

namespace {

// UserChat and UserFile: the message is filed in the room's timeline
// whatever is open, and may raise a notification.
void file_room_message(ServerMessageHandler& handler, std::string sender, std::string message_id, std::string text,
    std::vector<records::FileRef> files, std::optional<records::ReplyRef> reply_to, std::string const& notified_text)
{
    auto& app = handler.app;
    // A message from the sender ends their typing indicator at once, ahead of its expiry.
    std::erase_if(app.account.room_typing, [&](auto const& typer) { return typer.key == sender; });
    auto [name, role] = app.room_user_info(sender);
    bool mine = sender == handler.own_key;
    // The sender is copied, not moved, because the notification below still needs it. The message
    // brings no time of its own here, so the client's wall clock supplies it.
    auto record = chat_message_from_parts(std::move(message_id), sender, std::move(name), std::move(role),
        std::move(text), std::move(files), std::move(reply_to), mine, app.clock().wall_now());
    // Sent again after a reconnect: no second bubble and no second toast.
    if (auto* shown = message_with_id(app.account.room_messages, record.id)) {
        refresh_replayed(*shown, std::move(record));
        return;
    }
    // This must come before the push_back, which moves the record and its sender_name away.
    app.notify_room_message(handler.gui, sender, record.sender_name, notified_text);
    app.account.room_messages.push_back(std::move(record));
    app.count_new_below(mine);
    // The room list's time of the joined room follows what is said in it:
    // the service tells only those outside the room (RoomActivity).
    if (app.account.joined_room) {
        if (auto* room = listed_room(app.account.rooms, *app.account.joined_room)) {
            // Set before the sort, after which the pointer may refer to a different room.
            room->last_activity = now_rfc3339(app.clock().wall_now());
            App::sort_rooms(app.account.rooms);
        }
    }
}

}

void ServerMessageHandler::operator()(protocol::server::UserChat& message)
{
    // Copied first, because the call below moves the same string into the timeline.
    std::string notified = message.message;
    file_room_message(*this, std::move(message.id), std::move(message.message_id), std::move(message.message), {},
        std::move(message.reply_to), notified);
}

void ServerMessageHandler::operator()(protocol::server::UserFile& message)
{
    // A file message without words is announced as what it is.
    std::string notified = is_blank(message.message) ? std::string("Sent an attachment") : message.message;
    file_room_message(*this, std::move(message.id), std::move(message.message_id), std::move(message.message),
        std::move(message.files), std::move(message.reply_to), notified);
}

void ServerMessageHandler::operator()(protocol::server::ReactionUpdate& message)
{
    // The server's reaction list replaces the old one whole; it is not added to it. An update for
    // a message that isn't loaded is ignored.
    if (auto* m = first_with_id(app.account.room_messages, message.message_id))
        m->reactions = std::move(message.reactions);
}

void ServerMessageHandler::operator()(protocol::server::MessageEdited& message)
{
    if (auto* m = first_with_id(app.account.room_messages, message.message_id)) {
        m->text = std::move(message.message);
        m->edited = true;
    }
}

void ServerMessageHandler::operator()(protocol::server::MessageDeleted& message)
{
    // Cleared even if the message is not in the timeline. Otherwise a later SendRejected would be
    // reported as a failed deletion.
    if (app.account.deletion_awaited == message.message_id)
        app.account.deletion_awaited.reset();
    if (auto* m = first_with_id(app.account.room_messages, message.message_id)) {
        // The entry stays in place, marked as deleted and emptied of text and files, so its id and
        // position in the timeline remain.
        m->deleted = true;
        m->text.clear();
        m->files.clear();
    }
}

void ServerMessageHandler::operator()(protocol::server::TaskListPosted& message)
{
    if (app.conversation.open_chat.room_id() != message.room_id)
        return;
    auto record = chat_message_from_room_entry(std::move(message.entry), own_key);
    // Read before the record is moved into the timeline.
    bool mine = record.mine;
    app.account.room_messages.push_back(std::move(record));
    app.count_new_below(mine);
}

void ServerMessageHandler::operator()(protocol::server::PinsUpdated& message)
{
    // The ids take effect at once, while the pinned messages themselves are requested for the open
    // room.
    app.account.pinned_ids = { message.pins.begin(), message.pins.end() };
    if (auto room = app.conversation.open_chat.room_id())
        app.send_rest(net::rest::LoadPins { *room });
}

void ServerMessageHandler::operator()(protocol::server::RoomActivity& message)
{
    // The room is changed through the pointer before sort_rooms reorders the list. A room that is
    // not listed still gets the toast and the call for attention.
    if (auto* room = listed_room(app.account.rooms, message.room_id)) {
        room->unread = true;
        room->last_activity = now_rfc3339(app.clock().wall_now());
    }
    app.account.answer_order.room_changed(message.room_id);
    App::sort_rooms(app.account.rooms);
    app.desktop().show_toast(app.room_name(message.room_id), "New message", app.show_window_tx);
    gui.request_attention(Attention::Informational);
}

void ServerMessageHandler::operator()(protocol::server::RoomInvited& message)
{
    app.send_rest(net::rest::LoadRooms {});
    app.show_status(gui, fmt::format("{} added you to {}", message.by, message.name), StatusKind::Info);
    // The name is moved out here because this is its last use; the status text above has already
    // been built from it.
    app.desktop().show_toast(std::move(message.name), "added you to this room", app.show_window_tx);
}

void ServerMessageHandler::operator()(protocol::server::RoomRead& message)
{
    if (auto* room = listed_room(app.account.rooms, message.room_id)) {
        room->unread = false;
        room->is_new = false;
    }
    app.account.answer_order.room_changed(message.room_id);
}

void ServerMessageHandler::operator()(protocol::server::RoomsChanged&)
{
    app.send_rest(net::rest::LoadRooms {});
}

void ServerMessageHandler::operator()(protocol::server::RoomMembersChanged& message)
{
    // The member list is fetched only for the room on screen, while the room list is fetched for a
    // change in any room.
    if (app.conversation.open_chat.room_id() == message.room_id)
        app.send_rest(net::rest::LoadRoomMembers { message.room_id });
    app.send_rest(net::rest::LoadRooms {});
}

void ServerMessageHandler::operator()(protocol::server::RoomDeleted& message)
{
    // The room goes from the list right away, without waiting for the answer to LoadRooms.
    std::erase_if(app.account.rooms, [&](auto const& r) { return r.id == message.room_id; });
    if (app.conversation.open_chat.room_id() == message.room_id || app.account.joined_room == message.room_id) {
        app.account.joined_room.reset();
        app.account.room_messages.clear();
        app.conversation.open_chat = ChatTarget::none();
        app.show_status_text(gui, "This room was deleted.", StatusKind::Error);
    }
    app.send_rest(net::rest::LoadRooms {});
}

// The room itself stays listed; what goes is its content and, if it is open, all view state that
// hangs on it.
void ServerMessageHandler::operator()(protocol::server::RoomCleared& message)
{
    auto const room_id = message.room_id;
    if (auto* room = listed_room(app.account.rooms, room_id)) {
        room->unread = false;
        room->last_activity.clear();
    }
    app.account.answer_order.room_changed(room_id);
    if (app.conversation.open_chat.room_id() == room_id) {
        app.account.room_messages.clear();
        app.account.room_has_more = false;
        app.account.room_history_loading = false;
        app.conversation.scroll_anchor_pending = false;
        app.account.pinned_ids.clear();
        app.account.pinned_messages.clear();
        app.account.room_files.clear();
        app.account.history_search_results.clear();
        // The reply, edit, selection and reaction picker refer to messages that have just been
        // removed, so they must go with them.
        app.conversation.reply_to.reset();
        app.conversation.editing.reset();
        app.conversation.selected_message.reset();
        app.conversation.reaction_picker_for.reset();
        app.account.tasks.reset_for_room(room_id);
        app.send_rest(net::rest::LoadTaskLists { room_id });
        // This tells a clearing the user asked for from one that came from elsewhere, and so has
        // to be compared before the reset below.
        if (app.account.clearing_history_room == room_id)
            app.show_status_text(gui, "History cleared.", StatusKind::Info);
        else
            app.show_status_text(gui, "This room\u2019s history was cleared.", StatusKind::Info);
        app.account.clearing_history_room.reset();
    }
    App::sort_rooms(app.account.rooms);
}

void ServerMessageHandler::operator()(protocol::server::Typing& message)
{
    if (message.from == own_key)
        return;
    auto until = app.clock().now() + typing_shown_for;
    // Room typists are kept for the open room only, while private ones are kept for whichever peer
    // is typing.
    if (message.room_id) {
        if (app.conversation.open_chat.room_id() == message.room_id) {
            auto& typers = app.account.room_typing;
            auto known = std::find_if(typers.begin(), typers.end(), [&](auto const& t) { return t.key == message.from; });
            if (known != typers.end())
                known->until = until;
            else
                typers.push_back(Typer { message.from, std::move(message.name), until });
        }
    } else {
        // The key needs its own copy. In an assignment the right side is evaluated first, so
        // indexing with message.from would use a string already moved into the Typer.
        std::string key = message.from;
        app.account.private_typing[std::move(key)] = Typer { std::move(message.from), std::move(message.name), until };
    }
    // The indicator goes when its time is up, even if nothing else happens.
    gui.request_repaint_after(typing_shown_for);
}

void ServerMessageHandler::operator()(protocol::server::CallSignal&)
{
    // The call engine has had it before the App.
}

// std::visit needs an overload for every alternative of the variant, so this one has to exist even
// though it does nothing.
void ServerMessageHandler::operator()(protocol::server::Other&)
{
}

}
