/*
 * Paints a field's frame itself and places a frameless single-line editor inside it. The outer
 * region gives up the space, the frame and icon are painted, and only then is the editor shown, so
 * the text lies on top of the fill. The editor works directly on the caller's string.
 */
#include "ui/kit/text_field.h"

#include "ui/core/text_edit/text_edit.h"
#include "ui/core/ui.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"

namespace ui::kit {

Response text_field(Ui& ui, Id id, std::string& text, std::string_view hint, TextFieldOptions const& o)
{
    auto const& p = theme::active_palette();
    Rect rect = ui.allocate_space({ ui.available_width(), o.height });
    // Asked before the editor runs, because the frame is painted first; a focus change made while
    // the editor is shown reaches the frame on the next call. The id must be the one given to the
    // editor below, or the ring would not follow its focus.
    bool focused = ui.ctx().has_focus(id);
    if (ui.is_rect_visible(rect)) {
        auto& painter = ui.painter();
        auto radius = CornerRadii::same(o.corner_radius);
        if (focused)
            painter.rect_stroke(rect.expand(1.5f), radius, Stroke { 3, p.focus_ring }, StrokeKind::Outside);
        painter.rect(rect, radius, p.field, Stroke { 1, focused ? p.border_focus : p.border });
        if (has_icon(o.icon))
            icons::paint_icon(painter, Rect::from_center_size({ rect.left() + 21, rect.center().y }, { 16, 16 }), o.icon,
                p.text_muted);
    }

    float size = text_field_font_size(o.height);
    // The icon spans 13 to 29 from the left edge, so text starting at 38 leaves a gap of 9.
    Rect inner = Rect::from_min_max({ rect.left() + (has_icon(o.icon) ? 38.0f : 14.0f), rect.top() },
        { rect.right() - 12, rect.bottom() });
    // The editor lives in a child region of its own so that it can be
    // centred in the frame without moving this region's cursor again.
    Ui editor = ui.child(inner, Layout::left_to_right(Align::Center));
    // The width is held at 0 or more: with an icon, an available width of 40 would leave 40 - 38 -
    // 12 = -10.
    auto output = TextEdit::singleline(text)
                      .id(id)
                      .hint_text(hint)
                      .password(o.password)
                      .char_limit(o.char_limit)
                      .frame(false)
                      .desired_width(std::max(0.0f, inner.width()))
                      .format(TextFormat::simple(size, 400, p.text))
                      .text_color(p.text)
                      .hint_color(p.text_muted)
                      .keep_focus_on_enter(o.keep_focus_on_enter)
                      .show(editor);
    return output.response;
}

}
