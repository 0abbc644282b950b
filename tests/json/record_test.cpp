// The record engine on both read paths. Each case gives the text, and either
// the record it reads to or the error of each path: the value path (the text
// buffered whole, then read) names the fault alone; the text path adds the
// position, and differs where the rules say the paths differ.

#include "records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

template<typename R>
struct Case {
    std::string input;
    std::optional<R> expected;
    std::string value_error;
    std::string text_error;
};

template<typename R>
Case<R> reads(std::string input, R expected)
{
    return { std::move(input), std::move(expected), {}, {} };
}

template<typename R>
Case<R> fails(std::string input, std::string value_error, std::string text_error)
{
    return { std::move(input), std::nullopt, std::move(value_error), std::move(text_error) };
}

template<typename R>
void run_both_paths(std::vector<Case<R>> const& cases)
{
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "input: " << c.input);
        auto from_text = json::read_text<R>(c.input);
        util::Expected<R, json::Error> from_value = util::unexpected(json::Error {});
        if (auto buffered = json::parse(c.input))
            from_value = json::from_value<R>(std::move(*buffered));
        else
            from_value = util::unexpected(buffered.error());

        if (c.expected) {
            ASSERT_TRUE(from_text) << from_text.error().message;
            EXPECT_EQ(*from_text, *c.expected);
            ASSERT_TRUE(from_value) << from_value.error().message;
            EXPECT_EQ(*from_value, *c.expected);
        } else {
            ASSERT_FALSE(from_text);
            EXPECT_EQ(from_text.error().message, c.text_error);
            ASSERT_FALSE(from_value);
            EXPECT_EQ(from_value.error().message, c.value_error);
        }
    }
}

RoomEntry minimal_entry()
{
    RoomEntry e;
    e.sender_id = "db-1";
    e.sender_name = "Ann";
    e.message = "hi";
    return e;
}

}

TEST(JsonRecord, ObjectAndArrayForms)
{
    Quote const q { "m1", "Ann", "hello" };
    run_both_paths<Quote>({
        reads<Quote>(R"({"id":"m1","sender_name":"Ann","excerpt":"hello"})", q),
        reads<Quote>(R"({"excerpt":"hello","id":"m1","sender_name":"Ann"})", q),
        reads<Quote>(" \t\r\n{ \"id\" : \"m1\" , \"sender_name\" : \"Ann\" , \"excerpt\" : \"hello\" } \n", q),
        reads<Quote>(R"(["m1","Ann","hello"])", q),
        // Unknown keys are skipped whatever they hold, and may repeat.
        reads<Quote>(R"({"x":{"y":[1,{"z":null}]},"id":"m1","x":[true,"s"],"sender_name":"Ann","excerpt":"hello","w":-1.5e3})", q),
        // Keys are compared after escapes are resolved, byte for byte.
        reads<Quote>(R"({"\u0069d":"m1","sender\u005fname":"Ann","excerpt":"hello"})", q),
        fails<Quote>(R"({"Id":"m1","sender_name":"Ann","excerpt":"hello"})", "missing field `id`",
            "missing field `id` at line 1 column 49"),
        fails<Quote>(R"({"id ":"m1","sender_name":"Ann","excerpt":"hello"})", "missing field `id`",
            "missing field `id` at line 1 column 50"),
    });
}

