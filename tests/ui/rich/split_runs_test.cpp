/*
 * Checks how a message is cut into runs of text, links, mentions and emoji, and how code points
 * are matched to an entry of the emoji table. Most cases sit in one table of inputs and expected
 * runs, and each input is also rebuilt from its runs to show that no byte was lost or changed. The
 * remaining tests cover splitting for emoji alone, the order and content of the code table, and
 * the lookup itself.
 */
#include "ui/rich/emoji_codes.h"
#include "ui/rich/split_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using rich::Run;
using rich::Runs;

Run text(std::string t) { return { Run::Text { std::move(t) } }; }
Run link(std::string u) { return { Run::Link { std::move(u) } }; }
Run mention(std::string n, bool me = false) { return { Run::Mention { std::move(n), me } }; }
// The text keeps the message's own bytes, while the code names the table entry: a thumbs up with a
// skin tone keeps both code points but has the code 1f44d.
Run emoji(std::string t, std::string_view code) { return { Run::Emoji { std::move(t), code } }; }

// For this to match the input, run_text has to give back the source form of a run, such as "@Ann"
// with its at sign for the mention "Ann".
std::string joined(Runs const& runs)
{
    std::string out;
    for (auto const& run : runs)
        out += rich::run_text(run);
    return out;
}

struct Case {
    char const* label;
    std::string input;
    // The order matters. For "@Anna!" the name "Ann" comes first but is passed over, because a
    // letter follows it, and "Anna" matches; for "@Ann Lee" the name "Ann" ends at a space and
    // wins before "Ann Lee" is tried.
    std::vector<std::string> names;
    Runs expected;
};

std::vector<Case> cases()
{
    std::vector<std::string> ann_anna { "Ann", "Anna" };
    std::vector<std::string> ann_lee { "Ann", "Ann Lee" };
    return {
        { "empty text gives no runs", "", {}, {} },
        { "plain text is one run", "hello there", {}, { text("hello there") } },
        { "link in a sentence", "see https://a.io/x now", {}, { text("see "), link("https://a.io/x"), text(" now") } },
        { "closing parenthesis and full stop trail the link", "(at https://a.io/wiki/X_(y)).", {},
            { text("(at "), link("https://a.io/wiki/X_(y"), text(")).") } },
        { "every trailing punctuation mark is trimmed", "http://a.b]),.!;?:", {}, { link("http://a.b"), text("]),.!;?:") } },
        { "bare http scheme stays text", "http://", {}, { text("http://") } },
        { "bare https scheme stays text", "go https:// now", {}, { text("go "), text("https://"), text(" now") } },
        { "one character after http is a link", "http://x", {}, { link("http://x") } },
        { "scheme with only punctuation after it stays text", "https://...", {}, { text("https://...") } },
        { "angle brackets keep the closing bracket", "<https://a.io>", {}, { text("<"), link("https://a.io>") } },
        { "unicode white space ends a link", "https://a.io\u00a0b", {}, { link("https://a.io"), text("\u00a0b") } },
        { "the earlier scheme wins", "http://a.b https://c.d", {}, { link("http://a.b"), text(" "), link("https://c.d") } },
        { "first name in list order that ends at a word edge", "hi @Anna!", ann_anna, { text("hi "), mention("Anna"), text("!") } },
        { "first name wins over the longer one", "@Ann Lee", ann_lee, { mention("Ann"), text(" Lee") } },
        { "name followed by underscore is no mention", "@Ann_x", ann_anna, { text("@Ann_x") } },
        { "name followed by a non-ASCII letter is no mention", "@Ann\u00e9", ann_anna, { text("@Ann\u00e9") } },
        { "at sign inside a word stays one text run", "mail me@host.org ok", ann_anna, { text("mail me@host.org ok") } },
        { "unknown mention stays text", "@Bob hi", ann_anna, { text("@Bob hi") } },
        { "names match case-sensitively", "@ann", ann_anna, { text("@ann") } },
        { "empty names never match", "@ x", { "" }, { text("@ x") } },
        { "trailing at sign", "hey @", ann_anna, { text("hey @") } },
        { "own name is marked", "@Me and @Ann", { "Ann", "Me" }, { mention("Me", true), text(" and "), mention("Ann") } },
        { "mention right after a link", "https://a.io @Ann", ann_anna, { link("https://a.io"), text(" "), mention("Ann") } },
        { "keycap with variation selector", "\x31\uFE0F\u20E3", {}, { emoji("\x31\uFE0F\u20E3", "31-20e3") } },
        { "digit alone is text", "1 2", {}, { text("1 2") } },
        { "skin tone falls back to the default picture", "\U0001F44D\U0001F3FD", {}, { emoji("\U0001F44D\U0001F3FD", "1f44d") } },
        { "heart with variation selector", "I \u2764\uFE0F u", {}, { text("I "), emoji("\u2764\uFE0F", "2764"), text(" u") } },
        { "joined five-part sequence is one emoji", "\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468", {},
            { emoji("\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468", "1f469-200d-2764-200d-1f468") } },
        { "joined three-part sequence with a skin tone is one emoji", "\U0001F469\U0001F3FD\u200D\u2695\uFE0F!", {},
            { emoji("\U0001F469\U0001F3FD\u200D\u2695\uFE0F", "1f469-200d-2695"), text("!") } },
        { "flag joined with a sign is one emoji", "\U0001F3F3\uFE0F\u200D\u26A7\uFE0F", {},
            { emoji("\U0001F3F3\uFE0F\u200D\u26A7\uFE0F", "1f3f3-200d-26a7") } },
        { "emoji followed by CJK text is found by shortening", "\U0001F600\u4E2D\u6587", {},
            { emoji("\U0001F600", "1f600"), text("\u4E2D\u6587") } },
        { "dangling joiner is left as text", "\U0001F600\u200D", {}, { emoji("\U0001F600", "1f600"), text("\u200D") } },
        { "copyright sign", "\u00a9 2026", {}, { emoji("\u00a9", "a9"), text(" 2026") } },
        { "unknown symbol above the emoji range stays text", "\u2190", {}, { text("\u2190") } },
        { "lone skin tone is text", "\U0001F3FD", {}, { text("\U0001F3FD") } },
        { "invalid UTF-8 is kept byte for byte", "a\xff\xc3(b\xe2\x9d", {}, { text("a\xff\xc3(b\xe2\x9d") } },
        { "truncated emoji at the end stays text", "x\xf0\x9f\x98", {}, { text("x\xf0\x9f\x98") } },
    };
}

