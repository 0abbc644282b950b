/*
 * Checks where the layout code puts things by allocating items of known size in headless frames
 * and comparing the rectangles they get. The cases go from single directions through wrapping,
 * rows, nested regions and spacing to panels that divide a window. Rectangles are collected inside
 * the draw callback and mostly compared after the frame, so the variables that receive them live
 * outside it. Expected numbers follow from region, item size and spacing, which is why the tests
 * set the spacing where it matters.
 */
#include "ui/core/panels.h"
#include "ui/testing/harness.h"
#include "printers.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Three items of different sizes allocated in one region with 10 x 4
// spacing; the rectangles they got.
std::vector<Rect> place_three(Layout layout, Rect region)
{
    // A new harness for each call, so no case inherits anything from the one before.
    testkit::Harness h;
    std::vector<Rect> rects;
    h.frame([&](Ui& root) {
        Ui ui = root.child(region, layout);
        ui.set_item_spacing({ 10, 4 });
        for (Vec2 size : { Vec2 { 30, 20 }, Vec2 { 50, 10 }, Vec2 { 20, 30 } })
            rects.push_back(ui.allocate_exact_size(size, Sense::hover()).first);
    });
    return rects;
}

}

TEST(Layout, DirectionsPlaceItemsInOrderWithSpacing)
{
    // The region is 200 x 160. Columns use the vertical spacing of 4: 100 + 20 + 4 = 124, then 124
    // + 10 + 4 = 138. Rows use the horizontal 10: 100 + 30 + 10 = 140, then 200. Reversed
    // directions subtract from the far edge: bottom-up gives 260 - 20 = 240, then 240 - 4 - 10 =
    // 226. Centring halves the region: x = 200 - 30 / 2 = 185 for the first item of a column, y =
    // 180 - 20 / 2 = 170 for that of a row.
    Rect region = Rect::from_min_max({ 100, 100 }, { 300, 260 });
    struct Case {
        char const* name;
        Layout layout;
        std::vector<Rect> expected;
    } cases[] = {
        { "top-down",
            Layout::top_down(),
            { Rect::from_min_size({ 100, 100 }, { 30, 20 }), Rect::from_min_size({ 100, 124 }, { 50, 10 }), Rect::from_min_size({ 100, 138 }, { 20, 30 }) } },
        { "top-down centred",
            Layout::top_down(Align::Center),
            { Rect::from_min_size({ 185, 100 }, { 30, 20 }), Rect::from_min_size({ 175, 124 }, { 50, 10 }), Rect::from_min_size({ 190, 138 }, { 20, 30 }) } },
        { "top-down right-aligned",
            Layout::top_down(Align::Max),
            { Rect::from_min_size({ 270, 100 }, { 30, 20 }), Rect::from_min_size({ 250, 124 }, { 50, 10 }), Rect::from_min_size({ 280, 138 }, { 20, 30 }) } },
        { "bottom-up",
            Layout::bottom_up(),
            { Rect::from_min_size({ 100, 240 }, { 30, 20 }), Rect::from_min_size({ 100, 226 }, { 50, 10 }), Rect::from_min_size({ 100, 192 }, { 20, 30 }) } },
        { "left-to-right, top",
            Layout::left_to_right(Align::Min),
            { Rect::from_min_size({ 100, 100 }, { 30, 20 }), Rect::from_min_size({ 140, 100 }, { 50, 10 }), Rect::from_min_size({ 200, 100 }, { 20, 30 }) } },
        { "right-to-left, top",
            Layout::right_to_left(Align::Min),
            { Rect::from_min_size({ 270, 100 }, { 30, 20 }), Rect::from_min_size({ 210, 100 }, { 50, 10 }), Rect::from_min_size({ 180, 100 }, { 20, 30 }) } },
        { "left-to-right, centred in the region's height",
            Layout::left_to_right(Align::Center),
            { Rect::from_min_size({ 100, 170 }, { 30, 20 }), Rect::from_min_size({ 140, 175 }, { 50, 10 }), Rect::from_min_size({ 200, 165 }, { 20, 30 }) } },
    };
    for (auto const& c : cases) {
        auto got = place_three(c.layout, region);
        // The loop below indexes three rectangles, so a wrong count has to stop the test first.
        ASSERT_EQ(got.size(), 3u) << c.name;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(got[i], c.expected[i]) << c.name << " item " << i;
    }
}

