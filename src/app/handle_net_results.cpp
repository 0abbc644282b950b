// The network events of content and pictures, calls, uploads, older
// history pages, task lists, the profile page, account deletion,
// administration and the two notice kinds.

#include "app/net_event_handler.h"

#include "app/draft_refs.h"
#include "app/text.h"

#include <algorithm>

#include <fmt/format.h>
#include <unordered_set>

namespace app {

namespace {

// Used when the service gives no ICE servers, so that a call can still find
// its way through a simple NAT. The host is chosen when the client is built
// (MORAVINE_DEFAULT_STUN_HOST).
constexpr std::string_view default_stun_host = MORAVINE_DEFAULT_STUN_HOST;

// The page's messages that the timeline does not hold yet, in page order.
template<typename Entry, typename Convert>
Timeline fresh_messages(Timeline const& timeline, std::vector<Entry>& page, Convert convert)
{
    // The set holds views into the ids of the timeline, so the timeline must stay unchanged while
    // it lives; the loop below moves only from the page. With b and c held, a page of a, b yields
    // just a.
    std::unordered_set<std::string_view> known;
    known.reserve(timeline.size());
    for (auto const& message : timeline)
        known.insert(message.id);
    Timeline fresh;
    fresh.reserve(page.size());
    for (auto& entry : page) {
        if (!known.contains(entry.id))
            fresh.push_back(convert(std::move(entry)));
    }
    return fresh;
}

// Leaves the timeline as the fresh messages followed by the old ones: a, b put before c, d gives
// a, b, c, d. Nothing is sorted here, so the page must already run in timeline order. References
// into the old timeline do not survive the call.
void put_in_front(Timeline& timeline, Timeline fresh)
{
    fresh.reserve(fresh.size() + timeline.size());
    std::move(timeline.begin(), timeline.end(), std::back_inserter(fresh));
    timeline = std::move(fresh);
}

}

void NetEventHandler::operator()(net::event::EmojiData& event)
{
    // The whole object is replaced and never edited in place, so whoever still holds the earlier
    // pointer keeps reading unchanged data.
    app.emoji_data = std::make_shared<records::EmojiData const>(std::move(event.data));
}

void NetEventHandler::operator()(net::event::IceServers& event)
{
    // The list stored below therefore has at least one entry, even when the answer was empty.
    if (event.servers.empty()) {
        records::IceServer stun;
        stun.urls.push_back(fmt::format("stun:{}:19302", default_stun_host));
        event.servers.push_back(std::move(stun));
    }
    app.account.ice_servers = HeldIceServers { std::move(event.servers), app.clock().now() };
    app.start_call_engine(gui);
}

void NetEventHandler::operator()(net::event::LinkPreview& event)
{
    // A later preview for the same url replaces the earlier one.
    app.link_previews[std::move(event.url)] = std::move(event.preview);
    gui.request_repaint();
}

void NetEventHandler::operator()(net::event::FileImageBytes& event)
{
    // The bytes only join the queue here. handle_net_events calls take_decoded_images before it
    // drains the events, so that call cannot yet see a job queued in the same frame.
    app.queue_image_job(image_job::File { event.file_id, event.original, std::move(event.bytes) });
}

void NetEventHandler::operator()(net::event::PictureBytes& event)
{
    app.queue_image_job(image_job::Avatar { std::move(event.url), std::move(event.bytes) });
}

void NetEventHandler::operator()(net::event::AttachmentsSent& event)
{
    // The result names its send: its files go to that send's conversation
    // and count for it alone, whatever is open now.
    auto pending = app.take_pending_upload(event.target, event.local_id);
    // Without a matching pending upload there is no text or target to work from, so no message is
    // added and no status is shown.
    if (!pending)
        return;
    std::uint32_t const sent = pending->files;
    bool const shown = app.conversation.open_chat == pending->target;
    // Only a private conversation gets its message and its list entry from here; for a room, just
    // the status line below follows.
    if (pending->target.peer_key()) {
        std::string const peer = *pending->target.peer_key();
        auto now = app.clock().wall_now();
        std::string id = pending->local_id;
        auto const& me = app.account.me;
        // Built now because the text is moved out of the pending upload when the message is made
        // below.
        std::string preview = message_preview(pending->text, event.files);
        // The service's echo may have come first and already added the
        // message under the same id.
        auto& timeline = app.account.private_messages[peer];
        bool echoed = std::any_of(timeline.begin(), timeline.end(), [&](auto const& m) { return m.id == id; });
        if (!echoed) {
            std::optional<records::ReplyRef> reply;
            if (pending->reply_to)
                reply = reply_ref_of(std::move(*pending->reply_to));
            timeline.push_back(chat_message_from_parts(std::move(id), app.account.my_key, me ? me->name : "You",
                me ? me->role.value_or("") : "", std::move(pending->text), event.files, std::move(reply), true, now));
        }
        // The list entry is brought up to date even when the echo had already added the message.
        auto& entry = app.conversation_entry(peer);
        entry.last_message = std::move(preview);
        entry.last_ts = now_rfc3339(now);
        // Sorting may put another conversation where this reference points, so the entry must not
        // be used after it.
        App::sort_conversations(app.account.conversations);
        if (shown)
            app.conversation.scroll_to_bottom = true;
    }
    // A send that carried no files ends without a status line.
    if (sent == 1)
        app.show_status_text(gui, "Sent", StatusKind::Info);
    else if (sent > 1)
        app.show_status(gui, fmt::format("Sent {} files", sent), StatusKind::Info);
}

void NetEventHandler::operator()(net::event::OlderRoomHistory& event)
{
    app.account.room_history_loading = false;
    // The page is dropped if its room is no longer the open one. Nothing will be put in front for
    // it, so the scroll anchor must not stay pending either.
    if (app.conversation.open_chat.room_id() != event.room_id) {
        app.conversation.scroll_anchor_pending = false;
        return;
    }
    auto fresh = fresh_messages(app.account.room_messages, event.page.messages,
        [&](records::ChatEntry entry) { return chat_message_from_room_entry(std::move(entry), app.account.my_key); });
    // A page that brings nothing new ends the paging, or the list would ask
    // for it again and again.
    app.account.room_has_more = event.page.has_more && !fresh.empty();
    // This has to be asked before the messages are moved away below. When the page held only known
    // messages, the timeline does not grow at the front and no anchor is needed.
    if (fresh.empty())
        app.conversation.scroll_anchor_pending = false;
    put_in_front(app.account.room_messages, std::move(fresh));
}

void NetEventHandler::operator()(net::event::OlderPrivateHistory& event)
{
    std::string const& peer = event.peer_id;
    // Loading is tracked per peer and ends before the check on the open conversation; otherwise a
    // page that comes after the user has moved on would leave this peer marked as loading.
    app.account.history_loading.erase(peer);
    auto const* open_peer = app.conversation.open_chat.peer_key();
    if (!open_peer || *open_peer != peer) {
        app.conversation.scroll_anchor_pending = false;
        return;
    }
    auto& timeline = app.account.private_messages[peer];
    auto fresh = fresh_messages(timeline, event.page.messages,
        [&](records::PmEntry entry) { return chat_message_from_private_entry(std::move(entry), app.account.my_key); });
    // Kept per peer, unlike the single flag for rooms. A page whose messages are all known stores
    // false even if the service says there is more.
    app.account.history_has_more[peer] = event.page.has_more && !fresh.empty();
    if (fresh.empty())
        app.conversation.scroll_anchor_pending = false;
    put_in_front(timeline, std::move(fresh));
}

void NetEventHandler::operator()(net::event::OlderHistoryFailed&)
{
    // The event is not read for a conversation, so the loading state of the room and of every peer
    // is cleared. Whether more history exists is left as it was, so the page can be asked for
    // again.
    app.account.room_history_loading = false;
    app.account.history_loading.clear();
    app.conversation.scroll_anchor_pending = false;
}

void NetEventHandler::operator()(net::event::TaskLists& event)
{
    auto& tasks = app.account.tasks;
    // A failed load leaves the held lists alone and is marked only when the task state still
    // belongs to that room.
    if (event.failed) {
        if (tasks.room == event.room_id)
            tasks.failed_room = event.room_id;
        return;
    }
    if (tasks.failed_room == event.room_id)
        tasks.failed_room.reset();
    tasks.replace_lists(event.room_id, std::move(event.lists));
}

void NetEventHandler::operator()(net::event::TaskListUpdated& event)
{
    // Copied out first, so the room does not depend on the order in which the arguments of the
    // call are evaluated.
    auto room = event.list.room_id;
    app.account.tasks.upsert_list(room, std::move(event.list));
}

void NetEventHandler::operator()(net::event::TaskListDeleted& event)
{
    app.account.tasks.remove_list(event.room_id, event.list_id);
}

void NetEventHandler::operator()(net::event::TaskComments& event)
{
    app.account.tasks.set_comments(event.item_id, std::move(event.comments));
}

void NetEventHandler::operator()(net::event::TaskCommentAdded& event)
{
    app.account.tasks.add_comment(std::move(event.comment));
}

void NetEventHandler::operator()(net::event::TaskCommentDeleted& event)
{
    app.account.tasks.remove_comment(event.item_id, event.comment_id);
}

void NetEventHandler::operator()(net::event::TaskError& event)
{
    // An empty text or a bare status such as "HTTP 500" tells the user nothing, so a general
    // sentence takes its place; other texts are shown as they came.
    if (event.text.empty() || event.text.starts_with("HTTP "))
        app.show_status_text(gui, "Couldn\u2019t save. Try again.", StatusKind::Error);
    else
        app.show_status(gui, std::move(event.text), StatusKind::Error);
    // The lists show the service's state again.
    auto room = event.room_id ? event.room_id : app.conversation.open_chat.room_id();
    // An error that names no room falls back to the open one. In a private conversation that gives
    // no room either, and nothing is loaded.
    if (room)
        app.send_rest(net::rest::LoadTaskLists { *room });
}

void NetEventHandler::operator()(net::event::ProfileSaved& event)
{
    auto& form = app.account.profile_form;
    form.saving = false;
    if (app.account.me) {
        app.account.me->name = event.name;
        app.account.me->username = event.username;
        // The view points into the event's own string, which outlives it here. A blank email
        // leaves the held address unchanged.
        std::string_view email = trim(event.email);
        if (!email.empty())
            app.account.me->email = lower_case(email);
    }
    // Moved only now, since the account record above needed its own copy.
    form.username = std::move(event.username);
    form.message = "Profile saved!";
    form.message_ok = true;
}

void NetEventHandler::operator()(net::event::ProfileError& event)
{
    auto& form = app.account.profile_form;
    // One error event serves both the save and the photo upload, so both busy flags are cleared.
    form.saving = false;
    form.photo_uploading = false;
    form.message = std::move(event.text);
    form.message_ok = false;
}

void NetEventHandler::operator()(net::event::PhotoUploaded& event)
{
    auto& form = app.account.profile_form;
    form.photo_uploading = false;
    if (app.account.me)
        app.account.me->photo_url = event.photo_url;
    app.request_picture(event.photo_url);
    form.message = "Photo updated!";
    form.message_ok = true;
}

void NetEventHandler::operator()(net::event::AccountDeleted&)
{
    app.account.profile_form = {};
    app.account.settings_open = false;
    app.sign_out();
    // Shown after sign_out, so nothing that sign_out resets can take the message away again.
    app.show_status_text(gui, "Your account was deleted.", StatusKind::Info);
}

void NetEventHandler::operator()(net::event::DeleteAccountFailed& event)
{
    // Only the deletion's own state changes; a save or photo upload under way keeps its flags, and
    // the text goes to a separate error field.
    app.account.profile_form.deleting = false;
    app.account.profile_form.delete_error = std::move(event.text);
}

void NetEventHandler::operator()(net::event::AdminList& event)
{
    app.replace_admin_list(event.section, std::move(event.rows));
}

void NetEventHandler::operator()(net::event::AdminActionDone& event)
{
    app.show_status(gui, std::move(event.message), StatusKind::Info);
    // The message is shown either way, but the lists are loaded again only while the
    // administration page is open.
    if (!app.account.admin_open)
        return;
    // A section name that is not recognised loads nothing. For "active-users" the rooms list is
    // requested as well.
    if (auto section = net::section_named(event.section))
        app.send_rest(net::rest::AdminLoadList { *section });
    // Ending someone's session can close rooms too.
    if (event.section == "active-users")
        app.send_rest(net::rest::AdminLoadList { net::rest::AdminSection::Rooms });
}

void NetEventHandler::operator()(net::event::Notice& event)
{
    app.show_status(gui, std::move(event.text), StatusKind::Info);
}

void NetEventHandler::operator()(net::event::ErrorNotice& event)
{
    // A failed upload leaves no local copy behind; any other failure (a
    // picture that is gone, say) leaves the uploads running.
    if (event.upload_id)
        app.end_failed_upload(*event.upload_id);
    // The text is shown whether or not the failure belonged to an upload.
    app.show_status(gui, std::move(event.text), StatusKind::Error);
}

}
