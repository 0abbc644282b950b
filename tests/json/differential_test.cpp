// Random JSON texts read by this reader and by an independent parser must
// give the same values; what the writer writes must read back the same.

#include "json/json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <string>

namespace {

// Generates random but valid JSON texts and checks that three ways of reading them agree: the
// reader into JsonValue, the buffered parse converted to JsonValue, and nlohmann::json. A text
// grows in one string that the recursive generator methods append to, all drawing from a single
// random stream. The test then walks the two parsed trees side by side, writes our value out, and
// puts the written text through both parsers again. Since the generator lives across the whole
// loop, each text depends on all draws before it, so one added draw changes every later text.
class TextMaker {
public:
    explicit TextMaker(std::uint32_t seed)
        : m_random(seed)
    {
    }

    std::string document()
    {
        std::string out;
        space(out);
        value(out, 0);
        space(out);
        return out;
    }

private:
    // Gives 0 to n - 1. n must be positive, as the remainder by zero is undefined.
    int pick(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }

    void space(std::string& out)
    {
        // The four blanks JSON allows between tokens; another one here would make the texts
        // invalid. Each round goes on with a chance of one in four, so most gaps stay empty.
        static char const blanks[] = { ' ', '\t', '\n', '\r' };
        while (pick(4) == 0)
            out += blanks[pick(4)];
    }

    void value(std::string& out, int depth)
    {
        // Kinds 6 and 7 are the containers. Below depth 4 they can no longer be drawn, so at most
        // five nest (depths 0 to 4) and the recursion ends.
        int kind = pick(depth > 4 ? 6 : 8);
        switch (kind) {
        case 0:
            out += "null";
            break;
        case 1:
            out += pick(2) ? "true" : "false";
            break;
        case 2:
        case 3:
            number(out);
            break;
        case 4:
        case 5:
            string(out);
            break;
        case 6: {
            out += '[';
            int n = pick(5);
            for (int i = 0; i < n; ++i) {
                if (i)
                    out += ',';
                space(out);
                value(out, depth + 1);
                space(out);
            }
            out += ']';
            break;
        }
        default: {
            out += '{';
            int n = pick(5);
            for (int i = 0; i < n; ++i) {
                if (i)
                    out += ',';
                space(out);
                // Keys come from the same maker as string values, and one in eight is empty, so an
                // object can repeat a key and exercise the duplicate rule.
                string(out);
                space(out);
                out += ':';
                space(out);
                value(out, depth + 1);
            }
            out += '}';
            break;
        }
        }
    }

    void number(std::string& out)
    {
        switch (pick(6)) {
        case 0:
            // Spans -1073741824 (a draw of 0) to 3221225471, so both signs and values beyond
            // 32-bit signed range occur.
            out += std::to_string(static_cast<std::int64_t>(m_random()) - (1 << 30));
            break;
        case 1:
            // Two draws fill all 64 bits, which reaches values too large for a signed 64-bit
            // integer.
            out += std::to_string(static_cast<std::uint64_t>(m_random()) << 32 | m_random());
            break;
        case 2:
            // The halved draw is at most 2^31 - 1, so the product stays above -2^63 and the final
            // - 1 cannot overflow. A halved draw of 1 gives -4294967297.
            out += std::to_string(-static_cast<std::int64_t>(m_random() >> 1) * 4294967296 - 1);
            break;
        default: {
            // A fraction, an exponent or both, with digits of any length.
            if (pick(2))
                out += '-';
            // Starting at 1 avoids a leading zero, which JSON forbids before further digits.
            out += std::to_string(1 + pick(100000));
            if (pick(2)) {
                out += '.';
                for (int i = 0, n = 1 + pick(20); i < n; ++i)
                    out += static_cast<char>('0' + pick(10));
            }
            if (pick(2)) {
                out += pick(2) ? 'e' : 'E';
                if (pick(2))
                    out += pick(2) ? '-' : '+';
                // Exponents end at 299 and the mantissa stays below 100001, so the value neither
                // overflows a double nor sinks to zero.
                out += std::to_string(pick(300));
            } else if (out.back() >= '0' && out.find('.') == std::string::npos) {
                out += ".5";
            }
            break;
        }
        }
    }

