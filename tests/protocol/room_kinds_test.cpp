// The room and room-message kinds: their payloads in both forms, the
// defaults of the fields that may be missing, and the errors of the ones
// that may not.

#include "frames.h"
#include "sample_records.h"

#include <gtest/gtest.h>

using namespace protocol;
using namespace protocol::testing;

// `messages` is the one required field of RoomHistory. The room and `last_read` may be missing or
// null, while `has_more` may be missing but not null.
TEST(RoomKinds, RoomHistory)
{
    // This record and full_json below describe the same entry and must change together. The time
    // keeps its +02:00 offset in both, as it is not converted on reading.
    records::ChatEntry full_entry {
        .id = "m1",
        .ts = "2024-05-01T10:00:00+02:00",
        .sender_id = "db-1",
        .sender_name = "Ann",
        .sender_role = "admin",
        .message = "tasks for today",
        .msg_type = "tasks",
        .files = { file_ref() },
        .reply_to = reply_ref(),
        .reactions = { reaction() },
        .edited = true,
        .deleted = false,
        .task_list_id = 12,
    };
    // The nested parts are spliced in from the sample texts that pair with file_ref(), reply_ref()
    // and reaction() in full_entry, so each text has to match its record.
    std::string full_json = R"({"id":"m1","ts":"2024-05-01T10:00:00+02:00","sender_id":"db-1","sender_name":"Ann","sender_role":"admin","message":"tasks for today","msg_type":"tasks","files":[)"
        + file_json + R"(],"reply_to":)" + reply_json + R"(,"reactions":[)" + reaction_json + R"(],"edited":true,"deleted":false,"task_list_id":12})";

    // In array form a null keeps the place of the missing room, and the trailing values can be
    // left off. The last case writes the entry itself as an array: id, time and role are sent as
    // empty texts to reach the message in sixth place, and the result equals the entry read from
    // chat_json.
    expect_reads({
        { "only messages", R"({"type":"RoomHistory","messages":[]})", server::RoomHistory {} },
        { "optional fields null", R"({"type":"RoomHistory","room_id":null,"messages":[],"last_read":null})", server::RoomHistory {} },
        { "every field", R"({"type":"RoomHistory","room_id":7,"messages":[)" + chat_json + "," + full_json + R"(],"has_more":true,"last_read":"2024-05-01T09:00:00Z"})",
            server::RoomHistory { 7, { chat_entry(), full_entry }, true, "2024-05-01T09:00:00Z" } },
        { "last_read is any text", R"({"type":"RoomHistory","messages":[],"last_read":"yesterday"})", server::RoomHistory { .last_read = "yesterday" } },
        { "array form, null room and empty list", R"(["RoomHistory",null,[]])", server::RoomHistory {} },
        { "array form, every element", R"(["RoomHistory",-3,[)" + chat_json + R"(],true,"t"])", server::RoomHistory { -3, { chat_entry() }, true, "t" } },
        { "entries in array form too", R"(["RoomHistory",1,[["","","db-1","Ann","","hi"]]])", server::RoomHistory { 1, { chat_entry() } } },
    });
    // The array without values and the one with only the room both fail at length 1: the room may
    // be missing, so `messages` at place 1 is the first value that must be there. A repeated key
    // fails even when its first value was null, so having seen a key must be tracked apart from
    // its value. The frame with `has_more` twice also lacks `messages`, yet the duplicate is
    // reported, because missing fields are checked after the keys are read.
    expect_fails({
        { "messages missing", R"({"type":"RoomHistory","room_id":7})", "missing field `messages`" },
        { "has_more null", R"({"type":"RoomHistory","messages":[],"has_more":null})", "invalid type: null, expected a boolean" },
        { "messages null", R"({"type":"RoomHistory","messages":null})", "invalid type: null, expected a sequence" },
        { "room_id twice", R"({"type":"RoomHistory","messages":[],"room_id":3,"room_id":4})", "duplicate field `room_id`" },
        { "room_id twice, the first null", R"({"type":"RoomHistory","room_id":null,"messages":[],"room_id":4})", "duplicate field `room_id`" },
        { "duplicate found before the missing field", R"({"type":"RoomHistory","has_more":true,"has_more":true})", "duplicate field `has_more`" },
        { "room_id as text", R"({"type":"RoomHistory","room_id":"7","messages":[]})", R"(invalid type: string "7", expected i32)" },
        { "one bad entry fails the page", R"({"type":"RoomHistory","messages":[)" + chat_json + R"(,{"sender_id":"db-1","sender_name":"Ann"}]})", "missing field `message`" },
        { "array form empty", R"(["RoomHistory"])", "invalid length 1, expected struct variant ServerMessage::RoomHistory with 4 elements" },
        { "array form, room only", R"(["RoomHistory",7])", "invalid length 1, expected struct variant ServerMessage::RoomHistory with 4 elements" },
        { "array form too long", R"(["RoomHistory",null,[],false,null,1])", "invalid length 5, expected 4 elements in sequence" },
        { "array form, null for the defaulted boolean", R"(["RoomHistory",null,[],null])", "invalid type: null, expected a boolean" },
        { "payload is the wrong kind of record", R"({"type":"RoomHistory","messages":[7]})", "invalid type: integer `7`, expected struct ChatEntry" },
    });
}

