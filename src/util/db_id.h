#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace util {

// The account id of a "db-{}" user key: decimal, an optional sign, within
// 32 bits and nothing else; none for any other key (a guest's name).
std::optional<std::int32_t> parse_db_id(std::string_view key);

}
