/*
 * Checks how stored chat entries become timeline messages, how history pages are merged into a
 * timeline, and how messages turn into previews and rows. Builders are fed a filled record plus
 * the reader's own key, which decides whether a message is the reader's. Day and time labels are
 * in local time, so tests that check them fix the time zone first. Merge tests reduce a timeline
 * to short strings, so one comparison shows both the order and which copy of a message survived.
 */
#include "app/timeline.h"

#include "helpers.h"

#include <gtest/gtest.h>

namespace app {
namespace {

using testing::ScopedTimeZone;

// Fills nearly every field with a distinct value, so a field that is dropped or mixed up shows in
// the take-over test. The sender is db-7: passing that key as the reader makes the message "mine",
// while db-1 does not.
records::ChatEntry room_entry(std::string msg_type, std::optional<std::int32_t> task_list_id = std::nullopt)
{
    records::ChatEntry entry;
    entry.id = "m1";
    entry.ts = "2026-03-04T05:06:07+00:00";
    entry.sender_id = "db-7";
    entry.sender_name = "Ada";
    entry.sender_role = "admin";
    entry.message = "hello";
    entry.msg_type = std::move(msg_type);
    entry.task_list_id = task_list_id;
    entry.files = { records::FileRef { 3, "a.png", "image/png", 10, {}, {} } };
    entry.reactions = { records::Reaction { "+1", { "db-1" } } };
    entry.edited = true;
    return entry;
}

TEST(TimelineBuilders, RoomEntryKindsAreExactAndCaseSensitive)
{
    struct Case {
        char const* msg_type;
        std::optional<std::int32_t> task_list_id;
        bool is_call;
        std::optional<std::int32_t> expected_task_list;
    };
    // The type must match exactly: a capital letter or a trailing space turns "call" into an
    // ordinary message. The list id is kept for "tasks" alone, and "tasks" without an id is
    // accepted and announces no list.
    Case const cases[] = {
        { "call", {}, true, {} },
        { "Call", {}, false, {} },
        { "call ", {}, false, {} },
        { "", {}, false, {} },
        { "tasks", 9, false, 9 },
        { "tasks", {}, false, {} },
        // A task list id on any other type is not kept.
        { "text", 9, false, {} },
        { "call", 9, true, {} },
    };
    for (auto const& c : cases) {
        auto message = chat_message_from_room_entry(room_entry(c.msg_type, c.task_list_id), "db-1");
        EXPECT_EQ(message.is_call, c.is_call) << c.msg_type;
        EXPECT_EQ(message.task_list_id, c.expected_task_list) << c.msg_type;
    }
}

TEST(TimelineBuilders, RoomEntryFieldsAreTakenOver)
{
    // Must be set before the message is built, because the labels are computed then; in another
    // zone 05:06 would not match.
    ScopedTimeZone zone("UTC0");
    auto message = chat_message_from_room_entry(room_entry("text"), "db-7");
    EXPECT_EQ(message.id, "m1");
    EXPECT_EQ(message.sender_id, "db-7");
    EXPECT_EQ(message.sender_name, "Ada");
    EXPECT_EQ(message.sender_role, "admin");
    EXPECT_EQ(message.text, "hello");
    EXPECT_EQ(message.ts, "2026-03-04T05:06:07+00:00");
    EXPECT_EQ(message.day_label, "2026-03-04");
    EXPECT_EQ(message.time_label, "05:06");
    ASSERT_EQ(message.files.size(), 1u);
    EXPECT_EQ(message.files[0].filename, "a.png");
    ASSERT_EQ(message.reactions.size(), 1u);
    EXPECT_TRUE(message.edited);
    EXPECT_FALSE(message.deleted);
    EXPECT_TRUE(message.mine);
}

TEST(TimelineBuilders, PrivateEntryMineComparesKeysByteForByte)
{
    records::PmEntry entry;
    entry.id = "p1";
    entry.ts = "2026-01-01T00:00:00Z";
    entry.sender_id = "db-5";
    entry.recipient_id = "db-6";
    entry.sender_name = "Bo";
    entry.message = "hi";
    entry.msg_type = "tasks";

    auto mine = chat_message_from_private_entry(entry, "db-5");
    EXPECT_TRUE(mine.mine);
    // A private "tasks" type announces no list.
    EXPECT_EQ(mine.task_list_id, std::nullopt);
    EXPECT_FALSE(mine.is_call);

    // Differs from the reader's key by one capital letter, which is enough to make it someone
    // else's message.
    entry.sender_id = "Guest";
    EXPECT_FALSE(chat_message_from_private_entry(entry, "guest").mine);

    entry.msg_type = "call";
    EXPECT_TRUE(chat_message_from_private_entry(entry, "x").is_call);
}

TEST(TimelineBuilders, PartsAreStampedWithTheGivenTime)
{
    // In POSIX zone notation the sign is reversed, so JST-9 lies nine hours ahead of UTC. 23:59 on
    // 31 December becomes 08:59 on 1 January in the labels, while ts stays in UTC.
    ScopedTimeZone zone("JST-9");
    auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'767'225'540)); // 2025-12-31T23:59:00Z
    auto message = chat_message_from_parts("d-1-1", "db-1", "Me", "", "text", {}, std::nullopt, true, now);
    EXPECT_EQ(message.ts, "2025-12-31T23:59:00+00:00");
    EXPECT_EQ(message.day_label, "2026-01-01");
    EXPECT_EQ(message.time_label, "08:59");
    EXPECT_TRUE(message.mine);
    EXPECT_TRUE(message.reactions.empty());
    EXPECT_FALSE(message.edited || message.deleted || message.is_call);
}

TEST(TimeTexts, MessageTimeLabels)
{
    ScopedTimeZone zone("JST-9");
    struct Case {
        char const* ts;
        char const* day;
        char const* time;
    };
    // The offset is applied first, then the local zone: 10:00 at -05:30 is 15:30 UTC, which is
    // 00:30 the next day at +9. Lower-case t and z and a space as separator are accepted. A
    // missing offset, an impossible date, hour 24, trailing text or a dot without digits gives two
    // empty labels, not a partial result.
    Case const cases[] = {
        // Shortly before midnight UTC is already the next day east of UTC.
        { "2026-02-28T23:30:00Z", "2026-03-01", "08:30" },
        { "2026-02-28t23:30:00z", "2026-03-01", "08:30" },
        { "2026-02-28 23:30:00+00:00", "2026-03-01", "08:30" },
        { "2026-02-28T10:00:00.123456-05:30", "2026-03-01", "00:30" },
        { "2024-02-29T00:00:00+09:00", "2024-02-29", "00:00" },
        { "", "", "" },
        { "yesterday", "", "" },
        { "2026-02-28", "", "" },
        { "2026-02-28T23:30:00", "", "" },
        { "2026-02-30T10:00:00Z", "", "" },
        { "2026-02-28T24:00:00Z", "", "" },
        { "2026-02-28T10:00:00Z trailing", "", "" },
        { "2026-02-28T10:00:00.Z", "", "" },
    };
    for (auto const& c : cases) {
        auto labels = format_message_time(c.ts);
        EXPECT_EQ(labels.day, c.day) << c.ts;
        EXPECT_EQ(labels.time, c.time) << c.ts;
    }
}

TEST(TimeTexts, NowIsUtcWithTheFewestFractionDigits)
{
    using namespace std::chrono;
    auto base = system_clock::time_point(seconds(1'767'225'600));
    struct Case {
        nanoseconds fraction;
        char const* text;
    };
    // Fraction digits come in groups of three: none, three, six or nine. So 120 ms is written .120
    // and not .12, and 5 ns needs all nine digits.
    Case const cases[] = {
        { nanoseconds(0), "2026-01-01T00:00:00+00:00" },
        { milliseconds(120), "2026-01-01T00:00:00.120+00:00" },
        { microseconds(123456), "2026-01-01T00:00:00.123456+00:00" },
        { nanoseconds(5), "2026-01-01T00:00:00.000000005+00:00" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(now_rfc3339(base + duration_cast<system_clock::duration>(c.fraction)), c.text);
}

// Leaves everything but id and text at its default, so two messages with the same id differ by
// their text alone.
TimelineMessage message(std::string id, std::string text = "")
{
    TimelineMessage m;
    m.id = std::move(id);
    m.text = std::move(text);
    return m;
}

// Writes a message as "id", or "id:text" when it has text. Kept messages are mostly built without
// text and page messages with "new", so "b:new" means the page's copy of b is in the timeline.
std::vector<std::string> ids_of(Timeline const& timeline)
{
    std::vector<std::string> ids;
    for (auto const& m : timeline)
        ids.push_back(m.id + (m.text.empty() ? "" : ":" + m.text));
    return ids;
}

Timeline timeline_of(std::initializer_list<char const*> ids, char const* text = "")
{
    Timeline t;
    for (auto id : ids)
        t.push_back(message(id, text));
    return t;
}

// With no id in common there is no anchor that says where the page belongs, so the page comes back
// to the caller and the kept timeline stays as it was. An empty timeline or an empty page counts
// as this case too.
TEST(MergeHistoryPage, WithoutSharedMessagesThePageIsHandedBack)
{
    struct Case {
        Timeline kept;
        Timeline page;
    };
    Case const cases[] = {
        { {}, timeline_of({ "a" }) },
        { timeline_of({ "a" }), {} },
        { timeline_of({ "a", "b" }), timeline_of({ "c", "d" }) },
    };
    for (auto const& c : cases) {
        // A working copy, because the merge changes its argument in place and the original is
        // needed for the comparison below.
        Timeline kept = c.kept;
        auto handed_back = merge_history_page(kept, c.page);
        ASSERT_TRUE(handed_back.has_value());
        EXPECT_EQ(*handed_back, c.page);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(MergeHistoryPage, KeepsTheTimelineOldestFirst)
{
    struct Case {
        char const* name;
        Timeline kept;
        Timeline page;
        std::vector<std::string> expected;
    };
    // In the gap case the page is a, b, c and the kept timeline a, x, c. The new b goes directly
    // behind a, its predecessor in the page, so x, which the page does not have, ends up between b
    // and c. Shared messages keep their place and take the page's content.
    Case const cases[] = {
        // Only the newest page message is shared: the older ones go before
        // it, not after the newest kept message.
        { "older before first shared", timeline_of({ "c", "live" }), timeline_of({ "a", "b", "c" }, "new"),
            { "a:new", "b:new", "c:new", "live" } },
        { "newer after the end", timeline_of({ "a", "b" }), timeline_of({ "b", "c", "d" }, "new"),
            { "a", "b:new", "c:new", "d:new" } },
        { "between two shared", timeline_of({ "a", "c", "e" }), timeline_of({ "a", "b", "c", "d", "e" }, "new"),
            { "a:new", "b:new", "c:new", "d:new", "e:new" } },
        { "gap with kept message in between", timeline_of({ "a", "x", "c" }), timeline_of({ "a", "b", "c" }, "new"),
            { "a:new", "b:new", "x", "c:new" } },
        { "everything shared", timeline_of({ "a", "b" }), timeline_of({ "a", "b" }, "new"), { "a:new", "b:new" } },
    };
    for (auto const& c : cases) {
        Timeline kept = c.kept;
        // An empty result means the page was merged, the opposite of the handed-back case.
        EXPECT_FALSE(merge_history_page(kept, c.page).has_value()) << c.name;
        EXPECT_EQ(ids_of(kept), c.expected) << c.name;
    }
}

TEST(MergeHistoryPage, ReplacesTheFirstKeptCopyOfAnId)
{
    // A duplicate id in the kept timeline is neither removed nor updated twice: the first a takes
    // the new text and the last one stays bare.
    Timeline kept = timeline_of({ "a", "b", "a" });
    Timeline page = timeline_of({ "a" }, "new");
    EXPECT_FALSE(merge_history_page(kept, page).has_value());
    EXPECT_EQ(ids_of(kept), (std::vector<std::string> { "a:new", "b", "a" }));
}

TEST(MergeHistoryPage, APageRepeatingAnIdLeavesTheLaterCopy)
{
    // Both page copies land on the one kept b, the second over the first, so the timeline still
    // has two messages.
    Timeline kept = timeline_of({ "a", "b" });
    Timeline page;
    page.push_back(message("b", "first"));
    page.push_back(message("b", "second"));
    EXPECT_FALSE(merge_history_page(kept, page).has_value());
    EXPECT_EQ(ids_of(kept), (std::vector<std::string> { "a", "b:second" }));
}

TEST(MessagePreview, TextOrFileNames)
{
    // The name is the one value the preview tests vary; the other fields are filler.
    auto file = [](char const* name) { return records::FileRef { 1, name, "x", 1, {}, {} }; };
    EXPECT_EQ(message_preview("  word  ", { file("a") }), "  word  ");
    // Blank text, here a tab and a no-break space among others, gives way to the file names joined
    // with a comma and a space. Text that is not blank is returned with its outer spaces, even
    // when files are attached. An empty file name still takes its place, which explains the
    // leading comma in the last case.
    EXPECT_EQ(message_preview(" \t\u00A0", { file("a.png"), file("b.pdf") }), "a.png, b.pdf");
    EXPECT_EQ(message_preview("", {}), "");
    EXPECT_EQ(message_preview("", { file(""), file("b") }), ", b");
}

TEST(MessageRows, PinnedBlankTextShowsAPaperclip)
{
    Timeline pins;
    pins.push_back(message("1", "  "));
    pins.push_back(message("2", "pinned"));
    pins[0].sender_name = "Ada";
    pins[0].time_label = "10:00";
    // The short rows replace blank text with the paperclip, written here as its four UTF-8 bytes.
    // The full rows add the time label and keep the two spaces as they are, so code that needs the
    // real text must use those.
    auto rows = message_rows(pins);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (MessageRow { "1", "Ada", "\xF0\x9F\x93\x8E" }));
    EXPECT_EQ(rows[1].text, "pinned");
    auto full = message_rows_full(pins);
    EXPECT_EQ(full[0], (MessageRowFull { "1", "Ada", "10:00", "  " }));
}

}
}
