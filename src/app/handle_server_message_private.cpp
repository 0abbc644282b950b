// The live-session messages of private conversations, contacts and
// profiles, voice calls, task lists and the account.

#include "app/server_message_handler.h"

#include "app/user_text.h"

#include <algorithm>

#include <fmt/format.h>

namespace app {

namespace {

// Loaded into marker_settle_frames only when the page replaces the timeline of the conversation on
// screen.
constexpr std::uint32_t marker_settle_frame_count = 3;

// The first message with that id in the peer's timeline, if both exist.
TimelineMessage* private_message(App& app, std::string const& peer, std::string const& id)
{
    // find is used rather than operator[], which would create an empty timeline for a peer that
    // has none.
    auto timeline = app.account.private_messages.find(peer);
    if (timeline == app.account.private_messages.end())
        return nullptr;
    auto& list = timeline->second;
    auto found = std::find_if(list.begin(), list.end(), [&](auto const& m) { return m.id == id; });
    return found == list.end() ? nullptr : &*found;
}

// Works for any list of records and returns null if nothing matches. The pointer leads into the
// list, so it holds only until elements are added, removed or reordered.
template<typename List, typename Match>
auto* first_where(List& list, Match match)
{
    auto found = std::find_if(list.begin(), list.end(), match);
    return found == list.end() ? nullptr : &*found;
}

// Guards the call handlers against messages about a call that is over or was never this one. Once
// it has returned true, app.call holds a value and may be dereferenced.
bool is_call_with(std::optional<ActiveCall> const& call, std::string const& call_id)
{
    return call && call->call_id == call_id;
}

}

void ServerMessageHandler::operator()(protocol::server::UserPrivateMessage& message)
{
    // The peer has finished typing, so the indicator goes now. This has to precede the call below,
    // which moves message.from away.
    app.account.private_typing.erase(message.from);
    // Text and file messages take the same path; a text message just passes an empty file list.
    app.on_private_message(gui, std::move(message.from), std::move(message.id), std::move(message.message),
        std::move(message.ts), {}, std::move(message.reply_to));
}

void ServerMessageHandler::operator()(protocol::server::UserPrivateFile& message)
{
    app.account.private_typing.erase(message.from);
    app.on_private_message(gui, std::move(message.from), std::move(message.id), std::move(message.message),
        std::move(message.ts), std::move(message.files), std::move(message.reply_to));
}

void ServerMessageHandler::operator()(protocol::server::PrivateMessageEdited& message)
{
    // An edit for a conversation or message that isn't loaded changes nothing.
    if (auto* m = private_message(app, message.peer_id, message.message_id)) {
        m->text = std::move(message.message);
        m->edited = true;
    }
}

void ServerMessageHandler::operator()(protocol::server::PrivateMessageDeleted& message)
{
    // Room and private deletions share this one field. It is cleared whether or not the message is
    // loaded, so that SendRejected doesn't take a later refusal for a failed deletion.
    if (app.account.deletion_awaited == message.message_id)
        app.account.deletion_awaited.reset();
    if (auto* m = private_message(app, message.peer_id, message.message_id)) {
        m->deleted = true;
        m->text.clear();
        m->files.clear();
    }
}

void ServerMessageHandler::operator()(protocol::server::PrivateReactionUpdate& message)
{
    if (auto* m = private_message(app, message.peer_id, message.message_id))
        m->reactions = std::move(message.reactions);
}

// The page can be for any conversation, open or not. It is stored in either case, but scrolling,
// the new-message count and the unread marker are touched only for the open one.
void ServerMessageHandler::operator()(protocol::server::PrivateHistory& message)
{
    // A reference into the message, so peer_id must not be moved from while this handler runs.
    std::string const& peer = message.peer_id;
    // Done first, so that every way out of the handler, the early return after a merge included,
    // ends the loading state.
    app.account.history_loading.erase(peer);

    Timeline page;
    page.reserve(message.messages.size());
    for (auto& entry : message.messages)
        page.push_back(chat_message_from_private_entry(std::move(entry), own_key));

    // The page also says whether the user may write to this peer. It is applied before the merge
    // below, whose early return would otherwise skip it.
    if (message.can_send)
        app.account.messaging_blocked.erase(peer);
    else
        app.account.messaging_blocked.insert(peer);

    auto const target = ChatTarget::private_chat(peer);
    bool open = app.conversation.open_chat == target;
    // Merging is for the open conversation alone; the page for one in the background replaces its
    // timeline.
    if (open && app.account.history_merge_target == target) {
        app.account.history_merge_target.reset();
        Timeline kept;
        // The timeline is moved out for the merge and stored back once it has taken the page in.
        // If the page is handed back instead, the kept messages are dropped and the page is stored
        // in their place further down.
        if (auto found = app.account.private_messages.find(peer); found != app.account.private_messages.end())
            kept = std::move(found->second);
        auto handed_back = merge_history_page(kept, std::move(page));
        if (!handed_back) {
            app.account.private_messages[peer] = std::move(kept);
            // Someone reading older messages keeps their place; only a view that was at the end,
            // or is held there, follows the new messages.
            if (app.conversation.at_bottom || app.conversation.stick_to_bottom)
                app.conversation.scroll_to_bottom = true;
            return;
        }
        page = std::move(*handed_back);
    }

    // Reached only when the page replaces the timeline. After a merge the earlier value stands,
    // since the kept messages may go further back than the page.
    app.account.history_has_more[peer] = message.has_more;
    if (open) {
        app.conversation.awaiting_history = false;
        app.conversation.marker_settle_frames = marker_settle_frame_count;
    }
    app.account.private_messages[peer] = std::move(page);
    // Another conversation's history leaves the open one where it is.
    if (open) {
        app.conversation.scroll_to_bottom = true;
        app.conversation.new_below = NewBelow { target, 0 };
        // Called once the page is stored, so the new messages are already in private_messages when
        // the marker is placed.
        app.place_unread_marker(peer);
    }
}

void ServerMessageHandler::operator()(protocol::server::PrivateMessageSent& message)
{
    // Built first, because the text and files may be moved into the timeline below.
    auto preview = message_preview(message.message, message.files);
    std::string const peer = message.to;
    // Without a fetched history, appending would make a timeline holding just this one message. In
    // that case only the conversation list is updated.
    if (app.account.history_fetched.contains(peer)) {
        auto& timeline = app.account.private_messages[peer];
        // The client's own copy carries the same id: it is not added twice.
        bool known = std::any_of(timeline.begin(), timeline.end(), [&](auto const& m) { return m.id == message.id; });
        if (!known) {
            // The profile may not be loaded yet; name and role are then left empty.
            auto const& me = app.account.me;
            auto record = chat_message_from_parts(std::move(message.id), own_key, me ? me->name : "",
                me ? me->role.value_or("") : "", std::move(message.message), std::move(message.files),
                std::move(message.reply_to), true, app.clock().wall_now());
            // The server's time, when there is one, replaces the label and timestamp taken from
            // the client's clock. ts is copied here, since the conversation entry below still
            // needs it.
            if (!message.ts.empty()) {
                auto labels = format_message_time(message.ts);
                record.day_label = std::move(labels.day);
                record.time_label = std::move(labels.time);
                record.ts = message.ts;
            }
            timeline.push_back(std::move(record));
            if (app.conversation.open_chat == ChatTarget::private_chat(peer))
                app.conversation.scroll_to_bottom = true;
        }
    }
    // The list entry is updated even when the message was already known or no history is loaded.
    // The reference is finished with before the sort reorders the conversations.
    auto& entry = app.conversation_entry(peer);
    entry.last_message = std::move(preview);
    entry.last_ts = message.ts.empty() ? now_rfc3339(app.clock().wall_now()) : std::move(message.ts);
    App::sort_conversations(app.account.conversations);
}

void ServerMessageHandler::operator()(protocol::server::UnreadPrivateNotifications& message)
{
    for (auto& item : message.unread) {
        auto& entry = app.conversation_entry(item.sender_id);
        entry.peer_name = std::move(item.sender_name);
        entry.peer_role = std::move(item.sender_role);
        // The count is the server's total and overwrites the local one; it isn't added to it.
        entry.unread_count = item.unread_count;
        app.account.answer_order.peer_changed(entry.peer_id);
        // Texts of timestamps are weighed byte by byte.
        bool later = item.last_ts > entry.last_ts;
        // An older notice must not overwrite a newer preview. With the entry at 10:05 and a notice
        // from 10:02, text and time both stay. If the entry has no text yet, the notice's text is
        // taken, but the time still stays at 10:05.
        if (later || entry.last_message.empty())
            entry.last_message = std::move(item.last_message);
        if (later)
            entry.last_ts = std::move(item.last_ts);
    }
    // Runs after the loop, so it works on the counts just written and not on those from before.
    app.mark_private_read();
    App::sort_conversations(app.account.conversations);
}

void ServerMessageHandler::operator()(protocol::server::RecentConversations& message)
{
    app.merge_recent_conversations(std::move(message.conversations));
}

void ServerMessageHandler::operator()(protocol::server::PrivateRead& message)
{
    // A peer without an entry in the list is passed over.
    if (auto* entry
        = first_where(app.account.conversations, [&](auto const& c) { return c.peer_id == message.peer_id; }))
        entry->unread_count = 0;
}

void ServerMessageHandler::operator()(protocol::server::CallLogged& message)
{
    auto& entry_record = message.entry;
    // The conversation belongs to whoever is not the user. With own key A, a call from A to B and
    // a call from B to A are both filed under B. The key is copied before the entry is moved into
    // the record below.
    std::string peer = entry_record.sender_id == own_key ? entry_record.recipient_id : entry_record.sender_id;
    auto record = chat_message_from_private_entry(std::move(entry_record), own_key);
    auto& entry = app.conversation_entry(peer);
    // Copied before the record itself may be moved into the timeline.
    entry.last_message = record.text;
    entry.last_ts = now_rfc3339(app.clock().wall_now());
    // As with sent messages, a timeline is extended only once its history has been fetched; the
    // list entry is updated regardless.
    if (app.account.history_fetched.contains(peer)) {
        app.account.private_messages[peer].push_back(std::move(record));
        if (app.conversation.open_chat == ChatTarget::private_chat(peer))
            app.conversation.scroll_to_bottom = true;
    }
}

void ServerMessageHandler::operator()(protocol::server::ContactRequest& message)
{
    auto const& from = message.from;
    // The request is not added to the contacts by hand; the list is loaded again, as after each of
    // the other contact changes.
    app.send_rest(net::rest::LoadContacts {});
    app.show_status(gui, fmt::format("{} (@{}) wants to add you as a contact", from.name, from.username),
        StatusKind::Info);
    app.desktop().show_toast(from.name, "wants to add you as a contact", app.show_window_tx);
}

void ServerMessageHandler::operator()(protocol::server::ContactAccepted& message)
{
    app.send_rest(net::rest::LoadContacts {});
    app.show_status(gui, fmt::format("{} accepted your contact request", message.by.name), StatusKind::Info);
    app.desktop().show_toast(message.by.name, "accepted your contact request", app.show_window_tx);
}

void ServerMessageHandler::operator()(protocol::server::ContactRemoved&)
{
    app.send_rest(net::rest::LoadContacts {});
}

void ServerMessageHandler::operator()(protocol::server::ContactsChanged&)
{
    app.send_rest(net::rest::LoadContacts {});
}

void ServerMessageHandler::operator()(protocol::server::ContactPresence& message)
{
    // The same person can be both a contact and a member of the room on screen, so the two lists
    // are checked independently.
    if (auto* row = first_where(app.account.contacts, [&](auto const& c) { return c.user_id == message.user_id; }))
        row->online = message.online;
    if (auto* member = first_where(app.account.room_members, [&](auto const& m) { return m.id == message.user_id; }))
        member->online = message.online;
}

// Name and photo are optional independently of each other, and one that is absent leaves the
// stored value alone. Values are copied, not moved, because up to five records may take them: the
// conversation, room user, member, contact and own profile.
void ServerMessageHandler::operator()(protocol::server::UserProfileChanged& message)
{
    auto const& id = message.id;
    auto* entry = first_where(app.account.conversations, [&](auto const& c) { return c.peer_id == id; });
    auto* user = first_where(app.account.room_users, [&](auto const& u) { return u.id == id; });
    if (message.name) {
        if (entry)
            entry->peer_name = *message.name;
        if (user)
            user->name = *message.name;
    }
    // Conversations and room users are found by the textual id, members and contacts by the
    // account id parsed from it. If the id doesn't parse, those two lists are passed over and the
    // others are still updated.
    if (auto account = parse_db_id(id)) {
        auto* member = first_where(app.account.room_members, [&](auto const& m) { return m.id == *account; });
        auto* contact = first_where(app.account.contacts, [&](auto const& c) { return c.user_id == *account; });
        if (message.name) {
            if (member)
                member->name = *message.name;
            if (contact)
                contact->name = *message.name;
        }
        if (message.photo_url) {
            if (member)
                member->photo_url = message.photo_url;
            if (contact)
                contact->photo_url = message.photo_url;
        }
    }
    if (message.photo_url) {
        if (entry)
            entry->peer_photo = message.photo_url;
        if (user)
            user->photo_url = message.photo_url;
    }
    // The user's own profile is held apart from the lists and needs its own update, if it has been
    // loaded.
    if (id == own_key && app.account.me) {
        if (message.name)
            app.account.me->name = *message.name;
        if (message.photo_url)
            app.account.me->photo_url = message.photo_url;
    }
}

void ServerMessageHandler::operator()(protocol::server::CallIncoming& message)
{
    app.on_incoming_call(gui, std::move(message.call_id), std::move(message.from));
}

void ServerMessageHandler::operator()(protocol::server::CallAccepted& message)
{
    // The order matters: is_call_with proves there is a call before outgoing is read. An
    // acceptance only means something for a call this client placed.
    if (!is_call_with(app.call, message.call_id) || !app.call->outgoing)
        return;
    // Ringing ends and the call enters its connecting phase before the engine is started. The ICE
    // servers are refreshed ahead of the engine for the same reason.
    app.call->ringer.reset();
    app.call->accepted = true;
    app.call->phase = CallPhase::Connecting;
    app.refresh_ice_servers();
    app.start_call_engine(gui);
}

void ServerMessageHandler::operator()(protocol::server::CallAnsweredElsewhere& message)
{
    // The call is dropped without a status text, since the user took it on another device.
    if (is_call_with(app.call, message.call_id))
        app.clear_call();
}

void ServerMessageHandler::operator()(protocol::server::CallRejected& message)
{
    if (!is_call_with(app.call, message.call_id))
        return;
    app.clear_call();
    app.show_status_text(gui, "The call was declined.", StatusKind::Error);
}

void ServerMessageHandler::operator()(protocol::server::CallBusy& message)
{
    if (!is_call_with(app.call, message.call_id))
        return;
    app.clear_call();
    app.show_status_text(gui, "They are on another call.", StatusKind::Error);
}

void ServerMessageHandler::operator()(protocol::server::CallEnded& message)
{
    if (!is_call_with(app.call, message.call_id))
        return;
    // Both are copied out because clear_call removes the call, while the choice of text below
    // depends on them.
    bool outgoing = app.call->outgoing;
    auto phase = app.call->phase;
    app.clear_call();

    auto const& reason = message.reason;
    // Stays empty where there is nothing to tell: a hangup before the call was connected, a
    // timeout of an incoming call, or a reason not listed here. An outgoing call that times out
    // gives "No answer."; the same reason on an incoming one shows nothing.
    std::optional<std::pair<char const*, StatusKind>> status;
    if (reason == "hangup") {
        if (phase == CallPhase::Connected || phase == CallPhase::Interrupted)
            status = { "Call ended.", StatusKind::Info };
    } else if (reason == "timeout") {
        if (outgoing)
            status = { "No answer.", StatusKind::Error };
    } else if (reason == "unavailable") {
        status = { "That call is no longer available.", StatusKind::Error };
    } else if (reason == "not_allowed") {
        status = { "You can call people in your contacts, or who share a private room with you.", StatusKind::Error };
    } else if (reason == "disconnected") {
        status = { "The call dropped.", StatusKind::Error };
    }
    if (status)
        app.show_status_text(gui, status->first, status->second);
}

void ServerMessageHandler::operator()(protocol::server::TaskListChanged& message)
{
    app.account.tasks.upsert_list(message.room_id, std::move(message.list));
}

void ServerMessageHandler::operator()(protocol::server::TaskListDeleted& message)
{
    app.account.tasks.remove_list(message.room_id, message.list_id);
}

void ServerMessageHandler::operator()(protocol::server::TaskCommentAdded& message)
{
    app.account.tasks.add_comment(std::move(message.comment));
}

void ServerMessageHandler::operator()(protocol::server::TaskCommentDeleted& message)
{
    app.account.tasks.remove_comment(message.item_id, message.comment_id);
}

void ServerMessageHandler::operator()(protocol::server::TaskNotice& message)
{
    // The toast is held back only if both hold: the room is open and the window is shown and
    // focused. With the room open behind another window, the user is still notified.
    if (app.conversation.open_chat.room_id() == message.room_id && app.window_shown_and_focused(gui))
        return;
    app.desktop().show_toast(app.room_name(message.room_id), notification_body(message.body), app.show_window_tx);
    gui.request_attention(Attention::Informational);
}

void ServerMessageHandler::operator()(protocol::server::ThemeChanged& message)
{
    app.apply_account_theme(gui, message.theme);
}

void ServerMessageHandler::operator()(protocol::server::AccountDeleted&)
{
    // The session's own word of a deletion the user asked for can come
    // after the answer that signed out already.
    if (!app.account.token)
        return;
    // Or it comes first, and the answer is dropped with the session: it
    // is then the deletion the user asked for.
    bool asked = app.account.profile_form.deleting;
    // Whether the user asked for the deletion is read before this call, and the status is shown
    // after it, so neither depends on what signing out leaves behind.
    app.sign_out();
    if (asked)
        app.show_status_text(gui, "Your account was deleted.", StatusKind::Info);
    else
        app.show_status_text(gui, "This account was deleted.", StatusKind::Error);
}

// One reply covers refused messages and refused deletions. The named reasons are checked first;
// for the others, a deletion still being awaited decides which of the two the user is told about.
void ServerMessageHandler::operator()(protocol::server::SendRejected& message)
{
    auto const& reason = message.reason;
    if (reason == "rate_limited") {
        app.show_status_text(gui, "Sending too fast \u2014 message was not sent.", StatusKind::Error);
        return;
    }
    if (reason == "not_a_contact") {
        if (auto const* peer = app.conversation.open_chat.peer_key()) {
            // Copied, because peer points into open_chat.
            std::string const key = *peer;
            app.account.messaging_blocked.insert(key);
            // The peer is marked as blocked at once, and the history is asked for again because
            // its can_send settles the matter: the PrivateHistory handler keeps the mark or
            // removes it.
            app.send_ws(protocol::client::GetPrivateHistory { key });
        }
        app.show_status_text(gui, "You can message people in your contacts, or who share a private room with you.",
            StatusKind::Error);
        return;
    }
    if (app.account.deletion_awaited) {
        // Cleared so that the next refusal is reported as an unsent message.
        app.account.deletion_awaited.reset();
        app.show_status_text(gui, "Message was not deleted.", StatusKind::Error);
        return;
    }
    app.show_status_text(gui, "Message was not sent.", StatusKind::Error);
}

void ServerMessageHandler::operator()(protocol::server::Pong&)
{
    // Takes now(), the clock that typing expiry also uses, and not wall_now(), which supplies the
    // timestamps of messages.
    app.account.server_alive_at = app.clock().now();
}

}