TEST(JsonRecord, PresenceRules)
{
    RoomEntry full = minimal_entry();
    full.id = "m1";
    full.reply_to = Quote { "m0", "Bob", "earlier" };
    full.edited = true;
    full.task_list_id = 7;

    Counters defaults;
    Counters some;
    some.i32 = -5;
    some.u32 = 5;

    run_both_paths<RoomEntry>({
        reads<RoomEntry>(R"({"sender_id":"db-1","sender_name":"Ann","message":"hi"})", minimal_entry()),
        // Optional fields take none for null as for a missing key.
        reads<RoomEntry>(R"({"sender_id":"db-1","sender_name":"Ann","message":"hi","reply_to":null,"task_list_id":null})", minimal_entry()),
        reads<RoomEntry>(R"({"id":"m1","sender_id":"db-1","sender_name":"Ann","message":"hi","reply_to":{"id":"m0","sender_name":"Bob","excerpt":"earlier"},"edited":true,"task_list_id":7})", full),
        // The array form may stop after any field from the last required
        // one on: the rest take their defaults or none.
        reads<RoomEntry>(R"(["","","db-1","Ann","","hi"])", minimal_entry()),
        reads<RoomEntry>(R"(["m1","","db-1","Ann","","hi","",[],["m0","Bob","earlier"],[],true,false,7])", full),
        // A null for a defaulted field is a type error; only the missing key
        // gives the default.
        fails<RoomEntry>(R"({"sender_id":"db-1","sender_name":"Ann","message":"hi","sender_role":null})",
            "invalid type: null, expected a string", "invalid type: null, expected a string at line 1 column 73"),
        fails<RoomEntry>(R"({"sender_id":"db-1","sender_name":"Ann","message":"hi","files":null})",
            "invalid type: null, expected a sequence", "invalid type: null, expected a sequence at line 1 column 67"),
        fails<RoomEntry>(R"({"sender_id":"db-1","sender_name":"Ann","message":"hi","edited":null})",
            "invalid type: null, expected a boolean", "invalid type: null, expected a boolean at line 1 column 68"),
        // Of several missing required fields the first in declaration order
        // is named, at the end of the object.
        fails<RoomEntry>(R"({"message":"hi"})", "missing field `sender_id`", "missing field `sender_id` at line 1 column 16"),
        fails<RoomEntry>(R"({"sender_id":"db-1","message":"hi"})", "missing field `sender_name`",
            "missing field `sender_name` at line 1 column 35"),
        // A field error is reported even when required keys are missing too.
        fails<RoomEntry>(R"({"edited":1})", "invalid type: integer `1`, expected a boolean",
            "invalid type: integer `1`, expected a boolean at line 1 column 11"),
        // Array form too short: the position of the first required field
        // without an element, past the defaulted ones before it.
        fails<RoomEntry>("[]", "invalid length 2, expected struct ChatEntry with 13 elements",
            "invalid length 2, expected struct ChatEntry with 13 elements at line 1 column 2"),
        fails<RoomEntry>(R"(["m1","","db-1","Ann",""])", "invalid length 5, expected struct ChatEntry with 13 elements",
            "invalid length 5, expected struct ChatEntry with 13 elements at line 1 column 25"),
    });

    run_both_paths<Late>({
        fails<Late>("[]", "invalid length 1, expected struct Late with 2 elements", "invalid length 1, expected struct Late with 2 elements at line 1 column 2"),
        fails<Late>("[null]", "invalid length 1, expected struct Late with 2 elements", "invalid length 1, expected struct Late with 2 elements at line 1 column 6"),
        reads<Late>(R"([null,"n"])", Late { std::nullopt, "n" }),
        reads<Late>(R"(["x","n"])", Late { "x", "n" }),
    });

    // A record without required fields reads from [] and {} with every field
    // at its default, including one the struct gives itself.
    run_both_paths<Counters>({
        reads<Counters>("[]", defaults),
        reads<Counters>("{}", defaults),
        reads<Counters>("[-5,5]", some),
        reads<Counters>(R"({"u32":5,"i32":-5})", some),
    });

    run_both_paths<Quote>({
        fails<Quote>("[]", "invalid length 0, expected struct ReplyRef with 3 elements",
            "invalid length 0, expected struct ReplyRef with 3 elements at line 1 column 2"),
        fails<Quote>(R"(["a","b"])", "invalid length 2, expected struct ReplyRef with 3 elements",
            "invalid length 2, expected struct ReplyRef with 3 elements at line 1 column 9"),
    });
    run_both_paths<Made>({
        fails<Made>("[]", "invalid length 0, expected struct Created with 1 element",
            "invalid length 0, expected struct Created with 1 element at line 1 column 2"),
        reads<Made>("[7]", Made { 7 }),
        reads<Made>(R"({"id":7,"name":"x"})", Made { 7 }),
    });
}

TEST(JsonRecord, ArrayFormTooLong)
{
    run_both_paths<Quote>({
        fails<Quote>(R"(["a","b","c","d"])", "invalid length 4, expected 3 elements in sequence",
            "trailing characters at line 1 column 14"),
        fails<Quote>(R"(["a","b","c",])", "trailing comma at line 1 column 14", "trailing comma at line 1 column 14"),
        // An element error comes before the length on both paths.
        fails<Quote>(R"(["a","b",3,"d"])", "invalid type: integer `3`, expected a string",
            "invalid type: integer `3`, expected a string at line 1 column 10"),
    });
    run_both_paths<Made>({
        fails<Made>("[1,2]", "invalid length 2, expected 1 element in sequence", "trailing characters at line 1 column 4"),
    });
    run_both_paths<Counters>({
        fails<Counters>(R"([1,2,3,4,"t",5])", "invalid length 6, expected 5 elements in sequence",
            "trailing characters at line 1 column 14"),
    });
}

