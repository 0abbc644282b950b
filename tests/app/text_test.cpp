/*
 * Checks the UTF-8 text helpers by comparing whole result strings, written as byte escapes so that
 * the expected encoding is explicit. Case mapping may change a string's length, and the search
 * expects a needle that is already lower case. An invalid byte is passed through, is not blank and
 * counts as one scalar.
 */
#include "app/text.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(Text, FullLowerCase)
{
    struct Case {
        char const* text;
        char const* lower;
    };
    // A literal is split where a hex escape is followed by a letter that is also a hex digit:
    // unsplit, "\xFFB" would be read as one oversized escape.
    Case const cases[] = {
        { "ABC xyz", "abc xyz" },
        { "\xC3\x89LAN", "\xC3\xA9lan" },                 // ÉLAN
        { "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x82" }, // ΣΟΦΟΣ, final sigma
        { "\xC4\xB0", "i\xCC\x87" },                      // İ becomes two scalars
        { "a\xFF" "B", "a\xFF" "b" },                     // an invalid byte is kept
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(lower_case(c.text), c.lower) << c.text;
}

TEST(Text, FullUpperCase)
{
    struct Case {
        char const* text;
        char const* upper;
    };
    Case const cases[] = {
        { "news.example", "NEWS.EXAMPLE" },
        { "stra\xC3\x9F" "e", "STRASSE" },                // ß becomes two letters
        { "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89" },      // été
        { "a\xFF" "b", "A\xFF" "B" },
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(upper_case(c.text), c.upper) << c.text;
}

TEST(Text, ContainsTheLowerCasedNeedle)
{
    struct Case {
        char const* text;
        char const* lowered;
        bool found;
    };
    Case const cases[] = {
        { "Annabel", "ann", true },
        { "ANNABEL", "nab", true },
        { "Annabel", "Ann", false },      // the needle is already lower case
        { "Bob", "", true },
        { "", "a", false },
        { "\xC3\x89lan Vital", "\xC3\xA9lan", true }, // É found as é
        { "\xC3\x89lan", "elan", false },
        { "ab", "abc", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(contains_lower_cased(c.text, c.lowered), c.found) << c.text << " / " << c.lowered;
}

TEST(Text, WhiteSpaceIsUnicodeWhiteSpace)
{
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank(" \t\r\n\xC2\xA0\xE2\x80\x83\xE3\x80\x80"));
    EXPECT_FALSE(is_blank(" a "));
    // A zero-width space is not white space.
    EXPECT_FALSE(is_blank("\xE2\x80\x8B"));
    EXPECT_FALSE(is_blank("\xFF"));

    // The no-break space takes two bytes, C2 A0, and must go as a unit, together with the plain
    // space before it.
    EXPECT_EQ(trim("  a b \xC2\xA0"), "a b");
    EXPECT_EQ(trim("\xE3\x80\x80x"), "x");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim("\xFF "), "\xFF");
    EXPECT_EQ(trim("a\xC3\xA9"), "a\xC3\xA9");
}

TEST(Text, ScalarCount)
{
    EXPECT_EQ(scalar_count(""), 0u);
    EXPECT_EQ(scalar_count("ab"), 2u);
    // Six bytes, two scalars: é takes two bytes and the emoji four.
    EXPECT_EQ(scalar_count("\xC3\xA9\xF0\x9F\x98\x80"), 2u);
    EXPECT_EQ(scalar_count("a\xFF"), 2u);
}

}
}