TEST(Layout, WrappingRowStartsANewRowWhenAnItemDoesNotFit)
{
    testkit::Harness h;
    std::vector<Rect> rects;
    h.frame([&](Ui& root) {
        Ui ui = root.child(Rect::from_min_max({ 0, 0 }, { 100, 200 }), Layout::left_to_right(Align::Min).with_main_wrap(true));
        // Rows are 12 high with 6 between them, so each new row starts 18 lower: 0, 18, 36, 54.
        ui.set_item_spacing({ 5, 6 });
        for (float w : { 40.0f, 40.0f, 40.0f, 90.0f, 10.0f })
            rects.push_back(ui.allocate_exact_size({ w, 12 }, Sense::hover()).first);
    });
    EXPECT_EQ(rects[0].min, (Vec2 { 0, 0 }));
    EXPECT_EQ(rects[1].min, (Vec2 { 45, 0 }));
    // 90 + 40 > 100: the third chip goes to the next row.
    EXPECT_EQ(rects[2].min, (Vec2 { 0, 18 }));
    // The third item leaves the cursor at x = 45, and 45 + 90 = 135 does not fit in 100.
    EXPECT_EQ(rects[3].min, (Vec2 { 0, 36 }));
    // After the 90 wide item the cursor is at 95 and 95 + 10 = 105 is too wide again. The spacing
    // counts: without it the last item would just fit.
    EXPECT_EQ(rects[4].min, (Vec2 { 0, 54 }));
}

TEST(Layout, HorizontalRowCentresItemsAndGrowsWithTallerOnes)
{
    testkit::Harness h;
    Rect small, tall, after, row;
    h.frame([&](Ui& root) {
        root.set_item_spacing({ 8, 0 });
        float min_height = root.style().spacing.interact_height;
        // The expected positions below are worked out from a minimum row height of 28, so a
        // changed style shows up here first.
        ASSERT_EQ(min_height, 28);
        root.horizontal([&](Ui& ui) {
            small = ui.allocate_exact_size({ 10, 10 }, Sense::hover()).first;
            tall = ui.allocate_exact_size({ 10, 44 }, Sense::hover()).first;
            after = ui.allocate_exact_size({ 10, 20 }, Sense::hover()).first;
        });
        row = root.last_child_rect();
    });
    // (28 - 10) / 2 = 9. The item keeps this place although the row grows afterwards: rectangles
    // already handed out are not moved.
    EXPECT_EQ(small.min.y, 9); // centred in the 28 px row
    // The 44 high item starts at the top of the row, so the row grows downwards only.
    EXPECT_EQ(tall.min.y, 0);
    // (44 - 20) / 2 = 12.
    EXPECT_EQ(after.min.y, 12); // centred in the row that is now 44 high
    EXPECT_EQ(row.height(), 44);
    // Two items of 10, each followed by a spacing of 8.
    EXPECT_EQ(after.min.x, 36);
}

TEST(Layout, AvailableSpaceShrinksAsItemsAreAllocated)
{
    testkit::Harness h({ 400, 300 });
    Vec2 before, after, in_row;
    h.frame([&](Ui& root) {
        root.set_item_spacing({ 8, 5 });
        before = root.available_size();
        root.allocate_exact_size({ 100, 50 }, Sense::hover());
        after = root.available_size();
        root.horizontal([&](Ui& ui) {
            ui.allocate_exact_size({ 120, 10 }, Sense::hover());
            in_row = ui.available_size();
        });
    });
    EXPECT_EQ(before, (Vec2 { 400, 300 }));
    // 300 - 50 - 5 = 245: the spacing after an item is already taken off. The width stays whole
    // because the root lays items out downwards.
    EXPECT_EQ(after, (Vec2 { 400, 245 }));
    // In a row the width shrinks instead, by the item's 120 and the spacing of 8.
    EXPECT_EQ(in_row.x, 400 - 128);
}

TEST(Layout, SpaceAndChildRegionsMoveTheCursor)
{
    testkit::Harness h;
    Rect child_used, next;
    h.frame([&](Ui& root) {
        // With no spacing, only add_space and the items themselves move the cursor.
        root.set_item_spacing({ 0, 0 });
        root.add_space(14);
        root.vertical([&](Ui& ui) {
            ui.allocate_exact_size({ 80, 20 }, Sense::hover());
            ui.add_space(4);
            ui.allocate_exact_size({ 60, 10 }, Sense::hover());
        });
        child_used = root.last_child_rect();
        next = root.allocate_exact_size({ 5, 5 }, Sense::hover()).first;
    });
    // The region takes the width of its widest item, 80, and the height 20 + 4 + 10 = 34. It
    // starts at 14, so the next item follows at 48.
    EXPECT_EQ(child_used, Rect::from_min_size({ 0, 14 }, { 80, 34 }));
    EXPECT_EQ(next.min.y, 48);
}

