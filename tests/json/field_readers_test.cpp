// The value-path field readers, one table per reader: what each accepts and
// the exact error of what it refuses.

#include "records.h"

#include <gtest/gtest.h>

#include <string>

using namespace fixtures;

namespace {

// Turns small JSON texts into values with value_of, hands each value to a reader and compares the
// result or the error message, which on this path has no position. value_of asks for copied
// strings, so the value does not depend on the caller's text, which is often a temporary. The
// readers build on one another: list and record readers pass the error of an element or a field up
// as it is, so wordings pinned for single values come back in the nested tests.
json::Value value_of(std::string const& text)
{
    auto parsed = json::parse(text, json::Strings::Copy);
    EXPECT_TRUE(parsed) << text;
    return parsed ? std::move(*parsed) : json::Value();
}

}

TEST(JsonFieldReaders, StringValue)
{
    EXPECT_EQ(*json::read_string_value(value_of(R"("")")), "");
    EXPECT_EQ(*json::read_string_value(value_of(R"("a\"b")")), "a\"b");
    struct Refused {
        std::string text;
        std::string error;
    };
    Refused const cases[] = {
        { "null", "invalid type: null, expected a string" },
        { "5", "invalid type: integer `5`, expected a string" },
        { "true", "invalid type: boolean `true`, expected a string" },
        { "[]", "invalid type: sequence, expected a string" },
        { "{}", "invalid type: map, expected a string" },
        { "-2.5", "invalid type: floating point `-2.5`, expected a string" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(json::read_string_value(value_of(c.text)).error().message, c.error) << c.text;
}

TEST(JsonFieldReaders, StringsBorrowedFromTheTextAreCopiedOut)
{
    // In the raw literal the \t is still a backslash and a letter. Decoding it changes the bytes,
    // so the second text needs storage of its own, while the first can stay a slice of the frame.
    std::string frame = R"(["borrowed text",  "escaped\ttext"])";
    auto parsed = json::parse(frame);
    ASSERT_TRUE(parsed);
    auto& elements = parsed->elements();
    EXPECT_FALSE(elements[0].as_text().is_owned());
    EXPECT_TRUE(elements[1].as_text().is_owned());
    auto first = json::read_string_value(std::move(elements[0]));
    auto second = json::read_string_value(std::move(elements[1]));
    // The length stays the same so that the old bytes are overwritten: a first text that was still
    // a slice would now read as thirteen x's.
    frame.assign(frame.size(), 'x'); // the texts must not depend on the frame any more
    EXPECT_EQ(*first, "borrowed text");
    EXPECT_EQ(*second, "escaped\ttext");
}

TEST(JsonFieldReaders, OptionalStringValue)
{
    EXPECT_EQ(*json::read_optional_string_value(value_of("null")), std::nullopt);
    // The empty text is some text, not none.
    EXPECT_EQ(*json::read_optional_string_value(value_of(R"("")")), std::optional<std::string>(""));
    EXPECT_EQ(*json::read_optional_string_value(value_of(R"("x")")), std::optional<std::string>("x"));
    EXPECT_EQ(json::read_optional_string_value(value_of("0")).error().message, "invalid type: integer `0`, expected a string");
    EXPECT_EQ(json::read_optional_string_value(value_of("false")).error().message, "invalid type: boolean `false`, expected a string");
}

TEST(JsonFieldReaders, OptionalNumberValue)
{
    struct NumberCase {
        std::string text;
        std::optional<std::int32_t> value;
        // Empty for a text that must read. Only then does value count, and the null row shows why
        // the error has to decide: its value is nullopt, like that of the refused rows.
        std::string error;
    };
    // The way a number is written decides before its size does: 1e3 is whole and would fit, but it
    // is a float and is named as `1000.0`. An integer one past either end, such as 2147483648, has
    // the right type and so is an invalid value instead.
    NumberCase const cases[] = {
        { "null", std::nullopt, "" },
        { "0", 0, "" },
        { "-1", -1, "" },
        { "2147483647", 2147483647, "" },
        { "-2147483648", INT32_MIN, "" },
        { "2147483648", std::nullopt, "invalid value: integer `2147483648`, expected i32" },
        { "-2147483649", std::nullopt, "invalid value: integer `-2147483649`, expected i32" },
        { "1.0", std::nullopt, "invalid type: floating point `1.0`, expected i32" },
        { "1e3", std::nullopt, "invalid type: floating point `1000.0`, expected i32" },
        { "5e0", std::nullopt, "invalid type: floating point `5.0`, expected i32" },
        { "7.5", std::nullopt, "invalid type: floating point `7.5`, expected i32" },
        { R"("5")", std::nullopt, "invalid type: string \"5\", expected i32" },
        { "true", std::nullopt, "invalid type: boolean `true`, expected i32" },
        { "[]", std::nullopt, "invalid type: sequence, expected i32" },
        { "{}", std::nullopt, "invalid type: map, expected i32" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto result = json::read_optional_number_value(value_of(c.text));
        if (c.error.empty()) {
            ASSERT_TRUE(result) << result.error().message;
            EXPECT_EQ(*result, c.value);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message, c.error);
        }
    }
}

TEST(JsonFieldReaders, OptionalRecordValue)
{
    EXPECT_EQ(*json::read_optional_record_value<Quote>(value_of("null")), std::nullopt);
    EXPECT_EQ(json::read_optional_record_value<Quote>(value_of("{}")).error().message, "missing field `id`");
    auto from_array = json::read_optional_record_value<Quote>(value_of(R"(["m1","Ann","hello"])"));
    ASSERT_TRUE(from_array);
    EXPECT_EQ(*from_array, (Quote { "m1", "Ann", "hello" }));
    EXPECT_EQ(json::read_optional_record_value<Quote>(value_of("7")).error().message, "invalid type: integer `7`, expected struct ReplyRef");
    // The whole array is already in memory, so the message can count all 4 elements; the text path
    // stops at the first byte too many and says trailing characters.
    EXPECT_EQ(json::read_optional_record_value<Quote>(value_of(R"(["a","b","c","d"])")).error().message,
        "invalid length 4, expected 3 elements in sequence");
}

TEST(JsonFieldReaders, ListValue)
{
    EXPECT_TRUE(json::read_list_value<std::string>(value_of("[]"))->empty());
    EXPECT_EQ(*json::read_list_value<std::string>(value_of(R"(["a","b"])")), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(json::read_list_value<std::string>(value_of("null")).error().message, "invalid type: null, expected a sequence");
    EXPECT_EQ(json::read_list_value<std::string>(value_of("{}")).error().message, "invalid type: map, expected a sequence");
    EXPECT_EQ(json::read_list_value<std::string>(value_of(R"(["a",1])")).error().message, "invalid type: integer `1`, expected a string");
    // The second element's own error, with nothing added.
    EXPECT_EQ(json::read_list_value<Attachment>(value_of(R"([{"id":1,"filename":"a","mime":"m","size":1},{"id":2,"mime":"m","size":1}])")).error().message,
        "missing field `filename`");

    // Both record forms mix in one list. The first element ends after four of the six fields,
    // which works because the two left out, width and height, are optional; the second gives
    // height as null, which also reads as nullopt.
    auto files = json::read_vec<Attachment>(value_of(R"([[1,"a","m",10],{"id":2,"filename":"b","mime":"m","size":20,"width":3,"height":null}])").elements());
    ASSERT_TRUE(files) << files.error().message;
    ASSERT_EQ(files->size(), 2u);
    EXPECT_EQ((*files)[0], (Attachment { 1, "a", "m", 10, std::nullopt, std::nullopt }));
    EXPECT_EQ((*files)[1], (Attachment { 2, "b", "m", 20, 3, std::nullopt }));
}

TEST(JsonFieldReaders, NestedPayloadErrorsPassUnchanged)
{
    // A record inside a list inside a record: the innermost fault alone.
    auto entry = json::from_value<RoomEntry>(value_of(R"({"sender_id":"u","sender_name":"n","message":"m","files":[{"id":2147483648}]})"));
    // The file has no `filename` either, but a value is judged as it is read and missing fields
    // only once the record has ended, so the number is named.
    EXPECT_EQ(entry.error().message, "invalid value: integer `2147483648`, expected i32");
    auto reply = json::from_value<RoomEntry>(value_of(R"(["","","u","n","","m","",[],{"id":"a","sender_name":"b"}])"));
    EXPECT_EQ(reply.error().message, "missing field `excerpt`");
}
