// The pull reader used by hand, the way a frame reader uses it: find one
// member among others in any position, buffer the rest, word the faults
// with positions.

#include "json/json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Drives json::Reader by hand to split an object into its "type" text and the other members, then
// pins two habits of the reader: its first failure stays, and a key is a slice of the text unless
// it has escapes. split_frame walks the members with next_member, consumes the value after each
// key it accepts, and calls finish to refuse anything after the object. Failures are recorded in
// the reader and handed out by take_error. split keeps the text beside the frame, since buffered
// values may point into it.
struct Frame {
    std::string kind;
    json::Members rest;
};

// Takes the "type" member out of an object and keeps every other member.
util::Expected<Frame, json::Error> split_frame(json::Reader& reader)
{
    Frame frame;
    auto failed = [&] { return util::unexpected(reader.take_error()); };
    if (reader.peek() != json::Token::Object) {
        // Wording the fault means reading the scalar, so broken text keeps its own syntax error:
        // "nulx" gives an expected ident, not an invalid type.
        reader.fail_unexpected("internally tagged enum ServerMessage");
        return failed();
    }
    if (!reader.begin_object())
        return failed();
    // An optional rather than an empty text, so that a "type" of "" still counts as seen.
    std::optional<std::string> kind;
    std::string_view key;
    for (;;) {
        json::Step step = reader.next_member(key);
        if (step == json::Step::Failed)
            return failed();
        if (step == json::Step::End)
            break;
        if (key == "type") {
            if (kind) {
                // Found before the second value is looked at, and placed at the closing quote of
                // the repeated key: column 21 in {"type":"Pong","type":"Pong"}.
                reader.fail_at(reader.key_end(), json::duplicate_field("type"));
                return failed();
            }
            if (reader.peek() != json::Token::String) {
                reader.fail_unexpected("variant identifier");
                return failed();
            }
            std::string text;
            if (!reader.read_string(text))
                return failed();
            kind = std::move(text);
            continue;
        }
        // The key is copied because the next call of next_member sets the view anew, and an
        // escaped key is no slice of the text that could be kept.
        json::Member member { json::Text::owned(std::string(key)), {} };
        if (!json::parse_value(reader, member.value))
            return failed();
        frame.rest.push_back(std::move(member));
    }
    if (!kind) {
        // Only the end of the object proves that the kind is missing, so {"a":1} fails at column
        // 7, its closing bracket. Standing before finish, this names a missing kind ahead of
        // trailing text.
        reader.fail(json::missing_field("type"));
        return failed();
    }
    frame.kind = std::move(*kind);
    if (!reader.finish())
        return failed();
    return frame;
}

// The members borrow their strings from the text, so the text is kept for
// as long as the frame is looked at.
struct Split {
    // Declared before frame, so that it is destroyed after the values that point into it.
    std::string text;
    util::Expected<Frame, json::Error> frame;
};

Split split(std::string text)
{
    Split out { std::move(text), util::unexpected(json::Error {}) };
    json::Reader reader(out.text);
    out.frame = split_frame(reader);
    return out;
}

}

TEST(JsonReader, FrameSplitting)
{
    auto split_last = split(R"({"your_id":"u1","x":[1,{"y":{}}],"type":"Connected"})");
    auto& last = split_last.frame;
    ASSERT_TRUE(last) << last.error().message;
    EXPECT_EQ(last->kind, "Connected");
    ASSERT_EQ(last->rest.size(), 2u);
    EXPECT_EQ(last->rest[0].key.view(), "your_id");
    EXPECT_EQ(last->rest[0].value.as_string(), "u1");
    EXPECT_EQ(last->rest[1].value.elements().size(), 2u);

    // Repeated payload keys are all kept for the payload reader.
    auto split_repeats = split(R"({"type":"Connected","your_id":"a","your_id":"b"})");
    auto& repeats = split_repeats.frame;
    ASSERT_TRUE(repeats);
    EXPECT_EQ(repeats->rest.size(), 2u);

    struct Fault {
        std::string text;
        std::string error;
    };
    Fault const faults[] = {
        { R"({"type":"Pong","type":"Pong"})", "duplicate field `type` at line 1 column 21" },
        { R"({"a":1})", "missing field `type` at line 1 column 7" },
        { R"({"type":3})", "invalid type: integer `3`, expected variant identifier at line 1 column 9" },
        { R"({"type":{"a":1}})", "invalid type: map, expected variant identifier at line 1 column 8" },
        { R"("Pong")", "invalid type: string \"Pong\", expected internally tagged enum ServerMessage at line 1 column 6" },
        { "null", "invalid type: null, expected internally tagged enum ServerMessage at line 1 column 4" },
        { "nul", "EOF while parsing a value at line 1 column 3" },
        { "nulx", "expected ident at line 1 column 4" },
        { "?", "expected value at line 1 column 1" },
        { "", "EOF while parsing a value at line 1 column 0" },
        { R"({"type":"Pong"} {})", "trailing characters at line 1 column 17" },
        { R"({"type":"Pong","a":[1,2)", "EOF while parsing a list at line 1 column 23" },
        { R"({"type":"Po)", "EOF while parsing a string at line 1 column 11" },
    };
    for (auto const& f : faults) {
        auto result = split(f.text).frame;
        ASSERT_FALSE(result) << f.text;
        EXPECT_EQ(result.error().message, f.error) << f.text;
    }
}

TEST(JsonReader, FirstFailureSticks)
{
    json::Reader reader("[1 2]");
    ASSERT_EQ(reader.peek(), json::Token::Array);
    ASSERT_TRUE(reader.begin_array());
    EXPECT_EQ(reader.next_element(), json::Step::Item);
    json::Number n;
    ASSERT_TRUE(reader.read_number(n));
    EXPECT_EQ(reader.next_element(), json::Step::Failed);
    // fail returns false and leaves the first error in place; column 4 is the 2 that stands where
    // a comma or a bracket was due.
    EXPECT_FALSE(reader.fail("something later"));
    EXPECT_EQ(reader.error().message, "expected `,` or `]` at line 1 column 4");
}

TEST(JsonReader, KeysAreSlicesUnlessEscaped)
{
    json::Reader reader(R"({"plain":1,"esc\u0061ped":2})");
    ASSERT_TRUE(reader.peek() == json::Token::Object && reader.begin_object());
    std::string_view key;
    ASSERT_EQ(reader.next_member(key), json::Step::Item);
    EXPECT_EQ(key, "plain");
    EXPECT_TRUE(reader.last_string_was_slice());
    ASSERT_TRUE(reader.skip_value());
    ASSERT_EQ(reader.next_member(key), json::Step::Item);
    EXPECT_EQ(key, "escaped");
    EXPECT_FALSE(reader.last_string_was_slice());
    ASSERT_TRUE(reader.skip_value());
    EXPECT_EQ(reader.next_member(key), json::Step::End);
    EXPECT_TRUE(reader.finish());
}
