// The frame around every message: where "type" may stand, the array form,
// unknown kinds, and every way a frame can be malformed. Frame errors end
// with their position; errors of the payload carry none.

#include "frames.h"

#include <gtest/gtest.h>

using namespace protocol;
using namespace protocol::testing;

namespace {

// Gives depth opening brackets and as many closing ones, so 3 yields "[[[]]]". The rows put this
// inside a frame that is itself one level: nested_arrays(127) makes 128 levels, the most that is
// accepted, and nested_arrays(128) makes 129 and fails.
std::string nested_arrays(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

}

// One message, UserLeft with "u1", is spelled in many ways to show that the position of the kind,
// whitespace and escapes don't change the result.
TEST(Frame, WhereTheKindStandsAndWhatIsDropped)
{
    expect_reads({
        { "type first", R"({"type":"UserLeft","id":"u1"})", server::UserLeft { "u1" } },
        { "type last", R"({"id":"u1","type":"UserLeft"})", server::UserLeft { "u1" } },
        { "type between others", R"({"a":1,"type":"UserLeft","id":"u1","b":[{}]})", server::UserLeft { "u1" } },
        { "whitespace around and inside", " \t\r\n{ \"type\" :\n\"UserLeft\" , \"id\" : \"u1\" }\r\n\t ", server::UserLeft { "u1" } },
        { "a differently cased Type is just a member", R"({"Type":"Zzz","type":"Pong"})", server::Pong {} },
        { "Pong drops its members", R"({"type":"Pong","x":{"y":[1,2]},"x":null})", server::Pong {} },
        { "members before the kind are dropped too", R"({"x":[1,{"y":"z"}],"type":"AccountDeleted"})", server::AccountDeleted {} },
        { "escaped kind name", R"({"type":"Po\u006eg"})", server::Pong {} },
        { "escaped type key", R"({"t\u0079pe":"Pong"})", server::Pong {} },
        { "escaped payload key", R"({"type":"UserLeft","\u0069d":"u1"})", server::UserLeft { "u1" } },
        { "escaped payload key before the kind", R"({"\u0069d":"u1","type":"UserLeft"})", server::UserLeft { "u1" } },
        { "escaped text moves into the message", R"({"type":"UserLeft","id":"a\"b\\c\u00e9\ud83d\ude00"})", server::UserLeft { "a\"b\\c\xC3\xA9\xF0\x9F\x98\x80" } },
        { "array form", R"(["UserLeft","u1"])", server::UserLeft { "u1" } },
        { "array form with whitespace", " [ \"UserLeft\" ,\n \"u1\" ] ", server::UserLeft { "u1" } },
        { "array form of a kind without fields", R"(["Pong"])", server::Pong {} },
        { "nesting at the limit is fine", R"({"type":"Pong","a":)" + nested_arrays(127) + "}", server::Pong {} },
        { "nesting at the limit, buffered", R"({"a":)" + nested_arrays(127) + R"(,"type":"Pong"})", server::Pong {} },
    });
}

// A frame whose "type" is not its first member is read as one whose "type"
// is: its kind is guessed from the end of the text or found by skipping the
// members before it, and each guess is checked at the member itself.
TEST(Frame, TheKindAnywhereInTheObject)
{
    expect_reads({
        { "last, with whitespace", " { \"id\" : \"u1\" ,\n \"type\" : \"UserLeft\" }\n", server::UserLeft { "u1" } },
        { "last, after a nested kind", R"({"id":"u1","x":{"type":"Pong"},"type":"UserLeft"})", server::UserLeft { "u1" } },
        { "before a nested kind at the end", R"({"id":"u1","type":"UserLeft","x":{"type":"Pong"}})", server::UserLeft { "u1" } },
        { "before a string that ends like a kind", R"({"id":"u1","type":"UserLeft","x":"\",\"type\":\"Pong"})", server::UserLeft { "u1" } },
        { "last, its name escaped", R"({"id":"u1","type":"User\u004ceft"})", server::UserLeft { "u1" } },
        { "last, its key escaped", R"({"id":"u1","t\u0079pe":"UserLeft"})", server::UserLeft { "u1" } },
        { "last, a kind without fields", R"({"id":"u1","x":[{"type":1}],"type":"Pong"})", server::Pong {} },
        { "last, an unknown kind", R"({"id":"u1","type":"Zzz"})", server::Other {} },
    });
    // A good kind at the end must not hide a fault before it: the second comma in column 12 is
    // reported although the text ends in a valid "type". A repeated kind is reported at the
    // closing quote of the second key, before its value is looked at: column 35 after "UserLeft",
    // and 31 after the shorter "Pong". The last row lacks the opening brace, so the value read is
    // the string "id", which ends in column 4.
    expect_fails({
        { "two kinds, the last another", R"({"id":"u1","type":"UserLeft","type":"Pong"})", "duplicate field `type` at line 1 column 35" },
        { "two kinds, the same", R"({"id":"u1","type":"Pong","type":"Pong"})", "duplicate field `type` at line 1 column 31" },
        { "last and no string", R"({"id":"u1","type":5})", "invalid type: integer `5`, expected variant identifier at line 1 column 19" },
        { "last, the payload wrong", R"({"id":5,"type":"UserLeft"})", "invalid type: integer `5`, expected a string" },
        { "last, a field missing", R"({"di":"u1","type":"UserLeft"})", "missing field `id`" },
        { "last, malformed before it", R"({"id":"u1",,"type":"UserLeft"})", "expected `\"` at line 1 column 12" },
        { "last, text after the frame", R"({"id":"u1","type":"UserLeft"} x)", "trailing characters at line 1 column 31" },
        { "no object, though it ends like one", R"("id":"u1","type":"UserLeft"})", "invalid type: string \"id\", expected internally tagged enum ServerMessage at line 1 column 4" },
    });
}

