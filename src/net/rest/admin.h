#pragma once

// The admin panel's requests: its three lists and the actions on rooms and
// accounts.

#include "net/rest/context.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace net::rest {

// The lists of the admin panel. An enumeration rather than a text, so that
// nothing but these three can ever be put into the path.
enum class AdminSection {
    Rooms,
    Users,
    ActiveUsers,
};

struct AdminLoadList {
    AdminSection section { AdminSection::Rooms };
};

struct AdminDeleteRoom {
    std::int32_t room_id { 0 };
};

struct AdminDeleteUser {
    std::int32_t user_id { 0 };
};

struct AdminExportUser {
    std::int32_t user_id { 0 };
    // Exactly where the user's save dialog said.
    std::filesystem::path path;
};

struct AdminSetRole {
    std::int32_t user_id { 0 };
    std::string role;
};

// Removes the user from the room for a day.
struct AdminKick {
    std::int32_t room_id { 0 };
    std::int32_t user_id { 0 };
};

}

namespace net {

// "rooms", "users" or "active-users": the list's name in the path and in
// the events.
std::string_view section_name(rest::AdminSection);

// The list a name of section_name stands for, or none for any other text
// (the App gets the names back in its admin events).
std::optional<rest::AdminSection> section_named(std::string_view);

boost::asio::awaitable<void> run_kind(RestContext&, rest::AdminLoadList);
boost::asio::awaitable<void> run_kind(RestContext&, rest::AdminDeleteRoom);
boost::asio::awaitable<void> run_kind(RestContext&, rest::AdminDeleteUser);
boost::asio::awaitable<void> run_kind(RestContext&, rest::AdminExportUser);
boost::asio::awaitable<void> run_kind(RestContext&, rest::AdminSetRole);
boost::asio::awaitable<void> run_kind(RestContext&, rest::AdminKick);

}
