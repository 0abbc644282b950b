// The private-conversation kinds, whose look-alike payloads differ in
// defaults and field order.

#include "frames.h"
#include "sample_records.h"

#include "records/conversation.h"

#include <gtest/gtest.h>

using namespace protocol;
using namespace protocol::testing;

// The two kinds differ in what may be left out: the text message takes a missing `id` as empty,
// while the file message requires one. In array form the message is the third value after the tag
// in the first kind and the fourth in the second, where the files come before it.
TEST(PrivateKinds, ReceivedMessages)
{
    // A null `ts` reads the same as a missing one, and its text is kept as sent, so "not a date"
    // comes through unchanged. An array cannot name a gap, so an empty `id` is written as "" to
    // reach the message, while `ts` and `reply_to` can be dropped because they stand last.
    expect_reads({
        { "UserPrivateMessage without id", R"({"type":"UserPrivateMessage","from":"db-2","message":"hi"})", server::UserPrivateMessage { "db-2", "", "hi" } },
        { "UserPrivateMessage, ts null", R"({"type":"UserPrivateMessage","from":"db-2","id":"d-1","message":"hi","ts":null})", server::UserPrivateMessage { "db-2", "d-1", "hi" } },
        { "UserPrivateMessage, every field", R"({"type":"UserPrivateMessage","from":"db-2","id":"d-1","message":"hi","ts":"not a date","reply_to":)" + reply_json + "}",
            server::UserPrivateMessage { "db-2", "d-1", "hi", "not a date", reply_ref() } },
        { "UserPrivateMessage, shortest array", R"(["UserPrivateMessage","db-2","","hi"])", server::UserPrivateMessage { "db-2", "", "hi" } },
        { "UserPrivateFile without files and ts", R"({"type":"UserPrivateFile","from":"db-2","id":"d-2","message":""})", server::UserPrivateFile { "db-2", "d-2", {}, "" } },
        { "UserPrivateFile, files before message", R"(["UserPrivateFile","db-2","d-2",[)" + file_json + R"(],"pic",null,null])",
            server::UserPrivateFile { "db-2", "d-2", { file_ref() }, "pic" } },
        { "UserPrivateFile, ts null", R"({"type":"UserPrivateFile","from":"db-2","id":"d-2","message":"","ts":null})", server::UserPrivateFile { "db-2", "d-2", {}, "" } },
    });
    // The length in an array error is the place where a required value was missing, which may
    // differ from the number sent. With the sender alone, UserPrivateMessage fills in the
    // defaulted `id` and stops at the message, place 2. UserPrivateFile stops at 1, because its
    // `id` is required, and with sender and id it stops at 3, because the files are defaulted. In
    // the empty-reply case the missing `id` is the reply's, since the message itself may lack one.
    expect_fails({
        { "UserPrivateMessage, id null", R"({"type":"UserPrivateMessage","from":"db-2","id":null,"message":"hi"})", "invalid type: null, expected a string" },
        { "UserPrivateMessage, ts a number", R"({"type":"UserPrivateMessage","from":"db-2","message":"hi","ts":5})", "invalid type: integer `5`, expected a string" },
        { "UserPrivateMessage, empty array", R"(["UserPrivateMessage"])", "invalid length 0, expected struct variant ServerMessage::UserPrivateMessage with 5 elements" },
        { "UserPrivateMessage, sender only", R"(["UserPrivateMessage","db-2"])", "invalid length 2, expected struct variant ServerMessage::UserPrivateMessage with 5 elements" },
        { "UserPrivateMessage, sender and id", R"(["UserPrivateMessage","db-2","d-1"])", "invalid length 2, expected struct variant ServerMessage::UserPrivateMessage with 5 elements" },
        { "UserPrivateMessage, reply an empty object", R"({"type":"UserPrivateMessage","from":"db-2","message":"hi","reply_to":{}})", "missing field `id`" },
        { "UserPrivateFile without id", R"({"type":"UserPrivateFile","from":"db-2","message":""})", "missing field `id`" },
        { "UserPrivateFile, files null", R"({"type":"UserPrivateFile","from":"db-2","id":"d","files":null,"message":""})", "invalid type: null, expected a sequence" },
        { "UserPrivateFile, ts a number", R"({"type":"UserPrivateFile","from":"db-2","id":"d","message":"","ts":1})", "invalid type: integer `1`, expected a string" },
        { "UserPrivateFile, sender only", R"(["UserPrivateFile","db-2"])", "invalid length 1, expected struct variant ServerMessage::UserPrivateFile with 6 elements" },
        { "UserPrivateFile, sender and id", R"(["UserPrivateFile","db-2","d-2"])", "invalid length 3, expected struct variant ServerMessage::UserPrivateFile with 6 elements" },
        { "UserPrivateFile, up to files", R"(["UserPrivateFile","db-2","d-2",[]])", "invalid length 3, expected struct variant ServerMessage::UserPrivateFile with 6 elements" },
        { "UserPrivateFile, a file without name", R"({"type":"UserPrivateFile","from":"db-2","id":"d","message":"","files":[)" + file_json + R"(,{"id":1,"mime":"a/b","size":1}]})", "missing field `filename`" },
        { "UserPrivateFile, one element too many", R"(["UserPrivateFile","db-2","d-2",[],"",null,null,1])", "invalid length 7, expected 6 elements in sequence" },
    });
}

