// The session, presence and account kinds.

#include "frames.h"

#include <gtest/gtest.h>

using namespace protocol;
using namespace protocol::testing;

namespace {

// Only the two required members are set. Comparing a parsed user with this one therefore also
// proves that the keys left out of the JSON leave the other members at their defaults.
records::UserData ann() { return { .id = "db-1", .name = "Ann" }; }
// Names all six members in the order of the array form, so ["Bo","Bo","admin",null,"bo",4] must
// fill them position by position. The null in fourth place must read as no photo.
records::UserData bo() { return { .id = "Bo", .name = "Bo", .role = "admin", .photo_url = std::nullopt, .username = "bo", .current_room_id = 4 }; }

}

// Each row holds a label, the frame text and the value or error it must give. A frame is either an
// object with a "type" key or an array whose first element is the kind and whose further elements
// are the fields in order.
TEST(SessionKinds, SessionAndUsers)
{
    // Unknown keys are skipped whatever they hold, even an object, and the order of keys does not
    // matter. The "Users, in order" row mixes both forms in one list, so each user's form is
    // chosen on its own, whatever form the frame or its neighbours have.
    expect_reads({
        { "Connected", R"({"type":"Connected","your_id":"db-1"})", server::Connected { "db-1" } },
        { "Connected with an extra key", R"({"type":"Connected","your_id":"db-1","server":"x"})", server::Connected { "db-1" } },
        { "Connected in array form", R"(["Connected","guest"])", server::Connected { "guest" } },
        { "Users, nobody", R"({"type":"Users","users":[]})", server::Users {} },
        { "Users, in order", R"({"type":"Users","users":[{"id":"db-1","name":"Ann"},["Bo","Bo","admin",null,"bo",4]]})", server::Users { { ann(), bo() } } },
        { "UserJoined", R"({"type":"UserJoined","user":{"name":"Ann","id":"db-1","unknown":{}}})", server::UserJoined { ann() } },
        { "UserLeft", R"({"type":"UserLeft","id":"db-1"})", server::UserLeft { "db-1" } },
        { "Pong", R"({"type":"Pong"})", server::Pong {} },
        { "AccountDeleted with members", R"({"type":"AccountDeleted","at":"now"})", server::AccountDeleted {} },
    });
    // Lengths in the array form do not count the kind: ["Connected"] has length 0. For a user,
    // ["db-1"] stops at length 1 because the name at index 1 is required, while the "6 elements"
    // in the message counts the optional fields too. A key given twice fails even when both values
    // are equal.
    expect_fails({
        { "Connected, your_id twice", R"({"type":"Connected","your_id":"a","your_id":"a"})", "duplicate field `your_id`" },
        { "Connected, empty array form", R"(["Connected"])", "invalid length 0, expected struct variant ServerMessage::Connected with 1 element" },
        { "Users, one bad user fails all", R"({"type":"Users","users":[{"id":"db-1","name":"Ann"},{"id":"db-2"}]})", "missing field `name`" },
        { "Users null", R"({"type":"Users","users":null})", "invalid type: null, expected a sequence" },
        { "Users missing", R"({"type":"Users"})", "missing field `users`" },
        { "UserJoined with a text", R"({"type":"UserJoined","user":"Ann"})", R"(invalid type: string "Ann", expected struct UserData)" },
        { "UserJoined, user array too short", R"({"type":"UserJoined","user":["db-1"]})", "invalid length 1, expected struct UserData with 6 elements" },
        { "AccountDeleted with an element", R"(["AccountDeleted",1])", "invalid length 1, expected 0 elements in sequence" },
    });
}

