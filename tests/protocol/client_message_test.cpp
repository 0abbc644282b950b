// The client's messages, written exactly as the service expects them. Each
// expected text is also handed to an independent JSON parser, which must
// read it back to the same text with the keys in the same order: a check
// that the expectations themselves are well-formed compact JSON.

#include "protocol/client_message.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

using namespace protocol;
using json::JsonValue;

namespace {

// One row of the table: text is the complete expected output for message, byte for byte, and label
// only names the row in a failure.
struct WriteCase {
    char const* label;
    ClientMessage message;
    std::string text;
};

// Serializes into a fresh string. A failure is recorded without ending the test and yields an
// empty string, which no expected text equals, so the caller's comparison fails as well instead of
// reading an empty result.
std::string written(ClientMessage const& message)
{
    auto text = serialize(message);
    EXPECT_TRUE(text.has_value());
    return text.has_value() ? *text : std::string();
}

// Built with "type" before "sdp", while the expected text in the table has "sdp" first: members of
// a JSON value are written in key order, not in the order given here. The line breaks are real CR
// and LF bytes here and the escapes \r\n in the output.
JsonValue offer()
{
    return JsonValue::object({ { "type", "offer" }, { "sdp", "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\n" } });
}

// Given in reverse of the written order. Keys sort by byte value, so "sdpMLineIndex" precedes
// "sdpMid": after the shared "sdpM", 'L' (0x4C) is below 'i' (0x69). The index is the number 0 and
// the mid the text "0", and the output must keep them apart.
JsonValue ice_candidate()
{
    return JsonValue::object({
        { "usernameFragment", nullptr },
        { "sdpMid", "0" },
        { "sdpMLineIndex", 0 },
        { "candidate", "candidate:1 1 udp 2122260223 192.0.2.1 54321 typ host" },
    });
}

// The table is built on the first call and handed out by const reference, so the three tests that
// walk it see the same rows. A new kind of message needs at least one row here, or
// TableCoversAllKinds fails.
std::vector<WriteCase> const& write_cases()
{
    // The message's own fields follow "type" in a fixed order, and an absent optional is written
    // as null. Typing is the exception: without a peer the "to" key is left out, while an empty
    // peer still gives "to":"". Numbers keep their nature, so 1.0 stays "1.0" and -3 stays "-3".
    // The extreme rows pin the ranges: room ids are signed 32-bit, down to -2147483648, and
    // ttl_secs goes up to 4294967295. The PrivateReaction row needs the j delimiter because its
    // ":)" followed by a quote would end a plain raw string.
    static std::vector<WriteCase> const cases = {
        { "Join", client::Join { "Ann Lee" }, R"({"type":"Join","name":"Ann Lee"})" },
        { "Ping", client::Ping {}, R"({"type":"Ping"})" },
        { "JoinRoom without password", client::JoinRoom { 7, std::nullopt }, R"({"type":"JoinRoom","room_id":7,"password":null})" },
        { "JoinRoom with password, negative id", client::JoinRoom { -12, "s3cret" }, R"({"type":"JoinRoom","room_id":-12,"password":"s3cret"})" },
        { "JoinRoom room 0", client::JoinRoom { 0, std::nullopt }, R"({"type":"JoinRoom","room_id":0,"password":null})" },
        { "JoinRoom extreme ids", client::JoinRoom { INT32_MIN, "" }, R"({"type":"JoinRoom","room_id":-2147483648,"password":""})" },
        { "LeaveRoom", client::LeaveRoom {}, R"({"type":"LeaveRoom"})" },
        { "Chat without reply", client::Chat { "hi", std::nullopt }, R"({"type":"Chat","message":"hi","reply_to":null})" },
        { "Chat with reply", client::Chat { "sure", "m-41" }, R"({"type":"Chat","message":"sure","reply_to":"m-41"})" },
        { "FileMessage empty", client::FileMessage {}, R"({"type":"FileMessage","file_ids":[],"message":null,"reply_to":null})" },
        { "FileMessage full", client::FileMessage { { 3, -1, 2147483647 }, "look", "m-2" },
            R"({"type":"FileMessage","file_ids":[3,-1,2147483647],"message":"look","reply_to":"m-2"})" },
        { "Reaction", client::Reaction { "m-9", "\xF0\x9F\x91\x8D" }, "{\"type\":\"Reaction\",\"message_id\":\"m-9\",\"emoji\":\"\xF0\x9F\x91\x8D\"}" },
        { "EditMessage", client::EditMessage { "m-9", "fixed" }, R"({"type":"EditMessage","message_id":"m-9","message":"fixed"})" },
        { "DeleteMessage", client::DeleteMessage { "m-9" }, R"({"type":"DeleteMessage","message_id":"m-9"})" },
        { "EditPrivateMessage", client::EditPrivateMessage { "db-4", "d-1-2", "new" },
            R"({"type":"EditPrivateMessage","to":"db-4","message_id":"d-1-2","message":"new"})" },
        { "DeletePrivateMessage", client::DeletePrivateMessage { "db-4", "d-1-2" },
            R"({"type":"DeletePrivateMessage","to":"db-4","message_id":"d-1-2"})" },
        { "PinMessage", client::PinMessage { "m-3" }, R"({"type":"PinMessage","message_id":"m-3"})" },
        { "MuteUser unmute", client::MuteUser { "u1", false }, R"({"type":"MuteUser","target":"u1","muted":false})" },
        { "MuteUser mute", client::MuteUser { "db-2", true }, R"({"type":"MuteUser","target":"db-2","muted":true})" },
        { "PrivateChat bare", client::PrivateChat { "db-4", "yo", std::nullopt, std::nullopt },
            R"({"type":"PrivateChat","to":"db-4","message":"yo","id":null,"reply_to":null})" },
        { "PrivateChat full", client::PrivateChat { "db-4", "yo", "d-1700000000000-3", "d-1-1" },
            R"({"type":"PrivateChat","to":"db-4","message":"yo","id":"d-1700000000000-3","reply_to":"d-1-1"})" },
        { "PrivateFile bare", client::PrivateFile { "db-4", {}, std::nullopt, std::nullopt, std::nullopt },
            R"({"type":"PrivateFile","to":"db-4","file_ids":[],"message":null,"id":null,"reply_to":null})" },
        { "PrivateFile full", client::PrivateFile { "db-4", { 10, 11 }, "two", "d-5-6", "d-5-1" },
            R"({"type":"PrivateFile","to":"db-4","file_ids":[10,11],"message":"two","id":"d-5-6","reply_to":"d-5-1"})" },
        { "PrivateReaction", client::PrivateReaction { "db-4", "d-5-6", ":)" },
            R"j({"type":"PrivateReaction","to":"db-4","message_id":"d-5-6","emoji":":)"})j" },
        { "GetPrivateHistory", client::GetPrivateHistory { "db-4" }, R"({"type":"GetPrivateHistory","peer_id":"db-4"})" },
        { "MarkPrivateRead", client::MarkPrivateRead { "guest one" }, R"({"type":"MarkPrivateRead","peer_id":"guest one"})" },
        { "Presence active, no time", client::Presence { true, std::nullopt }, R"({"type":"Presence","active":true,"ttl_secs":null})" },
        { "Presence with the largest time", client::Presence { false, 4294967295u },
            R"({"type":"Presence","active":false,"ttl_secs":4294967295})" },
        { "CallInvite", client::CallInvite { "db-4", "c-1-1" }, R"({"type":"CallInvite","to":"db-4","call_id":"c-1-1"})" },
        { "CallAccept", client::CallAccept { "c-1-1" }, R"({"type":"CallAccept","call_id":"c-1-1"})" },
        { "CallReject", client::CallReject { "c-1-1" }, R"({"type":"CallReject","call_id":"c-1-1"})" },
        { "CallHangup", client::CallHangup { "c-1-1" }, R"({"type":"CallHangup","call_id":"c-1-1"})" },
        { "CallSignal members sorted", client::CallSignal { "c-1", "x", JsonValue::object({ { "b", 1 }, { "a", "x" } }) },
            R"({"type":"CallSignal","call_id":"c-1","kind":"x","data":{"a":"x","b":1}})" },
        { "CallSignal offer", client::CallSignal { "c-1", "offer", offer() },
            R"({"type":"CallSignal","call_id":"c-1","kind":"offer","data":{"sdp":"v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\n","type":"offer"}})" },
        { "CallSignal ice", client::CallSignal { "c-1", "ice", ice_candidate() },
            R"({"type":"CallSignal","call_id":"c-1","kind":"ice","data":{"candidate":"candidate:1 1 udp 2122260223 192.0.2.1 54321 typ host","sdpMLineIndex":0,"sdpMid":"0","usernameFragment":null}})" },
        { "CallSignal null data", client::CallSignal { "c-1", "answer", nullptr },
            R"({"type":"CallSignal","call_id":"c-1","kind":"answer","data":null})" },
        { "CallDiag numbers and nesting", client::CallDiag { "c-1", "stats", JsonValue::object({ { "rtt", 0.25 }, { "lost", -3 }, { "jitter", 1.0 }, { "flags", JsonValue::array({ true, false, nullptr, JsonValue::array({}) }) }, { "z", JsonValue::object({}) } }) },
            R"({"type":"CallDiag","call_id":"c-1","event":"stats","data":{"flags":[true,false,null,[]],"jitter":1.0,"lost":-3,"rtt":0.25,"z":{}}})" },
        { "CallDiag text data", client::CallDiag { "c-1", "ice-state", "checking" },
            R"({"type":"CallDiag","call_id":"c-1","event":"ice-state","data":"checking"})" },
        { "CallResume", client::CallResume { "c-1" }, R"({"type":"CallResume","call_id":"c-1"})" },
        { "Typing in the room", client::Typing { std::nullopt }, R"({"type":"Typing"})" },
        { "Typing to a peer", client::Typing { "u1" }, R"({"type":"Typing","to":"u1"})" },
        { "Typing to an empty key", client::Typing { "" }, R"({"type":"Typing","to":""})" },
    };
    return cases;
}

}

