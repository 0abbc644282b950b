#pragma once

// Ids the client makes itself: "d-{}-{}" for its own private messages,
// "u-{}-{}" for its sends of attachments to rooms and "c-{}-{}" for the
// calls it places, each with the UTC milliseconds since
// 1970 and a counter of the run, so that two made in the same millisecond
// still differ.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace app {

inline std::string local_id(std::string_view prefix, std::chrono::system_clock::time_point now, std::uint64_t counter)
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return fmt::format("{}-{}-{}", prefix, ms, counter);
}

}
