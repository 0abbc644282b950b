// The pieces of the root view that later screens build on: the theme cards
// of the settings page and the drop hint over the window.

#include "tour/tour.h"

#include "ui/core/panels.h"
#include "ui/kit/theme_paint.h"
#include "views/root/drop_hint.h"
#include "views/root/links.h"
#include "views/root/root.h"
#include "views/root/theme_picker.h"

#include <gtest/gtest.h>

namespace tour {
namespace {

TEST(Tour, ThemePicker)
{
    auto picker = [](app::App& app, ui::Ui& root) {
        ui::Painter backdrop = root.ctx().layer_painter(ui::LayerId::background());
        ui::theme::paint_backdrop(backdrop, root.ctx().screen_rect());
        ui::CentralPanel().frame(ui::Frame::none().with_inner_margin(ui::Margin::same(24))).show_inside(root, [&](ui::Ui& panel) {
            panel.set_width(std::min(panel.available_width(), 640.0f));
            ui::theme_picker(app, panel);
            panel.add_space(24);
            ui::legal_links(app, panel);
        });
    };
    shoot({ "theme-picker", [](app::App& app) { app.theme = "system"; }, picker });
}

TEST(Tour, DropHint)
{
    // The shell's input cannot carry dragged files here: the hint is
    // painted over the root view directly.
    auto over_root = [](app::App& app, ui::Ui& root) {
        ui::draw_root(app, root);
        ui::paint_drop_hint(app, root.ctx());
    };
    shoot({ "drop-hint-refused", [](app::App& app) { demo::signed_in(app); }, over_root });
    shoot({ "drop-hint-accepted", [](app::App& app) {
               demo::signed_in(app);
               app.conversation.open_chat = app::ChatTarget::room(1);
           },
        over_root });
}

}
}
