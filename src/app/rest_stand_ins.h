#pragma once

// More requests the App makes that the network client does not run yet:
// those of the messaging, call, account and administration actions and of
// the event handling. Like the stand-ins in net_link.h, each carries the
// fields of the request it stands for, and the real link drops it with a
// debug line until the network client takes it over.

#include "net/attachment_source.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app::rest {

struct LoadUnread { };
struct LoadIceServers { };
struct AcceptTerms { };

struct SetUsername {
    std::string username;
};

struct SaveTheme {
    std::string theme;
};

struct LoadLinkPreview {
    std::string url;
};

// An older page of a room: the messages before the given message id and
// timestamp (those of the oldest message shown).
struct LoadOlderRoomHistory {
    std::int32_t room_id { 0 };
    std::optional<std::string> before;
    std::optional<std::string> before_ts;
};

struct LoadOlderPrivateHistory {
    std::string peer_id;
    std::optional<std::string> before;
    std::optional<std::string> before_ts;
};

// Where attachments go: a room by id, or a private conversation by the
// peer's user key.
using AttachmentTarget = std::variant<std::int32_t, std::string>;

// Uploads each file, then announces them on the live session. For a private
// conversation `message_id` is the id the client gave its own copy of the
// message; it is sent with the announcement, so that the service's echo is
// recognised as that copy instead of being added a second time.
struct SendAttachments {
    AttachmentTarget target;
    std::vector<net::AttachmentSource> files;
    std::optional<std::string> message;
    std::optional<std::string> reply_to;
    std::optional<std::string> message_id;
};

// The deletion of one's own account, proven by the password or, for an
// account without one, by the username; exactly one of them is present.
struct DeleteAccount {
    std::optional<std::string> password;
    std::optional<std::string> confirm;
};

struct AdminLoadList {
    // "rooms", "users" or "active-users".
    std::string_view section;
};

struct AdminDeleteRoom {
    std::int32_t room_id { 0 };
};

struct AdminDeleteUser {
    std::int32_t user_id { 0 };
};

struct AdminSetRole {
    std::int32_t user_id { 0 };
    std::string role;
};

struct AdminKick {
    std::int32_t room_id { 0 };
    std::int32_t user_id { 0 };
};

}