// A kind the client doesn't know is a normal result, not an error, so a service that adds kinds
// doesn't break the client.
TEST(Frame, UnknownKindsAreOther)
{
    // Names match exactly: "pong" and "Pong " with a blank are both unknown, and so is the empty
    // name. The row that adds one letter to a long name guards against matching by prefix. A frame
    // that spells out "Other" gives the same result as an unknown name.
    expect_reads({
        { "unknown name with members", R"({"type":"Zzz","anything":[1,{"a":null}],"type2":3})", server::Other {} },
        { "the name Other", R"({"type":"Other"})", server::Other {} },
        { "letter case differs", R"({"type":"pong"})", server::Other {} },
        { "trailing blank", R"({"type":"Pong "})", server::Other {} },
        { "empty name", R"({"type":""})", server::Other {} },
        { "longer than every name", R"({"type":"UnreadPrivateNotificationsX"})", server::Other {} },
        { "array form without elements", R"(["Zzz"])", server::Other {} },
        { "unknown name, members before it", R"({"a":{"b":[true]},"type":"NotAKind"})", server::Other {} },
    });
    // The array form of a kind without fields, Other included, must end
    // right after the name: elements are refused, not dropped.
    expect_fails({
        { "unknown name with elements", R"(["Zzz",1])", "invalid length 1, expected 0 elements in sequence" },
        { "unknown name with two elements", R"(["Other",{},[]])", "invalid length 2, expected 0 elements in sequence" },
        { "Pong with an element", R"(["Pong",1])", "invalid length 1, expected 0 elements in sequence" },
        { "RoomsChanged with an element", R"(["RoomsChanged",null])", "invalid length 1, expected 0 elements in sequence" },
    });
}

TEST(Frame, FailuresOfTheFrameCarryTheirPosition)
{
    // For a scalar the position is its last byte: in {"type":3} the 3 is the ninth byte, hence
    // column 9. For a bracket it is the byte before, so {"type":["Pong"]} reports column 8, the
    // colon. A frame without a kind is noticed at its closing bracket, column 7 for {"a":1}. A
    // repeated "type" fails even when both values agree, and even when the payload was already
    // complete.
    expect_fails({
        { "empty text", "", "EOF while parsing a value at line 1 column 0" },
        { "only whitespace", " \n ", "EOF while parsing a value at line 2 column 1" },
        { "top-level string", R"("Pong")", R"(invalid type: string "Pong", expected internally tagged enum ServerMessage at line 1 column 6)" },
        { "top-level integer", "3", "invalid type: integer `3`, expected internally tagged enum ServerMessage at line 1 column 1" },
        { "top-level float", "-1.5", "invalid type: floating point `-1.5`, expected internally tagged enum ServerMessage at line 1 column 4" },
        { "top-level true", "true", "invalid type: boolean `true`, expected internally tagged enum ServerMessage at line 1 column 4" },
        { "top-level null", " null", "invalid type: null, expected internally tagged enum ServerMessage at line 1 column 5" },
        { "misspelled literal", "nulx", "expected ident at line 1 column 4" },
        { "literal cut short", "nul", "EOF while parsing a value at line 1 column 3" },
        { "a byte that starts no value", "x", "expected value at line 1 column 1" },
        { "no type member", R"({"a":1})", "missing field `type` at line 1 column 7" },
        { "empty object", "{}", "missing field `type` at line 1 column 2" },
        { "empty array", "[]", "missing field `type` at line 1 column 2" },
        { "type twice with the same value", R"({"type":"Pong","type":"Pong"})", "duplicate field `type` at line 1 column 21" },
        { "type twice, unknown first", R"({"type":"Zzz","type":"UserLeft"})", "duplicate field `type` at line 1 column 20" },
        { "type again after a complete payload", R"({"type":"UserLeft","id":"u1","type":"UserLeft"})", "duplicate field `type` at line 1 column 35" },
        { "type again inside the payload of a kind with fields", R"({"type":"RoomHistory","type":"Pong","messages":[]})", "duplicate field `type` at line 1 column 28" },
        { "type is an integer", R"({"type":3})", "invalid type: integer `3`, expected variant identifier at line 1 column 9" },
        { "type is null", R"({"type":null})", "invalid type: null, expected variant identifier at line 1 column 12" },
        { "type is an array", R"({"type":["Pong"]})", "invalid type: sequence, expected variant identifier at line 1 column 8" },
        { "type is an object", R"({"id":"u1","type":{}})", "invalid type: map, expected variant identifier at line 1 column 18" },
        // A bracket where the name should be is named before it is taken.
        { "type is an empty object", R"({"type":{}})", "invalid type: map, expected variant identifier at line 1 column 8" },
        { "type is an array on the next line", "{\"type\":\n  []}", "invalid type: sequence, expected variant identifier at line 2 column 2" },
        { "array form, name is an object", R"([{}])", "invalid type: map, expected variant identifier at line 1 column 1" },
        { "array form, name is an integer", "[57]", "invalid type: integer `57`, expected variant identifier at line 1 column 3" },
        { "array form, name is a list", R"([["Pong"]])", "invalid type: sequence, expected variant identifier at line 1 column 1" },
        { "position on a later line", "{\n  \"type\": 3\n}", "invalid type: integer `3`, expected variant identifier at line 2 column 11" },
    });
}

