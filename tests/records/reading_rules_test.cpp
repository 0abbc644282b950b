// The reading rules that every record shares, shown through records of this
// module: how a reply body is taken as a whole, key matching, positions and
// the agreement of the two read paths.

#include "record_check.h"
#include "records/attachment.h"
#include "records/message_entry.h"
#include "records/reply.h"

#include <gtest/gtest.h>

namespace records {
namespace {

// Only `from_json_text` runs here, because the whole message is compared, position included. The
// column counts the characters of the line up to the one the reader stopped on, so an empty body
// gives 0 and a line break restarts the count.
TEST(ReadingRules, WholeBodyOnTheTextPath)
{
    struct Case {
        std::string_view body;
        std::string_view error; // empty: reads
    };
    // The text before the brackets is 50 characters long. The 128th bracket is refused, hence
    // column 50 + 128 = 178, while 127 brackets still read. They sit under the unknown key
    // `extra`, so the limit holds for skipped values too.
    std::string deep = std::string(129, '[') + std::string(129, ']');
    std::string deep_body = R"({"id":"1","sender_name":"A","excerpt":"e","extra":)" + deep + "}";
    std::string shallow = std::string(127, '[') + std::string(127, ']');
    std::string shallow_body = R"({"id":"1","sender_name":"A","excerpt":"e","extra":)" + shallow + "}";
    // The full object takes 42 characters, so an `x` right behind it fails at column 43, and a `{`
    // after one space at 44. A missing key is noticed at the closing brace, a repeated one as soon
    // as its second spelling ends.
    Case const cases[] = {
        { R"( {"id":"1","sender_name":"A","excerpt":"e"} )"
          "\r\n\t",
            "" },
        { "", "EOF while parsing a value at line 1 column 0" },
        { "  \n", "EOF while parsing a value at line 2 column 0" },
        { R"({"id":"1","sender_name":"A","excerpt":"e"} {})", "trailing characters at line 1 column 44" },
        { R"({"id":"1","sender_name":"A","excerpt":"e"}x)", "trailing characters at line 1 column 43" },
        { R"(["1","A","e","extra"])", "trailing characters at line 1 column 14" },
        { R"({"id":"1","sender_name":"A",)", "EOF while parsing an object at line 1 column 28" },
        { "{\"id\":\"1\",\n\"sender_name\":\"A\"\n}", "missing field `excerpt` at line 3 column 1" },
        { R"({"id":"1","id":"1","sender_name":"A","excerpt":"e"})", "duplicate field `id` at line 1 column 14" },
        { shallow_body, "" },
        { deep_body, "recursion limit exceeded at line 1 column 178" },
    };
    for (Case const& c : cases) {
        auto reply = ReplyRef::from_json_text(c.body);
        // What follows `<<` is evaluated only when the check fails, so `error()` is not called on
        // a reply that was read.
        if (c.error.empty()) {
            EXPECT_TRUE(reply) << c.body << ": " << reply.error().message;
        } else {
            ASSERT_FALSE(reply) << c.body;
            EXPECT_EQ(reply.error().message, c.error) << c.body;
        }
    }
}

TEST(ReadingRules, KeysMatchAfterEscapesAndExactlyOtherwise)
{
    auto reply = ReplyRef::from_json_text(R"({"\u0069d":"1","sender_n\u0061me":"A","excerpt":"e"})");
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(*reply, (ReplyRef { .id = "1", .sender_name = "A", .excerpt = "e" }));

    // An escaped spelling of a key already seen is the same key.
    testing::expect_outcome<ReplyRef>(R"({"id":"1","\u0069d":"2","sender_name":"A","excerpt":"e"})",
        testing::failure("duplicate field `id`"));
    // A key differing in case or by a trailing space is merely unknown and skipped, so the failure
    // names the key that is then missing.
    testing::expect_outcome<ReplyRef>(R"({"Id":"1","sender_name":"A","excerpt":"e"})", testing::failure("missing field `id`"));
    testing::expect_outcome<ReplyRef>(R"({"id ":"1","sender_name":"A","excerpt":"e"})", testing::failure("missing field `id`"));
}

// A field failure is reported where it is met, even when required keys are
// missing too; and unknown keys may repeat.
TEST(ReadingRules, FirstFailureWins)
{
    testing::expect_outcome<ReplyRef>(R"({"excerpt":5})", testing::failure("invalid type: integer `5`, expected a string"));
    testing::expect_outcome<ReplyRef>(R"({"x":1,"x":[2],"id":"1","sender_name":"A","excerpt":"e","x":{}})", testing::success());
    testing::expect_outcome<Reaction>(R"({"emoji":"x","user_ids":["a",null]})",
        testing::failure("invalid type: null, expected a string"));
}

TEST(ReadingRules, UnexpectedValuesAreWordedByKind)
{
    struct Case {
        std::string_view value;
        std::string_view wording;
    };
    // An exponent makes a number floating point even when its value is whole: `1e2` is worded
    // `100.0`. Strings are quoted with their escapes put back, while sequences and maps are named
    // by kind alone.
    Case const cases[] = {
        { "-12", "integer `-12`" },
        { "2.5", "floating point `2.5`" },
        { "1e2", "floating point `100.0`" },
        { R"("say \"hi\"\\\n")", R"(string "say \"hi\"\\\n")" },
        { "null", "null" },
        { "[1]", "sequence" },
        { R"({"a":1})", "map" },
    };
    for (Case const& c : cases) {
        std::string body = R"({"available":)" + std::string(c.value) + "}";
        auto avail = Avail::from_json_text(body);
        ASSERT_FALSE(avail) << body;
        EXPECT_EQ(testing::text_outcome(avail.error()).error, "invalid type: " + std::string(c.wording) + ", expected a boolean");
    }
    testing::expect_outcome<ReplyRef>(R"({"id":true,"sender_name":"A","excerpt":"e"})",
        testing::failure("invalid type: boolean `true`, expected a string"));
}

// Live-session strings may borrow from the frame's text; the record must
// own its texts once read.
TEST(ReadingRules, ValuePathRecordsOwnTheirTexts)
{
    std::string frame = R"({"id":"m-1","sender_name":"Ilse","excerpt":"Morning"})";
    auto value = json::parse(frame);
    ASSERT_TRUE(value);
    auto reply = ReplyRef::from_json_value(std::move(*value));
    // Overwriting the frame in place, after the read and before the comparison, exposes borrowing:
    // a text still pointing into it would now be all `x`.
    std::fill(frame.begin(), frame.end(), 'x');
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (ReplyRef { .id = "m-1", .sender_name = "Ilse", .excerpt = "Morning" }));
}

}
}
