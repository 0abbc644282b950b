/*
 * Reads a reply body that is a bare JSON array through one template, whose definition is visible
 * only here, so callers link against the instantiations below.
 */
#include "records/list.h"

namespace records {

template<typename R>
requires has_list_reply<R>
Result<std::vector<R>> list_from_json_text(std::string_view text)
{
    return json::read_text<std::vector<R>>(text);
}

// These match the has_list_reply specialisations in the header: a type enabled there but not
// instantiated here compiles in its callers and then fails to link.
template Result<std::vector<ChatEntry>> list_from_json_text<ChatEntry>(std::string_view);
template Result<std::vector<RoomFile>> list_from_json_text<RoomFile>(std::string_view);
template Result<std::vector<TaskList>> list_from_json_text<TaskList>(std::string_view);
template Result<std::vector<TaskComment>> list_from_json_text<TaskComment>(std::string_view);
template Result<std::vector<ContactRow>> list_from_json_text<ContactRow>(std::string_view);
template Result<std::vector<MemberInfo>> list_from_json_text<MemberInfo>(std::string_view);
template Result<std::vector<UserSearchHit>> list_from_json_text<UserSearchHit>(std::string_view);
template Result<std::vector<RoomInfo>> list_from_json_text<RoomInfo>(std::string_view);

}
