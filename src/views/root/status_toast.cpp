/*
 * Paints the App's transient message as a box with an icon near the bottom of the window, and
 * drops it once its time is up. The text is laid out first because toast_layout derives the box
 * from its measured size.
 */
#include "views/root/status_toast.h"

#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"

namespace ui {

ToastLayout toast_layout(Rect screen, Vec2 text_size)
{
    // The 60 is 16 before the icon, 18 for it, 10 up to the text and 16 after. A text of 200 by 17
    // gives a box of 260 by 42, the icon's 18 setting the least inner height.
    Vec2 size { text_size.x + 60, std::max(text_size.y, 18.0f) + 24 };
    float left = screen.center().x - size.x / 2;
    float bottom = screen.bottom() - 132;
    Rect box = Rect::from_min_max({ left, bottom - size.y }, { left + size.x, bottom });
    Rect icon = Rect::from_min_size({ box.left() + 16, box.center().y - 9 }, { 18, 18 });
    return { box, icon, { box.left() + 44, box.center().y - text_size.y / 2 } };
}

void status_toast(app::App& app, Context& ctx)
{
    auto& toast = app.status;
    if (!toast.text)
        return;
    if (ctx.time() > toast.expires_at) {
        toast.text.reset();
        return;
    }

    auto const& p = theme::active_palette();
    Rect screen = ctx.screen_rect();
    auto galley = ctx.layout_simple(*toast.text, TextFormat::simple(14, theme::weight::medium, p.text),
        toast_wrap_width(screen));
    ToastLayout layout = toast_layout(screen, galley->size());

    bool error = toast.kind == app::StatusKind::Error;
    Color kind_colour = error ? p.danger : p.success;
    LayerId layer { Order::Overlay, Id::make("toast") };
    ctx.pin_layer(layer, 0);
    Painter painter = ctx.layer_painter(layer);
    painter.rect_shape({ .rect = layout.box.translate({ 0, 18 }), .radii = CornerRadii::same(16), .fill = p.shadow, .blur = 50 });
    painter.rect(layout.box, CornerRadii::same(16), p.surface_raised, Stroke { 1, kind_colour.scaled(0.5f) });
    icons::paint_icon(painter, layout.icon, error ? icons::Icon::X : icons::Icon::Check, kind_colour);
    painter.galley(layout.text_pos, galley);

    // Without this request an idle window might draw no further frame, and the expiry test above
    // would not run.
    ctx.request_repaint_after(toast_repaint_seconds);
}

}
