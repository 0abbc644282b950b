#pragma once

// The REST replies whose body is a bare JSON array of records: pinned
// messages and history search results, shared room files, task lists and
// the comments of a task, contacts, room members, people search hits and
// rooms. Lists inside records and inside live-session payloads need nothing
// of their own: they are std::vector fields, and a buffered array is read
// with json::read_vec or json::read_list_value.

#include "records/attachment.h"
#include "records/message_entry.h"
#include "records/people.h"
#include "records/reader.h"
#include "records/room_info.h"
#include "records/task.h"

#include <string_view>
#include <vector>

namespace records {

template<typename R>
inline constexpr bool has_list_reply = false;
template<>
inline constexpr bool has_list_reply<ChatEntry> = true;
template<>
inline constexpr bool has_list_reply<RoomFile> = true;
template<>
inline constexpr bool has_list_reply<TaskList> = true;
template<>
inline constexpr bool has_list_reply<TaskComment> = true;
template<>
inline constexpr bool has_list_reply<ContactRow> = true;
template<>
inline constexpr bool has_list_reply<MemberInfo> = true;
template<>
inline constexpr bool has_list_reply<UserSearchHit> = true;
template<>
inline constexpr bool has_list_reply<RoomInfo> = true;

// Reads a whole reply body that is a JSON array of R, in array order. The
// first element that fails fails the whole list with its error unchanged,
// and nothing of the list is kept.
template<typename R>
requires has_list_reply<R>
Result<std::vector<R>> list_from_json_text(std::string_view text);

}
