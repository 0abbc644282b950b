#include "ui/core/text_edit/text_edit.h"
#include "ui/core/virtual_list.h"
#include "ui/testing/harness.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

using namespace ui;

namespace {

float const view_height = 600;
float const overscan = 100;

// A list of rows with keys and heights held by the test, drawn in a view
// 600 points high; it records where each row was drawn and how often.
struct Rows {
    struct Row {
        uint64_t key;
        float height;
        uint64_t version { 0 };
    };
    std::deque<Row> rows;
    testkit::Harness h { Vec2 { 400, view_height } };
    // Per frame.
    std::map<uint64_t, Rect> drawn;
    int shown { 0 };
    int measuring { 0 };
    VirtualListOutput out;
    // For the next frame only.
    std::optional<std::pair<uint64_t, std::optional<Align>>> scroll_to;
    std::optional<float> impose;
    bool stick { false };
    ShortContent short_content { ShortContent::AtStart };
    float estimate { 40 };
    std::function<void(Ui&, Row const&)> extra;

    static Id key_id(uint64_t key) { return Id::make("row", key); }

    void add_back(size_t n, float (*height)(uint64_t))
    {
        uint64_t next = rows.empty() ? 0 : rows.back().key + 1;
        for (size_t i = 0; i < n; ++i, ++next)
            rows.push_back({ next, height(next) });
    }
    // Keys below the first one, as older history arriving.
    void add_front(size_t n, float (*height)(uint64_t))
    {
        uint64_t next = rows.front().key + 1'000'000;
        for (size_t i = 0; i < n; ++i, ++next)
            rows.push_front({ next, height(next) });
    }
    size_t index_of(uint64_t key) const
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].key == key)
                return i;
        return rows.size();
    }

    void frame()
    {
        drawn.clear();
        shown = measuring = 0;
        h.frame([&](Ui& ui) {
            VirtualList list(Id::make("list"));
            list.estimated_row_height(estimate).overscan(overscan).stick_to_end(stick).short_content(short_content);
            if (scroll_to)
                list.scroll_to(key_id(scroll_to->first), scroll_to->second, 0);
            if (impose)
                list.scroll_offset(*impose);
            out = list.show(
                ui, rows.size(), [&](size_t i) { return RowId { key_id(rows[i].key), rows[i].version }; },
                [&](Ui& row, size_t i) {
                    if (row.ctx().is_measuring())
                        ++measuring;
                    else {
                        ++shown;
                        drawn[rows[i].key] = Rect::from_min_size(row.cursor(), { row.available_width(), rows[i].height });
                    }
                    row.allocate_space({ row.available_width(), rows[i].height });
                    if (extra)
                        extra(row, rows[i]);
                });
        });
        scroll_to.reset();
        impose.reset();
    }
};

float varying(uint64_t key) { return 20 + float((key * 37) % 80); }
float tall(uint64_t key) { return 90 + float(key % 7) * 10; }

}

