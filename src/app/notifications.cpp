// How the App reacts to an arriving private message, a message in the open
// room and an incoming call: the sound, the unread count, the desktop
// notification, the request for attention and bringing the window forward.

#include "app/app.h"

#include "app/timeline_replays.h"
#include "app/user_text.h"

#include <fmt/format.h>

namespace app {

// The test for whether the user can be looking at a message: a window hidden to the tray fails it
// whatever the GUI says about focus.
bool App::window_shown_and_focused(GuiContext& gui) const
{
    return !window_hidden && gui.window_focused();
}

void App::on_private_message(GuiContext& gui, std::string from, std::string id, std::string message,
    std::optional<std::string> ts, std::vector<records::FileRef> files, std::optional<records::ReplyRef> reply_to)
{
    // A muted sender leaves no trace at all.
    if (account.muted_users.contains(from))
        return;
    // Sent again after a reconnect: the shown message is updated, and
    // nothing rings, counts or notifies a second time.
    if (auto timeline = account.private_messages.find(from); timeline != account.private_messages.end()) {
        if (auto* shown = message_with_id(timeline->second, id)) {
            // Only the text, files and quoted reply are filled in; the id, sender and time of this
            // record stay empty.
            TimelineMessage arrived;
            arrived.text = std::move(message);
            arrived.files = std::move(files);
            arrived.reply_to = std::move(reply_to);
            refresh_replayed(*shown, std::move(arrived));
            return;
        }
    }
    auto const* open_peer = conversation.open_chat.peer_key();
    // Decides the rest: a message being read is marked read at once, any other raises the unread
    // count, shows a toast and asks for attention.
    bool reading = open_peer && *open_peer == from && window_shown_and_focused(gui);

    calls().play_message_blip();

    auto now = clock().wall_now();
    // The labels are made before the next line moves the text out of ts. Without a service time,
    // both labels and timestamp come from the same local moment.
    TimeLabels labels = ts ? format_message_time(*ts) : local_labels(now);
    std::string timestamp = ts ? std::move(*ts) : now_rfc3339(now);

    auto& entry = conversation_entry(from);
    // Made while files still holds the attachments, which are moved into the record below. An
    // empty preview leaves the previous one standing.
    if (auto preview = message_preview(message, files); !preview.empty())
        entry.last_message = std::move(preview);
    entry.last_ts = timestamp;
    if (!reading) {
        ++entry.unread_count;
        account.answer_order.peer_changed(from);
    }
    std::string const peer_name = entry.peer_name;

    TimelineMessage record;
    record.id = std::move(id);
    record.sender_id = from;
    record.sender_name = peer_name;
    // Copied, not moved, because the toast below still needs the text.
    record.text = message;
    record.day_label = std::move(labels.day);
    record.time_label = std::move(labels.time);
    record.files = std::move(files);
    record.ts = std::move(timestamp);
    record.reply_to = std::move(reply_to);
    account.private_messages[from].push_back(std::move(record));

    if (reading) {
        count_new_below(false);
        send_ws(protocol::client::MarkPrivateRead { from });
    } else {
        desktop().show_toast(peer_name, notification_body(message), show_window_tx);
        gui.request_attention(Attention::Informational);
    }
    // The entry's time has changed, so the list is sorted again, but only after the last use of
    // entry.
    sort_conversations(account.conversations);
}

void App::notify_room_message(GuiContext& gui, std::string const& sender_key, std::string const& sender_name,
    std::string const& text)
{
    // Own messages, muted senders and a window in use raise nothing.
    if (sender_key == account.my_key || account.muted_users.contains(sender_key) || window_shown_and_focused(gui))
        return;
    auto room = conversation.open_chat.room_id();
    if (!room)
        return;
    // The limit of 140 covers the name too: a name of 10 characters and the separator leave 128
    // for the text.
    desktop().show_toast(room_name(*room), cut_to_chars(fmt::format("{}: {}", sender_name, text), 140),
        show_window_tx);
    gui.request_attention(Attention::Informational);
}

void App::on_incoming_call(GuiContext& gui, std::string call_id, records::CallPeer from)
{
    // One call at a time: a second one is not even answered.
    if (call)
        return;
    // display_name_of gives the key back when it knows no name, and then the name sent with the
    // call is used. Name and photo are looked up before from.id is moved away.
    std::string name = display_name_of(from.id);
    if (name == from.id)
        name = from.name;
    auto photo = from.photo_url ? from.photo_url : photo_url_of(from.id);

    ActiveCall incoming;
    incoming.call_id = std::move(call_id);
    incoming.peer_key = std::move(from.id);
    incoming.peer_name = name;
    incoming.peer_photo = std::move(photo);
    incoming.ringer = calls().start_ringer(true);
    incoming.outgoing = false;
    incoming.accepted = false;
    incoming.phase = CallPhase::Ringing;
    // From here on the check at the top turns further calls away.
    call = std::move(incoming);

    refresh_ice_servers();
    // Brings the window forward without waiting for a click on the toast.
    show_window_tx.send(ShowWindow {});
    gui.request_attention(Attention::Critical);
    desktop().show_toast(std::move(name), "Incoming voice call", show_window_tx);
}

}
