// Malformed text: every syntax error with its exact message and position, on
// the text path (a record read straight from the text), on the value path
// (the whole text buffered) and for JsonValue, which must all agree.

#include "records.h"

#include <gtest/gtest.h>

#include <string>

using namespace fixtures;

namespace {

struct SyntaxCase {
    std::string input;
    std::string error;
};

// Reads the text three ways; a syntax error must come out the same from each.
void expect_syntax_error(SyntaxCase const& c)
{
    SCOPED_TRACE(testing::Message() << "input: " << c.input);
    auto buffered = json::parse(c.input);
    ASSERT_FALSE(buffered);
    EXPECT_EQ(buffered.error().message, c.error);

    auto any = json::parse_json_value(c.input);
    ASSERT_FALSE(any);
    EXPECT_EQ(any.error().message, c.error);

    // A record whose only field keeps any JSON, so that no field error can
    // come before the syntax error.
    // "trailing characters" only exists after a whole top-level value.
    if (c.error.starts_with("trailing characters"))
        return;
    auto wrapped = json::read_text<Signal>(R"({"call_id":"c","kind":"k","data":)" + c.input);
    ASSERT_FALSE(wrapped);
    // The same fault; its position moves with the prefix.
    auto pos = c.error.rfind(" at line ");
    ASSERT_NE(pos, std::string::npos);
    EXPECT_EQ(wrapped.error().message.substr(0, pos), c.error.substr(0, pos));
}

}