// Most rows use Pong, which has no fields, to show that dropped members are still checked in full:
// a bad number or escape in a member nobody reads fails the frame.
TEST(Frame, MalformedJsonAnywhereInTheFrame)
{
    expect_fails({
        { "object cut short", R"({"type":"Pong")", "EOF while parsing an object at line 1 column 14" },
        { "array cut short", R"(["Pong")", "EOF while parsing a list at line 1 column 7" },
        { "string cut short", R"({"type":"Po)", "EOF while parsing a string at line 1 column 11" },
        { "missing colon", R"({"type" "Pong"})", "expected `:` at line 1 column 9" },
        { "missing comma in object", R"({"type":"Pong" "a":1})", "expected `,` or `}` at line 1 column 16" },
        { "missing comma in array", R"(["Pong" 1])", "expected `,` or `]` at line 1 column 9" },
        { "trailing comma in object", R"({"type":"Pong",})", "trailing comma at line 1 column 16" },
        { "trailing comma in array", R"(["UserLeft","u1",])", "trailing comma at line 1 column 18" },
        { "key that is not a string", R"({"type":"Pong",1:2})", "key must be a string at line 1 column 16" },
        { "leading zero", R"({"type":"Pong","a":01})", "invalid number at line 1 column 21" },
        { "number too large", R"({"type":"Pong","a":1e999})", "number out of range at line 1 column 24" },
        { "unknown escape", R"({"type":"Pong","a":"\q"})", "invalid escape at line 1 column 22" },
        { "lone surrogate", R"({"type":"Pong","a":"\ud800"})", "lone leading surrogate in hex escape at line 1 column 27" },
        { "short hex escape", R"({"type":"Pong","a":"\u12"})", "unexpected end of hex escape at line 1 column 25" },
        { "raw control byte in a string", "{\"type\":\"Pong\",\"a\":\"\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 21" },
        { "invalid UTF-8 in a string", "{\"type\":\"Pong\",\"a\":\"\xff\"}", "invalid unicode code point at line 1 column 21" },
        { "nesting one level too deep", R"({"type":"Pong","a":)" + nested_arrays(128) + "}", "recursion limit exceeded at line 1 column 147" },
        { "nesting too deep, buffered", R"({"a":)" + nested_arrays(128) + R"(,"type":"Pong"})", "recursion limit exceeded at line 1 column 133" },
        { "nesting too deep in the array form", R"(["UserLeft",)" + nested_arrays(128) + "]", "recursion limit exceeded at line 1 column 140" },
        // The syntax of the whole frame comes before any payload field: the
        // type error of `id` is never reported.
        { "malformed after a wrong field", R"({"type":"UserLeft","id":5,"x":tru})", "expected ident at line 1 column 34" },
        { "malformed inside an embedded record", R"({"type":"UserChat","id":"u","message_id":"m","message":"hi","reply_to":{"id":1,}})", "trailing comma at line 1 column 80" },
        { "malformed inside the payload of an unknown kind", R"({"type":"Zzz","a":[1,2,}])", "expected value at line 1 column 24" },
    });
}

