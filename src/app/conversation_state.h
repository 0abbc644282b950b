#pragma once

// The open conversation: which one it is, its drafts, its markers and the
// message list's scroll and layout state. Opening another conversation and
// signing out replace the whole value, so nothing typed or marked in one
// conversation shows in the next.

#include "app/chat_target.h"
#include "app/gui.h"
#include "app/view_state.h"
#include "net/attachment_source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// A file waiting to be sent with the next message.
struct PendingAttachment {
    // Present only for pictures that could be read and decoded.
    TextureHandle preview;
    net::AttachmentSource source;

    friend bool operator==(PendingAttachment const&, PendingAttachment const&) = default;
};

inline constexpr std::size_t max_attachments = 10;
inline constexpr std::uint64_t max_attachment_bytes = 10u * 1024 * 1024;

struct ConversationState {
    ChatTarget open_chat;
    std::string composer_text;
    std::vector<PendingAttachment> attachments;
    std::optional<ReplyDraft> reply_to;
    std::optional<EditDraft> editing;
    std::optional<std::string> selected_message;
    std::optional<std::string> reaction_picker_for;
    Rect reaction_anchor;
    std::optional<TypingSent> last_typing_sent;
    std::optional<UnreadMarker> unread_marker;
    NewBelow new_below;
    std::optional<PendingJump> pending_jump;
    // Scroll state of the message list.
    bool stick_to_bottom { true };
    bool at_bottom { true };
    bool scroll_to_bottom { false };
    bool scroll_to_marker { false };
    bool awaiting_history { false };
    ScrollAnchor scroll_anchor;
    bool scroll_anchor_pending { false };
    std::optional<float> pending_scroll_offset;
    std::uint32_t pending_unread_count { 0 };
    std::uint32_t marker_settle_frames { 0 };
    double stick_until { 0.0 };
    float list_offset { 0 };
    float list_content_height { 0 };
    float timeline_height { 0 };
    std::optional<std::string> highlight;
    double highlight_until { 0.0 };
    // Composer state kept between frames.
    bool composer_focused { false };
    bool composer_focused_at_press { false };
    bool focus_composer { false };
    bool edit_focus_pending { false };
    std::optional<std::vector<MentionCandidate>> mention_box;
    std::size_t mention_at { 0 };

    friend bool operator==(ConversationState const&, ConversationState const&) = default;
};

}
