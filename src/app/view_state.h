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

    friend bool operator==(SignUpForm const&, SignUpForm const&) = default;
};

enum class ResetOutcomeKind : std::uint8_t {
    NotSent,
    Sent,
    Failed,
};

struct ResetOutcome {
    ResetOutcomeKind kind { ResetOutcomeKind::NotSent };
    std::string failure; // The text of a failed request.

    friend bool operator==(ResetOutcome const&, ResetOutcome const&) = default;
};

struct ResetForm {
    std::string login;
    // None until an answer came.
    std::optional<ResetOutcome> result;

    friend bool operator==(ResetForm const&, ResetForm const&) = default;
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

    friend bool operator==(ProfileForm const&, ProfileForm const&) = default;
};

namespace admin_action {
struct DeleteRoom {
    std::int32_t room_id { 0 };
    std::string name;

    friend bool operator==(DeleteRoom const&, DeleteRoom const&) = default;
};
struct DeleteAccount {
    std::int32_t user_id { 0 };
    std::string name;

    friend bool operator==(DeleteAccount const&, DeleteAccount const&) = default;
};
struct SetRole {
    std::int32_t user_id { 0 };
    std::string role;
    std::string name;

    friend bool operator==(SetRole const&, SetRole const&) = default;
};
struct Kick {
    std::int32_t room_id { 0 };
    std::int32_t user_id { 0 };
    std::string name;

    friend bool operator==(Kick const&, Kick const&) = default;
};
}

using PendingAdminAction = std::variant<admin_action::DeleteRoom, admin_action::DeleteAccount, admin_action::SetRole,
    admin_action::Kick>;

namespace confirm {
struct DeleteMessage {
    std::string message_id;
    // The peer of the private conversation; none for a room message.
    std::optional<std::string> peer;
    // The room of a room message. The deletion is sent on the live session,
    // which knows only the room joined now: it is asked for nowhere else.
    std::optional<std::int32_t> room_id;

    friend bool operator==(DeleteMessage const&, DeleteMessage const&) = default;
};
struct LeaveRoom {
    std::string name;
    std::int32_t room_id { 0 };
    bool is_private { false };

    friend bool operator==(LeaveRoom const&, LeaveRoom const&) = default;
};
struct DeleteRoom {
    std::string name;
    std::int32_t room_id { 0 };

    friend bool operator==(DeleteRoom const&, DeleteRoom const&) = default;
};
struct KickMember {
    std::string name;
    std::int32_t room_id { 0 };
    std::int32_t user_id { 0 };

    friend bool operator==(KickMember const&, KickMember const&) = default;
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

    friend bool operator==(ProfileCard const&, ProfileCard const&) = default;
};

struct ReplyDraft {
    std::string id;
    std::string sender_name;
    std::string excerpt;

    friend bool operator==(ReplyDraft const&, ReplyDraft const&) = default;
};

struct EditDraft {
    std::string message_id;
    std::string text;

    friend bool operator==(EditDraft const&, EditDraft const&) = default;
};

struct RenameDraft {
    std::int32_t room_id { 0 };
    std::string name;

    friend bool operator==(RenameDraft const&, RenameDraft const&) = default;
};

struct NicknameDraft {
    std::int32_t contact_id { 0 };
    std::string text;

    friend bool operator==(NicknameDraft const&, NicknameDraft const&) = default;
};

struct UnreadMarker {
    ChatTarget target;
    std::string message_id;

    friend bool operator==(UnreadMarker const&, UnreadMarker const&) = default;
};

struct NewBelow {
    ChatTarget target;
    std::uint32_t count { 0 };

    friend bool operator==(NewBelow const&, NewBelow const&) = default;
};

struct PendingJump {
    std::string message_id;
    ChatTarget target;
    std::uint32_t attempts { 0 };

    friend bool operator==(PendingJump const&, PendingJump const&) = default;
};

struct TypingSent {
    std::string chat_key;
    Instant at;

    friend bool operator==(TypingSent const&, TypingSent const&) = default;
};

// The message list's content height and scroll offset recorded when an
// older page was asked for, so that the view stays put when it arrives.
struct ScrollAnchor {
    float content_height { 0 };
    float offset { 0 };

    friend bool operator==(ScrollAnchor const&, ScrollAnchor const&) = default;
};

// A send with attachments in flight, until its result or its own failure
// comes back: where it goes, how many files it holds, and for a private
// conversation the text and reply of the local copy made at its end.
struct PendingUpload {
    ChatTarget target;
    std::uint32_t files { 0 };
    std::string text;
    std::optional<ReplyDraft> reply_to;
    // The App's id of the send, returned with its result or failure. A
    // private send's message carries it to the service, and its local copy
    // too.
    std::string local_id;

    friend bool operator==(PendingUpload const&, PendingUpload const&) = default;
};

struct Typer {
    std::string key;
    std::string name;
    Instant until;

    friend bool operator==(Typer const&, Typer const&) = default;
};

struct MentionCandidate {
    std::string key;
    std::string name;
    std::string role;
    std::optional<std::string> photo_url;

    friend bool operator==(MentionCandidate const&, MentionCandidate const&) = default;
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