// Checks the last step of reading. Faults are reported in this order: the syntax of the frame,
// then its payload, then whatever follows it.
TEST(Frame, OnlyWhitespaceMayFollow)
{
    // One text holds one frame, so a second frame is refused even on a line of its own and the
    // first is not returned. The NUL row passes its length, 15 bytes of frame and one NUL, because
    // a plain literal would end before the NUL and the frame would read normally.
    expect_fails({
        { "a byte after the frame", R"({"type":"Pong"} x)", "trailing characters at line 1 column 17" },
        { "a second frame", R"({"type":"Pong"}{"type":"Pong"})", "trailing characters at line 1 column 16" },
        { "a second frame on the next line", "[\"Pong\"]\n[\"Pong\"]", "trailing characters at line 2 column 1" },
        { "a stray bracket", R"(["UserLeft","u1"]])", "trailing characters at line 1 column 18" },
        { "a NUL byte", std::string("{\"type\":\"Pong\"}\0", 16), "trailing characters at line 1 column 16" },
        // The payload is read first, so its error wins over the trailing text.
        { "payload fails and text follows", R"({"type":"Connected"} x)", "missing field `your_id`" },
        { "kind without fields, elements and text follow", R"(["Pong",1] x)", "invalid length 1, expected 0 elements in sequence" },
    });
}

// These frames are well-formed JSON with a known kind, and only their content is wrong for that
// kind.
TEST(Frame, PayloadErrorsCarryNoPosition)
{
    // A repeated key is caught on either side of the kind, so the members in front of "type" get
    // the same checks as those behind it. The last row spreads over three lines and still reports
    // no line. Array lengths count the elements after the name, so ["UserLeft","u1","x"] has
    // length 2.
    expect_fails({
        { "repeated payload key", R"({"type":"Connected","your_id":"a","your_id":"b"})", "duplicate field `your_id`" },
        { "payload key repeated before the kind", R"({"your_id":"a","your_id":"a","type":"Connected"})", "duplicate field `your_id`" },
        { "short array form", R"(["UserLeft"])", "invalid length 0, expected struct variant ServerMessage::UserLeft with 1 element" },
        { "long array form", R"(["UserLeft","u1","x"])", "invalid length 2, expected 1 element in sequence" },
        { "wrong field type on a later line", "{\n\"type\":\"UserLeft\",\n\"id\":5}", "invalid type: integer `5`, expected a string" },
    });
}

TEST(Frame, HostileFramesGetAValueOrTheirError)
{
    // Many members, long texts, deep nesting and numbers beyond every range
    // give a message or an exact error, never a crash; the reader keeps
    // nothing, so the next frame reads normally.
    std::string many_members = R"({"type":"Pong")";
    // Adds 7 bytes each time, about 70 KB in all. Unknown keys may repeat, so this has to read as
    // a plain Pong.
    for (int i = 0; i < 10000; ++i)
        many_members += R"(,"k":[])";
    many_members += "}";
    // 1 << 20 is 1,048,576 bytes, all of which must come back unchanged in the id.
    std::string long_text(1 << 20, 'a');
    expect_reads({
        { "ten thousand repeated unknown members", many_members, server::Pong {} },
        { "a text of a mebibyte", R"({"type":"UserLeft","id":")" + long_text + "\"}", server::UserLeft { long_text } },
    });
    // An integer too wide for 64 bits is read as a float, so the error is about its type and not
    // its range; -0 is a float as well, since integers have no negative zero. A row of bare
    // brackets fails at once, because the second one stands where the name belongs, and bare
    // braces fail where a key belongs. Behind a valid name the depth limit stops the reading: 7
    // bytes plus 128 brackets give column 135, far before the end of the text.
    expect_fails({
        { "integer wider than 64 bits", R"({"type":"RoomActivity","room_id":123456789012345678901234567890})", "invalid type: floating point `1.2345678901234568e29`, expected i32" },
        { "minus zero is a float", R"({"type":"RoomActivity","room_id":-0})", "invalid type: floating point `-0.0`, expected i32" },
        { "a hundred thousand open brackets", std::string(100000, '['), "invalid type: sequence, expected variant identifier at line 1 column 1" },
        { "a hundred thousand open brackets after a name", "[\"Zzz\"," + std::string(100000, '['), "recursion limit exceeded at line 1 column 135" },
        { "a hundred thousand open braces", std::string(100000, '{'), "key must be a string at line 1 column 2" },
        { "deep nesting inside a payload", "[\"Typing\",\"u\",\"n\"," + std::string(200, '[') + "]", "recursion limit exceeded at line 1 column 146" },
    });
    // An ordinary frame after all the failures above, to show that none of them left anything
    // behind.
    auto after = deserialize(R"({"type":"UserLeft","id":"u1"})");
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(*after == ServerMessage(server::UserLeft { "u1" }));
}
