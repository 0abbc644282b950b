// What a timeline row takes from the rows above it, and the small texts of
// the timeline.

#include "views/chat/message_view.h"
#include "views/chat/timeline_rows.h"

#include "ui/rich/split_runs.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

// Gives only what the row rules look at. The mine flag keeps its default, so a test of own
// messages sets it afterwards.
app::TimelineMessage msg(std::string id, std::string sender, std::string day = "2026-12-20", bool call = false)
{
    app::TimelineMessage m;
    m.id = std::move(id);
    m.sender_id = std::move(sender);
    m.day_label = std::move(day);
    m.is_call = call;
    m.text = "hi";
    return m;
}

TEST(TimelineRows, GroupsDaySeparatorsMarkerAndMutedSenders)
{
    std::unordered_set<std::string> muted { "db-9" };
    app::Timeline t {
        msg("a", "db-2"), // 0 first: separator
        msg("b", "db-2"), // 1 continues
        msg("c", "db-2", "2026-12-21"), // 2 new day: new group
        msg("x", "db-9", "2026-12-21"), // 3 muted: hidden
        msg("d", "db-2", "2026-12-21"), // 4 continues over the hidden one
        msg("e", "db-2", "2026-12-21"), // 5 marker: breaks the group
        msg("k", "db-2", "2026-12-21", true), // 6 call row: never continues
        msg("f", "db-2", "2026-12-21"), // 7 after a call: starts again
        msg("g", "db-3", "2026-12-21"), // 8 another sender
        msg("h", "db-3", ""), // 9 no day label: no separator, continues
    };
    // The marker is named by message id, here row 5. The muted set is passed by address and must
    // outlive the rules.
    chat::RowRules rules { std::string("e"), &muted };
    struct Want {
        bool hidden, day, marker, continues;
    };
    // A hidden row shows nothing, and the rows after it are compared as if it were not there: row
    // 4 still continues row 2's group across the muted row 3. Row 5 has the same sender and day as
    // row 4, so only the marker makes it start a new group. Row 7 likewise starts again only
    // because row 6 is a call.
    std::vector<Want> const want = {
        { false, true, false, false },
        { false, false, false, true },
        { false, true, false, false },
        { true, false, false, false },
        { false, false, false, true },
        { false, false, true, false },
        { false, false, false, false },
        { false, false, false, false },
        { false, false, false, false },
        { false, false, false, true },
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        auto s = chat::row_shape(t, i, rules);
        EXPECT_EQ(s.hidden, want[i].hidden) << i;
        EXPECT_EQ(s.day_separator, want[i].day) << i;
        EXPECT_EQ(s.marker, want[i].marker) << i;
        EXPECT_EQ(s.continues_group, want[i].continues) << i;
    }
}

// A message whose date could not be read carries no day: the next message
// is compared with the last day a message named.
TEST(TimelineRows, AnUnreadableDateDoesNotStartTheDayAgain)
{
    app::Timeline t {
        msg("a", "db-2", "2026-12-20"),
        msg("b", "db-3", ""),
        msg("c", "db-2", "2026-12-20"),
        msg("d", "db-2", ""),
        msg("e", "db-2", "2026-12-21"),
    };
    chat::RowRules rules { std::nullopt, nullptr };
    // Row c is compared with a's day, past the empty label of b, and gets no separator. Row e does
    // get one, because its day differs from c's although d in between has none.
    std::vector<bool> const separator { true, false, false, false, true };
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(chat::row_shape(t, i, rules).day_separator, separator[i]) << t[i].id;
}

TEST(TimelineRows, OwnMessagesOfAMutedKeyStayShown)
{
    std::unordered_set<std::string> muted { "db-1" };
    auto m = msg("a", "db-1");
    m.mine = true;
    // The sender is in the muted set, so only the mine flag keeps the message visible.
    EXPECT_FALSE(chat::is_hidden(m, { std::nullopt, &muted }));
}

