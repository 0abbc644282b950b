/*
 * Checks the JSON that call signals carry, in both directions: session descriptions and ICE
 * candidates as they are written, and the forms accepted when they are read. Most tests are tables
 * whose texts pass through parse() into the reader under test. A description is read to its SDP or
 * to nothing, while a candidate is read to a complete value or to an error with a text. The last
 * test joins the two directions by reading back a candidate this side wrote.
 */
#include "call/payloads.h"

#include "json/writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Malformed text is recorded as a failure of the calling test, which then goes on with a default
// value. EXPECT is needed here because ASSERT returns without a value and so works only in void
// functions.
json::JsonValue parse(std::string_view text)
{
    auto value = json::parse_json_value(text);
    EXPECT_TRUE(value) << text;
    return value ? std::move(*value) : json::JsonValue();
}

TEST(Payloads, WrittenCompactlyWithMembersInKeyOrder)
{
    struct Case {
        json::JsonValue value;
        std::string text;
    };
    // The texts are compared byte for byte. A candidate is written with all four members, an empty
    // sdpMid and a null usernameFragment included, rather than leaving out those without content.
    Case const cases[] = {
        { call::description_payload("offer", "v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\n"),
            R"({"sdp":"v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\n","type":"offer"})" },
        { call::description_payload("answer", "v=0"), R"({"sdp":"v=0","type":"answer"})" },
        // The m-line index is written as the integer 0, never 0.0.
        { call::candidate_payload("candidate:1 1 UDP 2122252543 198.18.0.1 40000 typ host"),
            R"({"candidate":"candidate:1 1 UDP 2122252543 198.18.0.1 40000 typ host","sdpMLineIndex":0,"sdpMid":"","usernameFragment":null})" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(json::to_json_text(c.value), c.text);
}

TEST(Payloads, DescriptionSdpIsReadOnlyFromATextMember)
{
    // Only sdp counts: type may be missing. A bare string or an array is refused, although
    // candidates do have an array form.
    EXPECT_EQ(call::read_description_sdp(parse(R"({"sdp":"v=0","type":"answer"})")), "v=0");
    EXPECT_EQ(call::read_description_sdp(parse(R"({"sdp":"v=0"})")), "v=0");
    for (auto text : { R"({"type":"offer"})", R"({"sdp":5})", R"({"sdp":null})", R"("v=0")", "null", R"(["v=0"])" })
        EXPECT_FALSE(call::read_description_sdp(parse(text))) << text;
}

TEST(Payloads, CandidateFormsThatAreAccepted)
{
    using Init = call::CandidateInit;
    struct Case {
        char const* text;
        Init expected;
    };
    // A missing member and a null one both read as nullopt. The array form gives the same four
    // values by position: candidate, sdpMid, sdpMLineIndex, usernameFragment. 65535 is the largest
    // index that fits in 16 bits.
    Case const cases[] = {
        { R"({"candidate":"candidate:x"})", { "candidate:x", std::nullopt, std::nullopt, std::nullopt } },
        { R"({"candidate":"candidate:x","sdpMid":"0","sdpMLineIndex":3,"usernameFragment":"uf"})",
            { "candidate:x", "0", 3, "uf" } },
        { R"({"candidate":"candidate:x","sdpMid":null,"sdpMLineIndex":null,"usernameFragment":null})",
            { "candidate:x", std::nullopt, std::nullopt, std::nullopt } },
        { R"({"candidate":"c","sdpMLineIndex":65535})", { "c", std::nullopt, 65535, std::nullopt } },
        // Members under other keys are skipped whatever they hold.
        { R"({"candidate":"c","extra":{"deep":[1,2]},"sdpMLineIndex":0})", { "c", std::nullopt, 0, std::nullopt } },
        // An empty candidate is for the WebRTC stack to judge.
        { R"({"candidate":""})", { "", std::nullopt, std::nullopt, std::nullopt } },
        { R"(["candidate:x","audio0",1,"uf"])", { "candidate:x", "audio0", 1, "uf" } },
        { R"(["candidate:x",null,null,null])", { "candidate:x", std::nullopt, std::nullopt, std::nullopt } },
    };
    for (auto const& c : cases) {
        auto read = call::read_candidate(parse(c.text));
        ASSERT_TRUE(read) << c.text << ": " << read.error();
        EXPECT_EQ(*read, c.expected) << c.text;
    }
}

TEST(Payloads, CandidateFormsThatAreRefusedAsAWhole)
{
    // One bad member refuses the whole candidate. The index has to be written as an integer from 0
    // to 65535, so 1.0 and 1e0 fail although their value is whole, and 65536 is the first one too
    // large. An array needs exactly four elements: three or five are refused.
    char const* const cases[] = {
        R"({"candidate":"c","sdpMLineIndex":1.0})",
        R"({"candidate":"c","sdpMLineIndex":-1})",
        R"({"candidate":"c","sdpMLineIndex":70000})",
        R"({"candidate":"c","sdpMLineIndex":65536})",
        R"({"candidate":"c","sdpMLineIndex":1e0})",
        R"({"candidate":"c","sdpMLineIndex":"0"})",
        R"({"candidate":"c","sdpMid":0})",
        R"({"candidate":"c","usernameFragment":false})",
        R"({"sdpMid":"0","sdpMLineIndex":0})",
        R"({"candidate":null})",
        R"({"candidate":7})",
        R"(["candidate:x",null,0])",
        R"(["candidate:x",null,0,null,null])",
        R"([null,null,0,null])",
        R"(["candidate:x",null,-1,null])",
        R"("candidate:x")",
        "null",
        "0",
        "true",
    };
    for (auto text : cases) {
        auto read = call::read_candidate(parse(text));
        EXPECT_FALSE(read) << text;
        // The error may be read only when there is no value, hence the guard after a failed
        // EXPECT.
        if (!read)
            EXPECT_FALSE(read.error().empty()) << text;
    }
}

TEST(Payloads, OwnCandidateReadsBackAsWritten)
{
    auto read = call::read_candidate(call::candidate_payload("candidate:1 1 udp 1 10.0.0.1 9 typ host"));
    ASSERT_TRUE(read);
    // The empty sdpMid comes back as an empty string and not as nullopt, index 0 as a set value,
    // and the null usernameFragment as nullopt.
    EXPECT_EQ(*read, (call::CandidateInit { "candidate:1 1 udp 1 10.0.0.1 9 typ host", "", 0, std::nullopt }));
}

}
