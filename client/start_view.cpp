/*
 * Paints a dark panel with a centred column: a white rounded tile carrying a speech bubble, the
 * program's name in a letter-by-letter colour blend, and the caller's status line. It keeps no
 * state, so each call lays everything out afresh from the space the root offers.
 */
#include "client/start_view.h"

#include "ui/core/frame.h"
#include "ui/core/panels.h"
#include "ui/core/widgets.h"

namespace client {

void draw_start_view(ui::Context& ctx, ui::Ui& root, std::string_view status)
{
    using namespace ui;
    Color background = Color::rgb(16, 18, 32);
    Color start = Color::rgb(124, 92, 255);
    Color end = Color::rgb(34, 195, 230);
    CentralPanel().frame(Frame::none().with_fill(background)).show_inside(root, [&](Ui& ui) {
        ui.add_space(ui.available_height() * 0.36f);
        ui.with_layout(Layout::top_down(Align::Center), [&](Ui& ui) {
            auto [rect, response] = ui.allocate_exact_size({ 72, 72 }, Sense::hover());
            auto& p = ui.painter();
            // Drawn before the tile, which then covers the shadow's middle.
            p.shadow(rect, CornerRadii::same(18), start.scaled(0.5f), 40, { 0, 10 });
            RectShape tile;
            tile.rect = rect;
            tile.radii = CornerRadii::same(18);
            tile.fill = Color::white();
            p.rect_shape(tile);
            // The mark: a speech bubble with a tail.
            Rect bubble = Rect::from_min_max({ rect.min.x + rect.width() * 0.2f, rect.min.y + rect.height() * 0.25f },
                { rect.min.x + rect.width() * 0.8f, rect.min.y + rect.height() * 0.65f });
            p.rect_filled(bubble, 8, start);
            // The tail starts one unit above the bubble's lower edge, so the two overlap without a
            // seam.
            Vec2 tail[3] = { { bubble.min.x + 10, bubble.max.y - 1 }, { bubble.min.x + 24, bubble.max.y - 1 }, { bubble.min.x + 12, bubble.max.y + 12 } };
            p.convex_polygon(tail, start, {});
            ui.add_space(22);
            TextFormat title = TextFormat::simple(28, 800, Color::white());
            title.letter_spacing = -0.56f;
            LayoutJob job;
            std::string_view word = "Moravine";
            for (size_t i = 0; i < word.size(); ++i) {
                // The divisor is the last index, so the first letter gets start and the last gets
                // end; with 8 letters, index 3 lies 3/7 of the way. A one-letter word would divide
                // by zero.
                title.color = Color::lerp(start, end, static_cast<float>(i) / static_cast<float>(word.size() - 1));
                job.append(word.substr(i, 1), 0, title);
            }
            galley_label(ui, ctx.layout(job));
            ui.add_space(6);
            label(ui, status, TextFormat::simple(14, 400, Color::rgb(150, 156, 190)));
        });
    });
}

}
