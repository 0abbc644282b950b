#include "app/timeline.h"
#include "app/timeline_replays.h"

#include "app/text.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace app {

namespace {

// The fields both kinds of stored message share, moved over.
template<typename Entry>
TimelineMessage from_entry(Entry& entry, std::string_view my_key)
{
    auto labels = format_message_time(entry.ts);
    TimelineMessage message;
    message.id = std::move(entry.id);
    message.mine = entry.sender_id == my_key;
    message.sender_id = std::move(entry.sender_id);
    message.sender_name = std::move(entry.sender_name);
    message.sender_role = std::move(entry.sender_role);
    message.text = std::move(entry.message);
    message.day_label = std::move(labels.day);
    message.time_label = std::move(labels.time);
    message.files = std::move(entry.files);
    message.reactions = std::move(entry.reactions);
    message.ts = std::move(entry.ts);
    message.reply_to = std::move(entry.reply_to);
    message.edited = entry.edited;
    message.deleted = entry.deleted;
    return message;
}

}

TimelineMessage chat_message_from_room_entry(records::ChatEntry entry, std::string_view my_key)
{
    TimelineMessage message = from_entry(entry, my_key);
    // A task announcement is never a call record, whatever else it says.
    if (entry.msg_type == "tasks") {
        message.task_list_id = entry.task_list_id;
        message.is_call = false;
    } else {
        message.task_list_id = std::nullopt;
        message.is_call = entry.msg_type == "call";
    }
    return message;
}

TimelineMessage chat_message_from_private_entry(records::PmEntry entry, std::string_view my_key)
{
    // A private "tasks" type means nothing: private messages announce no
    // task lists.
    TimelineMessage message = from_entry(entry, my_key);
    message.is_call = entry.msg_type == "call";
    return message;
}

TimelineMessage chat_message_from_parts(std::string id, std::string sender_id, std::string sender_name,
    std::string sender_role, std::string text, std::vector<records::FileRef> files,
    std::optional<records::ReplyRef> reply_to, bool mine, WallTime now)
{
    auto labels = local_labels(now);
    TimelineMessage message;
    message.id = std::move(id);
    message.sender_id = std::move(sender_id);
    message.sender_name = std::move(sender_name);
    message.sender_role = std::move(sender_role);
    message.text = std::move(text);
    message.day_label = std::move(labels.day);
    message.time_label = std::move(labels.time);
    message.files = std::move(files);
    message.ts = now_rfc3339(now);
    message.reply_to = std::move(reply_to);
    message.mine = mine;
    return message;
}

TimelineMessage* message_with_id(Timeline& timeline, std::string_view id)
{
    if (id.empty())
        return nullptr;
    auto found = std::find_if(timeline.begin(), timeline.end(), [&](auto const& m) { return m.id == id; });
    return found == timeline.end() ? nullptr : &*found;
}

void refresh_replayed(TimelineMessage& shown, TimelineMessage arrived)
{
    if (shown.edited || shown.deleted)
        return;
    shown.text = std::move(arrived.text);
    shown.files = std::move(arrived.files);
    shown.reply_to = std::move(arrived.reply_to);
}

std::optional<Timeline> merge_history_page(Timeline& kept, Timeline page)
{
    if (page.empty() || kept.empty())
        return page;

    // The first kept position of every id the page holds. Only the page's
    // ids are hashed, so the scan of the kept timeline allocates nothing.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::unordered_map<std::string_view, std::size_t> first_position;
    first_position.reserve(page.size());
    for (auto const& message : page)
        first_position.try_emplace(message.id, none);
    std::size_t still_unmatched = first_position.size();
    for (std::size_t k = 0; k < kept.size() && still_unmatched > 0; ++k) {
        auto found = first_position.find(kept[k].id);
        if (found != first_position.end() && found->second == none) {
            found->second = k;
            --still_unmatched;
        }
    }

    std::vector<std::size_t> match(page.size(), none);
    std::size_t last_shared = none;
    for (std::size_t i = 0; i < page.size(); ++i) {
        match[i] = first_position.find(page[i].id)->second;
        if (match[i] != none)
            last_shared = i;
    }
    if (last_shared == none)
        return page;

    // Where each new page message goes, relative to a kept position: right
    // before it or right after it; messages newer than the last shared one
    // go to the end. Shared messages replace the kept copy in place.
    enum class Side : std::uint8_t {
        Before,
        After,
    };
    struct Placement {
        std::size_t kept_position;
        Side side;
        std::size_t page_index;
    };
    std::vector<Placement> placements;
    std::vector<std::size_t> tail;
    std::vector<std::size_t> pending;
    std::size_t anchor = none;
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (match[i] != none) {
            for (auto p : pending)
                placements.push_back({ match[i], Side::Before, p });
            pending.clear();
            // A page that repeats an id replaces the same message twice; the
            // later copy wins, as it would replacing in page order.
            kept[match[i]] = std::move(page[i]);
            anchor = match[i];
        } else if (anchor == none) {
            pending.push_back(i);
        } else if (i > last_shared) {
            tail.push_back(i);
        } else {
            placements.push_back({ anchor, Side::After, i });
        }
    }
    if (placements.empty() && tail.empty())
        return std::nullopt;
    std::stable_sort(placements.begin(), placements.end(), [](Placement const& a, Placement const& b) {
        if (a.kept_position != b.kept_position)
            return a.kept_position < b.kept_position;
        return a.side < b.side;
    });

    // Grow once and fill from the back, so every kept message moves at most
    // once and always into a slot that is already free.
    std::size_t old_size = kept.size();
    kept.resize(old_size + placements.size() + tail.size());
    std::size_t write = kept.size();
    for (auto it = tail.rbegin(); it != tail.rend(); ++it)
        kept[--write] = std::move(page[*it]);
    auto next = placements.rbegin();
    for (std::size_t k = old_size; k-- > 0;) {
        for (; next != placements.rend() && next->kept_position == k && next->side == Side::After; ++next)
            kept[--write] = std::move(page[next->page_index]);
        if (--write != k)
            kept[write] = std::move(kept[k]);
        for (; next != placements.rend() && next->kept_position == k && next->side == Side::Before; ++next)
            kept[--write] = std::move(page[next->page_index]);
        if (write == k && next == placements.rend())
            break;
    }
    return std::nullopt;
}

std::string message_preview(std::string_view text, std::vector<records::FileRef> const& files)
{
    if (!is_blank(text))
        return std::string(text);
    std::string preview;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0)
            preview += ", ";
        preview += files[i].filename;
    }
    return preview;
}

std::vector<MessageRow> message_rows(Timeline const& messages)
{
    std::vector<MessageRow> rows;
    rows.reserve(messages.size());
    for (auto const& message : messages) {
        // A pin of a message that only carries files still needs a visible text.
        rows.push_back({ message.id, message.sender_name, is_blank(message.text) ? "\xF0\x9F\x93\x8E" : message.text });
    }
    return rows;
}

std::vector<MessageRowFull> message_rows_full(Timeline const& messages)
{
    std::vector<MessageRowFull> rows;
    rows.reserve(messages.size());
    for (auto const& message : messages)
        rows.push_back({ message.id, message.sender_name, message.time_label, message.text });
    return rows;
}

}
