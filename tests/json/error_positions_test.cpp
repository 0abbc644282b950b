// Where text-path errors stand. A value of the wrong type is named by the
// bytes the reader took to word it: a scalar is read whole, so the error
// stands after it; a bracket is judged by looking at it, so the error stands
// in front of it. What follows the last field of a full array form is named
// by the byte that shows it is too much.

#include "records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace fixtures;

namespace {

// A record of one text field, for array forms that are one element long.
struct Word {
    std::string text;
    friend bool operator==(Word const&, Word const&) = default;
};

constexpr auto json_fields(json::Tag<Word>)
{
    return json::record("Word", json::required("text", &Word::text));
}

template<typename T>
std::string text_error(std::string const& input)
{
    auto result = json::read_text<T>(input);
    return result ? std::string("(read)") : result.error().message;
}

struct PositionCase {
    std::string input;
    std::function<std::string(std::string const&)> read;
    std::string error;
};

void expect_positions(std::vector<PositionCase> const& cases)
{
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "input: " << c.input);
        EXPECT_EQ(c.read(c.input), c.error);
    }
}

}

TEST(JsonErrorPositions, WrongTypeAtABracketStandsBeforeIt)
{
    expect_positions({
        { "{}", text_error<std::vector<std::string>>, "invalid type: map, expected a sequence at line 1 column 0" },
        { "[]", text_error<std::string>, "invalid type: sequence, expected a string at line 1 column 0" },
        { " \n  {}", text_error<std::vector<Quote>>, "invalid type: map, expected a sequence at line 2 column 2" },
        { R"({"id":{}})", text_error<Quote>, "invalid type: map, expected a string at line 1 column 6" },
        { R"({"id":[]})", text_error<Made>, "invalid type: sequence, expected i32 at line 1 column 6" },
        { R"({"emoji":"x","user_ids":{}})", text_error<Mark>, "invalid type: map, expected a sequence at line 1 column 24" },
        { R"({"id":1,"filename":"f","mime":"m","size":2,"width":{}})", text_error<Attachment>,
            "invalid type: map, expected i32 at line 1 column 51" },
        { R"({"sender_id":"a","sender_name":"b","message":"c","edited":[]})", text_error<RoomEntry>,
            "invalid type: sequence, expected a boolean at line 1 column 58" },
        // Inside a list of records, inside a record.
        { R"({"sender_id":"a","sender_name":"b","message":"c","files":[{"id":[]}]})", text_error<RoomEntry>,
            "invalid type: sequence, expected i32 at line 1 column 64" },
        // A record in array form whose first field wants a text.
        { "[[[]]]", text_error<std::vector<Quote>>, "invalid type: sequence, expected a string at line 1 column 2" },
    });
}

TEST(JsonErrorPositions, WrongTypeOfAScalarStandsAfterIt)
{
    // The scalars were always read whole first; they stay where they were.
    expect_positions({
        { R"({"id":5})", text_error<Quote>, "invalid type: integer `5`, expected a string at line 1 column 7" },
        { R"({"id":"5"})", text_error<Made>, "invalid type: string \"5\", expected i32 at line 1 column 9" },
        { R"({"id":null})", text_error<Made>, "invalid type: null, expected i32 at line 1 column 10" },
        { R"({"id":3000000000})", text_error<Made>, "invalid value: integer `3000000000`, expected i32 at line 1 column 16" },
        { R"({"id":x})", text_error<Made>, "expected value at line 1 column 7" },
        { "true", text_error<Quote>, "invalid type: boolean `true`, expected struct ReplyRef at line 1 column 4" },
        // The ends of a record are named after its closing bracket.
        { "{}", text_error<Made>, "missing field `id` at line 1 column 2" },
        { "[ ]", text_error<Quote>, "invalid length 0, expected struct ReplyRef with 3 elements at line 1 column 3" },
    });
}

TEST(JsonErrorPositions, AfterTheLastFieldOfAFullArrayForm)
{
    expect_positions({
        { "[1,]", text_error<Made>, "trailing comma at line 1 column 4" },
        { "[1, \n ]", text_error<Made>, "trailing comma at line 2 column 2" },
        { R"(["a","b"])", text_error<Word>, "trailing characters at line 1 column 6" },
        { R"(["a",  "b"])", text_error<Word>, "trailing characters at line 1 column 8" },
        { R"(["a",{}])", text_error<Word>, "trailing characters at line 1 column 6" },
        { R"(["a","b","c",[1]])", text_error<Quote>, "trailing characters at line 1 column 14" },
        // No comma: the next byte is as much too much.
        { R"(["a" "b"])", text_error<Word>, "trailing characters at line 1 column 6" },
        // The text ends after the comma, or before the bracket.
        { R"(["a",)", text_error<Word>, "trailing characters at line 1 column 5" },
        { R"(["a")", text_error<Word>, "EOF while parsing a list at line 1 column 4" },
        // Nested: the inner record's array form is the one too long.
        { R"([["a","b"]])", text_error<std::vector<Word>>, "trailing characters at line 1 column 7" },
        { R"([["a",]])", text_error<std::vector<Word>>, "trailing comma at line 1 column 7" },
    });
}