TEST(Layout, CentredLayoutPutsOneItemInTheMiddle)
{
    testkit::Harness h;
    Rect item;
    h.frame([&](Ui& root) {
        Ui ui = root.child(Rect::from_min_max({ 0, 0 }, { 200, 100 }), Layout::centered());
        item = ui.allocate_exact_size({ 40, 20 }, Sense::hover()).first;
    });
    // The remaining space is split evenly on both axes: (200 - 40) / 2 = 80 and (100 - 20) / 2 =
    // 40.
    EXPECT_EQ(item, Rect::from_min_size({ 80, 40 }, { 40, 20 }));
}

TEST(Layout, RightToLeftInsideARowSitsAtTheRightEdge)
{
    testkit::Harness h({ 300, 200 });
    Rect title, close;
    h.frame([&](Ui& root) {
        root.horizontal([&](Ui& row) {
            title = row.allocate_exact_size({ 100, 18 }, Sense::hover()).first;
            // The nested layout gets what the row has left after the title, so its right edge is
            // that of the window, 300.
            row.with_layout(Layout::right_to_left(Align::Center), [&](Ui& right) { close = right.allocate_exact_size({ 32, 32 }, Sense::hover()).first; });
        });
    });
    EXPECT_EQ(close.max.x, 300);
    EXPECT_EQ(title.min.x, 0);
}

TEST(Layout, PanelsTakeSpaceInTheOrderTheyAreAdded)
{
    testkit::Harness h({ 800, 600 });
    Rect top, bottom, left, central;
    auto draw = [&](Ui& root) {
        // Frame::none() keeps margins out of the numbers. Each panel cuts its strip from what is
        // left: the header takes 0 to 56, the composer 530 to 600, and the side panel, added
        // third, reaches only from 56 to 530. The central panel has to come last because it takes
        // the remainder.
        top = Panel::top("header").exact_size(56).frame(Frame::none()).show_inside(root, [](Ui&) {}).rect;
        bottom = Panel::bottom("composer").exact_size(70).frame(Frame::none()).show_inside(root, [](Ui&) {}).rect;
        left = Panel::left("side").exact_size(200).frame(Frame::none()).show_inside(root, [](Ui&) {}).rect;
        central = CentralPanel().frame(Frame::none()).show_inside(root, [](Ui&) {}).rect;
    };
    h.frame(draw);
    EXPECT_EQ(top, Rect::from_min_max({ 0, 0 }, { 800, 56 }));
    EXPECT_EQ(bottom, Rect::from_min_max({ 0, 530 }, { 800, 600 }));
    EXPECT_EQ(left, Rect::from_min_max({ 0, 56 }, { 200, 530 }));
    EXPECT_EQ(central, Rect::from_min_max({ 200, 56 }, { 800, 530 }));
    // A panel's name is also its id, so its rectangle can be looked up afterwards.
    EXPECT_EQ(h.rect_of(Id::make("header")), top);
}

TEST(Layout, ContentSizedPanelFollowsItsContentFromTheNextFrame)
{
    testkit::Harness h({ 800, 600 });
    float content = 90;
    Rect panel;
    // content is captured by reference, so changing it between frames changes what the panel
    // holds.
    auto draw = [&](Ui& root) {
        panel = Panel::bottom("composer").frame(Frame::none()).show_inside(root, [&](Ui& ui) { ui.allocate_exact_size({ 10, content }, Sense::hover()); }).rect;
    };
    h.frame(draw);
    // The content's height is known only once it has been laid out, so the first frame can still
    // show another size. A repaint_after of 0 or less asks for the next frame immediately.
    EXPECT_LE(h.last_output().repaint_after, 0) << "a size change asks for another frame";
    h.frame(draw);
    EXPECT_EQ(panel.height(), 90);
    // The panel must shrink as well as grow, and stay attached to the bottom edge at 600 while it
    // does.
    content = 40;
    h.settle(draw);
    EXPECT_EQ(panel.height(), 40);
    EXPECT_EQ(panel.max.y, 600);
}

TEST(Layout, RoundingToThirtySecondsOfAPoint)
{
    // One step is 0.03125. 10.01 * 32 = 320.32 rounds to 320, 10.02 * 32 = 320.64 rounds to 321,
    // and -0.2 * 32 = -6.4 rounds to -6. Multiples of 1/32 are exact in a float, so the test can
    // compare for equality.
    EXPECT_EQ(round_to_1_32(10.01f), 10.0f);
    EXPECT_EQ(round_to_1_32(10.02f), 10.03125f);
    EXPECT_EQ(round_to_1_32(-0.2f), -0.1875f);
}
