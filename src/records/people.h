#pragma once

// The records that describe people: who is present in the live session, who
// calls, who asks to become a contact, the user's contacts, room members and
// the hits of a people search.
//
// People are named in two ways. A user key (text) is "db-" and the account id
// for a registered account, otherwise a guest's display name; an account id
// is the bare number. The readers check neither form.

#include "records/reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// The read paths of these records, declared before the records so that no
// use of a reader can meet the engine's generic rule first.
namespace records {
struct UserData;
struct CallPeer;
struct ContactPeer;
struct ContactRow;
struct MemberInfo;
struct UserSearchHit;
}

namespace json {

template<>
struct Codec<records::UserData> : records::ValuePath<records::UserData> { };
template<>
struct Codec<records::CallPeer> : records::ValuePath<records::CallPeer> { };
template<>
struct Codec<records::ContactPeer> : records::ValuePath<records::ContactPeer> { };
template<>
struct Codec<records::ContactRow> : records::TextPath<records::ContactRow> { };
template<>
struct Codec<records::MemberInfo> : records::TextPath<records::MemberInfo> { };
template<>
struct Codec<records::UserSearchHit> : records::TextPath<records::UserSearchHit> { };

}

namespace records {

// The user key of a registered account: "db-42" for account 42.
std::string account_user_key(std::int32_t account_id);

// A person present in the live session.
struct UserData {
    std::string id;
    std::string name;
    std::string role;
    std::optional<std::string> photo_url;
    std::optional<std::string> username;
    std::optional<std::int32_t> current_room_id;

    static Result<UserData> from_json_value(json::Value value) { return json::from_value<UserData>(std::move(value)); }

    friend bool operator==(UserData const&, UserData const&) = default;
};

constexpr auto json_fields(json::Tag<UserData>)
{
    return json::record("UserData",
        json::required("id", &UserData::id),
        json::required("name", &UserData::name),
        json::field("role", &UserData::role),
        json::field("photo_url", &UserData::photo_url),
        json::field("username", &UserData::username),
        json::field("current_room_id", &UserData::current_room_id));
}

// The caller of an incoming voice call.
struct CallPeer {
    std::string id;
    std::string name;
    std::optional<std::string> photo_url;

    static Result<CallPeer> from_json_value(json::Value value) { return json::from_value<CallPeer>(std::move(value)); }

    friend bool operator==(CallPeer const&, CallPeer const&) = default;
};

constexpr auto json_fields(json::Tag<CallPeer>)
{
    return json::record("CallPeer",
        json::required("id", &CallPeer::id),
        json::required("name", &CallPeer::name),
        json::field("photo_url", &CallPeer::photo_url));
}

// The other person of a contact request or of an accepted request. Unlike
// everywhere else, the username is required here.
struct ContactPeer {
    std::int32_t id { 0 };
    std::string username;
    std::string name;
    std::optional<std::string> photo_url;

    static Result<ContactPeer> from_json_value(json::Value value) { return json::from_value<ContactPeer>(std::move(value)); }

    friend bool operator==(ContactPeer const&, ContactPeer const&) = default;
};

constexpr auto json_fields(json::Tag<ContactPeer>)
{
    return json::record("ContactPeer",
        json::required("id", &ContactPeer::id),
        json::required("username", &ContactPeer::username),
        json::required("name", &ContactPeer::name),
        json::field("photo_url", &ContactPeer::photo_url));
}

// One contact of the signed-in user, or one request made to or by them.
// `status` "pending" with `direction` "incoming" is a request to the user,
// with "outgoing" one the user made; "accepted" is an established contact.
struct ContactRow {
    std::int32_t id { 0 }; // The contact entry itself, not the person.
    std::int32_t user_id { 0 };
    std::optional<std::string> username;
    std::string name;
    std::optional<std::string> photo_url;
    std::optional<std::string> role;
    std::optional<std::string> nickname;
    std::string status;
    std::string direction;
    bool online { false };

    static Result<ContactRow> from_json_text(std::string_view text) { return json::read_text<ContactRow>(text); }

    friend bool operator==(ContactRow const&, ContactRow const&) = default;
};

constexpr auto json_fields(json::Tag<ContactRow>)
{
    return json::record("ContactRow",
        json::required("id", &ContactRow::id),
        json::required("user_id", &ContactRow::user_id),
        json::field("username", &ContactRow::username),
        json::required("name", &ContactRow::name),
        json::field("photo_url", &ContactRow::photo_url),
        json::field("role", &ContactRow::role),
        json::field("nickname", &ContactRow::nickname),
        json::required("status", &ContactRow::status),
        json::field("direction", &ContactRow::direction),
        json::field("online", &ContactRow::online));
}

// One member of a room, or one user's profile.
struct MemberInfo {
    std::int32_t id { 0 };
    std::string name;
    std::optional<std::string> role;
    std::optional<std::string> photo_url;
    std::optional<std::string> username;
    bool online { false };
    std::optional<bool> can_message;

    static Result<MemberInfo> from_json_text(std::string_view text) { return json::read_text<MemberInfo>(text); }

    friend bool operator==(MemberInfo const&, MemberInfo const&) = default;
};

constexpr auto json_fields(json::Tag<MemberInfo>)
{
    return json::record("MemberInfo",
        json::required("id", &MemberInfo::id),
        json::required("name", &MemberInfo::name),
        json::field("role", &MemberInfo::role),
        json::field("photo_url", &MemberInfo::photo_url),
        json::field("username", &MemberInfo::username),
        json::field("online", &MemberInfo::online),
        json::field("can_message", &MemberInfo::can_message));
}

// One person found by the people search. Note the field order differs from
// MemberInfo: the e-mail address comes before the picture and the username.
struct UserSearchHit {
    std::int32_t id { 0 };
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> photo_url;
    std::optional<std::string> username;

    static Result<UserSearchHit> from_json_text(std::string_view text) { return json::read_text<UserSearchHit>(text); }

    friend bool operator==(UserSearchHit const&, UserSearchHit const&) = default;
};

constexpr auto json_fields(json::Tag<UserSearchHit>)
{
    return json::record("UserSearchHit",
        json::required("id", &UserSearchHit::id),
        json::required("name", &UserSearchHit::name),
        json::field("email", &UserSearchHit::email),
        json::field("photo_url", &UserSearchHit::photo_url),
        json::field("username", &UserSearchHit::username));
}

}