// Compares whole texts, so a changed field order, an added blank or a null where a key used to be
// left out all fail here.
TEST(ClientMessageWrite, EveryKindExactly)
{
    for (auto const& c : write_cases()) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(written(c.message), c.text);
    }
}

TEST(ClientMessageWrite, TableCoversAllKinds)
{
    // Holds variant indexes, so several rows of one kind count once: the four JoinRoom rows add a
    // single entry. The number of rows therefore doesn't matter, only that each kind occurs.
    std::set<std::size_t> kinds;
    for (auto const& c : write_cases())
        kinds.insert(c.message.index());
    EXPECT_EQ(kinds.size(), client_kind_count);
}

TEST(ClientMessageWrite, IndependentParserAgrees)
{
    for (auto const& c : write_cases()) {
        SCOPED_TRACE(c.label);
        std::string text = written(c.message);
        // The ordered variant keeps keys as they stood in the text. Plain nlohmann::json would
        // sort them, and the comparison of the dump with the original would then fail on correct
        // output.
        auto parsed = nlohmann::ordered_json::parse(text);
        ASSERT_TRUE(parsed.is_object());
        // Both checks are fatal because begin().key() below needs an object with at least one
        // member.
        ASSERT_FALSE(parsed.empty());
        EXPECT_EQ(parsed.begin().key(), "type");
        // Ties the written tag to kind_name, so the two cannot drift apart.
        EXPECT_EQ(parsed["type"], std::string(kind_name(c.message)));
        // Compact, in the written order, and nothing the other parser would
        // spell differently.
        EXPECT_EQ(parsed.dump(), text);
    }
}