TEST(VirtualList, OfAHundredThousandRowsOnlyThoseInViewAreDrawn)
{
    Rows list;
    list.add_back(100'000, varying);
    auto check = [&](char const* where) {
        SCOPED_TRACE(where);
        // Measured heights stand in for the estimates once the rows have
        // been seen: a second frame needs no measuring.
        list.frame();
        EXPECT_EQ(list.measuring, 0);
        EXPECT_EQ(list.shown, int(list.out.end_drawn - list.out.first_drawn));
        EXPECT_LT(list.shown, int((view_height + 2 * overscan) / 20) + 2);
        // The drawn rows follow each other without gaps and reach just past
        // the overscan on both sides.
        auto first = list.drawn.begin()->second;
        auto last = list.drawn.rbegin()->second;
        if (list.out.first_drawn > 0) {
            EXPECT_LE(first.min.y, -overscan);
            EXPECT_GT(first.max.y, -overscan);
        }
        if (list.out.end_drawn < list.rows.size()) {
            EXPECT_LT(last.min.y, view_height + overscan);
            EXPECT_GE(last.max.y, view_height + overscan);
        }
        float next = first.max.y;
        for (auto it = std::next(list.drawn.begin()); it != list.drawn.end(); ++it) {
            EXPECT_FLOAT_EQ(it->second.min.y, next) << "row " << it->first;
            next = it->second.max.y;
        }
    };
    list.frame();
    check("at the top");
    list.impose = 2'000'000;
    list.frame();
    check("in the middle");
    list.stick = true;
    list.frame();
    check("at the end");
    EXPECT_EQ(list.out.end_drawn, 100'000u);
    EXPECT_FLOAT_EQ(list.drawn.rbegin()->second.max.y, view_height);
    EXPECT_TRUE(list.out.at_end);
}

TEST(VirtualList, TheAnchorRowStaysPutWhenRowsArePrependedOrGrowAbove)
{
    // The view starts at the top of a row, or part-way into it; older rows
    // much taller than the estimate arrive above, some of them into the
    // overscan, where they are measured before the view is placed.
    for (float into_row : { 0.0f, 37.0f }) {
        SCOPED_TRACE(into_row);
        Rows list;
        list.add_back(1'000, varying);
        list.frame();
        list.impose = into_row;
        list.frame();
        list.frame();
        uint64_t watched = 3;
        ASSERT_TRUE(list.drawn.contains(watched));
        float before = list.drawn[watched].min.y;

        list.add_front(100, tall);
        list.frame();
        ASSERT_TRUE(list.drawn.contains(watched));
        EXPECT_FLOAT_EQ(list.drawn[watched].min.y, before);
        EXPECT_GT(list.measuring, 0);
        list.frame();
        EXPECT_FLOAT_EQ(list.drawn[watched].min.y, before);

        // A row above the view grows (its version changes): the view keeps
        // still as well.
        size_t above = list.index_of(watched) - 4;
        list.rows[above].height += 55;
        list.rows[above].version++;
        list.frame();
        EXPECT_FLOAT_EQ(list.drawn[watched].min.y, before);
    }
}

TEST(VirtualList, ScrollToAKeyLandsOnItsRowInTheSameFrame)
{
    struct Case {
        std::optional<Align> align;
        float expected_top;
    };
    uint64_t const key = 80'000;
    float const height = varying(key);
    Case cases[] = {
        { Align::Min, 0 },
        { Align::Center, (view_height - height) / 2 },
        { Align::Max, view_height - height },
        // By the least movement from the top: to the bottom edge.
        { std::nullopt, view_height - height },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.align ? int(*c.align) : -1);
        Rows list;
        list.add_back(100'000, varying);
        list.frame();
        list.scroll_to = std::pair { key, c.align };
        list.frame();
        EXPECT_TRUE(list.out.target_found);
        ASSERT_TRUE(list.drawn.contains(key));
        EXPECT_FLOAT_EQ(list.drawn[key].min.y, c.expected_top);
        // And stays there.
        list.frame();
        EXPECT_FLOAT_EQ(list.drawn[key].min.y, c.expected_top);
    }

    // A key that is not in the list moves nothing.
    Rows list;
    list.add_back(1'000, varying);
    list.frame();
    list.scroll_to = std::pair { uint64_t(5'000'000), Align::Center };
    list.frame();
    EXPECT_FALSE(list.out.target_found);
    EXPECT_EQ(list.out.scroll.offset, 0);
}

TEST(VirtualList, ARowThatChangesHeightMovesTheRowsBelowIt)
{
    Rows list;
    list.add_back(1'000, varying);
    list.frame();
    list.frame();
    size_t changed = 3;
    std::map<uint64_t, Rect> before = list.drawn;
    float content = list.out.scroll.content_height;
    list.rows[changed].height += 30;
    list.rows[changed].version++;
    list.frame();
    for (auto const& [key, rect] : list.drawn) {
        if (!before.contains(key))
            continue;
        float moved = rect.min.y - before[key].min.y;
        EXPECT_FLOAT_EQ(moved, key > list.rows[changed].key ? 30 : 0) << "row " << key;
    }
    EXPECT_FLOAT_EQ(list.out.scroll.content_height, content + 30);
}

TEST(VirtualList, StickingToTheEndFollowsRowsAsTheyArrive)
{
    Rows list;
    list.add_back(200, varying);
    list.stick = true;
    list.frame();
    for (int arrival = 0; arrival < 3; ++arrival) {
        list.add_back(1, tall);
        list.frame();
        EXPECT_TRUE(list.drawn.contains(list.rows.back().key));
        EXPECT_FLOAT_EQ(list.drawn[list.rows.back().key].max.y, view_height);
        EXPECT_TRUE(list.out.at_end);
    }
    // Without sticking an arrival leaves the view where it is.
    list.stick = false;
    float top = list.drawn[list.rows.back().key].min.y;
    uint64_t last = list.rows.back().key;
    list.add_back(1, tall);
    list.frame();
    EXPECT_FLOAT_EQ(list.drawn[last].min.y, top);
    EXPECT_FALSE(list.out.at_end);
}

TEST(VirtualList, ShortContentStandsAtTheChosenEnd)
{
    for (auto where : { ShortContent::AtStart, ShortContent::AtEnd }) {
        Rows list;
        list.short_content = where;
        list.add_back(3, varying);
        list.frame();
        float sum = varying(0) + varying(1) + varying(2);
        EXPECT_FLOAT_EQ(list.drawn[0].min.y, where == ShortContent::AtEnd ? view_height - sum : 0);
        EXPECT_FLOAT_EQ(list.drawn[2].max.y, where == ShortContent::AtEnd ? view_height : sum);
    }
}

TEST(VirtualList, ARowMeasuredBeforeItIsShownTakesInputOnce)
{
    // A row with a focused field is measured again (its version changed)
    // and brought into view in the same frame as a key press: what is typed
    // arrives once.
    Rows list;
    list.add_back(100, varying);
    std::string text;
    Id field = Id::make("field");
    list.extra = [&](Ui& row, Rows::Row const& r) {
        if (r.key == 40)
            TextEdit::singleline(text).id(field).show(row);
    };
    list.scroll_to = std::pair { uint64_t(40), Align::Min };
    list.frame();
    list.h.ctx().request_focus(field);
    list.frame();
    list.rows[40].version++;
    list.scroll_to = std::pair { uint64_t(40), Align::Center };
    list.h.type_text("x");
    list.frame();
    EXPECT_EQ(text, "x");
}