TEST(JsonMalformed, EveryMessageWithItsPosition)
{
    std::string const deep_open(129, '[');
    SyntaxCase const cases[] = {
        { "[1, 2", "EOF while parsing a list at line 1 column 5" },
        { "[", "EOF while parsing a list at line 1 column 1" },
        { R"({"a": 1)", "EOF while parsing an object at line 1 column 7" },
        { R"({"a")", "EOF while parsing an object at line 1 column 4" },
        { R"({"a":1,)", "EOF while parsing an object at line 1 column 7" },
        { R"("abc)", "EOF while parsing a string at line 1 column 4" },
        { "", "EOF while parsing a value at line 1 column 0" },
        { "   \n ", "EOF while parsing a value at line 2 column 1" },
        { "[1,", "EOF while parsing a value at line 1 column 3" },
        { R"({"a":)", "EOF while parsing a value at line 1 column 5" },
        { "tr", "EOF while parsing a value at line 1 column 2" },
        { R"({"a" 1})", "expected `:` at line 1 column 6" },
        { "[1 2]", "expected `,` or `]` at line 1 column 4" },
        { R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8" },
        { "trux", "expected ident at line 1 column 4" },
        { "[nul]", "expected ident at line 1 column 5" },
        { "fAlse", "expected ident at line 1 column 2" },
        { "x", "expected value at line 1 column 1" },
        { "[}", "expected value at line 1 column 2" },
        { "[,1]", "expected value at line 1 column 2" },
        { "{a:1}", "expected `\"` at line 1 column 2" },
        { R"("\x")", "invalid escape at line 1 column 3" },
        { R"("\U0041")", "invalid escape at line 1 column 3" },
        { "-", "invalid number at line 1 column 1" },
        { "-x", "invalid number at line 1 column 2" },
        { "01", "invalid number at line 1 column 2" },
        { "-01", "invalid number at line 1 column 3" },
        { "1.", "invalid number at line 1 column 2" },
        { "1.e5", "invalid number at line 1 column 3" },
        { "1e+", "invalid number at line 1 column 3" },
        { "[1e]", "invalid number at line 1 column 4" },
        { "+1", "expected value at line 1 column 1" },
        { "1e400", "number out of range at line 1 column 5" },
        { "-1.5e309", "number out of range at line 1 column 8" },
        { R"("\uDC00")", "invalid unicode code point at line 1 column 7" },
        { "\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3" },
        { "\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3" },
        { "{1:2}", "key must be a string at line 1 column 2" },
        { R"({"a":1,[]:2})", "key must be a string at line 1 column 8" },
        { R"("\uD800")", "lone leading surrogate in hex escape at line 1 column 8" },
        { "[1,]", "trailing comma at line 1 column 4" },
        { R"({"a":1,})", "trailing comma at line 1 column 8" },
        { "1 2", "trailing characters at line 1 column 3" },
        { "{} x", "trailing characters at line 1 column 4" },
        { "[]]", "trailing characters at line 1 column 3" },
        { R"("\u12")", "unexpected end of hex escape at line 1 column 6" },
        { deep_open, "recursion limit exceeded at line 1 column 129" },
        { "{\n  \"a\": [1,\n    2 3]\n}", "expected `,` or `]` at line 3 column 7" },
    };
    for (auto const& c : cases)
        expect_syntax_error(c);
}

// How escapes that the error list leaves open are mapped: each case is
// settled once in the reader and pinned here.
TEST(JsonMalformed, EscapeMapping)
{
    SyntaxCase const cases[] = {
        // A \u escape needs four hex digits; whatever stands in place of a
        // missing one, a non-hex byte or the end of the text, cuts it short.
        { R"("\u12G4")", "unexpected end of hex escape at line 1 column 6" },
        { R"("\u12)", "unexpected end of hex escape at line 1 column 5" },
        { R"("\u)", "unexpected end of hex escape at line 1 column 3" },
        { R"("\uD800\uDC0")", "unexpected end of hex escape at line 1 column 13" },
        // A low surrogate with no high one before it.
        { R"("\uDFFF")", "invalid unicode code point at line 1 column 7" },
        { R"("\uDC00\uD800")", "invalid unicode code point at line 1 column 7" },
        // A high surrogate that no \u low surrogate follows.
        { R"("\uD800x")", "lone leading surrogate in hex escape at line 1 column 8" },
        { R"("\uDBFF\n")", "lone leading surrogate in hex escape at line 1 column 9" },
        { R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13" },
        { R"("\uD800\uD800")", "lone leading surrogate in hex escape at line 1 column 13" },
        // The end of the text right after a backslash or a whole high
        // surrogate is the end of the text inside a string.
        { R"("\)", "EOF while parsing a string at line 1 column 2" },
        { R"("\uD800)", "EOF while parsing a string at line 1 column 7" },
        { R"("\uD800\)", "EOF while parsing a string at line 1 column 8" },
        // Raw bytes must be well-formed UTF-8.
        { "\"\xC3\"", "invalid unicode code point at line 1 column 3" },
        { "\"\xFF\"", "invalid unicode code point at line 1 column 2" },
        { "\"\x80\"", "invalid unicode code point at line 1 column 2" },
        { "\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2" },
        { "\"\xE0\x80\xAF\"", "invalid unicode code point at line 1 column 3" },
        { "\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 3" },
        { "\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 3" },
        { "\"\xE2\x82", "EOF while parsing a string at line 1 column 3" },
    };
    for (auto const& c : cases)
        expect_syntax_error(c);
}

TEST(JsonMalformed, EscapesThatDecode)
{
    struct Decoded {
        std::string input;
        std::string text;
    };
    Decoded const cases[] = {
        { R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t" },
        { R"("\u00e9\u00E9")", "\xC3\xA9\xC3\xA9" },
        { R"("\u20AC")", "\xE2\x82\xAC" },
        { R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80" },
        { R"("a\u0000b")", std::string("a\0b", 3) },
        { "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", "caf\xC3\xA9 \xF0\x9F\x98\x80" },
        { R"("plain text without escapes, long enough for whole words")", "plain text without escapes, long enough for whole words" },
        { R"("0123456789abcdef\n0123456789abcdef")", "0123456789abcdef\n0123456789abcdef" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.input);
        auto text = json::read_text<std::string>(c.input);
        ASSERT_TRUE(text) << text.error().message;
        EXPECT_EQ(*text, c.text);
        auto value = json::parse(c.input);
        ASSERT_TRUE(value) << value.error().message;
        EXPECT_EQ(value->as_string(), c.text);
    }
}

TEST(JsonMalformed, NestingLimitIs128Levels)
{
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(json::parse(nested(128)));
    EXPECT_TRUE(json::parse_json_value(nested(128)));
    EXPECT_EQ(json::parse(nested(129)).error().message, "recursion limit exceeded at line 1 column 129");
    EXPECT_EQ(json::parse_json_value(nested(129)).error().message, "recursion limit exceeded at line 1 column 129");

    // Objects count like arrays.
    std::string objects;
    for (int i = 0; i < 129; ++i)
        objects += R"({"a":)";
    EXPECT_EQ(json::parse(objects).error().message, "recursion limit exceeded at line 1 column 641");

    // The record's own object is the first level, and a skipped value under
    // an unknown key counts too: 127 more levels read, 128 fail.
    auto record_with = [](int depth) {
        return R"({"id":"a","sender_name":"b","excerpt":"c","skip":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    EXPECT_TRUE(json::read_text<Quote>(record_with(127)));
    EXPECT_EQ(json::read_text<Quote>(record_with(128)).error().message, "recursion limit exceeded at line 1 column 177");
    EXPECT_TRUE(json::from_value<Quote>(*json::parse(record_with(127))));
    EXPECT_EQ(json::parse(record_with(128)).error().message, "recursion limit exceeded at line 1 column 177");

    // A list of records nests the same way: one level for the list, one for
    // each record.
    EXPECT_TRUE(json::read_text<std::vector<Signal>>(R"([{"call_id":"c","kind":"k","data":)" + nested(126) + "}]"));
    EXPECT_FALSE(json::read_text<std::vector<Signal>>(R"([{"call_id":"c","kind":"k","data":)" + nested(127) + "}]"));
}

TEST(JsonMalformed, DeepTextFailsWithoutExhaustingTheStack)
{
    // Far deeper than the limit: the reader stops at level 129 and never
    // recurses further. Read as records, the first inner array is a record
    // in array form whose first field wants a text.
    std::string deep(1 << 20, '[');
    EXPECT_EQ(json::parse(deep).error().message, "recursion limit exceeded at line 1 column 129");
    EXPECT_EQ(json::read_text<std::vector<Quote>>(deep).error().message, "invalid type: sequence, expected a string at line 1 column 2");
}
