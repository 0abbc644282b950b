#pragma once

// Everything the App asks of the service outside the live session. Each kind
// is a plain struct declared in the header of its area (net/rest/*.h) and run
// by an overload of run_kind in that area's source file; this variant lists
// them. Adding a kind means: its struct and run_kind declaration in the area
// header, its entry here, and its steps in the area's source file.

#include "net/rest/account.h"
#include "net/rest/admin.h"
#include "net/rest/contacts.h"
#include "net/rest/files.h"
#include "net/rest/rooms.h"
#include "net/rest/tasks.h"

#include <variant>

namespace net {

// The alternatives stand in the order of the kinds' numbers (0 to 57).
using RestRequest = std::variant<
    rest::LoadRooms,
    rest::LoadEmojiData,
    rest::LoadRoomMembers,
    rest::LoadPins,
    rest::SearchRoomHistory,
    rest::CreateRoom,
    rest::InviteByEmail,
    rest::InviteByUsername,
    rest::LoadContacts,
    rest::RequestContactByUsername,
    rest::RequestContactById,
    rest::AcceptContact,
    rest::RemoveContact,
    rest::SetContactNickname,
    rest::SetUsername,
    rest::CheckUsername,
    rest::LoadIceServers,
    rest::LoadRoomFiles,
    rest::LeaveRoom,
    rest::RenameRoom,
    rest::ClearRoomHistory,
    rest::SearchUsers,
    rest::SearchPeople,
    rest::SearchInvitees,
    rest::LoadUser,
    rest::LoadLinkPreview,
    rest::SearchRooms,
    rest::FetchPicture,
    rest::FetchFileImage,
    rest::SaveFile,
    rest::SaveFileNoPath,
    rest::SendAttachments,
    rest::RegisterPushDevice,
    rest::LoadOlderRoomHistory,
    rest::LoadOlderPrivateHistory,
    rest::SaveTheme,
    rest::AcceptTerms,
    rest::LoadTaskLists,
    rest::CreateTaskList,
    rest::RenameTaskList,
    rest::DeleteTaskList,
    rest::AddTaskItem,
    rest::UpdateTaskItem,
    rest::DeleteTaskItem,
    rest::LoadTaskComments,
    rest::AddTaskComment,
    rest::DeleteTaskComment,
    rest::UpdateProfile,
    rest::UploadProfilePhoto,
    rest::ExportMyData,
    rest::DeleteAccount,
    rest::LoadUnread,
    rest::AdminLoadList,
    rest::AdminDeleteRoom,
    rest::AdminDeleteUser,
    rest::AdminExportUser,
    rest::AdminSetRole,
    rest::AdminKick>;

static_assert(std::variant_size_v<RestRequest> == 58);

}