TEST(TimelineRows, DaySeparatorTexts)
{
    // Today is passed in, which keeps the expected texts independent of the clock.
    year_month_day today { year { 2026 }, month { 12 }, day { 26 } };
    struct Case {
        char const* label;
        char const* shown;
    };
    // Labels that are not a real date in the full form come back unchanged: February 30 does not
    // exist, "yesterday" is no date, and "2026-1-05" lacks the two-digit month.
    std::vector<Case> const cases = {
        { "2026-12-26", "Today" },
        { "2026-12-25", "Yesterday" },
        { "2026-12-27", "Dec 27, 2026" }, // clock skew: not "Today"
        { "2025-01-03", "Jan 3, 2025" },
        { "2026-02-30", "2026-02-30" },
        { "yesterday", "yesterday" },
        { "2026-1-05", "2026-1-05" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(chat::day_separator_text(c.label, today), c.shown) << c.label;
}

TEST(TimelineRows, CallRowLabels)
{
    struct Case {
        char const* text;
        char const* label;
        bool failed;
    };
    // Letter case is ignored when the kind of call is recognised, and the duration is carried over
    // as it stands. Missed and declined calls count as failed. A text of no known kind is returned
    // unchanged and is not a failure.
    std::vector<Case> const cases = {
        { "Call \xC2\xB7 3:12", "Voice call \xC2\xB7 3:12", false },
        { "call \xC2\xB7 0:05", "Voice call \xC2\xB7 0:05", false },
        { "MISSED CALL", "Missed call", true },
        { "declined call", "Declined call", true },
        { "something else", "something else", false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(chat::call_row_label(c.text), c.label) << c.text;
        EXPECT_EQ(chat::is_failed_call(c.text), c.failed) << c.text;
    }
}

TEST(TimelineRows, MentionNamesLongestFirstWithoutBlanksOrRepeats)
{
    auto names = chat::mention_names({ "Bo", "  ", "Alice", "Alice", "Zoë", "Bob", "" });
    // Bob comes before Bo, so a search that tries the names in order meets the longer one first.
    // The empty name and the one made of spaces are gone, and Alice appears once.
    EXPECT_EQ(names, (std::vector<std::string> { "Alice", "Zoë", "Bob", "Bo" }));
}

TEST(MessageText, LargeEmojiOnlyForOneToThreeEmojiAndSpaces)
{
    struct Case {
        char const* text;
        std::size_t count;
    };
    // Zero means normal text size. Spaces between emoji are not counted, four emoji are already
    // too many rather than capped at three, and any word or link beside them turns the large size
    // off. Spaces alone contain no emoji and also give 0.
    std::vector<Case> const cases = {
        { "\xF0\x9F\x98\x80", 1 },
        { "\xF0\x9F\x98\x80 \xF0\x9F\x98\x80  \xF0\x9F\x98\x80", 3 },
        { "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 0 },
        { "\xF0\x9F\x98\x80 ok", 0 },
        { "   ", 0 },
        { "\xF0\x9F\x98\x80 https://example.test", 0 },
    };
    for (auto const& c : cases) {
        std::vector<std::string> names;
        EXPECT_EQ(chat::large_emoji_count(rich::split_runs(c.text, names, "Alice")), c.count) << c.text;
    }
}

TEST(MessageText, OnlyTheFirstOfAGroupHasTheSharpCornerOnItsSide)
{
    // The small radius of 4 is the second value for an own bubble and the first for someone
    // else's. A bubble that continues a group has 16 at all corners, whoever sent it.
    EXPECT_EQ(chat::bubble_radii(true, chat::GroupPlace::Starts), (ui::CornerRadii { 16, 4, 16, 16 }));
    EXPECT_EQ(chat::bubble_radii(false, chat::GroupPlace::Starts), (ui::CornerRadii { 4, 16, 16, 16 }));
    EXPECT_EQ(chat::bubble_radii(true, chat::GroupPlace::Continues), ui::CornerRadii::same(16));
}

}
