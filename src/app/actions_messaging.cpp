// What the views of the open conversation do to it: send, edit, react,
// delete and pin, typing notices, older history, the new-messages counter,
// jumps, recent emoji, read marks, mentions, link previews and the merge of
// the service's conversation list. Requests leave as commands at once;
// answers come back as events and live-session messages.

#include "app/app.h"

#include "app/draft_refs.h"
#include "app/local_ids.h"
#include "app/text.h"

#include <algorithm>

#include <fmt/format.h>

namespace app {

namespace {

// How long a typing notice for one conversation stays enough.
constexpr std::int64_t typing_resend_seconds = 3;
// The newest emoji come first in the saved list, so cutting it to this length drops those used
// longest ago.
constexpr std::size_t recent_emoji_limit = 24;
// Counts the people present and the room's members together, not 6 of each.
constexpr std::size_t mention_limit = 6;

// Returns a pointer into the timeline, or null when the id is not there. Use it before anything is
// added to or removed from that timeline.
TimelineMessage* find_message(Timeline& timeline, std::string const& id)
{
    auto found = std::find_if(timeline.begin(), timeline.end(), [&](auto const& m) { return m.id == id; });
    return found == timeline.end() ? nullptr : &*found;
}

}

void App::retry_connection()
{
    account.reconnect_count = 0;
    if (net)
        net->reconnect_now();
}

// True means refused, with the reason already queued as a status line, so the caller only has to
// return. Callers ask before they change a draft or a timeline, so a refusal leaves those as they
// were.
bool App::refuse_unless_connected()
{
    switch (account.connection_state) {
    case ConnectionState::Connected:
        return false;
    case ConnectionState::Connecting:
        queue_status("Not connected to server yet.", StatusKind::Error);
        return true;
    // Offline and Disconnected both end here.
    default:
        queue_status("Not connected \u2013 message not sent.", StatusKind::Error);
        return true;
    }
}

// Takes one of three ways. Attachments go out as a REST upload tracked in pending_uploads; plain
// text to a room goes over the live session and waits for the echo; plain text to a peer goes the
// same way but is also added to the timeline at once. The muted and connection checks come first,
// so that a refused send leaves the composer, the reply and the attachments in place.
void App::send_message()
{
    if (auto const* peer = conversation.open_chat.peer_key(); peer && account.muted_users.contains(*peer)) {
        queue_status("This user is muted \u2014 they will not receive your message.", StatusKind::Error);
        return;
    }
    if (refuse_unless_connected())
        return;

    std::string text(trim(conversation.composer_text));
    // Copied out now, because reply_to is reset or moved away below before the id is used for the
    // last time.
    std::optional<std::string> reply_id;
    if (conversation.reply_to)
        reply_id = conversation.reply_to->id;

    if (!conversation.attachments.empty()) {
        std::vector<net::AttachmentSource> files;
        files.reserve(conversation.attachments.size());
        for (auto& attachment : conversation.attachments)
            files.push_back(std::move(attachment.source));
        // The preview textures go with the entries.
        conversation.attachments.clear();
        if (conversation.open_chat.is_none())
            return;

        // Each send is known by its own id until its result or its failure
        // comes back, so that several may be in flight at once.
        net::rest::SendAttachments request;
        // The file count has to be read here: files is moved into the request further down and
        // would count as empty after that.
        PendingUpload pending { conversation.open_chat, static_cast<std::uint32_t>(files.size()) };
        // Advanced before the id is made, so that two sends reading the same wall time still give
        // local_id different numbers.
        ++local_message_counter;
        if (auto room = conversation.open_chat.room_id()) {
            request.target = net::RoomTarget { *room };
            pending.local_id = local_id("u", clock().wall_now(), local_message_counter);
        } else {
            request.target = net::PeerTarget { *conversation.open_chat.peer_key() };
            // The id goes out with the announcement, so the service's echo
            // names the same message as the local copy made when the upload
            // has finished.
            pending.local_id = local_id("d", clock().wall_now(), local_message_counter);
            pending.text = text;
            pending.reply_to = conversation.reply_to;
        }
        request.local_id = pending.local_id;
        // The entry is stored under the same id as the request, and before the request leaves, so
        // that any answer finds it.
        account.pending_uploads.push_back(std::move(pending));
        request.files = std::move(files);
        // Attachments may go without words; the message then stays unset instead of being sent as
        // an empty text.
        if (!text.empty())
            request.message = text;
        request.reply_to = std::move(reply_id);
        send_rest(std::move(request));
        conversation.composer_text.clear();
        conversation.reply_to.reset();
        return;
    }

    // Reached only without attachments, so text of nothing but spaces, trimmed to empty here,
    // sends nothing and stays in the composer.
    if (text.empty())
        return;
    conversation.composer_text.clear();
    auto reply = std::exchange(conversation.reply_to, std::nullopt);
    if (conversation.open_chat.is_none())
        return;

    if (auto room = conversation.open_chat.room_id()) {
        // The service's UserChat adds the message to the timeline.
        send_ws(protocol::client::Chat { text, reply_id });
        return;
    }

    std::string const peer = *conversation.open_chat.peer_key();
    ++local_message_counter;
    // Read once, so that the id, the local copy and the conversation's last_ts all carry the same
    // moment.
    auto now = clock().wall_now();
    std::string id = local_id("d", now, local_message_counter);
    send_ws(protocol::client::PrivateChat { peer, text, id, reply_id });

    std::optional<records::ReplyRef> reply_ref;
    if (reply)
        reply_ref = reply_ref_of(std::move(*reply));
    // The copy has the id that went out with the message, so later edits find it by that id. Until
    // the account's own data is known, the sender shows as "You" with no role.
    account.private_messages[peer].push_back(
        chat_message_from_parts(id, account.my_key, account.me ? account.me->name : "You",
            account.me ? account.me->role.value_or("") : "", text, {}, std::move(reply_ref), true, now));
    auto& entry = conversation_entry(peer);
    entry.last_message = text;
    entry.last_ts = now_rfc3339(now);
    sort_conversations(account.conversations);
    conversation.scroll_to_bottom = true;
}

// Changes the local copy at once and then tells the service. A message that is not in the loaded
// timeline is still edited on the service. An empty text does nothing and leaves the edit open; it
// does not delete the message.
void App::submit_edit()
{
    if (!conversation.editing)
        return;
    std::string text(trim(conversation.editing->text));
    if (text.empty())
        return;
    // The edit stays open when it cannot be sent, so nothing is lost.
    if (refuse_unless_connected())
        return;
    // Taken out before the reset, which destroys the edit that holds it.
    std::string const message_id = std::move(conversation.editing->message_id);
    conversation.editing.reset();

    if (auto const* peer = conversation.open_chat.peer_key()) {
        auto timeline = account.private_messages.find(*peer);
        if (timeline != account.private_messages.end()) {
            if (auto* message = find_message(timeline->second, message_id)) {
                message->text = text;
                message->edited = true;
            }
        }
        send_ws(protocol::client::EditPrivateMessage { *peer, message_id, text });
        return;
    }
    if (auto* message = find_message(account.room_messages, message_id)) {
        message->text = text;
        message->edited = true;
    }
    send_ws(protocol::client::EditMessage { message_id, text });
}

// The picker closes first, so it goes away even when the reaction is then refused.
void App::toggle_reaction(std::string const& message_id, std::string const& emoji)
{
    conversation.reaction_picker_for.reset();
    if (conversation.open_chat.is_none() || refuse_unless_connected())
        return;
    // The new reaction list arrives from the service; nothing changes here.
    if (auto const* peer = conversation.open_chat.peer_key())
        send_ws(protocol::client::PrivateReaction { *peer, message_id, emoji });
    else
        send_ws(protocol::client::Reaction { message_id, emoji });
}

// The peer argument decides between a private and a room deletion, not the open conversation. No
// timeline is touched here, so the message stays visible after the request has gone.
void App::delete_message(std::string const& message_id, std::optional<std::string> const& peer)
{
    if (refuse_unless_connected())
        return;
    if (peer)
        send_ws(protocol::client::DeletePrivateMessage { *peer, message_id });
    else
        send_ws(protocol::client::DeleteMessage { message_id });
}

// Only the id is sent, with no word on whether to pin or unpin, and pinned_ids stays as it is.
void App::toggle_pin(std::string const& message_id)
{
    if (refuse_unless_connected())
        return;
    send_ws(protocol::client::PinMessage { message_id });
}

// Gives up silently when not connected, unlike the sends, since a lost typing notice is not worth
// a status line.
void App::send_typing()
{
    if (is_blank(conversation.composer_text) || account.connection_state != ConnectionState::Connected
        || conversation.open_chat.is_none())
        return;
    std::string key;
    // Stays empty for a room; only a private notice names its receiver.
    std::optional<std::string> to;
    if (auto room = conversation.open_chat.room_id()) {
        key = fmt::format("room-{}", *room);
    } else {
        to = *conversation.open_chat.peer_key();
        key = fmt::format("pm-{}", *to);
    }
    auto now = clock().now();
    // The limit holds for one conversation: moving to another sends at once. Whole seconds are
    // counted, so 2.9 seconds after the last notice gives 2 and is held back, while 3.0 gives 3
    // and is sent.
    if (conversation.last_typing_sent && conversation.last_typing_sent->chat_key == key) {
        auto elapsed
            = std::chrono::duration_cast<std::chrono::seconds>(now - conversation.last_typing_sent->at).count();
        if (elapsed < typing_resend_seconds)
            return;
    }
    conversation.last_typing_sent = TypingSent { key, now };
    send_ws(protocol::client::Typing { std::move(to) });
}

void App::load_older_history()
{
    // Notes the list's height and offset before older messages are put above. Called only after
    // every check has passed, so that no anchor is left pending without a request.
    auto record_anchor = [this] {
        conversation.scroll_anchor_pending = true;
        conversation.scroll_anchor = ScrollAnchor { conversation.list_content_height, conversation.list_offset };
    };
    // The oldest loaded message marks where the older page ends. An empty timestamp is sent as
    // none, leaving the id alone to mark the place.
    auto before_of = [](TimelineMessage const& oldest) {
        std::optional<std::string> ts;
        if (!oldest.ts.empty())
            ts = oldest.ts;
        return std::pair { std::optional<std::string>(oldest.id), std::move(ts) };
    };

    if (auto room = conversation.open_chat.room_id()) {
        if (!account.room_has_more || account.room_history_loading || account.room_messages.empty())
            return;
        account.room_history_loading = true;
        record_anchor();
        auto [before, before_ts] = before_of(account.room_messages.front());
        send_rest(net::rest::LoadOlderRoomHistory { *room, std::move(before), std::move(before_ts) });
        return;
    }
    auto const* peer = conversation.open_chat.peer_key();
    if (!peer)
        return;
    // A peer without an entry counts as having no more history. The loading set keeps a second
    // request from going out while the first is marked as running.
    auto more = account.history_has_more.find(*peer);
    if (more == account.history_has_more.end() || !more->second || account.history_loading.contains(*peer))
        return;
    auto timeline = account.private_messages.find(*peer);
    if (timeline == account.private_messages.end() || timeline->second.empty())
        return;
    account.history_loading.insert(*peer);
    record_anchor();
    auto [before, before_ts] = before_of(timeline->second.front());
    send_rest(net::rest::LoadOlderPrivateHistory { *peer, std::move(before), std::move(before_ts) });
}

// First whether older messages exist, then whether they are being loaded, for the open
// conversation.
std::pair<bool, bool> App::history_flags() const
{
    if (conversation.open_chat.room_id())
        return { account.room_has_more, account.room_history_loading };
    if (auto const* peer = conversation.open_chat.peer_key()) {
        auto more = account.history_has_more.find(*peer);
        return { more != account.history_has_more.end() && more->second, account.history_loading.contains(*peer) };
    }
    return { false, false };
}

void App::count_new_below(bool mine)
{
    if (mine || conversation.at_bottom || conversation.stick_to_bottom) {
        conversation.scroll_to_bottom = true;
        return;
    }
    // The count belongs to one conversation. With 3 counted in one room, the next message there
    // makes 4, but the first one after a switch starts again at 1.
    conversation.new_below.count
        = conversation.new_below.target == conversation.open_chat ? conversation.new_below.count + 1 : 1;
    conversation.new_below.target = conversation.open_chat;
}

void App::toggle_message_toolbar(std::string const& message_id)
{
    if (conversation.selected_message == message_id)
        conversation.selected_message.reset();
    else
        conversation.selected_message = message_id;
}

std::string App::speaker_name(std::string const& key) const
{
    if (key == account.my_key && account.me)
        return account.me->name;
    // A name that is only an account key is no name to show.
    auto name = display_name_of(key);
    // A name such as "db-17" is taken for a key and passed over, as is one equal to the key
    // itself; the profile's name is tried next, then "Someone".
    if (!name.empty() && name != key && !(name.size() > 2 && name.starts_with("db-")))
        return name;
    auto profile = profile_of(key);
    return profile.name.empty() ? "Someone" : profile.name;
}

void App::jump_to_message(std::string const& message_id)
{
    conversation.pending_jump = PendingJump { message_id, conversation.open_chat, 0 };
    account.pins_open = false;
    account.search_open = false;
}

void App::remember_emoji(std::string const& emoji)
{
    auto& recent = config.recent_emoji;
    // Erased before it is put in front, so an emoji is never listed twice: using C with A, B, C in
    // the list gives C, A, B.
    std::erase(recent, emoji);
    recent.insert(recent.begin(), emoji);
    if (recent.size() > recent_emoji_limit)
        recent.resize(recent_emoji_limit);
    desktop().save_config(config);
}

// Does nothing for a room or when nothing is unread, so it can be called repeatedly without
// sending the service more than one mark.
void App::mark_private_read()
{
    auto const* peer = conversation.open_chat.peer_key();
    if (!peer)
        return;
    std::string const key = *peer;
    auto& entry = conversation_entry(key);
    if (entry.unread_count == 0)
        return;
    entry.unread_count = 0;
    send_ws(protocol::client::MarkPrivateRead { key });
}

// People present in the room are offered before its other members. Of two with the same name only
// the first is kept, so someone in both lists appears once, with the key from room_users. An empty
// query matches everybody; otherwise any part of the name may match, so "an" finds "Hannah".
std::vector<MentionCandidate> App::mention_candidates(std::string_view query) const
{
    std::string const needle = lower_case(query);
    std::vector<MentionCandidate> candidates;
    auto offer = [&](std::string const& key, std::string const& name, std::string const& role,
                     std::optional<std::string> const& photo) {
        if (candidates.size() >= mention_limit || name.empty())
            return;
        if (std::any_of(candidates.begin(), candidates.end(), [&](auto const& c) { return c.name == name; }))
            return;
        if (!needle.empty() && lower_case(name).find(needle) == std::string::npos)
            return;
        candidates.push_back({ key, name, role, photo });
    };
    for (auto const& user : account.room_users)
        offer(user.id, user.name, user.role, user.photo_url);
    for (auto const& member : account.room_members)
        offer(records::account_user_key(member.id), member.name, member.role.value_or(""), member.photo_url);
    return candidates;
}

// Never waits: the first call for a url sends the request and returns nothing, and later calls
// return nothing until link_previews has an entry for it.
std::optional<records::LinkPreview> App::link_preview(std::string const& url)
{
    if (auto known = link_previews.find(url); known != link_previews.end())
        return known->second;
    // Asked once while the App lives, whatever the answer.
    if (link_previews_requested.insert(url).second)
        send_rest(net::rest::LoadLinkPreview { url });
    return std::nullopt;
}

void App::merge_recent_conversations(std::vector<records::ConversationSummary> list)
{
    for (auto& summary : list) {
        std::string name;
        // A peer_name equal to the id is no real name, so a placeholder stands in for it.
        if (!summary.peer_name.empty() && summary.peer_name != summary.peer_id)
            name = std::move(summary.peer_name);
        else
            name = parse_db_id(summary.peer_id) ? "Loading..." : "Guest";

        // Timestamps are weighed as texts: RFC 3339 texts sort by time.
        auto& entry = conversation_entry(summary.peer_id);
        entry.peer_name = std::move(name);
        if (summary.peer_photo)
            entry.peer_photo = std::move(summary.peer_photo);
        entry.peer_role = std::move(summary.peer_role);
        // An older summary must not replace a newer local message: with 10:00 held and 09:59
        // arriving, text and time both stay. Equal times keep the local ones too. An entry without
        // text takes the summary's text even then, but keeps its own time.
        bool later = summary.last_ts > entry.last_ts;
        if (later || entry.last_message.empty())
            entry.last_message = std::move(summary.last_message);
        if (later)
            entry.last_ts = std::move(summary.last_ts);
        entry.unread_count = summary.unread_count;
        account.answer_order.peer_changed(entry.peer_id);
    }
    // The loop has just overwritten the unread counts with the service's, so the conversation now
    // open is marked read again. Sorting comes last, once all entries have their new values.
    mark_private_read();
    sort_conversations(account.conversations);
}

}