TEST(SplitRuns, Table)
{
    for (auto const& c : cases()) {
        SCOPED_TRACE(c.label);
        // The own name is "Me" for the whole table, but only the case that lists it among the
        // names expects a marked mention.
        auto runs = rich::split_runs(c.input, c.names, "Me");
        EXPECT_EQ(runs, c.expected);
        // Joining the runs must always give the message back.
        EXPECT_EQ(joined(runs), c.input);
    }
}

TEST(SplitRuns, EmojiAloneLeavesLinksAndMentionsAsText)
{
    Runs runs;
    rich::split_emoji("@Ann https://a.io \U0001F600", runs);
    // Through split_runs the same name and address could become a mention and a link; here
    // everything before the emoji stays one text run.
    Runs expected { text("@Ann https://a.io "), emoji("\U0001F600", "1f600") };
    EXPECT_EQ(runs, expected);
}

TEST(EmojiCodes, TableIsSortedAndClean)
{
    // Binary search over the table depends on this order.
    EXPECT_TRUE(std::is_sorted(rich::EMOJI_CODES.begin(), rich::EMOJI_CODES.end()));
    // is_sorted accepts equal neighbours, so duplicates need a check of their own; looking at
    // neighbours is enough because equal codes are adjacent in a sorted table.
    EXPECT_EQ(std::adjacent_find(rich::EMOJI_CODES.begin(), rich::EMOJI_CODES.end()), rich::EMOJI_CODES.end());
    for (auto code : rich::EMOJI_CODES) {
        SCOPED_TRACE(code);
        // Codes are stored without variation selectors and skin tones, so a sequence must lose
        // them before it can match an entry.
        EXPECT_EQ(code.find("fe0f"), std::string_view::npos);
        for (auto tone : { "1f3fb", "1f3fc", "1f3fd", "1f3fe", "1f3ff" })
            EXPECT_EQ(code.find(tone), std::string_view::npos);
    }
    // The order is that of the strings and not of the numbers: "1f004" comes before "ae" because
    // '1' sorts before 'a', although its value is larger.
    EXPECT_EQ(rich::EMOJI_CODES.front(), "1f004");
    EXPECT_EQ(rich::EMOJI_CODES.back(), "ae");
}

TEST(EmojiCodes, Lookup)
{
    // A skin tone or variation selector is ignored next to an emoji but has no code when it stands
    // alone. The keycap is found without a selector too: '#' is 23 in hexadecimal, which gives
    // "23-20e3". Two emoji without a joiner are not one sequence and give nullopt, even though
    // each has a code.
    struct {
        std::u32string points;
        std::optional<std::string_view> code;
    } const table[] = {
        { U"\U0001F44D", "1f44d" },
        { U"\U0001F44D\U0001F3FF", "1f44d" },
        { U"\u2764\uFE0F", "2764" },
        { U"#\u20E3", "23-20e3" },
        { U"\U0001F3FB", std::nullopt },
        { U"\uFE0F", std::nullopt },
        { U"", std::nullopt },
        { U"a", std::nullopt },
        { U"\U0001F44D\U0001F44D", std::nullopt },
    };
    for (auto const& row : table)
        EXPECT_EQ(rich::emoji_code(row.points), row.code);
}

}
