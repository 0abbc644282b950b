#pragma once

// Everything the App asks of the service outside the live session. Each kind
// is a plain struct declared in the header of its area (net/rest/*.h) and run
// by an overload of run_kind in that area's source file; this variant lists
// them. Adding a kind means: its struct and run_kind declaration in the area
// header, its entry here, and its steps in the area's source file.

#include "net/rest/account.h"
#include "net/rest/rooms.h"

#include <variant>

namespace net {

using RestRequest = std::variant<
    rest::LoadRooms,
    rest::CheckUsername>;

}
