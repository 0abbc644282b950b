/*
 * Paints a full cover with a dashed card while files hover over the window. drop_hint decides
 * whether to show it; paint_drop_hint asks the App for the attach target, picks the area, and
 * takes the positions from drop_hint_layout. The target holds either the name to attach to or the
 * reason for refusal.
 */
#include "views/root/drop_hint.h"

#include "views/root/app_rect.h"

#include "ui/core/paint/painter.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"

#include <vector>

namespace ui {

DropHintLayout drop_hint_layout(Rect area)
{
    Vec2 c = area.center();
    // Leaves 14 free on each side and caps the height: an area of 800 by 600 gives a card of 772
    // by 440.
    Vec2 card_size { area.width() - 28, std::min(area.height() - 28, 440.0f) };
    Rect card = Rect::from_center_size(c, card_size);
    Rect icon = Rect::from_center_size({ c.x, c.y - 34 }, { 44, 44 });
    return { area, card, icon, { c.x, c.y + 16 }, { c.x, c.y + 40 } };
}

void drop_hint(app::App& app, Context& ctx)
{
    if (!ctx.input().raw().hovered_files.empty())
        paint_drop_hint(app, ctx);
}

void paint_drop_hint(app::App& app, Context& ctx)
{
    auto const& p = theme::active_palette();
    auto target = app.attach_target();
    bool accepted = target.has_value();
    // A refusal covers the whole screen, even when a chat area is known.
    Rect area = accepted && app.chat_rect ? to_ui_rect(*app.chat_rect) : ctx.screen_rect();
    DropHintLayout layout = drop_hint_layout(area);

    LayerId layer { Order::Overlay, Id::make("drop-hint") };
    ctx.pin_layer(layer, 1);
    Painter painter = ctx.layer_painter(layer);
    painter.rect_filled(layout.area, CornerRadii {}, p.background.scaled(0.96f));
    auto radii = CornerRadii::same(16);
    if (accepted)
        painter.rect_filled(layout.card, radii, p.border_focus.scaled(0.10f));
    std::vector<Vec2> outline;
    rounded_rect_points(outline, layout.card, radii, 9);
    painter.dashed_path(outline, true, Stroke { 2, accepted ? p.border_focus : p.danger }, 6, 4);
    icons::paint_icon(painter, layout.icon, accepted ? icons::Icon::Upload : icons::Icon::Lock,
        accepted ? p.accent_text : p.danger);

    // The title may view the error text inside target, which lives until the function ends.
    std::string_view title = accepted ? std::string_view("Drop to attach") : std::string_view(target.error());
    auto title_galley = ctx.layout_simple(title, TextFormat::simple(18, theme::weight::bold, p.text));
    painter.galley({ layout.title_top.x - title_galley->size().x / 2, layout.title_top.y }, title_galley);
    // An empty target name is accepted too, but gets no second line.
    if (accepted && !target->empty()) {
        auto line = ctx.layout_simple("to " + *target, TextFormat::simple(14, theme::weight::regular, p.text_secondary),
            layout.card.width() - 40);
        painter.galley({ layout.target_top.x - line->size().x / 2, layout.target_top.y }, line);
    }
}

}
