#pragma once

// The messages the service sends on the live session, and the reader that
// turns the text of one frame into one of them.

#include "json/error.h"
#include "protocol/server_contact_call.h"
#include "protocol/server_private.h"
#include "protocol/server_room.h"
#include "protocol/server_session.h"
#include "protocol/server_tasks.h"
#include "util/expected.h"

#include <cstddef>
#include <string_view>
#include <variant>

namespace protocol {

// The alternatives stand in the order of the kinds' numbers, so index() is
// the kind's number and tag_index() of a kind's name is the index of its
// alternative. Other, last, stands for every name the client does not know.
using ServerMessage = std::variant<
    server::Connected,                  // 0
    server::Users,                      // 1
    server::UserJoined,                 // 2
    server::UserLeft,                   // 3
    server::RoomJoinSuccess,            // 4
    server::RoomJoinError,              // 5
    server::RoomLeft,                   // 6
    server::RoomHistory,                // 7
    server::UserChat,                   // 8
    server::UserFile,                   // 9
    server::ReactionUpdate,             // 10
    server::MessageEdited,              // 11
    server::MessageDeleted,             // 12
    server::PrivateMessageEdited,       // 13
    server::PrivateMessageDeleted,      // 14
    server::PinsUpdated,                // 15
    server::RoomActivity,               // 16
    server::RoomInvited,                // 17
    server::ContactRequest,             // 18
    server::ContactAccepted,            // 19
    server::ContactPresence,            // 20
    server::ContactRemoved,             // 21
    server::CallIncoming,               // 22
    server::CallAccepted,               // 23
    server::CallAnsweredElsewhere,      // 24
    server::CallRejected,               // 25
    server::CallBusy,                   // 26
    server::CallEnded,                  // 27
    server::CallSignal,                 // 28
    server::CallLogged,                 // 29
    server::Kicked,                     // 30
    server::YouWereMuted,               // 31
    server::UserPrivateMessage,         // 32
    server::UserPrivateFile,            // 33
    server::PrivateReactionUpdate,      // 34
    server::PrivateHistory,             // 35
    server::UnreadPrivateNotifications, // 36
    server::RecentConversations,        // 37
    server::PrivateMessageSent,         // 38
    server::RoomRead,                   // 39
    server::PrivateRead,                // 40
    server::RoomsChanged,               // 41
    server::RoomDeleted,                // 42
    server::RoomCleared,                // 43
    server::RoomMembersChanged,         // 44
    server::ContactsChanged,            // 45
    server::UserProfileChanged,         // 46
    server::Typing,                     // 47
    server::ThemeChanged,               // 48
    server::AccountDeleted,             // 49
    server::TaskListPosted,             // 50
    server::TaskListChanged,            // 51
    server::TaskListDeleted,            // 52
    server::TaskCommentAdded,           // 53
    server::TaskCommentDeleted,         // 54
    server::TaskNotice,                 // 55
    server::SendRejected,               // 56
    server::Pong,                       // 57
    server::Other>;                     // 58

inline constexpr std::size_t server_kind_count = std::variant_size_v<ServerMessage>;
inline constexpr std::size_t other_index = server_kind_count - 1;
static_assert(server_kind_count == 59);

// The index (0 to 57) of the kind with exactly this name, compared byte for
// byte; 58 (Other) for every other text, "Other" included. Never fails.
std::size_t tag_index(std::string_view name);

// The name of the kind at this index; "Other" for Other, which has no name
// of its own but needs a word in log lines.
std::string_view kind_name(std::size_t index);
inline std::string_view kind_name(ServerMessage const& message) { return kind_name(message.index()); }

// Reads the text of one frame: a JSON object with a "type" member anywhere
// in it, or a JSON array whose first element is the kind's name. Errors of
// the frame itself (malformed JSON, no or two "type" members, a "type" that
// is not a string, text after the value) end with " at line {} column {}";
// errors of the payload carry no position. An unknown kind name is no error:
// it gives Other.
util::Expected<ServerMessage, json::Error> deserialize(std::string_view text);

}