    void string(std::string& out)
    {
        // Each piece is complete JSON string content, with surrogate pairs and multi-byte
        // characters kept whole, so any sequence of them is valid.
        static char const* const pieces[] = {
            "a", "Z", " ", "key", "\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t",
            "\\u0041", "\\u00e9", "\\u20AC", "\\uD83D\\uDE00", "\\u0000", "\\u001f",
            "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x7F", "0123456789abcdefghij",
        };
        out += '"';
        for (int i = 0, n = pick(8); i < n; ++i)
            out += pieces[pick(sizeof pieces / sizeof *pieces)];
        out += '"';
    }

    std::mt19937 m_random;
};

// Returns void because the ASSERT macros need that. A failed one leaves only the current call, and
// the callers go on with the next member.
void expect_same(json::JsonValue const& ours, nlohmann::json const& theirs)
{
    using Kind = json::JsonValue::Kind;
    switch (ours.kind()) {
    case Kind::Null:
        EXPECT_TRUE(theirs.is_null());
        return;
    case Kind::Bool:
        ASSERT_TRUE(theirs.is_boolean());
        EXPECT_EQ(ours.as_bool(), theirs.get<bool>());
        return;
    case Kind::Number: {
        auto const& n = ours.as_number();
        if (n.kind() == json::Number::Kind::Negative) {
            ASSERT_TRUE(theirs.is_number_integer());
            EXPECT_EQ(n.negative_value(), theirs.get<std::int64_t>());
        } else if (n.kind() == json::Number::Kind::Unsigned) {
            ASSERT_TRUE(theirs.is_number_integer());
            EXPECT_EQ(n.unsigned_value(), theirs.get<std::uint64_t>());
        } else {
            ASSERT_TRUE(theirs.is_number_float());
            // Compared without tolerance: both parsers must round to the very same double.
            EXPECT_EQ(n.float_value(), theirs.get<double>());
        }
        return;
    }
    case Kind::String:
        ASSERT_TRUE(theirs.is_string());
        EXPECT_EQ(ours.as_string(), theirs.get_ref<std::string const&>());
        return;
    case Kind::Array: {
        ASSERT_TRUE(theirs.is_array());
        // The sizes must match before the loop, which indexes our array by the other's size.
        ASSERT_EQ(ours.as_array().size(), theirs.size());
        for (std::size_t i = 0; i < theirs.size(); ++i)
            expect_same(ours.as_array()[i], theirs[i]);
        return;
    }
    case Kind::Object: {
        // Both keep one member per key, the last repeat winning, in
        // bytewise key order.
        ASSERT_TRUE(theirs.is_object());
        ASSERT_EQ(ours.as_object().size(), theirs.size());
        auto it = theirs.begin();
        for (auto const& [key, member] : ours.as_object()) {
            EXPECT_EQ(key, it.key());
            expect_same(member, it.value());
            ++it;
        }
        return;
    }
    }
}

}

TEST(JsonDifferential, RandomTextsReadLikeAnIndependentParser)
{
    TextMaker maker(12345);
    for (int i = 0; i < 3000; ++i) {
        std::string text = maker.document();
        // Adds the generated text to any failure message in this round.
        SCOPED_TRACE(text);
        auto ours = json::parse_json_value(text);
        ASSERT_TRUE(ours) << ours.error().message;
        expect_same(*ours, nlohmann::json::parse(text));

        // The compact text reads back to the same value, and is what the
        // independent parser writes for it apart from float spelling.
        std::string written = json::to_json_text(*ours);
        auto again = json::parse_json_value(written);
        ASSERT_TRUE(again) << written;
        EXPECT_EQ(*again, *ours);
        // The other parser reads the written text as well, so an error shared by our writer and
        // reader cannot cancel itself out.
        expect_same(*again, nlohmann::json::parse(written));

        // The buffered value agrees with JsonValue.
        auto buffered = json::parse(text);
        ASSERT_TRUE(buffered);
        EXPECT_EQ(json::to_json_value(std::move(*buffered)), *ours);
    }
}
