/*
 * Maps an event to its name by using the variant's index as the position in a fixed table.
 */
#include "net/net_event.h"

#include <array>

namespace net {

std::string_view kind_name(NetEvent const& event)
{
    // The order must match NetEvent's alternatives: ServerMessage is index 9 in both. A swapped
    // pair still compiles but mislabels events, and a missing name leaves the last slot empty.
    static constexpr std::array<std::string_view, 51> names {
        "EmojiData", "RoomCreated", "SignUpFailed", "SignedIn", "SignInFailed", "SessionRejected", "Connecting",
        "Connected", "Disconnected", "ServerMessage", "RoomList", "RoomMembers", "RoomFiles", "InviteSent",
        "ContactList", "UsernameSet", "UsernameSetFailed", "UsernameAvailability", "IceServers", "Pins",
        "HistorySearchResults", "UserSearchResults", "PeopleSearchResults", "InviteeSearchResults", "UserProfile",
        "LinkPreview", "RoomSearchResults", "PasswordResetResult", "FileImageBytes", "PictureBytes",
        "AttachmentsSent", "OlderRoomHistory", "OlderPrivateHistory", "OlderHistoryFailed", "TaskLists",
        "TaskListUpdated", "TaskListDeleted", "TaskComments", "TaskCommentAdded", "TaskCommentDeleted", "TaskError",
        "UnreadCounts", "ProfileSaved", "ProfileError", "PhotoUploaded", "AccountDeleted", "DeleteAccountFailed",
        "AdminList", "AdminActionDone", "Notice", "ErrorNotice",
    };
    // The view points at static text, so it outlives the event.
    return names[event.index()];
}

}
