/*
 * Instantiates the single read path each person record has, and builds user keys.
 */
#include "records/people.h"
#include "records/read_paths.h"

#include <fmt/format.h>

namespace records {

template struct ValuePath<UserData>;
template struct ValuePath<CallPeer>;
template struct ValuePath<ContactPeer>;
template struct TextPath<ContactRow>;
template struct TextPath<MemberInfo>;
template struct TextPath<UserSearchHit>;

std::string account_user_key(std::int32_t account_id)
{
    // The id's range is not checked: -1 gives "db--1".
    return fmt::format("db-{}", account_id);
}

}