TEST(JsonRecord, DuplicateKeys)
{
    run_both_paths<Quote>({
        // Even with the same valid value both times, at the second key.
        fails<Quote>(R"({"id":"a","id":"a","sender_name":"b","excerpt":"c"})", "duplicate field `id`",
            "duplicate field `id` at line 1 column 14"),
        // A duplicate after a missing field is still the duplicate.
        fails<Quote>(R"({"excerpt":"c","excerpt":"c"})", "duplicate field `excerpt`", "duplicate field `excerpt` at line 1 column 24"),
        // Spelled differently, the same key after escapes.
        fails<Quote>(R"({"id":"a","\u0069d":"a"})", "duplicate field `id`", "duplicate field `id` at line 1 column 19"),
    });
    run_both_paths<Attachment>({
        // Optional fields too.
        fails<Attachment>(R"({"id":1,"filename":"f","mime":"m","size":2,"width":null,"width":3})", "duplicate field `width`",
            "duplicate field `width` at line 1 column 63"),
    });
}

TEST(JsonRecord, FieldTypes)
{
    run_both_paths<Quote>({
        fails<Quote>(R"({"id":5})", "invalid type: integer `5`, expected a string", "invalid type: integer `5`, expected a string at line 1 column 7"),
        fails<Quote>(R"({"id":true})", "invalid type: boolean `true`, expected a string", "invalid type: boolean `true`, expected a string at line 1 column 10"),
        fails<Quote>(R"({"id":["x"]})", "invalid type: sequence, expected a string", "invalid type: sequence, expected a string at line 1 column 6"),
        fails<Quote>(R"({"id":{}})", "invalid type: map, expected a string", "invalid type: map, expected a string at line 1 column 6"),
        // The record itself of the wrong kind.
        fails<Quote>("true", "invalid type: boolean `true`, expected struct ReplyRef", "invalid type: boolean `true`, expected struct ReplyRef at line 1 column 4"),
        fails<Quote>(R"("m1")", "invalid type: string \"m1\", expected struct ReplyRef", "invalid type: string \"m1\", expected struct ReplyRef at line 1 column 4"),
        fails<Quote>("null", "invalid type: null, expected struct ReplyRef", "invalid type: null, expected struct ReplyRef at line 1 column 4"),
        fails<Quote>("2.5", "invalid type: floating point `2.5`, expected struct ReplyRef", "invalid type: floating point `2.5`, expected struct ReplyRef at line 1 column 3"),
    });

    auto entry_with = [](std::string const& member) { return R"({"sender_id":"u","sender_name":"n","message":"m",)" + member + "}"; };
    run_both_paths<RoomEntry>({
        fails<RoomEntry>(entry_with(R"("files":{})"), "invalid type: map, expected a sequence", "invalid type: map, expected a sequence at line 1 column 57"),
        fails<RoomEntry>(entry_with(R"("reply_to":true)"), "invalid type: boolean `true`, expected struct ReplyRef",
            "invalid type: boolean `true`, expected struct ReplyRef at line 1 column 64"),
        fails<RoomEntry>(entry_with(R"("reply_to":{})"), "missing field `id`", "missing field `id` at line 1 column 62"),
        fails<RoomEntry>(entry_with(R"("edited":0)"), "invalid type: integer `0`, expected a boolean", "invalid type: integer `0`, expected a boolean at line 1 column 59"),
        fails<RoomEntry>(entry_with(R"("edited":"true")"), "invalid type: string \"true\", expected a boolean",
            "invalid type: string \"true\", expected a boolean at line 1 column 64"),
        // One bad element fails the whole record with that element's fault.
        fails<RoomEntry>(entry_with(R"("files":[{"id":1,"filename":"a","mime":"m","size":2},{"id":2,"mime":"m","size":2}])"), "missing field `filename`",
            "missing field `filename` at line 1 column 130"),
        fails<RoomEntry>(entry_with(R"("reactions":[{"emoji":"x","user_ids":["a",7]}])"), "invalid type: integer `7`, expected a string",
            "invalid type: integer `7`, expected a string at line 1 column 92"),
    });
}

