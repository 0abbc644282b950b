// The focus ring: the widget that Tab reached is ringed in the palette's
// focus colour on every screen, and a pointer press hides the ring.

#include "views/root/root.h"
#include "views/view_fixture.h"

#include "ui/kit/palette.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

// The rings painted in this frame: strokes in the focus colour drawn
// outside a rectangle.
std::vector<ui::Rect> focus_rings(ViewFixture& f)
{
    std::vector<ui::Rect> found;
    auto const colour = ui::theme::active_palette().border_focus;
    for (auto const& layer : f.ctx().layer_order()) {
        auto const* shapes = f.ctx().find_layer_shapes(layer);
        if (!shapes)
            continue;
        for (auto const& shape : shapes->shapes) {
            auto const* r = std::get_if<ui::RectShape>(&shape.kind);
            if (r && r->stroke.width > 0 && r->stroke.color == colour && r->stroke_kind == ui::StrokeKind::Outside)
                found.push_back(r->rect);
        }
    }
    return found;
}

std::optional<ui::WidgetRecord> focused_widget(ViewFixture& f)
{
    if (f.ctx().focused_id().is_null())
        return std::nullopt;
    return f.ctx().widget(f.ctx().focused_id());
}

TEST(FocusRing, TabRingsTheWidgetItReachesOnEachScreen)
{
    struct Case {
        char const* screen;
        std::function<void(app::App&)> setup;
    };
    std::vector<Case> const cases = {
        { "home", [](app::App& app) { signed_in(app); } },
        { "sign-in", [](app::App& app) { signed_out(app); } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.screen);
        ViewFixture f;
        c.setup(f.app());
        f.frames(3);
        EXPECT_TRUE(focus_rings(f).empty()) << "nothing is ringed before the keyboard is used";

        int ringed = 0;
        for (int i = 0; i < 12; ++i) {
            f.press(ui::Key::Tab);
            auto widget = focused_widget(f);
            ASSERT_TRUE(widget) << "Tab " << i + 1;
            if (!widget->sense.click || !widget->sense.focusable)
                continue; // a text field, which draws its own focused frame
            auto rings = focus_rings(f);
            ASSERT_EQ(rings.size(), 1u) << "Tab " << i + 1;
            EXPECT_EQ(rings[0], widget->rect.expand(2));
            ++ringed;
        }
        EXPECT_GT(ringed, 0) << "Tab reached no button";

        // A click anywhere hides the ring; the next Tab shows it again.
        f.screen().click_at({ 2, 770 }, f.draw());
        f.frame();
        EXPECT_TRUE(focus_rings(f).empty());
    }
}

}
}
