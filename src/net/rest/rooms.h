#pragma once

// The requests about rooms and the history of conversations: the room list,
// one room's members, pins, shared files and history search, creating,
// leaving, renaming and clearing a room, invitations, the room directory and
// the pages of older history.

#include "net/rest/context.h"

#include <cstdint>
#include <optional>
#include <string>

namespace net::rest {

// The App's number of the request, returned with the answer (RoomList), so
// that answers coming back out of order can be told apart. The requests
// after which the room list is fetched again carry one too.
struct LoadRooms {
    std::uint64_t asked { 0 };
};

struct LoadRoomMembers {
    std::int32_t room_id { 0 };
};

struct LoadPins {
    std::int32_t room_id { 0 };
};

struct SearchRoomHistory {
    std::int32_t room_id { 0 };
    std::string query;
};

struct CreateRoom {
    std::string name;
    bool is_private { false };
    std::optional<std::string> password;
    std::int32_t max_capacity { 0 };
    std::uint64_t asked { 0 };
};

struct InviteByEmail {
    std::int32_t room_id { 0 };
    std::string email;
};

struct InviteByUsername {
    std::int32_t room_id { 0 };
    std::string username;
};

struct LoadRoomFiles {
    std::int32_t room_id { 0 };
};

struct LeaveRoom {
    std::int32_t room_id { 0 };
    std::uint64_t asked { 0 };
};

struct RenameRoom {
    std::int32_t room_id { 0 };
    std::string name;
    std::uint64_t asked { 0 };
};

struct ClearRoomHistory {
    std::int32_t room_id { 0 };
};

struct SearchRooms {
    std::string query;
};

// The page before the oldest message held: its id and its timestamp.
struct LoadOlderRoomHistory {
    std::int32_t room_id { 0 };
    std::optional<std::string> before;
    std::optional<std::string> before_ts;
};

struct LoadOlderPrivateHistory {
    // The peer's user key.
    std::string peer_id;
    std::optional<std::string> before;
    std::optional<std::string> before_ts;
};

}

namespace net {

boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadRooms);
boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadRoomMembers);
boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadPins);
boost::asio::awaitable<void> run_kind(RestContext&, rest::SearchRoomHistory);
boost::asio::awaitable<void> run_kind(RestContext&, rest::CreateRoom);
boost::asio::awaitable<void> run_kind(RestContext&, rest::InviteByEmail);
boost::asio::awaitable<void> run_kind(RestContext&, rest::InviteByUsername);
boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadRoomFiles);
boost::asio::awaitable<void> run_kind(RestContext&, rest::LeaveRoom);
boost::asio::awaitable<void> run_kind(RestContext&, rest::RenameRoom);
boost::asio::awaitable<void> run_kind(RestContext&, rest::ClearRoomHistory);
boost::asio::awaitable<void> run_kind(RestContext&, rest::SearchRooms);
boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadOlderRoomHistory);
boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadOlderPrivateHistory);

}
