// The compact writer and JsonValue: fixed escaping, shortest floats, sorted
// keys with the last repeat winning.

#include "json/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(JsonWriter, EscapesOnlyWhatItMust)
{
    struct EscapeCase {
        std::string text;
        std::string written;
    };
    EscapeCase const cases[] = {
        { "", R"("")" },
        { "hi", R"("hi")" },
        { "a\nb\tc\x01", R"("a\nb\tc\u0001")" },
        { "\"\\", R"("\"\\")" },
        { "\b\f\r", R"("\b\f\r")" },
        { "\x1f\x0b", R"("\u001f\u000b")" },
        { std::string("\0", 1), R"("\u0000")" },
        { "/\x7f", "\"/\x7f\"" },
        { "caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"" },
    };
    for (auto const& c : cases) {
        std::string out;
        json::append_escaped_string(out, c.text);
        EXPECT_EQ(out, c.written);
        // And it reads back to the same text.
        EXPECT_EQ(json::parse(out)->as_string(), c.text);
    }
}

TEST(JsonWriter, CommasAndNesting)
{
    std::string out;
    json::Writer w(out);
    w.begin_object();
    w.member("type", "FileMessage");
    w.key("file_ids");
    // An empty array must still count as a written member, so that the next key gets its comma,
    // while the first element of the following array gets none.
    w.begin_array();
    w.end_array();
    w.key("ids");
    w.begin_array();
    w.integer(-7);
    w.integer(0);
    w.unsigned_integer(4294967295u);
    w.end_array();
    w.member("muted", false);
    w.key("message");
    w.null();
    w.key("nested");
    w.begin_object();
    w.key("a");
    w.begin_array();
    // Two empty siblings show that closing a container restores the comma state of the one around
    // it.
    w.begin_object();
    w.end_object();
    w.begin_object();
    w.end_object();
    w.end_array();
    w.end_object();
    w.end_object();
    EXPECT_EQ(out, R"({"type":"FileMessage","file_ids":[],"ids":[-7,0,4294967295],"muted":false,"message":null,"nested":{"a":[{},{}]}})");
}

TEST(JsonWriter, ShortestRoundTripFloats)
{
    struct FloatCase {
        double value;
        std::string written;
    };
    // Both switches of notation are bracketed: 1e15 is written out in full but 1e16 is not, and
    // 1e-5 is written out but 1e-7 is not. The last two rows are the smallest subnormal and the
    // largest finite double.
    FloatCase const cases[] = {
        { 1.0, "1.0" },
        { 0.25, "0.25" },
        { 2.5, "2.5" },
        { 100.0, "100.0" },
        { -0.0, "-0.0" },
        { 0.0, "0.0" },
        { 0.1, "0.1" },
        { 1.0 / 3.0, "0.3333333333333333" },
        { 1e-5, "0.00001" },
        { 1e-7, "1e-7" },
        { 1.5e300, "1.5e300" },
        { 1e15, "1000000000000000.0" },
        { 1e16, "1e16" },
        { 123456789.125, "123456789.125" },
        { 5e-324, "5e-324" },
        { 1.7976931348623157e308, "1.7976931348623157e308" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(json::format_float(c.value), c.written);
        // Written as JSON, each reads back as the same double and stays a
        // floating-point number.
        auto back = json::parse(c.written);
        ASSERT_TRUE(back) << c.written;
        // The ".0" or the exponent is what keeps this true: a bare "1" would read back as an
        // integer.
        EXPECT_TRUE(back->as_number().is_float());
        EXPECT_EQ(back->as_number().float_value(), c.value);
        // -0.0 compares equal to 0.0, so the check above cannot notice a lost sign.
        EXPECT_EQ(std::signbit(back->as_number().float_value()), std::signbit(c.value));
    }
    std::string out;
    // JSON has no spelling for NaN, so null takes its place.
    json::Writer(out).floating(NAN);
    EXPECT_EQ(out, "null");
}

TEST(JsonValue, SortedKeysLastRepeatWins)
{
    auto v = json::parse_json_value(R"({"b":1,"a":{"z":true,"y":[3,2,1]},"b":2,"":null,"B":"x"})");
    ASSERT_TRUE(v);
    EXPECT_EQ(json::to_json_text(*v), R"({"":null,"B":"x","a":{"y":[3,2,1],"z":true},"b":2})");
    ASSERT_NE(v->find("b"), nullptr);
    EXPECT_EQ(*v->find("b"), json::JsonValue(2));
    EXPECT_EQ(v->find("c"), nullptr);

    // Bytewise order: non-ASCII keys after ASCII ones.
    auto bytes = json::parse_json_value("{\"\xC3\xA9\":1,\"z\":2}");
    // Bytes have to compare as unsigned: 0xC3 taken as a signed char is negative and would sort
    // before "z".
    EXPECT_EQ(json::to_json_text(*bytes), "{\"z\":2,\"\xC3\xA9\":1}");

    // The same from a buffered value, which kept both members.
    auto buffered = json::parse(R"({"b":1,"a":2,"b":3})");
    ASSERT_TRUE(buffered);
    // Repeats survive buffering and collapse only in the conversion below, where 3 replaces 1 for
    // "b".
    EXPECT_EQ(buffered->members().size(), 3u);
    EXPECT_EQ(json::to_json_text(json::to_json_value(std::move(*buffered))), R"({"a":2,"b":3})");
}

TEST(JsonValue, NumbersKeepTheirNature)
{
    auto v = json::parse_json_value(R"([5,-5,5.0,5e0,-0,18446744073709551615,18446744073709551616,1e-400])");
    ASSERT_TRUE(v);
    // -0 becomes a float because an integer cannot hold its sign. 18446744073709551615 is the
    // largest unsigned 64-bit value, so one more turns into a float, and 1e-400 underflows to zero
    // instead of failing.
    EXPECT_EQ(json::to_json_text(*v), "[5,-5,5.0,5.0,-0.0,18446744073709551615,1.8446744073709552e19,0.0]");
    auto const& a = v->as_array();
    EXPECT_TRUE(a[0].as_number().is_integer());
    EXPECT_TRUE(a[2].as_number().is_float());
    EXPECT_TRUE(a[4].as_number().is_float());
    EXPECT_TRUE(a[5].as_number().is_integer());
}

TEST(JsonValue, BuildAndCompare)
{
    auto built = json::JsonValue::object({ { "sdp", "v=0\r\n" }, { "type", "offer" } });
    EXPECT_EQ(json::to_json_text(built), R"({"sdp":"v=0\r\n","type":"offer"})");
    EXPECT_EQ(built, *json::parse_json_value(R"({"type":"offer","sdp":"v=0\r\n"})"));
    // Equality looks at the kind of number too, not only at its numeric value.
    EXPECT_NE(json::JsonValue(1), json::JsonValue(1.0));
    json::JsonValue growing;
    // The first set turns the default null value into an object.
    growing.set("b", 1);
    growing.set("a", json::JsonValue::array({ true, nullptr, "x" }));
    growing.set("b", 2);
    EXPECT_EQ(json::to_json_text(growing), R"({"a":[true,null,"x"],"b":2})");
}

namespace {

// An unsuitable argument makes this false instead of stopping the build, so refusals can be
// asserted as well.
template<typename T>
concept MemberTakes = requires(json::Writer& w, T v) { w.member("k", v); };

}

// A member shorthand must not take an integer for a boolean.
static_assert(MemberTakes<bool> && MemberTakes<std::string> && MemberTakes<char const*> && MemberTakes<std::string_view>);
// Both types convert implicitly to bool, so a plain bool parameter would accept 5 and write true.
static_assert(!MemberTakes<int> && !MemberTakes<double>);