// The echo requires `to` instead of `from`, and its text comes before its files, the reverse of
// UserPrivateFile. Swapping the two in array form gives a type error, as a list cannot be read as
// the message.
TEST(PrivateKinds, SentEcho)
{
    // The array may end after the message: files, `ts` and `reply_to` then take their defaults,
    // with the same result as an object lacking those keys.
    expect_reads({
        { "without files and ts", R"({"type":"PrivateMessageSent","to":"db-2","id":"d-1","message":"hi"})", server::PrivateMessageSent { "db-2", "d-1", "hi" } },
        { "a key of another kind is skipped", R"({"type":"PrivateMessageSent","from":"db-1","to":"db-2","id":"d-1","message":"hi"})", server::PrivateMessageSent { "db-2", "d-1", "hi" } },
        { "message before files, every element", R"(["PrivateMessageSent","db-2","d-1","pic",[)" + file_json + R"(],"2024-05-01T10:00:00Z",)" + reply_json + "]",
            server::PrivateMessageSent { "db-2", "d-1", "pic", { file_ref() }, "2024-05-01T10:00:00Z", reply_ref() } },
        { "shortest array", R"(["PrivateMessageSent","db-2","d-1","hi"])", server::PrivateMessageSent { "db-2", "d-1", "hi" } },
    });
    // A null `ts` fails here although UserPrivateMessage accepts it, so the two kinds cannot share
    // one rule for `ts`: here it may be missing but not null. With `from` sent instead of `to`,
    // the stray key is skipped and the error names the missing field.
    expect_fails({
        { "ts null, because it is plain text", R"({"type":"PrivateMessageSent","to":"db-2","id":"d-1","message":"hi","ts":null})", "invalid type: null, expected a string" },
        { "files null", R"({"type":"PrivateMessageSent","to":"db-2","id":"d-1","message":"hi","files":null})", "invalid type: null, expected a sequence" },
        { "from instead of to", R"({"type":"PrivateMessageSent","from":"db-1","id":"d-1","message":"hi"})", "missing field `to`" },
        { "two elements", R"(["PrivateMessageSent","db-2","d-1"])", "invalid length 2, expected struct variant ServerMessage::PrivateMessageSent with 6 elements" },
        { "array form, files where the message stands", R"(["PrivateMessageSent","db-2","d-1",[],"hi"])", "invalid type: sequence, expected a string" },
    });
}

