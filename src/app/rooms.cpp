// Rooms and conversations: list orders, the searches as the user types, and
// opening rooms and private conversations.

#include "app/app.h"

#include "app/text.h"
#include "app/user_text.h"

#include <algorithm>

#include <fmt/format.h>

namespace app {

namespace {

// How long the room search text must stay unchanged before it is sent.
constexpr double room_search_delay_seconds = 0.22;

}

void App::sort_rooms(std::vector<records::RoomInfo>& list)
{
    std::stable_sort(list.begin(), list.end(), room_order);
}

void App::sort_conversations(std::vector<records::ConversationSummary>& list)
{
    std::stable_sort(list.begin(), list.end(), conversation_order);
}

std::optional<std::vector<records::RoomInfo>> App::room_search_results(double now)
{
    std::string query(trim(account.room_filter));
    if (scalar_count(query) < 2)
        return std::nullopt;
    if (query != account.room_search.pending_query) {
        account.room_search.pending_query = query;
        account.room_search.changed_at = now;
    } else if (account.room_search.changed_at >= 0
        && now - account.room_search.changed_at >= room_search_delay_seconds) {
        account.room_search.changed_at = -1.0;
        send_rest(net::rest::SearchRooms { query });
    }
    if (account.room_search.results_query != query)
        return std::nullopt;

    // A room the App lists already comes back as the App's own copy, which
    // is fresher, but the search knows better whether it has a password.
    std::vector<records::RoomInfo> results;
    results.reserve(account.room_search.results.size());
    for (auto const& found : account.room_search.results) {
        auto listed = std::find_if(
            account.rooms.begin(), account.rooms.end(), [&](auto const& room) { return room.id == found.id; });
        if (listed == account.rooms.end()) {
            results.push_back(found);
            continue;
        }
        results.push_back(*listed);
        results.back().has_password = found.has_password;
    }
    return results;
}

namespace {

// A search that fires on every change of its cleaned text: two characters
// or more send the request, fewer empty the results. Answers to older texts
// are dropped when they arrive.
template<typename Request>
void search_on_change(App& app, std::string query, std::string& last_sent,
    std::vector<records::UserSearchHit>& results)
{
    if (query == last_sent)
        return;
    last_sent = query;
    if (scalar_count(query) >= 2)
        app.send_rest(Request { std::move(query) });
    else
        results.clear();
}

}

void App::search_people()
{
    search_on_change<net::rest::SearchPeople>(*this, strip_leading_at(trim(account.people_search_text)),
        account.people_search_sent, account.people_search_results);
}

void App::search_invitees()
{
    search_on_change<net::rest::SearchInvitees>(*this, std::string(trim(account.invite_search_text)),
        account.invite_search_sent, account.invite_search_results);
}

std::string App::room_name(std::int32_t room_id) const
{
    for (auto const& room : account.rooms) {
        if (room.id == room_id)
            return room.name;
    }
    return fmt::format("Room {}", room_id);
}

void App::open_room(records::RoomInfo const& room)
{
    // The room the session is in opens as it was left, unless another join
    // is under way: then the session is leaving it, and it is joined anew.
    bool const other_join = account.joining_room && *account.joining_room != room.id;
    if (account.joined_room == room.id && !other_join) {
        conversation.open_chat = ChatTarget::room(room.id);
        return;
    }
    if (!room.is_private || room.is_member) {
        join_room(room.id, std::nullopt);
        return;
    }
    // A private room that may have a password: ask for it. Only one known to
    // have none is closed to those who were not invited.
    if (room.has_password.value_or(true)) {
        account.password_dialog_room = room.id;
        account.room_password_input.clear();
        return;
    }
    queue_status(fmt::format("\u201C{}\u201D is invite-only. Ask one of its members to invite you.", room.name),
        StatusKind::Error);
}

void App::join_room(std::int32_t room_id, std::optional<std::string> password)
{
    // Another conversation opens: nothing drafted, marked or scrolled in the
    // previous one carries over, and the joined room's content starts anew.
    account.forget_joined_room_content();
    conversation = ConversationState { .open_chat = ChatTarget::room(room_id) };
    conversation.awaiting_history = true;

    for (auto& room : account.rooms) {
        if (room.id == room_id) {
            room.is_new = false;
            break;
        }
    }

    account.tasks.reset_for_room(room_id);
    send_join(room_id, std::move(password));
}

void App::send_join(std::int32_t room_id, std::optional<std::string> password)
{
    account.joining_room = room_id;
    // Only a room known to let us in has its content asked for at once.
    auto open_to_us = [&](std::vector<records::RoomInfo> const& rooms) {
        auto r = std::find_if(rooms.begin(), rooms.end(), [&](auto const& info) { return info.id == room_id; });
        return r != rooms.end() && ((!r->is_private && !r->has_password.value_or(false)) || r->is_member);
    };
    bool const member = open_to_us(account.rooms) || open_to_us(account.room_search.results);
    send_ws(protocol::client::JoinRoom { room_id, std::move(password) });
    account.room_loads_after_join.reset();
    if (member)
        load_room_content(room_id);
    else
        account.room_loads_after_join = room_id;
}

void App::load_room_content(std::int32_t room_id)
{
    send_rest(net::rest::LoadRoomMembers { room_id });
    send_rest(net::rest::LoadPins { room_id });
    send_rest(net::rest::LoadTaskLists { room_id });
    // An open shared-files section shows this room's files, not the last.
    if (account.files_open)
        send_rest(net::rest::LoadRoomFiles { room_id });
}

void App::forget_pending_join()
{
    account.joining_room.reset();
    account.room_loads_after_join.reset();
}

void App::close_conversation()
{
    bool const was_room = conversation.open_chat.room_id().has_value();
    conversation.open_chat = ChatTarget::none();
    forget_pending_join();
    if (was_room && account.joined_room) {
        account.joined_room.reset();
        send_ws(protocol::client::LeaveRoom {});
    }
}

void App::open_private_chat(std::string const& key)
{
    // A room still being joined is not wanted any more; its late answer
    // leaves it again (RoomJoinSuccess).
    forget_pending_join();
    if (account.joined_room) {
        account.joined_room.reset();
        send_ws(protocol::client::LeaveRoom {});
    }

    conversation = ConversationState { .open_chat = ChatTarget::private_chat(key) };
    conversation.scroll_to_bottom = true;

    auto timeline = account.private_messages.find(key);
    if (timeline != account.private_messages.end() && !timeline->second.empty()) {
        conversation.awaiting_history = false;
        conversation.marker_settle_frames = 3;
    } else {
        conversation.awaiting_history = true;
    }

    auto& entry = conversation_entry(key);
    conversation.pending_unread_count = entry.unread_count;
    entry.unread_count = 0;
    place_unread_marker(key);

    send_ws(protocol::client::MarkPrivateRead { key });

    // The history is asked for once per session and peer; a reconnect
    // forgets which peers were asked.
    if (account.history_fetched.insert(key).second)
        send_ws(protocol::client::GetPrivateHistory { key });
}

records::ConversationSummary& App::conversation_entry(std::string const& key)
{
    for (auto& entry : account.conversations) {
        if (entry.peer_id == key)
            return entry;
    }
    auto account_id = parse_db_id(key);
    if (account_id)
        send_rest(net::rest::LoadUser { *account_id });
    records::ConversationSummary entry;
    entry.peer_id = key;
    entry.peer_name = account_id ? "Loading..." : "Guest";
    account.conversations.push_back(std::move(entry));
    return account.conversations.back();
}

void App::place_unread_marker(std::string const& key)
{
    std::uint32_t unread = std::exchange(conversation.pending_unread_count, 0);
    if (unread == 0)
        return;
    auto timeline = account.private_messages.find(key);
    std::vector<TimelineMessage const*> candidates;
    if (timeline != account.private_messages.end()) {
        for (auto const& message : timeline->second) {
            if (!message.mine && !message.is_call)
                candidates.push_back(&message);
        }
    }
    if (candidates.empty()) {
        // Kept for the arrival of the history, which tries again.
        conversation.pending_unread_count = unread;
        return;
    }
    std::size_t index = candidates.size() > unread ? candidates.size() - unread : 0;
    conversation.unread_marker = UnreadMarker { ChatTarget::private_chat(key), candidates[index]->id };
    conversation.scroll_to_marker = true;
}

}