TEST(JsonRecord, IntegerFields)
{
    auto c = [](std::string const& key, std::string const& number) { return "{\"" + key + "\":" + number + "}"; };
    auto suffix = [](std::string const& input) { return " at line 1 column " + std::to_string(input.size() - 1); };
    struct IntegerCase {
        std::string input;
        std::string error; // empty: reads
    };
    IntegerCase const cases[] = {
        { c("i32", "2147483647"), "" },
        { c("i32", "-2147483648"), "" },
        { c("i32", "2147483648"), "invalid value: integer `2147483648`, expected i32" },
        { c("i32", "-2147483649"), "invalid value: integer `-2147483649`, expected i32" },
        { c("i32", "7.0"), "invalid type: floating point `7.0`, expected i32" },
        { c("i32", "1.5"), "invalid type: floating point `1.5`, expected i32" },
        { c("i32", "1e3"), "invalid type: floating point `1000.0`, expected i32" },
        { c("i32", "-0"), "invalid type: floating point `-0.0`, expected i32" },
        { c("i32", "\"7\""), "invalid type: string \"7\", expected i32" },
        { c("i32", "true"), "invalid type: boolean `true`, expected i32" },
        { c("i32", "null"), "invalid type: null, expected i32" },
        { c("u32", "4294967295"), "" },
        { c("u32", "4294967296"), "invalid value: integer `4294967296`, expected u32" },
        { c("u32", "-1"), "invalid value: integer `-1`, expected u32" },
        { c("u32", "0"), "" },
        { c("i64", "-9223372036854775808"), "" },
        { c("i64", "9223372036854775807"), "" },
        { c("i64", "9223372036854775808"), "invalid value: integer `9223372036854775808`, expected i64" },
        { c("u64", "18446744073709551615"), "" },
        { c("u64", "-1"), "invalid value: integer `-1`, expected u64" },
        { c("u64", "1.0"), "invalid type: floating point `1.0`, expected u64" },
        // Too long for 64 bits: a floating-point number, not an integer.
        { c("u64", "18446744073709551616"), "invalid type: floating point `1.8446744073709552e19`, expected u64" },
        { c("i64", "-9223372036854775809"), "invalid type: floating point `-9.223372036854776e18`, expected i64" },
        { c("i32", "100000000000000000000000000000"), "invalid type: floating point `1e29`, expected i32" },
    };
    for (auto const& ic : cases) {
        SCOPED_TRACE(ic.input);
        auto from_text = json::read_text<Counters>(ic.input);
        auto from_value = json::from_value<Counters>(*json::parse(ic.input));
        if (ic.error.empty()) {
            EXPECT_TRUE(from_text) << from_text.error().message;
            EXPECT_TRUE(from_value) << from_value.error().message;
            continue;
        }
        ASSERT_FALSE(from_text);
        ASSERT_FALSE(from_value);
        EXPECT_EQ(from_value.error().message, ic.error);
        EXPECT_EQ(from_text.error().message, ic.error + suffix(ic.input));
    }

    auto extremes = json::read_text<Counters>(R"([-2147483648,4294967295,-9223372036854775808,18446744073709551615])");
    ASSERT_TRUE(extremes);
    EXPECT_EQ(extremes->i32, INT32_MIN);
    EXPECT_EQ(extremes->u32, UINT32_MAX);
    EXPECT_EQ(extremes->i64, INT64_MIN);
    EXPECT_EQ(extremes->u64, UINT64_MAX);
}

TEST(JsonRecord, JsonValueFieldsKeepAnything)
{
    Signal with_null { "c1", "offer", json::JsonValue() };
    Signal with_object { "c1", "ice", json::JsonValue::object({ { "candidate", "x" }, { "sdpMLineIndex", 0 } }) };
    run_both_paths<Signal>({
        // JSON null is a present value, not a missing one.
        reads<Signal>(R"({"call_id":"c1","kind":"offer","data":null})", with_null),
        reads<Signal>(R"(["c1","offer",null])", with_null),
        reads<Signal>(R"({"call_id":"c1","kind":"ice","data":{"sdpMLineIndex":0,"candidate":"x"}})", with_object),
        fails<Signal>(R"({"call_id":"c1","kind":"offer"})", "missing field `data`", "missing field `data` at line 1 column 31"),
        fails<Signal>(R"(["c1","offer"])", "invalid length 2, expected struct variant ServerMessage::CallSignal with 3 elements",
            "invalid length 2, expected struct variant ServerMessage::CallSignal with 3 elements at line 1 column 14"),
        fails<Signal>(R"(["c1","k",1,2,3])", "invalid length 5, expected 3 elements in sequence", "trailing characters at line 1 column 13"),
    });
}

