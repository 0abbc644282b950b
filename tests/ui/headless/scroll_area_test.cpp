/*
 * Checks a vertical scroll area through the offset it reports and the place where its first row is
 * laid out. The two can differ within a frame: the reported offset already includes scrolling
 * asked for during that frame, while the rows may still stand where the old offset put them.
 * Several tests therefore run one more frame before looking at the rows. With 2000 points of
 * content in a view of 400, offsets run from 0 to 1600.
 */
#include "ui/core/scroll_area.h"
#include "ui/testing/harness.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// A list of 50 rows of 40 points in a 400 point high view.
struct List {
    testkit::Harness h { Vec2 { 600, 400 } };
    std::optional<float> impose;
    std::optional<std::pair<int, std::optional<Align>>> scroll_to;
    bool animated { false };
    ScrollAreaOutput out;
    Rect first_row;

    // The callback captures this, so the list must stay in place while it is in use.
    testkit::Harness::Draw draw()
    {
        return [this](Ui& root) {
            auto area = ScrollArea::vertical().id_salt("messages");
            if (impose)
                area.vertical_scroll_offset(*impose);
            // Cleared after one use, so later frames show whether the area keeps the offset by
            // itself.
            impose.reset();
            out = area.show(root, [&](Ui& ui) {
                // Spacing between the rows would make the content longer than 50 * 40 and shift
                // every expected offset.
                ui.set_item_spacing({ 0, 0 });
                for (int i = 0; i < 50; ++i) {
                    Rect row = ui.allocate_exact_size({ 200, 40 }, Sense::hover()).first;
                    if (i == 0)
                        first_row = row;
                    if (scroll_to && scroll_to->first == i)
                        ui.scroll_to_rect(row, scroll_to->second, animated);
                }
            });
            // Cleared only after show, because the row loop inside it reads the request.
            scroll_to.reset();
        };
    }
    void frame() { h.frame(draw()); }
};

}

TEST(ScrollArea, ReportsContentAndViewport)
{
    List list;
    list.frame();
    EXPECT_EQ(list.out.content_height, 2000);
    EXPECT_EQ(list.out.viewport_height, 400);
    EXPECT_EQ(list.out.offset, 0);
    EXPECT_EQ(list.out.inner_rect, Rect::from_min_size({ 0, 0 }, { 600, 400 }));
}

TEST(ScrollArea, WheelScrollsAndStopsAtTheEnds)
{
    List list;
    // The pointer has to be over the view for the wheel to reach it.
    list.h.move_pointer({ 100, 100 });
    list.frame();
    list.h.scroll({ 0, -120 });
    list.frame();
    EXPECT_EQ(list.out.offset, 120);
    list.frame();
    EXPECT_EQ(list.first_row.min.y, -120) << "the content moved up";
    // Far more than the content allows in either direction, so the offset stops at 1600 and then
    // at 0.
    list.h.scroll({ 0, -5000 });
    list.frame();
    EXPECT_EQ(list.out.offset, 1600);
    list.h.scroll({ 0, 9000 });
    list.frame();
    EXPECT_EQ(list.out.offset, 0);
}

TEST(ScrollArea, AnImposedOffsetReplacesTheOffsetForTheFrame)
{
    List list;
    list.frame();
    list.impose = 333;
    list.frame();
    EXPECT_EQ(list.first_row.min.y, -333);
    EXPECT_EQ(list.out.offset, 333);
    list.frame();
    EXPECT_EQ(list.out.offset, 333) << "and stays";
}

TEST(ScrollArea, ScrollToRectLandsInTheNextFrame)
{
    struct Case {
        std::optional<Align> align;
        // Centring puts the row's middle, 820, at the view's middle, 200, which gives 620. Max
        // aligns the lower edges: 840 - 400 = 440. Without an alignment the view moves just far
        // enough, here also 440.
        float offset;
    } cases[] = {
        // Row 20 spans 800..840 in the content.
        { Align::Min, 800 },
        { Align::Center, 620 },
        { Align::Max, 440 },
        { std::nullopt, 440 },
    };
    for (auto const& c : cases) {
        // Each case needs a fresh list at offset 0, since the least movement depends on where the
        // view starts.
        List list;
        list.frame();
        list.scroll_to = { { 20, c.align } };
        list.frame();
        EXPECT_EQ(list.out.offset, c.offset);
        EXPECT_EQ(list.first_row.min.y, 0) << "this frame was already drawn";
        list.frame();
        EXPECT_EQ(list.first_row.min.y, -c.offset);
    }
}

TEST(ScrollArea, ScrollToARectAlreadyInViewDoesNotMove)
{
    List list;
    list.frame();
    list.scroll_to = { { 3, std::nullopt } };
    list.frame();
    EXPECT_EQ(list.out.offset, 0);
}

TEST(ScrollArea, AnimatedScrollArrivesOverTime)
{
    List list;
    list.frame();
    // Row 40 starts at 40 * 40 = 1600, which is also the largest offset.
    list.scroll_to = { { 40, Align::Min } };
    list.animated = true;
    list.frame();
    list.frame();
    float part = list.out.offset;
    EXPECT_GT(part, 0);
    EXPECT_LT(part, 1600);
    EXPECT_LE(list.h.last_output().repaint_after, 0);
    list.h.advance_time(1);
    list.frame();
    list.frame();
    EXPECT_EQ(list.out.offset, 1600);
}

TEST(ScrollArea, RowsOutsideTheViewAreClippedAway)
{
    List list;
    list.frame();
    size_t visible = 0;
    // Ten rows of 40 fill the view. Rows beyond it are clipped to rectangles without a positive
    // size, and the height picks the rows out from other widgets.
    for (auto const& w : list.h.ctx().widgets())
        if (w.rect.is_positive() && w.rect.height() == 40)
            ++visible;
    EXPECT_EQ(visible, 10u) << "widget rectangles are clipped to the view";
}