TEST(PrivateKinds, HistoryEditsAndReactions)
{
    // The last two values of PrivateHistory are `can_send` and `has_more`, in that order, and when
    // missing they read as true and false. The case with every field sends the opposite of both,
    // so a default left in place or a swap of the two would show. Its keys also come in the
    // reverse of the field order.
    expect_reads({
        { "PrivateHistory defaults", R"({"type":"PrivateHistory","peer_id":"db-2","messages":[]})", server::PrivateHistory { "db-2", {}, true, false } },
        { "PrivateHistory, two elements", R"(["PrivateHistory","db-2",[]])", server::PrivateHistory { "db-2", {}, true, false } },
        { "PrivateHistory, every field", R"({"type":"PrivateHistory","has_more":true,"can_send":false,"messages":[)" + pm_json + R"(],"peer_id":"db-2"})",
            server::PrivateHistory { "db-2", { pm_entry() }, false, true } },
        { "PrivateMessageEdited", R"({"type":"PrivateMessageEdited","peer_id":"db-2","message_id":"d-1","message":"new"})", server::PrivateMessageEdited { "db-2", "d-1", "new" } },
        { "PrivateMessageDeleted", R"(["PrivateMessageDeleted","db-2","d-1"])", server::PrivateMessageDeleted { "db-2", "d-1" } },
        { "PrivateReactionUpdate", R"({"type":"PrivateReactionUpdate","peer_id":"db-2","message_id":"d-1","reactions":[)" + reaction_json + "]}",
            server::PrivateReactionUpdate { "db-2", "d-1", { reaction() } } },
        { "PrivateRead with a key of another kind", R"({"type":"PrivateRead","peer_id":"db-2","room_id":5})", server::PrivateRead { "db-2" } },
    });
    // Null does not count as missing, so the defaulted booleans reject it. Keys are matched by
    // case: `Peer_id` is skipped as unknown and the required `peer_id` is then reported. In the
    // history with a bad entry the first entry is good and the second lacks its `id`, which fails
    // the whole frame.
    expect_fails({
        { "PrivateHistory, can_send null", R"({"type":"PrivateHistory","peer_id":"db-2","messages":[],"can_send":null})", "invalid type: null, expected a boolean" },
        { "PrivateHistory, has_more null", R"({"type":"PrivateHistory","peer_id":"db-2","messages":[],"has_more":null})", "invalid type: null, expected a boolean" },
        { "PrivateHistory, peer only", R"(["PrivateHistory","db-2"])", "invalid length 1, expected struct variant ServerMessage::PrivateHistory with 4 elements" },
        { "PrivateHistory, empty array", R"(["PrivateHistory"])", "invalid length 0, expected struct variant ServerMessage::PrivateHistory with 4 elements" },
        { "PrivateHistory, an entry without id", R"({"type":"PrivateHistory","peer_id":"db-2","messages":[)" + pm_json + R"(,{"ts":"t"}]})", "missing field `id`" },
        { "PrivateReactionUpdate, two elements", R"(["PrivateReactionUpdate","db-2","d-1"])", "invalid length 2, expected struct variant ServerMessage::PrivateReactionUpdate with 3 elements" },
        { "PrivateReactionUpdate, reaction users null", R"({"type":"PrivateReactionUpdate","peer_id":"p","message_id":"m","reactions":[{"emoji":"x","user_ids":null}]})", "invalid type: null, expected a sequence" },
        { "PrivateRead, key in another case", R"({"type":"PrivateRead","Peer_id":"db-2"})", "missing field `peer_id`" },
        { "PrivateMessageEdited without message", R"(["PrivateMessageEdited","db-2","d-1"])", "invalid length 2, expected struct variant ServerMessage::PrivateMessageEdited with 3 elements" },
    });
}

TEST(PrivateKinds, UnreadAndRecent)
{
    // Fields not named here keep their defaults, and the frame below leaves them out too, so the
    // comparison also covers what a missing field reads as.
    records::UnreadPmItem unread { .sender_id = "db-2", .sender_name = "Bo", .unread_count = 3 };
    // 4294967295 is the highest unsigned 32-bit value, so reading the count through a signed
    // 32-bit number would lose it.
    records::ConversationSummary summary { .peer_id = "db-2", .peer_name = "Bo", .peer_photo = "/p.png", .unread_count = 4294967295u };
    expect_reads({
        { "UnreadPrivateNotifications", R"({"type":"UnreadPrivateNotifications","unread":[{"sender_id":"db-2","sender_name":"Bo","unread_count":3}]})",
            server::UnreadPrivateNotifications { { unread } } },
        { "UnreadPrivateNotifications, none", R"(["UnreadPrivateNotifications",[]])", server::UnreadPrivateNotifications {} },
        { "RecentConversations", R"({"type":"RecentConversations","conversations":[{"peer_id":"db-2","peer_name":"Bo","peer_photo":"/p.png","unread_count":4294967295}]})",
            server::RecentConversations { { summary } } },
    });
    // An unread item must have its count, while a conversation may lack it: the first one in the
    // bad list has neither photo nor count, and the error is about the name missing from the
    // second. In array form the count stands in fourth place, and -1 is an invalid value, not an
    // invalid type, because it is an integer out of range.
    expect_fails({
        { "unread item without count", R"({"type":"UnreadPrivateNotifications","unread":[{"sender_id":"db-2","sender_name":"Bo"}]})", "missing field `unread_count`" },
        { "unread count negative", R"({"type":"UnreadPrivateNotifications","unread":[["db-2","Bo","",-1]]})", "invalid value: integer `-1`, expected u32" },
        { "unread null", R"({"type":"UnreadPrivateNotifications","unread":null})", "invalid type: null, expected a sequence" },
        { "a bad conversation fails the list", R"({"type":"RecentConversations","conversations":[{"peer_id":"db-2","peer_name":"Bo"},{"peer_id":"db-3"}]})", "missing field `peer_name`" },
        { "conversations missing", R"({"type":"RecentConversations"})", "missing field `conversations`" },
    });
}
