#pragma once

// The small records the views keep in the App between frames: forms,
// drafts, dialogs, markers and layout values. The App's methods fill or
// clear some of them; the rest belong to the views alone.

#include "app/chat_target.h"
#include "app/clock.h"
#include "records/attachment.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace app {

// A screen rectangle in points.
struct Rect {
    float min_x { 0 };
    float min_y { 0 };
    float max_x { 0 };
    float max_y { 0 };

    friend bool operator==(Rect const&, Rect const&) = default;
};

struct SignUpForm {
    std::string name;
    std::string username;
    std::string email;
    std::string password;
    std::string password_confirm;
    bool accept_terms { false };
};

enum class ResetOutcomeKind : std::uint8_t {
    NotSent,
    Sent,
    Failed,
};

struct ResetOutcome {
    ResetOutcomeKind kind { ResetOutcomeKind::NotSent };
    std::string failure; // The text of a failed request.
};

struct ResetForm {
    std::string login;
    // None until an answer came.
    std::optional<ResetOutcome> result;
};

struct ProfileForm {
    std::string name;
    std::string username;
    std::string email;
    std::string delete_input;
    std::string delete_error;
    std::optional<std::string> message;
    bool message_ok { false };
    bool filled { false };
    bool saving { false };
    bool photo_uploading { false };
    bool delete_dialog_open { false };
    bool deleting { false };
};

namespace admin_action {
struct DeleteRoom {
    std::int32_t room_id { 0 };
    std::string name;
};
struct DeleteAccount {
    std::int32_t user_id { 0 };
    std::string name;
};
struct SetRole {
    std::int32_t user_id { 0 };
    std::string role;
    std::string name;
};
struct Kick {
    std::int32_t room_id { 0 };
    std::int32_t user_id { 0 };
    std::string name;
};
}

using PendingAdminAction = std::variant<admin_action::DeleteRoom, admin_action::DeleteAccount, admin_action::SetRole,
    admin_action::Kick>;

namespace confirm {
struct DeleteMessage {
    std::string message_id;
    // The peer of the private conversation; none for a room message.
    std::optional<std::string> peer;
};
struct LeaveRoom {
    std::string name;
    std::int32_t room_id { 0 };
    bool is_private { false };
};
struct DeleteRoom {
    std::string name;
    std::int32_t room_id { 0 };
};
struct KickMember {
    std::string name;
    std::int32_t room_id { 0 };
    std::int32_t user_id { 0 };
};
}

using PendingConfirm = std::variant<confirm::DeleteMessage, confirm::LeaveRoom, confirm::DeleteRoom, confirm::KickMember>;

struct ProfileCard {
    std::string key;
    std::string name;
    std::string role;
    std::optional<std::string> photo_url;
    std::optional<std::string> username;
    Rect anchor;
    bool menu_open { false };
    // Set by the card after "Add as contact".
    bool request_sent { false };
    // None while the person's record is on its way.
    std::optional<bool> can_message;
};

struct ReplyDraft {
    std::string id;
    std::string sender_name;
    std::string excerpt;
};

struct EditDraft {
    std::string message_id;
    std::string text;
};

struct RenameDraft {
    std::int32_t room_id { 0 };
    std::string name;
};

struct NicknameDraft {
    std::int32_t contact_id { 0 };
    std::string text;
};

struct UnreadMarker {
    ChatTarget target;
    std::string message_id;
};

struct NewBelow {
    ChatTarget target;
    std::uint32_t count { 0 };
};

struct PendingJump {
    std::string message_id;
    ChatTarget target;
    std::uint32_t attempts { 0 };
};

struct TypingSent {
    std::string chat_key;
    Instant at;
};

// The message list's content height and scroll offset recorded when an
// older page was asked for, so that the view stays put when it arrives.
struct ScrollAnchor {
    float content_height { 0 };
    float offset { 0 };
};

// A private send with attachments in flight: its text and reply, for the
// local copy made when the upload has finished.
struct PendingPrivateUpload {
    ChatTarget target;
    std::string text;
    std::optional<ReplyDraft> reply_to;
    // The id sent with the announcement; the local copy carries it too.
    std::string local_id;
};

struct Typer {
    std::string key;
    std::string name;
    Instant until;
};

struct MentionCandidate {
    std::string key;
    std::string name;
    std::string role;
    std::optional<std::string> photo_url;
};

enum class HomeTab : std::uint8_t {
    Rooms = 0,
    Chats = 1,
    Contacts = 2,
};

enum class AdminTab : std::uint8_t {
    Rooms = 0,
    Users = 1,
    ActiveUsers = 2,
};

}
