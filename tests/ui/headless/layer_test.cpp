/*
 * Checks how layers are stacked and which one the pointer meets. A helper paints a small box in
 * the given layers during one frame and reads the resulting order back from the context, lowest
 * layer first. Calls on one harness build on each other, because the order depends on what earlier
 * frames showed; each test therefore starts with its own harness.
 */
#include "ui/testing/harness.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

LayerId foreground(char const* name)
{
    return { Order::Foreground, Id::make(name) };
}

LayerId overlay(char const* name)
{
    return { Order::Overlay, Id::make(name) };
}

// The argument gives the order of painting, the result the order of stacking. Middle layers are
// filtered out, so the expected lists name only layers the test asked for.
std::vector<LayerId> drawn(testkit::Harness& h, std::vector<LayerId> const& layers)
{
    h.frame([&](Ui& ui) {
        for (auto const& l : layers)
            ui.ctx().layer_painter(l).rect_filled(Rect::from_min_size({ 0, 0 }, { 10, 10 }), 0, Color::white());
    });
    std::vector<LayerId> order;
    for (auto const& l : h.ctx().layer_order())
        if (l.order != Order::Middle)
            order.push_back(l);
    return order;
}

}

TEST(Layers, OrdersFirstThenTheTimeTheyWereShown)
{
    testkit::Harness h;
    // The overlay is painted first and still ends on top: the Order value counts before the time.
    EXPECT_EQ(drawn(h, { overlay("toast"), foreground("picker") }), (std::vector<LayerId> { foreground("picker"), overlay("toast") }));
    // A layer that comes back after a pause lies above the one that stayed.
    EXPECT_EQ(drawn(h, { foreground("picker") }), (std::vector<LayerId> { foreground("picker") }));
    drawn(h, { foreground("picker"), foreground("card") });
    // The painting order is swapped but the stack is not: layers that were there in the previous
    // frame keep their places.
    EXPECT_EQ(drawn(h, { foreground("card"), foreground("picker") }), (std::vector<LayerId> { foreground("picker"), foreground("card") }));
    h.ctx().move_to_top(foreground("picker"));
    EXPECT_EQ(drawn(h, { foreground("card"), foreground("picker") }), (std::vector<LayerId> { foreground("card"), foreground("picker") }));
}

TEST(Layers, PinnedLayersKeepAFixedOrder)
{
    testkit::Harness h;
    // The higher number lies higher: 1 for the hint, 0 for the toast. Both are pinned before they
    // are first drawn.
    h.ctx().pin_layer(overlay("drop-hint"), 1);
    h.ctx().pin_layer(overlay("toast"), 0);
    drawn(h, { overlay("drop-hint") });
    // The toast shows later but stays beneath the drop hint; unpinned
    // layers of the order lie beneath both.
    EXPECT_EQ(drawn(h, { overlay("drop-hint"), overlay("toast"), overlay("other") }),
        (std::vector<LayerId> { overlay("other"), overlay("toast"), overlay("drop-hint") }));
}

TEST(Layers, TheTopmostLayerUnderThePointerTakesIt)
{
    testkit::Harness h;
    // Nothing is painted here; registering the rectangle is enough for the layer to be found at
    // (120, 120). Where no registered rectangle lies, the main layer answers.
    auto draw = [](Ui& ui) { ui.ctx().register_layer_rect(foreground("picker"), Rect::from_min_size({ 100, 100 }, { 50, 50 })); };
    h.frames(2, draw);
    EXPECT_EQ(h.ctx().layer_at({ 120, 120 }), foreground("picker"));
    EXPECT_EQ(h.ctx().layer_at({ 10, 10 }), LayerId::main());
    EXPECT_TRUE(h.ctx().is_topmost_at(LayerId::main(), { 10, 10 }));
    EXPECT_FALSE(h.ctx().is_topmost_at(LayerId::main(), { 120, 120 }));
}