TEST(RoomKinds, NewMessages)
{
    // A null reply, a missing one and one left off the array all read as no reply. In UserFile the
    // files stand before the text, so the array form sends an empty list to reach "see". The
    // second file is an array inside an object frame, so the form is chosen record by record.
    expect_reads({
        { "UserChat without reply", R"({"type":"UserChat","id":"db-1","message_id":"m1","message":"hi"})", server::UserChat { "db-1", "m1", "hi", std::nullopt } },
        { "UserChat with null reply", R"({"type":"UserChat","id":"db-1","message_id":"m1","message":"hi","reply_to":null})", server::UserChat { "db-1", "m1", "hi", std::nullopt } },
        { "UserChat with reply", R"({"type":"UserChat","reply_to":)" + reply_json + R"(,"message":"hi","message_id":"m1","id":"db-1"})", server::UserChat { "db-1", "m1", "hi", reply_ref() } },
        { "UserChat with reply in array form", R"(["UserChat","db-1","m1","hi",["m0","Bo","earlier"]])", server::UserChat { "db-1", "m1", "hi", reply_ref() } },
        { "UserChat, reply left off the array", R"(["UserChat","db-1","m1",""])", server::UserChat { "db-1", "m1", "", std::nullopt } },
        { "UserFile without files", R"({"type":"UserFile","id":"db-1","message_id":"m2","message":"see"})", server::UserFile { "db-1", "m2", {}, "see", std::nullopt } },
        { "UserFile with files", R"({"type":"UserFile","id":"db-1","message_id":"m2","files":[)" + file_json + R"(,[6,"b.txt","text/plain",3]],"message":""})",
            server::UserFile { "db-1", "m2", { file_ref(), records::FileRef { .id = 6, .filename = "b.txt", .mime = "text/plain", .size = 3 } }, "", std::nullopt } },
        { "UserFile in array form", R"(["UserFile","db-1","m2",[],"see",null])", server::UserFile { "db-1", "m2", {}, "see", std::nullopt } },
    });
    // An empty object is not the same as null: it is read as a reply and fails for want of `id`.
    // The frame has its own `id`, so the error can only be the reply's. UserFile with two values
    // fails at 3, because the defaulted files fill place 2 and the message is missing after them.
    expect_fails({
        { "UserChat without message_id", R"({"type":"UserChat","id":"db-1","message":"hi"})", "missing field `message_id`" },
        { "UserChat with an empty reply", R"({"type":"UserChat","id":"db-1","message_id":"m1","message":"hi","reply_to":{}})", "missing field `id`" },
        { "UserChat with a text reply", R"({"type":"UserChat","id":"db-1","message_id":"m1","message":"hi","reply_to":"m0"})", R"(invalid type: string "m0", expected struct ReplyRef)" },
        { "UserFile with null files", R"({"type":"UserFile","id":"db-1","message_id":"m2","files":null,"message":"x"})", "invalid type: null, expected a sequence" },
        { "UserFile, two elements", R"(["UserFile","db-1","m2"])", "invalid length 3, expected struct variant ServerMessage::UserFile with 5 elements" },
        { "UserFile, a file without name", R"({"type":"UserFile","id":"db-1","message_id":"m2","message":"x","files":[{"id":1,"mime":"a/b","size":1}]})", "missing field `filename`" },
    });
}

