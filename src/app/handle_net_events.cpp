// The drain of the network events, once per frame, and the kinds that
// concern the session, the sign-in and account forms, rooms, contacts,
// people searches and unread counts. Answers the user may have outdated are
// applied only while what they answer is still on screen.

#include "app/net_event_handler.h"

#include "app/text.h"
#include "app/unique_records.h"
#include "app/user_text.h"
#include "log/log.h"

#include <algorithm>

#include <fmt/format.h>
#include <unordered_set>

namespace app {

namespace {

// Whether an event may change the App while no one is signed in. The
// answers of the account sequences may, and so may the live session's
// events while a sign-in is under way: a session started by a token sign-in
// can speak before SignedIn is applied. The network handle already drops
// what a session or request of an earlier sign-in still says; outside a
// sign-in such an event can only be one of those, and applied now it would
// show that account's data on the signed-out screens or to the next account.
bool may_arrive_signed_out(net::NetEvent const& event, bool signing_in)
{
    bool const live_session_kind = std::holds_alternative<net::event::Connecting>(event)
        || std::holds_alternative<net::event::Connected>(event)
        || std::holds_alternative<net::event::Disconnected>(event)
        || std::holds_alternative<net::event::ServerMessage>(event);
    if (live_session_kind)
        return signing_in;
    return std::holds_alternative<net::event::SignedIn>(event)
        || std::holds_alternative<net::event::SignInFailed>(event)
        || std::holds_alternative<net::event::SignUpFailed>(event)
        || std::holds_alternative<net::event::SessionRejected>(event)
        || std::holds_alternative<net::event::UsernameAvailability>(event)
        || std::holds_alternative<net::event::PasswordResetResult>(event);
}

// The hint of one username page for an availability answer.
void apply_availability(net::event::UsernameAvailability const& answer, std::optional<std::string>& hint, bool& ok)
{
    if (answer.available) {
        hint = "Available";
        ok = true;
        return;
    }
    hint = answer.reason.value_or("Already taken");
    ok = false;
}

}

void App::handle_net_events(GuiContext& gui)
{
    take_decoded_images();
    if (!net)
        return;
    // Events posted while these are applied wait for the next frame.
    for (auto& event : net->take_events())
        handle_net_event(gui, std::move(event));
}

void App::handle_net_event(GuiContext& gui, net::NetEvent event)
{
    if (!account.token && !may_arrive_signed_out(event, account.auth_busy || account.restoring_session)) {
        logging::logger(logging::app).debug("dropped event kind {} of an earlier sign-in", event.index());
        return;
    }
    std::visit(NetEventHandler { *this, gui }, event);
}

void NetEventHandler::operator()(net::event::RoomCreated& event)
{
    auto listed = std::find_if(
        app.account.rooms.begin(), app.account.rooms.end(), [&](auto const& r) { return r.id == event.room_id; });
    if (listed == app.account.rooms.end())
        return;
    records::RoomInfo room = *listed;
    app.open_room(room);
    app.account.invite_open = true;
}

void NetEventHandler::operator()(net::event::SignUpFailed& event)
{
    app.account.auth_busy = false;
    app.account.sign_up_error = std::move(event.text);
}

void NetEventHandler::operator()(net::event::SignedIn& event)
{
    app.account.auth_busy = false;
    app.account.show_sign_up = false;
    app.account.sign_up_form = {};
    app.account.sign_up_error.reset();
    app.account.sign_up_username_hint.reset();
    app.account.sign_up_username_checked.clear();
    app.account.restoring_session = false;
    app.account.sign_in_error.reset();
    // The password has done its work; it is not kept in memory.
    app.account.sign_in_password.clear();

    app.desktop().save_token(event.token);

    app.config.last_email = std::string(trim(app.sign_in_login));
    if (!event.base_url.empty())
        app.config.base_url = std::move(event.base_url);
    app.desktop().save_config(app.config);

    app.account.my_key = records::account_user_key(event.user.id);
    if (event.user.theme)
        app.apply_account_theme(gui, *event.user.theme);

    std::string name = event.user.name;
    app.account.me = std::move(event.user);
    app.account.token = std::move(event.token);

    app.send(net::command::Connect { std::move(name) });
    app.send_rest(net::rest::LoadRooms {});
    app.send_rest(net::rest::LoadContacts {});
}

void NetEventHandler::operator()(net::event::SignInFailed& event)
{
    app.account.auth_busy = false;
    app.account.restoring_session = false;
    app.account.sign_in_error = std::move(event.text);
}

void NetEventHandler::operator()(net::event::SessionRejected&)
{
    app.account.auth_busy = false;
    app.account.restoring_session = false;
    app.desktop().delete_token();
}

void NetEventHandler::operator()(net::event::Connecting&)
{
    app.account.connection_state = ConnectionState::Connecting;
}

void NetEventHandler::operator()(net::event::Connected&)
{
    app.account.connection_state = ConnectionState::Connected;
    app.account.disconnect_reason.reset();
    app.account.server_alive_at = app.clock().now();
    if (app.account.reconnect_count != 0)
        app.show_status_text(gui, "Reconnected!", StatusKind::Info);
    app.account.reconnect_count = 0;

    // A call that rings here has not been answered yet, so there is nothing
    // to resume on the service's side.
    if (app.call && (app.call->outgoing || app.call->phase != CallPhase::Ringing))
        app.send_ws(protocol::client::CallResume { app.call->call_id });

    app.send_rest(net::rest::LoadUnread {});
    app.account.presence_sent.reset();
    app.account.history_fetched.clear();

    if (auto room = app.conversation.open_chat.room_id()) {
        if (!app.account.room_messages.empty()) {
            // Joined again with everything on screen kept: the reader's
            // place, the NEW MESSAGES marker, the selection and the draft.
            // The next history page is merged into the kept timeline.
            app.account.history_merge_target = ChatTarget::room(*room);
            app.send_join(*room, std::nullopt);
            return;
        }
        // Nothing shown yet: the room is joined afresh, keeping the draft.
        auto composer = std::move(app.conversation.composer_text);
        auto attachments = std::move(app.conversation.attachments);
        auto reply = std::move(app.conversation.reply_to);
        auto editing = std::move(app.conversation.editing);
        app.join_room(*room, std::nullopt);
        app.conversation.composer_text = std::move(composer);
        app.conversation.attachments = std::move(attachments);
        app.conversation.reply_to = std::move(reply);
        app.conversation.editing = std::move(editing);
        return;
    }
    if (auto const* peer = app.conversation.open_chat.peer_key()) {
        std::string const key = *peer;
        auto timeline = app.account.private_messages.find(key);
        if (timeline != app.account.private_messages.end() && !timeline->second.empty())
            app.account.history_merge_target = app.conversation.open_chat;
        app.account.history_fetched.insert(key);
        app.send_ws(protocol::client::GetPrivateHistory { key });
    }
}

void NetEventHandler::operator()(net::event::Disconnected& event)
{
    app.account.connection_state = ConnectionState::Disconnected;
    app.account.disconnect_reason = std::move(event.reason);
    ++app.account.reconnect_count;
}

void NetEventHandler::operator()(net::event::ServerMessage& event)
{
    if (event.message)
        app.handle_server_message(gui, std::move(*event.message));
}

void NetEventHandler::operator()(net::event::RoomList& event)
{
    auto& order = app.account.answer_order;
    if (!AnswerOrder::take(order.rooms_applied, event.asked))
        return;
    // A room joined, read or written to since the list was asked for keeps
    // what the App has seen happen to it.
    for (auto& room : event.rooms) {
        if (order.room_changed_since(room.id, event.asked)) {
            auto held = std::find_if(app.account.rooms.begin(), app.account.rooms.end(),
                [&](auto const& r) { return r.id == room.id; });
            if (held != app.account.rooms.end()) {
                room.is_member = held->is_member;
                room.unread = held->unread;
            }
        } else if (event.asked != 0) {
            order.room_answered(room.id, event.asked);
        }
    }
    app.account.rooms = std::move(event.rooms);
    App::sort_rooms(app.account.rooms);
}

void NetEventHandler::operator()(net::event::RoomMembers& event)
{
    // The members of the room shown, or of the room the session is in while
    // no room is shown; a slow list of the room left before is dropped.
    auto const open_room = app.conversation.open_chat.room_id();
    if (open_room ? *open_room == event.room_id : app.account.joined_room == event.room_id)
        app.account.room_members = std::move(event.members);
}

void NetEventHandler::operator()(net::event::RoomFiles& event)
{
    if (app.conversation.open_chat.room_id() == event.room_id)
        app.account.room_files = std::move(event.files);
}

void NetEventHandler::operator()(net::event::InviteSent& event)
{
    std::string text;
    if (event.joined && event.emailed)
        text = fmt::format("{} is in this room, and has been emailed.", event.label);
    else if (event.joined)
        text = fmt::format("{} is in this room now. No email went out \u2014 tell them yourself.", event.label);
    else if (event.emailed)
        text = fmt::format("Invitation emailed to {}.", event.label);
    else
        text = fmt::format("{} can join now, but no email went out \u2014 send them the link yourself.", event.label);
    app.show_status(gui, std::move(text), event.emailed ? StatusKind::Info : StatusKind::Error);
    if (event.joined)
        app.send_rest(net::rest::LoadRoomMembers { event.room_id });
}

void NetEventHandler::operator()(net::event::ContactList& event)
{
    // A record listed twice would be shown and keyed twice.
    app.account.contacts = first_of_each_id(std::move(event.contacts));
    // A peer one could not write to may be an accepted contact now: the
    // conversation's permission is asked for again.
    std::vector<std::string> reopened;
    for (auto const& key : app.account.messaging_blocked) {
        auto account = parse_db_id(key);
        if (!account)
            continue;
        bool accepted = std::any_of(app.account.contacts.begin(), app.account.contacts.end(),
            [&](auto const& row) { return row.user_id == *account && row.status == "accepted"; });
        if (accepted)
            reopened.push_back(key);
    }
    for (auto& key : reopened) {
        app.account.history_fetched.insert(key);
        app.send_ws(protocol::client::GetPrivateHistory { std::move(key) });
    }
}

void NetEventHandler::operator()(net::event::UsernameSet& event)
{
    // An answer that comes after sign-out belongs to nobody: no terms are
    // accepted and no contacts loaded for it.
    if (!app.account.token)
        return;
    app.account.username_saving = false;
    app.account.username_hint.reset();
    app.account.username_input.clear();
    if (app.account.me)
        app.account.me->username = event.username;
    // The consent was given for this one save.
    if (std::exchange(app.account.username_terms_accepted, false))
        app.send_rest(net::rest::AcceptTerms {});
    app.send_rest(net::rest::LoadContacts {});
}

void NetEventHandler::operator()(net::event::UsernameSetFailed& event)
{
    app.account.username_saving = false;
    app.account.username_hint = std::move(event.text);
    app.account.username_hint_ok = false;
}

void NetEventHandler::operator()(net::event::UsernameAvailability& event)
{
    if (app.account.show_sign_up && event.username == normalize_username(app.account.sign_up_form.username))
        apply_availability(event, app.account.sign_up_username_hint, app.account.sign_up_username_hint_ok);
    if (event.username == normalize_username(app.account.username_input))
        apply_availability(event, app.account.username_hint, app.account.username_hint_ok);
}

void NetEventHandler::operator()(net::event::Pins& event)
{
    if (app.conversation.open_chat.room_id() != event.room_id)
        return;
    app.account.pinned_ids.clear();
    app.account.pinned_messages.clear();
    app.account.pinned_messages.reserve(event.entries.size());
    for (auto& entry : event.entries) {
        app.account.pinned_ids.insert(entry.id);
        app.account.pinned_messages.push_back(chat_message_from_room_entry(std::move(entry), app.account.my_key));
    }
}

void NetEventHandler::operator()(net::event::HistorySearchResults& event)
{
    // Searches go out as the user types; only the answer to the query sent
    // last is shown, whatever order the answers come in.
    if (app.conversation.open_chat.room_id() != event.room_id || event.query != app.account.history_search_sent)
        return;
    app.account.history_search_results.clear();
    app.account.history_search_results.reserve(event.entries.size());
    for (auto& entry : event.entries)
        app.account.history_search_results.push_back(
            chat_message_from_room_entry(std::move(entry), app.account.my_key));
    app.account.history_search_shown = std::move(event.query);
}

void NetEventHandler::operator()(net::event::UserSearchResults& event)
{
    if (event.query == trim(app.account.user_search_text))
        app.account.user_search_results = std::move(event.hits);
}

void NetEventHandler::operator()(net::event::PeopleSearchResults& event)
{
    if (event.query == normalize_username(app.account.people_search_text))
        app.account.people_search_results = first_of_each_id(std::move(event.hits));
}

void NetEventHandler::operator()(net::event::InviteeSearchResults& event)
{
    if (event.query == trim(app.account.invite_search_text))
        app.account.invite_search_results = std::move(event.hits);
}

void NetEventHandler::operator()(net::event::UserProfile& event)
{
    auto& user = event.user;
    std::string key = records::account_user_key(user.id);
    if (app.account.profile_card && app.account.profile_card->key == key) {
        auto& card = *app.account.profile_card;
        card.name = user.name;
        if (user.role)
            card.role = *user.role;
        if (user.photo_url)
            card.photo_url = user.photo_url;
        if (user.username)
            card.username = user.username;
        card.can_message = user.can_message.value_or(false);
    }
    for (auto& entry : app.account.conversations) {
        if (entry.peer_id != key)
            continue;
        entry.peer_name = user.name;
        entry.peer_role = user.role.value_or("");
        entry.peer_photo = user.photo_url;
        break;
    }
    App::sort_conversations(app.account.conversations);
}

void NetEventHandler::operator()(net::event::RoomSearchResults& event)
{
    // An answer to a query typed over since is dropped, so it cannot hide
    // the current query's answer, which may have come first.
    if (event.query != app.account.room_search.pending_query)
        return;
    app.account.room_search.results_query = std::move(event.query);
    app.account.room_search.results = std::move(event.rooms);
}

void NetEventHandler::operator()(net::event::PasswordResetResult& event)
{
    app.account.auth_busy = false;
    if (!app.account.reset_form)
        return;
    if (event.outcome)
        app.account.reset_form->result = ResetOutcome { ResetOutcomeKind::Sent, {} };
    else
        app.account.reset_form->result = ResetOutcome { ResetOutcomeKind::Failed, std::move(event.outcome.error()) };
}

void NetEventHandler::operator()(net::event::UnreadCounts& event)
{
    // A summary never lowers a count, or clears a flag, raised after it was
    // asked for; an older summary than the one applied changes nothing.
    auto& order = app.account.answer_order;
    auto const asked = event.asked;
    if (!AnswerOrder::take(order.unread_applied, asked))
        return;
    auto const& summary = event.summary;
    std::unordered_set<std::int32_t> unread_rooms(summary.rooms.begin(), summary.rooms.end());
    std::unordered_set<std::string> unread_peers(summary.dms.begin(), summary.dms.end());
    for (auto& room : app.account.rooms) {
        if (order.room_changed_since(room.id, asked))
            continue;
        room.unread = unread_rooms.contains(room.id) && app.account.joined_room != room.id;
        if (asked != 0)
            order.room_answered(room.id, asked);
    }
    for (auto& entry : app.account.conversations) {
        if (!unread_peers.contains(entry.peer_id) && !order.peer_changed_since(entry.peer_id, asked))
            entry.unread_count = 0;
    }
}

}
