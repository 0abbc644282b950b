#pragma once

// The service's messages about the live session itself, the users present in
// the joined room and the user's own account, and Other for every kind name
// the client does not know.

#include "records/people.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol::server {

// The session is established; `your_id` is the user key by which the service
// knows the signed-in user in this session.
struct Connected {
    static constexpr std::string_view tag = "Connected";
    std::string your_id;
    friend bool operator==(Connected const&, Connected const&) = default;
};

// Every user present in the joined room, in the service's order.
struct Users {
    static constexpr std::string_view tag = "Users";
    std::vector<records::UserData> users;
    friend bool operator==(Users const&, Users const&) = default;
};

struct UserJoined {
    static constexpr std::string_view tag = "UserJoined";
    records::UserData user;
    friend bool operator==(UserJoined const&, UserJoined const&) = default;
};

struct UserLeft {
    static constexpr std::string_view tag = "UserLeft";
    std::string id;
    friend bool operator==(UserLeft const&, UserLeft const&) = default;
};

// The user was put out of the joined room; `reason` may be empty.
struct Kicked {
    static constexpr std::string_view tag = "Kicked";
    std::string reason;
    friend bool operator==(Kicked const&, Kicked const&) = default;
};

// Another user (`by`, as shown) muted or unmuted the user.
struct YouWereMuted {
    static constexpr std::string_view tag = "YouWereMuted";
    std::string by;
    bool muted { false };
    friend bool operator==(YouWereMuted const&, YouWereMuted const&) = default;
};

// A user changed their display name or photo; none means unchanged.
struct UserProfileChanged {
    static constexpr std::string_view tag = "UserProfileChanged";
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> photo_url;
    friend bool operator==(UserProfileChanged const&, UserProfileChanged const&) = default;
};

// A user is typing: in the room `room_id`, or, when it is none, in a private
// conversation with the user.
struct Typing {
    static constexpr std::string_view tag = "Typing";
    std::string from;
    std::string name;
    std::optional<std::int32_t> room_id;
    friend bool operator==(Typing const&, Typing const&) = default;
};

// The account's theme was changed elsewhere. The name is passed on as it
// came; the consumer ignores names it does not know.
struct ThemeChanged {
    static constexpr std::string_view tag = "ThemeChanged";
    std::string theme;
    friend bool operator==(ThemeChanged const&, ThemeChanged const&) = default;
};

struct AccountDeleted {
    static constexpr std::string_view tag = "AccountDeleted";
    friend bool operator==(AccountDeleted const&, AccountDeleted const&) = default;
};

// The service refused something the client sent: "rate_limited",
// "not_a_contact" or another word, kept exactly as received.
struct SendRejected {
    static constexpr std::string_view tag = "SendRejected";
    std::string reason;
    friend bool operator==(SendRejected const&, SendRejected const&) = default;
};

// The answer to Ping.
struct Pong {
    static constexpr std::string_view tag = "Pong";
    friend bool operator==(Pong const&, Pong const&) = default;
};

// A frame whose kind name the client does not know. The kind has no name of
// its own: a frame whose "type" is "Other" is simply one more unknown name.
// Whatever payload came with it is dropped.
struct Other {
    friend bool operator==(Other const&, Other const&) = default;
};

}