TEST(SessionKinds, ModerationAndRejection)
{
    // The reason of a rejection stays plain text at this level. "Rate_Limited" keeps its capitals,
    // so code that compares it with known words has to deal with case and with unknown words
    // itself.
    expect_reads({
        { "Kicked with an empty reason", R"({"type":"Kicked","reason":""})", server::Kicked { "" } },
        { "YouWereMuted", R"({"type":"YouWereMuted","by":"Ann","muted":true})", server::YouWereMuted { "Ann", true } },
        { "YouWereMuted in array form", R"(["YouWereMuted","Ann",false])", server::YouWereMuted { "Ann", false } },
        { "SendRejected keeps the word as it came", R"({"type":"SendRejected","reason":"Rate_Limited"})", server::SendRejected { "Rate_Limited" } },
        { "SendRejected not_a_contact", R"(["SendRejected","not_a_contact"])", server::SendRejected { "not_a_contact" } },
    });
    // A required field that is null fails by its type, while an absent one fails as missing, and
    // the two messages must stay apart. Keys are case-sensitive: "Reason" counts as an unknown key
    // and is skipped, which leaves `reason` missing. Booleans are not converted from "true" or 1.
    // Too many elements are an error as well: ["Kicked","a","b"] has length 2 where 1 is allowed.
    expect_fails({
        { "Kicked without reason", R"({"type":"Kicked"})", "missing field `reason`" },
        { "Kicked with a null reason", R"({"type":"Kicked","reason":null})", "invalid type: null, expected a string" },
        { "Kicked, reason in another case", R"({"type":"Kicked","Reason":"x"})", "missing field `reason`" },
        { "Kicked, two elements", R"(["Kicked","a","b"])", "invalid length 2, expected 1 element in sequence" },
        { "YouWereMuted, muted as text", R"({"type":"YouWereMuted","by":"Ann","muted":"true"})", R"(invalid type: string "true", expected a boolean)" },
        { "YouWereMuted, muted as 1", R"({"type":"YouWereMuted","by":"Ann","muted":1})", "invalid type: integer `1`, expected a boolean" },
        { "YouWereMuted, muted twice", R"({"type":"YouWereMuted","by":"Ann","muted":true,"muted":true})", "duplicate field `muted`" },
        { "YouWereMuted without muted", R"({"type":"YouWereMuted","by":"Ann"})", "missing field `muted`" },
        { "YouWereMuted, one element", R"(["YouWereMuted","Ann"])", "invalid length 1, expected struct variant ServerMessage::YouWereMuted with 2 elements" },
        { "SendRejected with a number", R"({"type":"SendRejected","reason":429})", "invalid type: integer `429`, expected a string" },
    });
}

TEST(SessionKinds, ProfileTypingAndTheme)
{
    // For an optional field, null and absence both give nullopt, but an empty string is a value
    // and must survive as one. In the array form optional fields at the end may be left off:
    // ["Typing","db-1","Ann"] fills two of three positions and the room stays empty.
    expect_reads({
        { "UserProfileChanged, id only", R"(["UserProfileChanged","db-1"])", server::UserProfileChanged { "db-1" } },
        { "UserProfileChanged, name and null photo", R"({"type":"UserProfileChanged","id":"db-1","name":"Ann B","photo_url":null})", server::UserProfileChanged { "db-1", "Ann B", std::nullopt } },
        { "UserProfileChanged, empty name is a name", R"({"type":"UserProfileChanged","id":"db-1","name":"","photo_url":"/p/1.jpg"})", server::UserProfileChanged { "db-1", "", "/p/1.jpg" } },
        { "Typing in a private conversation", R"({"type":"Typing","from":"db-1","name":"Ann"})", server::Typing { "db-1", "Ann", std::nullopt } },
        { "Typing with a null room", R"({"type":"Typing","from":"db-1","name":"Ann","room_id":null})", server::Typing { "db-1", "Ann", std::nullopt } },
        { "Typing in a room", R"({"type":"Typing","room_id":4,"name":"Ann","from":"db-1"})", server::Typing { "db-1", "Ann", 4 } },
        { "Typing in array form without room", R"(["Typing","db-1","Ann"])", server::Typing { "db-1", "Ann", std::nullopt } },
        { "ThemeChanged, a name the client ignores later", R"({"type":"ThemeChanged","theme":"neon"})", server::ThemeChanged { "neon" } },
    });
    // A room id must be written as an integer. 1.0 fails although it is whole, and 1e3 is reported
    // as the float it stands for, 1000.0. A repeated key is noticed by the key and not by the
    // stored value, so null followed by "x" is still a duplicate, as is 1 followed by null. In the
    // last row `name` is merely an unknown key for this kind, so the error is about `theme`.
    expect_fails({
        { "UserProfileChanged, empty array form", R"(["UserProfileChanged"])", "invalid length 0, expected struct variant ServerMessage::UserProfileChanged with 3 elements" },
        { "UserProfileChanged, name twice", R"({"type":"UserProfileChanged","id":"db-1","name":null,"name":"x"})", "duplicate field `name`" },
        { "UserProfileChanged, photo as a number", R"({"type":"UserProfileChanged","id":"db-1","photo_url":1})", "invalid type: integer `1`, expected a string" },
        { "Typing with a whole float room", R"({"type":"Typing","from":"db-1","name":"Ann","room_id":1.0})", "invalid type: floating point `1.0`, expected i32" },
        { "Typing with an exponent room", R"({"type":"Typing","from":"db-1","name":"Ann","room_id":1e3})", "invalid type: floating point `1000.0`, expected i32" },
        { "Typing, user key only", R"(["Typing","db-1"])", "invalid length 1, expected struct variant ServerMessage::Typing with 3 elements" },
        { "Typing without name", R"({"type":"Typing","from":"db-1"})", "missing field `name`" },
        { "Typing, room_id twice", R"({"type":"Typing","from":"db-1","name":"Ann","room_id":1,"room_id":null})", "duplicate field `room_id`" },
        { "ThemeChanged without theme", R"({"type":"ThemeChanged","name":"paper"})", "missing field `theme`" },
    });
}