// The text path reports the first failure in document order; the value
// path buffers the whole text first, so malformed text anywhere in it comes
// before any field error.
TEST(JsonRecord, DocumentOrderOnTheTextPath)
{
    run_both_paths<Quote>({
        fails<Quote>(R"({"id":5,"sender_name":)", "EOF while parsing a value at line 1 column 22",
            "invalid type: integer `5`, expected a string at line 1 column 7"),
        fails<Quote>(R"({"id":"a","id":"a",])", "expected `\"` at line 1 column 20", "duplicate field `id` at line 1 column 14"),
        fails<Quote>(R"({"id":"a"} x)", "trailing characters at line 1 column 12", "missing field `sender_name` at line 1 column 10"),
        fails<Quote>(R"({"x":[1,2,}],"id":"a"})", "expected value at line 1 column 11", "expected value at line 1 column 11"),
    });
    // A whole body followed by anything but whitespace.
    EXPECT_EQ(json::read_text<Made>(R"({"id":1} {"id":2})").error().message, "trailing characters at line 1 column 10");
    EXPECT_EQ(json::read_text<Made>("{\"id\":1}\n\t x").error().message, "trailing characters at line 2 column 3");
    EXPECT_TRUE(json::read_text<Made>("{\"id\":1} \t\r\n"));
    EXPECT_EQ(json::read_text<Made>("").error().message, "EOF while parsing a value at line 1 column 0");
}

TEST(JsonRecord, ListsOfRecordsAtTheTopLevel)
{
    auto list = json::read_text<std::vector<Mark>>(R"([{"emoji":"a","user_ids":["u1","u2"]},["b"],{"emoji":"c"}])");
    ASSERT_TRUE(list) << list.error().message;
    EXPECT_EQ(*list, (std::vector<Mark> { { "a", { "u1", "u2" } }, { "b", {} }, { "c", {} } }));
    EXPECT_TRUE(json::read_text<std::vector<Mark>>("[]")->empty());
    EXPECT_EQ(json::read_text<std::vector<Mark>>("{}").error().message, "invalid type: map, expected a sequence at line 1 column 0");
    EXPECT_EQ(json::read_text<std::vector<Mark>>(R"([{"emoji":"a"},{}])").error().message, "missing field `emoji` at line 1 column 17");
}

TEST(JsonRecord, PayloadMembersAndElements)
{
    // A payload arrives as the members of an object or the elements of an
    // array, already split from the frame.
    auto object = json::parse(R"({"kind":"offer","call_id":"c1","kind":"answer","data":{}})");
    ASSERT_TRUE(object);
    EXPECT_EQ(json::from_members<Signal>(std::move(object->members())).error().message, "duplicate field `kind`");

    auto array = json::parse(R"(["c1","offer",[1]])");
    ASSERT_TRUE(array);
    auto signal = json::from_elements<Signal>(std::move(array->elements()));
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->data, json::JsonValue::array({ 1 }));

    EXPECT_EQ(json::from_elements<Made>({}).error().message, "invalid length 0, expected struct Created with 1 element");
}

// Long lists are collected in several ways depending on their length and
// depth; each must keep every element in order.
TEST(JsonRecord, LongListsKeepEveryElementInOrder)
{
    auto marks = [](int count) {
        std::string text = "[";
        for (int i = 0; i < count; ++i)
            text += (i ? "," : "") + std::string(R"({"emoji":"e)") + std::to_string(i) + R"(","user_ids":["u"]})";
        return text + "]";
    };
    auto check = [](std::vector<Mark> const& list, int count) {
        ASSERT_EQ(list.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(list[i].emoji, "e" + std::to_string(i));
    };
    for (int count : { 0, 1, 63, 64, 65, 1000, 5000 }) {
        SCOPED_TRACE(count);
        // At the top of the body.
        auto top = json::read_text<std::vector<Mark>>(marks(count));
        ASSERT_TRUE(top) << top.error().message;
        check(*top, count);
        // Nested deeper, where no length is estimated.
        auto nested = json::read_text<std::vector<std::vector<Mark>>>("[[]," + marks(count) + "]");
        ASSERT_TRUE(nested) << nested.error().message;
        ASSERT_EQ(nested->size(), 2u);
        check((*nested)[1], count);
        // A top-level list followed by much more text than it holds itself.
        auto early = json::read_text<std::vector<std::vector<Mark>>>("[" + marks(count) + "," + marks(20000) + "]");
        ASSERT_TRUE(early);
        check((*early)[0], count);
        EXPECT_LE((*early)[0].capacity(), 2 * static_cast<std::size_t>(count) + 64);
    }
    // A bad element deep into a long list fails the whole list.
    std::string bad = marks(3000);
    bad.insert(bad.size() - 1, R"(,{"user_ids":[]})");
    EXPECT_EQ(json::read_text<std::vector<Mark>>(bad).error().message, "missing field `emoji` at line 1 column " + std::to_string(bad.size() - 1));
}
