/*
 * Pins down how UTF-8 is read, checked, repaired and written, with tables of byte strings whose
 * faults sit at the edges of the encoding. The single-sequence reader comes first, then the
 * whole-text check and replacement, whose results follow from the same division into invalid
 * parts. The encoder's bytes are fed back to the reader, so the two have to agree.
 */
#include "util/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;
using util::Utf8Fault;

// U+FFFD, the replacement character, in its three UTF-8 bytes.
std::string const replacement = "\xEF\xBF\xBD";

TEST(Utf8, ReadsOneSequenceAndNamesItsFault)
{
    struct Case {
        std::string bytes;
        // For a fault this is the size of the invalid part: in E2 82 ( the first two bytes belong
        // together and the bracket is left for the next read. Of these rows only the empty one has
        // length 0.
        std::size_t length;
        Utf8Fault fault;
        char32_t code_point;
    };
    // C3 A9 is decoded as 0x03 shifted left by six, or'ed with 0x29, which gives 0xE9.
    Case const cases[] = {
        { "A rest", 1, Utf8Fault::None, U'A' },
        { "\0"s, 1, Utf8Fault::None, 0 },
        { "\xC2\x80", 2, Utf8Fault::None, 0x80 },
        { "\xC3\xA9!", 2, Utf8Fault::None, 0xE9 },
        { "\xE0\xA0\x80", 3, Utf8Fault::None, 0x800 },
        { "\xED\x9F\xBF", 3, Utf8Fault::None, 0xD7FF },
        { "\xEF\xBF\xBF", 3, Utf8Fault::None, 0xFFFF },
        { "\xF0\x90\x80\x80", 4, Utf8Fault::None, 0x10000 },
        { "\xF4\x8F\xBF\xBF", 4, Utf8Fault::None, 0x10FFFF },
        // Bytes that never start a sequence: continuations, the leads of
        // overlong two-byte forms, and leads beyond U+10FFFF.
        { "\x80", 1, Utf8Fault::BadLead, 0 },
        { "\xBF\x80", 1, Utf8Fault::BadLead, 0 },
        { "\xC0\xAF", 1, Utf8Fault::BadLead, 0 },
        { "\xC1\xBF", 1, Utf8Fault::BadLead, 0 },
        { "\xF5\x80\x80\x80", 1, Utf8Fault::BadLead, 0 },
        { "\xFF", 1, Utf8Fault::BadLead, 0 },
        // Overlong, surrogate and too-large forms fail on the second byte.
        { "\xE0\x9F\xBF", 1, Utf8Fault::BadContinuation, 0 },
        { "\xED\xA0\x80", 1, Utf8Fault::BadContinuation, 0 },
        { "\xF0\x8F\xBF\xBF", 1, Utf8Fault::BadContinuation, 0 },
        { "\xF4\x90\x80\x80", 1, Utf8Fault::BadContinuation, 0 },
        // A later byte that is no continuation ends the invalid part before it.
        { "\xC3(", 1, Utf8Fault::BadContinuation, 0 },
        { "\xE2\x82(", 2, Utf8Fault::BadContinuation, 0 },
        { "\xF0\x9F\x98\xC3", 3, Utf8Fault::BadContinuation, 0 },
        // The bytes end inside a sequence that was fine so far.
        { "", 0, Utf8Fault::Truncated, 0 },
        { "\xC3", 1, Utf8Fault::Truncated, 0 },
        { "\xE2\x82", 2, Utf8Fault::Truncated, 0 },
        { "\xF0\x9F\x98", 3, Utf8Fault::Truncated, 0 },
    };
    for (auto const& c : cases) {
        auto sequence = util::read_utf8_sequence(c.bytes);
        EXPECT_EQ(sequence.length, c.length) << testing::PrintToString(c.bytes);
        EXPECT_EQ(sequence.fault, c.fault) << testing::PrintToString(c.bytes);
        // The 0 in the faulty rows is only a filler; no code point is expected from them.
        if (c.fault == Utf8Fault::None)
            EXPECT_EQ(sequence.code_point, c.code_point) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, ChecksAndReplacesMaximalInvalidSubsequences)
{
    auto const r = replacement;
    struct Case {
        std::string bytes;
        std::string lossy;
    };
    // E0 80 AF gives three replacements because 80 cannot follow E0: E0 is one invalid part, then
    // 80 and AF are stray bytes. Literals such as "\x80" "A" are split because a hex escape would
    // take the A as another digit.
    Case const cases[] = {
        { "", "" },
        { "plain ASCII", "plain ASCII" },
        { "nul \0 inside"s, "nul \0 inside"s },
        { "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80" },
        { "\xC0\xAF", r + r },
        { "\xE0\x80\xAF", r + r + r },
        { "\xED\xA0\x80", r + r + r },
        { "\xF4\x90\x80\x80", r + r + r + r },
        { "end \xE1\x80", "end " + r },
        { "\xE1\x80" "A", r + "A" },
        { "\xF0\x9F\x98x", r + "x" },
        // Each truncated or broken sequence is one replacement, each stray
        // byte another.
        { "a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d", "a" + r + r + r + "b" + r + "c" + r + r + "d" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(util::utf8_lossy(c.bytes), c.lossy) << testing::PrintToString(c.bytes);
        // Text is valid exactly when the replacement leaves it unchanged, so the table needs no
        // column for validity.
        EXPECT_EQ(util::is_valid_utf8(c.bytes), c.lossy == c.bytes) << testing::PrintToString(c.bytes);
        EXPECT_TRUE(util::is_valid_utf8(util::utf8_lossy(c.bytes))) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, EncodesEveryLengthAtItsEdges)
{
    struct Case {
        char32_t code_point;
        std::string bytes;
    };
    // The rows pair the last code point of one length with the first of the next: 0x7F and 0x80,
    // 0x7FF and 0x800, 0xFFFF and 0x10000.
    Case const cases[] = {
        { 0x00, "\0"s },
        { 0x7F, "\x7F" },
        { 0x80, "\xC2\x80" },
        { 0x7FF, "\xDF\xBF" },
        { 0x800, "\xE0\xA0\x80" },
        { 0xFFFD, replacement },
        { 0xFFFF, "\xEF\xBF\xBF" },
        { 0x10000, "\xF0\x90\x80\x80" },
        { 0x10FFFF, "\xF4\x8F\xBF\xBF" },
    };
    for (auto const& c : cases) {
        // Starting with a character shows that the bytes are appended and do not overwrite the
        // text.
        std::string out = "x";
        util::append_utf8(out, c.code_point);
        // The cast prints a number; C++20 deletes the stream operator for char32_t.
        EXPECT_EQ(out, "x" + c.bytes) << static_cast<std::uint32_t>(c.code_point);
        auto back = util::read_utf8_sequence(c.bytes);
        EXPECT_EQ(back.fault, Utf8Fault::None);
        EXPECT_EQ(back.code_point, c.code_point);
    }
}

}