TEST(ClientMessageWrite, AppendsToTheBuffer)
{
    // The buffer starts non-empty to show that this overload keeps what is there and adds no
    // separator between messages. A caller that reuses a buffer for separate frames has to clear
    // it in between.
    std::string out = "prefix|";
    ASSERT_TRUE(serialize(client::Ping {}, out).has_value());
    ASSERT_TRUE(serialize(client::LeaveRoom {}, out).has_value());
    EXPECT_EQ(out, R"(prefix|{"type":"Ping"}{"type":"LeaveRoom"})");
}

namespace {

// text holds the raw bytes given to the client, json the expected spelling with its surrounding
// quotes already in place.
struct EscapeCase {
    char const* label;
    std::string text;
    std::string json;
};

}

TEST(ClientMessageWrite, EscapesOnlyQuoteBackslashAndControlBytes)
{
    std::vector<EscapeCase> const cases = {
        { "line break, tab and 0x01", "a\nb\tc\x01", R"("a\nb\tc\u0001")" },
        { "the named escapes", "\"\\\b\f\r", R"("\"\\\b\f\r")" },
        { "NUL and 0x1F in lowercase hex", std::string("\0\x1f\x1b", 3), R"("\u0000\u001f\u001b")" },
        { "solidus and DEL stay", "a/b\x7f", "\"a/b\x7f\"" },
        { "accented letter stays", "caf\xC3\xA9", "\"caf\xC3\xA9\"" },
        { "astral character stays", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\"" },
        { "line separator stays", "\xE2\x80\xA8", "\"\xE2\x80\xA8\"" },
        { "empty", "", R"("")" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(written(client::Join { c.text }), R"({"type":"Join","name":)" + c.json + "}");
        // Keys and texts inside a JSON value follow the same rule.
        EXPECT_EQ(written(client::CallDiag { "c", "e", JsonValue::object({ { c.text, c.text } }) }),
            R"({"type":"CallDiag","call_id":"c","event":"e","data":{)" + c.json + ":" + c.json + "}}");
    }
}

// Two checks complement each other: the other parser proves that the escapes decode to the
// original bytes, and the size proves that nothing was escaped without need, which a round trip
// alone would not notice.
TEST(ClientMessageWrite, EveryAsciiByteRoundTripsThroughAnotherParser)
{
    std::string all;
    // Starts at 0, so the text contains a NUL; std::string carries it along because it keeps its
    // own length.
    for (int c = 0; c < 0x80; ++c)
        all += static_cast<char>(c);
    // Adds characters of 2, 3 and 4 UTF-8 bytes, which must pass through unescaped. The text is
    // now 128 + 9 = 137 bytes long.
    all += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x91\x8D";
    std::string text = written(client::Chat { all, all });
    auto parsed = nlohmann::json::parse(text);
    EXPECT_EQ(parsed["message"].get<std::string>(), all);
    EXPECT_EQ(parsed["reply_to"].get<std::string>(), all);
    // Only the 32 control bytes, the quote and the backslash grow: five of
    // them by one byte (\b \t \n \f \r), the other 27 by five (\u00xx),
    // the quote and the backslash by one each.
    std::size_t escaped_size = all.size() + 2 + 5 * 1 + 27 * 5 + 2;
    // Worked out, escaped_size is 137 + 2 + 5 + 135 + 2 = 281, where the first 2 are the enclosing
    // quotes. The frame without its two texts has 38 bytes, so the whole comes to 38 + 2 * 281 =
    // 600.
    EXPECT_EQ(text.size(), std::string(R"({"type":"Chat","message":,"reply_to":})").size() + 2 * escaped_size);
}
