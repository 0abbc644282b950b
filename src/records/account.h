#pragma once

// The signed-in account and the answer to a successful sign-in.

#include "records/reader.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

// The read paths of these records, declared before the records so that no
// use of a reader can meet the engine's generic rule first.
namespace records {
struct UserInfo;
struct LoginResponse;
}

namespace json {

template<>
struct Codec<records::UserInfo> : records::TextPath<records::UserInfo> { };
template<>
struct Codec<records::LoginResponse> : records::TextPath<records::LoginResponse> { };

}

namespace records {

struct UserInfo {
    std::int32_t id { 0 };
    std::string name;
    std::optional<std::string> role;
    std::optional<std::string> photo_url;
    std::optional<std::string> email;
    std::optional<std::string> username;
    std::optional<std::string> theme;
    bool email_reminder { false };
    std::optional<bool> has_password;

    static Result<UserInfo> from_json_text(std::string_view text) { return json::read_text<UserInfo>(text); }

    friend bool operator==(UserInfo const&, UserInfo const&) = default;
};

constexpr auto json_fields(json::Tag<UserInfo>)
{
    return json::record("UserInfo",
        json::required("id", &UserInfo::id),
        json::required("name", &UserInfo::name),
        json::field("role", &UserInfo::role),
        json::field("photo_url", &UserInfo::photo_url),
        json::field("email", &UserInfo::email),
        json::field("username", &UserInfo::username),
        json::field("theme", &UserInfo::theme),
        json::field("email_reminder", &UserInfo::email_reminder),
        json::field("has_password", &UserInfo::has_password));
}

// `token` is the session's credential. Nothing in this module prints it, and
// the only printer below replaces it, so that a failing test or a stray debug
// print cannot show it.
struct LoginResponse {
    std::string token;
    UserInfo user;

    static Result<LoginResponse> from_json_text(std::string_view text) { return json::read_text<LoginResponse>(text); }

    friend bool operator==(LoginResponse const&, LoginResponse const&) = default;
};

constexpr auto json_fields(json::Tag<LoginResponse>)
{
    return json::record("LoginResponse",
        json::required("token", &LoginResponse::token),
        json::required("user", &LoginResponse::user));
}

// Test frameworks look this printer up to show a value; without it they dump
// the object's bytes, and a short token would sit in them unchanged.
void PrintTo(LoginResponse const& response, std::ostream* out);

}
