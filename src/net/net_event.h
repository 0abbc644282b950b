#pragma once

// What the network thread reports to the App: 51 kinds, each owning its
// payload. Events are moved into the queue and out of it, never copied.

#include "json/json_value.h"
#include "net/rest/attachment_target.h"
#include "protocol/server_message.h"
#include "records/records.h"
#include "util/expected.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace net::event {

struct EmojiData {
    records::EmojiData data;
};
struct RoomCreated {
    std::int32_t room_id { 0 };
};
struct SignUpFailed {
    std::string text;
};
struct SignedIn {
    std::string token;
    records::UserInfo user;
    // The origin the account was found on.
    std::string base_url;
};
struct SignInFailed {
    std::string text;
};
struct SessionRejected { };
struct Connecting { };
struct Connected { };
struct Disconnected {
    std::string reason;
};
struct ServerMessage {
    std::unique_ptr<protocol::ServerMessage> message;
};
struct RoomList {
    std::vector<records::RoomInfo> rooms;
    // The number of the request answered (LoadRooms::asked, or that of the
    // change after which the list was fetched again).
    std::uint64_t asked { 0 };
};
struct RoomMembers {
    std::int32_t room_id { 0 };
    std::vector<records::MemberInfo> members;
};
struct RoomFiles {
    std::int32_t room_id { 0 };
    std::vector<records::RoomFile> files;
};
struct InviteSent {
    // The e-mail address, or "@" and the username.
    std::string label;
    std::int32_t room_id { 0 };
    bool joined { false };
    bool emailed { false };
};
struct ContactList {
    std::vector<records::ContactRow> contacts;
};
struct UsernameSet {
    std::string username;
};
struct UsernameSetFailed {
    std::string text;
};
struct UsernameAvailability {
    std::string username;
    bool available { false };
    std::optional<std::string> reason;
};
struct IceServers {
    // Empty when the request failed.
    std::vector<records::IceServer> servers;
};
struct Pins {
    std::int32_t room_id { 0 };
    std::vector<records::ChatEntry> entries;
};
struct HistorySearchResults {
    std::int32_t room_id { 0 };
    std::string query;
    std::vector<records::ChatEntry> entries;
};
struct UserSearchResults {
    std::string query;
    std::vector<records::UserSearchHit> hits;
};
struct PeopleSearchResults {
    std::string query;
    std::vector<records::UserSearchHit> hits;
};
struct InviteeSearchResults {
    std::string query;
    std::vector<records::UserSearchHit> hits;
};
struct UserProfile {
    records::MemberInfo user;
};
struct LinkPreview {
    std::string url;
    std::optional<records::LinkPreview> preview;
};
struct RoomSearchResults {
    std::string query;
    std::vector<records::RoomInfo> rooms;
};
struct PasswordResetResult {
    // Success, or the failure text.
    util::Expected<void, std::string> outcome;
};
struct FileImageBytes {
    std::int32_t file_id { 0 };
    bool original { false };
    std::string bytes;
};
struct PictureBytes {
    // Exactly as requested: the App's key for the picture.
    std::string url;
    std::string bytes;
};
struct AttachmentsSent {
    std::vector<records::FileRef> files;
    // What the send was asked for, returned with its result: the App matches
    // the result to its conversation by `target`, and for a private
    // conversation the service echoes `local_id`, so the echo replaces the
    // local copy of the message instead of adding a second one.
    AttachmentTarget target;
    std::optional<std::string> message;
    std::optional<std::string> reply_to;
    std::optional<std::string> local_id;
};
struct OlderRoomHistory {
    std::int32_t room_id { 0 };
    records::Page<records::ChatEntry> page;
};
struct OlderPrivateHistory {
    std::string peer_id;
    records::Page<records::PmEntry> page;
};
struct OlderHistoryFailed { };
struct TaskLists {
    std::int32_t room_id { 0 };
    std::vector<records::TaskList> lists;
    // The request failed: `lists` is empty and says nothing of the room.
    bool failed { false };
};
struct TaskListUpdated {
    records::TaskList list;
};
struct TaskListDeleted {
    std::int32_t room_id { 0 };
    std::int32_t list_id { 0 };
};
struct TaskComments {
    std::int32_t item_id { 0 };
    // Empty when the request failed.
    std::vector<records::TaskComment> comments;
};
struct TaskCommentAdded {
    records::TaskComment comment;
};
struct TaskCommentDeleted {
    std::int32_t item_id { 0 };
    std::int32_t comment_id { 0 };
};
struct TaskError {
    std::string text;
    // Present when the failed request concerned a whole list of a known room.
    std::optional<std::int32_t> room_id;
};
struct UnreadCounts {
    records::Summary summary;
    // LoadUnread::asked of the request answered.
    std::uint64_t asked { 0 };
};
struct ProfileSaved {
    std::string name;
    std::string email;
    std::string username;
};
struct ProfileError {
    std::string text;
};
struct PhotoUploaded {
    std::string photo_url;
};
struct AccountDeleted { };
struct DeleteAccountFailed {
    std::string text;
};
struct AdminList {
    // One of the fixed texts "rooms", "users", "active-users", chosen by the
    // code and never built from input, so a borrowed constant is enough.
    std::string_view section;
    std::vector<json::JsonValue> rows;
};
struct AdminActionDone {
    std::string message;
    std::string_view section;
};
struct Notice {
    std::string text;
};
struct ErrorNotice {
    std::string text;
    // When an attachment send failed: the App's id of that send
    // (SendAttachments::local_id). None for every other failure.
    std::optional<std::string> upload_id;
};

}

namespace net {

// The alternatives stand in the order of the kinds' numbers (0 to 50).
using NetEvent = std::variant<
    event::EmojiData,
    event::RoomCreated,
    event::SignUpFailed,
    event::SignedIn,
    event::SignInFailed,
    event::SessionRejected,
    event::Connecting,
    event::Connected,
    event::Disconnected,
    event::ServerMessage,
    event::RoomList,
    event::RoomMembers,
    event::RoomFiles,
    event::InviteSent,
    event::ContactList,
    event::UsernameSet,
    event::UsernameSetFailed,
    event::UsernameAvailability,
    event::IceServers,
    event::Pins,
    event::HistorySearchResults,
    event::UserSearchResults,
    event::PeopleSearchResults,
    event::InviteeSearchResults,
    event::UserProfile,
    event::LinkPreview,
    event::RoomSearchResults,
    event::PasswordResetResult,
    event::FileImageBytes,
    event::PictureBytes,
    event::AttachmentsSent,
    event::OlderRoomHistory,
    event::OlderPrivateHistory,
    event::OlderHistoryFailed,
    event::TaskLists,
    event::TaskListUpdated,
    event::TaskListDeleted,
    event::TaskComments,
    event::TaskCommentAdded,
    event::TaskCommentDeleted,
    event::TaskError,
    event::UnreadCounts,
    event::ProfileSaved,
    event::ProfileError,
    event::PhotoUploaded,
    event::AccountDeleted,
    event::DeleteAccountFailed,
    event::AdminList,
    event::AdminActionDone,
    event::Notice,
    event::ErrorNotice>;

static_assert(std::variant_size_v<NetEvent> == 51);

}

namespace net {

// The kind's name, for log lines and test output.
std::string_view kind_name(NetEvent const&);

}
