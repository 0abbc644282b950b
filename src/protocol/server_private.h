#pragma once

// The service's messages about private (one-to-one) conversations.

#include "records/attachment.h"
#include "records/conversation.h"
#include "records/message_entry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol::server {

struct PrivateMessageEdited {
    static constexpr std::string_view tag = "PrivateMessageEdited";
    std::string peer_id;
    std::string message_id;
    std::string message;
    friend bool operator==(PrivateMessageEdited const&, PrivateMessageEdited const&) = default;
};

struct PrivateMessageDeleted {
    static constexpr std::string_view tag = "PrivateMessageDeleted";
    std::string peer_id;
    std::string message_id;
    friend bool operator==(PrivateMessageDeleted const&, PrivateMessageDeleted const&) = default;
};

// A private text message from another user. `id` is empty when the service
// gives none; a none `ts` means the time of arrival stands for it.
struct UserPrivateMessage {
    static constexpr std::string_view tag = "UserPrivateMessage";
    std::string from;
    std::string id;
    std::string message;
    std::optional<std::string> ts;
    std::optional<records::ReplyRef> reply_to;
    friend bool operator==(UserPrivateMessage const&, UserPrivateMessage const&) = default;
};

// A private message with attachments from another user. Unlike
// UserPrivateMessage its id is required, and `files` stands before `message`.
struct UserPrivateFile {
    static constexpr std::string_view tag = "UserPrivateFile";
    std::string from;
    std::string id;
    std::vector<records::FileRef> files;
    std::string message;
    std::optional<std::string> ts;
    std::optional<records::ReplyRef> reply_to;
    friend bool operator==(UserPrivateFile const&, UserPrivateFile const&) = default;
};

// The complete reaction list of a private message after a change.
struct PrivateReactionUpdate {
    static constexpr std::string_view tag = "PrivateReactionUpdate";
    std::string peer_id;
    std::string message_id;
    std::vector<records::Reaction> reactions;
    friend bool operator==(PrivateReactionUpdate const&, PrivateReactionUpdate const&) = default;
};

// A page of a private conversation. `can_send` is the one boolean whose
// default is true: a payload that does not mention it grants sending.
struct PrivateHistory {
    static constexpr std::string_view tag = "PrivateHistory";
    std::string peer_id;
    std::vector<records::PmEntry> messages;
    bool can_send { true };
    bool has_more { false };
    friend bool operator==(PrivateHistory const&, PrivateHistory const&) = default;
};

// The unread private messages, one item per sender.
struct UnreadPrivateNotifications {
    static constexpr std::string_view tag = "UnreadPrivateNotifications";
    std::vector<records::UnreadPmItem> unread;
    friend bool operator==(UnreadPrivateNotifications const&, UnreadPrivateNotifications const&) = default;
};

struct RecentConversations {
    static constexpr std::string_view tag = "RecentConversations";
    std::vector<records::ConversationSummary> conversations;
    friend bool operator==(RecentConversations const&, RecentConversations const&) = default;
};

// The service's echo, to the sender, of a private message it accepted. Here
// `message` stands before `files`, and `ts` is plain text with the empty
// text as default (empty: the time of arrival stands for it).
struct PrivateMessageSent {
    static constexpr std::string_view tag = "PrivateMessageSent";
    std::string to;
    std::string id;
    std::string message;
    std::vector<records::FileRef> files;
    std::string ts;
    std::optional<records::ReplyRef> reply_to;
    friend bool operator==(PrivateMessageSent const&, PrivateMessageSent const&) = default;
};

// The conversation with `peer_id` has no unread messages any more.
struct PrivateRead {
    static constexpr std::string_view tag = "PrivateRead";
    std::string peer_id;
    friend bool operator==(PrivateRead const&, PrivateRead const&) = default;
};

}