TEST(RoomKinds, ChangesToMessages)
{
    // An empty list is a valid update and reads as no reactions or no pins. A reaction may consist
    // of its emoji alone, with the rest left at its defaults.
    expect_reads({
        { "ReactionUpdate", R"({"type":"ReactionUpdate","message_id":"m1","reactions":[)" + reaction_json + R"(,{"emoji":"x"}]})",
            server::ReactionUpdate { "m1", { reaction(), records::Reaction { .emoji = "x" } } } },
        { "ReactionUpdate to none", R"(["ReactionUpdate","m1",[]])", server::ReactionUpdate { "m1", {} } },
        { "MessageEdited", R"({"type":"MessageEdited","message_id":"m1","message":"fixed"})", server::MessageEdited { "m1", "fixed" } },
        { "MessageDeleted", R"(["MessageDeleted","m1"])", server::MessageDeleted { "m1" } },
        { "PinsUpdated to none", R"({"type":"PinsUpdated","pins":[]})", server::PinsUpdated {} },
        { "PinsUpdated", R"({"type":"PinsUpdated","pins":["m1","m2"]})", server::PinsUpdated { { "m1", "m2" } } },
    });
    // The list may be empty but not missing, so leaving out `reactions` is an error.
    // MessageDeleted has a single field, so two values are too many, and the error text then says
    // "1 element" in the singular.
    expect_fails({
        { "ReactionUpdate without reactions", R"({"type":"ReactionUpdate","message_id":"m1"})", "missing field `reactions`" },
        { "MessageDeleted, two texts", R"(["MessageDeleted","a","b"])", "invalid length 2, expected 1 element in sequence" },
        { "MessageEdited, message null", R"({"type":"MessageEdited","message_id":"m1","message":null})", "invalid type: null, expected a string" },
        { "PinsUpdated, a number among the ids", R"({"type":"PinsUpdated","pins":["m1",2]})", "invalid type: integer `2`, expected a string" },
        { "PinsUpdated, an object", R"({"type":"PinsUpdated","pins":{}})", "invalid type: map, expected a sequence" },
    });
}

TEST(RoomKinds, JoiningAndRoomNotices)
{
    // Kinds without fields accept an object with keys, which are skipped, as RoomLeft does, or an
    // array holding just the tag, as RoomsChanged does. The unknown `extra` is a nested object and
    // has to be skipped whole. Room ids take the full signed 32-bit range, so 0 and negative ones
    // are valid here.
    expect_reads({
        { "RoomJoinSuccess", R"({"type":"RoomJoinSuccess","room_id":3,"is_private":true})", server::RoomJoinSuccess { 3, true } },
        { "RoomJoinSuccess, lowest id", R"(["RoomJoinSuccess",-2147483648,false])", server::RoomJoinSuccess { INT32_MIN, false } },
        { "RoomJoinError", R"({"type":"RoomJoinError","reason":"Wrong password"})", server::RoomJoinError { "Wrong password" } },
        { "RoomLeft with members", R"({"type":"RoomLeft","room_id":3})", server::RoomLeft {} },
        { "RoomsChanged", R"(["RoomsChanged"])", server::RoomsChanged {} },
        { "RoomActivity with an extra object", R"({"type":"RoomActivity","room_id":5,"extra":{"a":[1]}})", server::RoomActivity { 5 } },
        { "RoomInvited", R"({"type":"RoomInvited","room_id":3,"name":"Lobby","by":"Ann"})", server::RoomInvited { 3, "Lobby", "Ann" } },
        { "RoomRead", R"({"type":"RoomRead","room_id":2147483647})", server::RoomRead { 2147483647 } },
        { "RoomDeleted", R"(["RoomDeleted",0])", server::RoomDeleted { 0 } },
        { "RoomCleared", R"({"type":"RoomCleared","room_id":9})", server::RoomCleared { 9 } },
        { "RoomMembersChanged", R"({"type":"RoomMembersChanged","room_id":-9})", server::RoomMembersChanged { -9 } },
    });
    // When both fields are missing, the first in field order is named, so `room_id` and not
    // `is_private`. Integers one step outside the range, 2147483648 and -2147483649, are an
    // invalid value, while 3.0 is an invalid type even though it is whole. Likewise 0 is not taken
    // as false.
    expect_fails({
        { "RoomJoinSuccess, empty", R"({"type":"RoomJoinSuccess"})", "missing field `room_id`" },
        { "RoomJoinSuccess, no privacy", R"({"type":"RoomJoinSuccess","room_id":3})", "missing field `is_private`" },
        { "room id beyond 32 bits", R"({"type":"RoomJoinSuccess","room_id":2147483648,"is_private":true})", "invalid value: integer `2147483648`, expected i32" },
        { "room id as a float", R"({"type":"RoomJoinSuccess","room_id":3.0,"is_private":true})", "invalid type: floating point `3.0`, expected i32" },
        { "privacy as a number", R"({"type":"RoomJoinSuccess","room_id":3,"is_private":0})", "invalid type: integer `0`, expected a boolean" },
        { "RoomInvited without by", R"(["RoomInvited",3,"Lobby"])", "invalid length 2, expected struct variant ServerMessage::RoomInvited with 3 elements" },
        { "RoomActivity, key in another case", R"({"type":"RoomActivity","Room_id":5})", "missing field `room_id`" },
        { "RoomDeleted, negative beyond 32 bits", R"({"type":"RoomDeleted","room_id":-2147483649})", "invalid value: integer `-2147483649`, expected i32" },
    });
}
