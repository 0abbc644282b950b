/*
 * Checks byte-wise text helpers against expected results. The rows sit at the edges where a
 * shortcut would go wrong: bytes beside the letter ranges, UTF-8 sequences, empty text and control
 * bytes. The tests share no state, so a new table case is just another row.
 */
#include "util/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(Ascii, LowersOnlyAsciiLetters)
{
    // The bytes next to each letter range, and bytes of a UTF-8 sequence
    // whose lower bits look like letters, stay as they are.
    struct Case {
        std::string text;
        // Must be as long as `text`, because the loop below reads both at the same index.
        std::string lowered;
    };
    Case const cases[] = {
        { "", "" },
        { "HTTPS://Example.ORG", "https://example.org" },
        { "@AZ[`az{", "@az[`az{" },
        { "\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89" },
        { "Text/HTML; Charset=UTF-8", "text/html; charset=utf-8" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(util::ascii_lowered(c.text), c.lowered) << c.text;
        for (std::size_t i = 0; i < c.text.size(); ++i)
            EXPECT_EQ(util::ascii_lower(c.text[i]), c.lowered[i]) << c.text << " at " << i;
    }
}

TEST(Ascii, ReadsHexDigitsOfEitherCase)
{
    // Tries each byte value, also those from 128 up, which are negative where char is signed. The
    // counter is an int, as an unsigned char would wrap at 255 and never end the loop.
    for (int byte = 0; byte < 256; ++byte) {
        char c = static_cast<char>(byte);
        // Stays -1 for a byte in none of the three lists; 'F' is at index 5 of the last and gives
        // 15.
        int expected = -1;
        if (std::string_view("0123456789").find(c) != std::string_view::npos)
            expected = byte - '0';
        else if (auto at = std::string_view("abcdef").find(c); at != std::string_view::npos)
            expected = 10 + static_cast<int>(at);
        else if (auto at = std::string_view("ABCDEF").find(c); at != std::string_view::npos)
            expected = 10 + static_cast<int>(at);
        EXPECT_EQ(util::hex_digit_value(c), expected) << byte;
    }
}

TEST(Ascii, ComparesWithoutCaseByteForByte)
{
    // Only ASCII letters fold: a UTF-8 letter and its capital differ, and
    // so do bytes next to the letter ranges.
    struct Case {
        std::string_view text;
        std::string_view other;
        bool equal;
        // Whether `text` begins with `other`, in that direction alone, while equality is checked
        // both ways. An empty `other` is a prefix of every text.
        bool starts;
    };
    Case const cases[] = {
        { "", "", true, true },
        { "Host", "host", true, true },
        { "HOST", "hOsT", true, true },
        { "Hosts", "host", false, true },
        { "Hos", "host", false, false },
        { "", "h", false, false },
        { "Host", "", false, true },
        { "HTTPS://example.org", "https://", false, true },
        { "@", "`", false, false },
        { "[", "{", false, false },
        { "\xC3\x89", "\xC3\xA9", false, false },
        { "WARN", "warn", true, true },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(util::equals_ignoring_ascii_case(c.text, c.other), c.equal) << c.text << " / " << c.other;
        EXPECT_EQ(util::equals_ignoring_ascii_case(c.other, c.text), c.equal) << c.other << " / " << c.text;
        EXPECT_EQ(util::starts_with_ignoring_ascii_case(c.text, c.other), c.starts) << c.text << " / " << c.other;
    }
}

TEST(Ascii, TrimsOnlySpacesAndTabs)
{
    using namespace std::string_view_literals;
    struct Case {
        // A view with its own length can carry a zero byte: with the sv suffix " \0 " is three
        // characters, where a plain literal would end at the zero.
        std::string_view text;
        std::string_view trimmed;
    };
    Case const cases[] = {
        { "", "" },
        { " \t \t", "" },
        { "\t key = value \t", "key = value" },
        { "inner  blanks", "inner  blanks" },
        // Line breaks, other control bytes and the UTF-8 no-break space are
        // not blanks here.
        { "\r\nvalue\r\n", "\r\nvalue\r\n" },
        { " \v\f ", "\v\f" },
        { "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0" },
        { " \0 "sv, "\0"sv },
    };
    for (auto const& c : cases)
        EXPECT_EQ(util::trim_blanks(c.text), c.trimmed) << testing::PrintToString(std::string(c.text));
}

}
