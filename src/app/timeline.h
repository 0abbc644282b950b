#pragma once

// One message as the App keeps it for the timelines of rooms and private
// conversations, the pinned messages and the history-search hits, with the
// builders that make it from the service's records or from loose parts.
// Every timeline is ordered oldest first; messages are told apart by id only.

#include "app/time_text.h"
#include "records/attachment.h"
#include "records/message_entry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct TimelineMessage {
    std::string id;
    std::string sender_id;
    std::string sender_name;
    std::string sender_role;
    std::string text;
    std::string day_label;
    std::string time_label;
    std::vector<records::FileRef> files;
    std::vector<records::Reaction> reactions;
    std::string ts;
    std::optional<records::ReplyRef> reply_to;
    std::optional<std::int32_t> task_list_id;
    bool edited { false };
    bool deleted { false };
    bool mine { false };
    bool is_call { false };

    friend bool operator==(TimelineMessage const&, TimelineMessage const&) = default;
};

using Timeline = std::vector<TimelineMessage>;

TimelineMessage chat_message_from_room_entry(records::ChatEntry entry, std::string_view my_key);
TimelineMessage chat_message_from_private_entry(records::PmEntry entry, std::string_view my_key);

// A message assembled from loose fields, stamped with the given current
// time: its `ts` is that time in UTC and its labels are its local date and
// time.
TimelineMessage chat_message_from_parts(std::string id, std::string sender_id, std::string sender_name,
    std::string sender_role, std::string text, std::vector<records::FileRef> files,
    std::optional<records::ReplyRef> reply_to, bool mine, WallTime now = std::chrono::system_clock::now());

// Merges a history page that arrived again (after a reconnect) into the
// timeline kept over it. When the two share no message id, or either is
// empty, the page is handed back untouched for the caller to use instead.
// Otherwise the page is merged and none is returned: a shared message is
// replaced in place, and a new message keeps its place in the page's order:
// those older than the first shared message go right before it, those
// between two shared messages right after the earlier one, and those newer
// than the last shared message at the end.
std::optional<Timeline> merge_history_page(Timeline& kept, Timeline page);

// The one-line preview of a message for the conversation list: the text as
// it is when it holds anything but white space, else the file names joined
// with ", ".
std::string message_preview(std::string_view text, std::vector<records::FileRef> const& files);

struct MessageRow {
    std::string id;
    std::string sender_name;
    std::string text;

    friend bool operator==(MessageRow const&, MessageRow const&) = default;
};

struct MessageRowFull {
    std::string id;
    std::string sender_name;
    std::string time_label;
    std::string text;

    friend bool operator==(MessageRowFull const&, MessageRowFull const&) = default;
};

// Rows of the pinned-messages section; a blank text shows as a paperclip.
std::vector<MessageRow> message_rows(Timeline const& messages);

// Rows of the history-search hits, texts unchanged.
std::vector<MessageRowFull> message_rows_full(Timeline const& messages);

}
