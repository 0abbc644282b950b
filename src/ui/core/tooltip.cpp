#include "ui/core/context.h"

#include "ui/core/text/galley.h"

#include <algorithm>

namespace ui {

namespace {

// How long the pointer must rest on a widget before its tooltip shows.
constexpr double tooltip_delay = 0.5;

}

void Context::show_tooltip_text(Id id, Rect anchor, std::string_view text)
{
    m_tooltip_candidate_seen = true;
    if (m_tooltip_candidate != id) {
        m_tooltip_candidate = id;
        m_tooltip_since = time();
    }
    // Moving the pointer restarts the wait, so tooltips do not pop up while
    // the pointer crosses a row of buttons.
    if (m_input.pointer_delta().length() > 0.5f && time() - m_tooltip_since < tooltip_delay)
        m_tooltip_since = time();
    double waited = time() - m_tooltip_since;
    if (waited < tooltip_delay) {
        request_repaint_after(tooltip_delay - waited);
        return;
    }

    auto const& visuals = style().visuals;
    TextFormat format = text_format(TextStyle::Body);
    format.size = 13.5f;
    auto galley = layout_simple(text, format, 320);
    Vec2 pad { 9, 6 };
    Vec2 size = galley->size() + pad * 2;
    Vec2 pointer = m_input.interact_pos().value_or(anchor.center());
    Rect screen = screen_rect();
    Vec2 pos { pointer.x + 12, pointer.y + 18 };
    // Below the pointer when it fits, otherwise above the widget.
    if (pos.y + size.y > screen.max.y - 4)
        pos.y = anchor.min.y - size.y - 6;
    pos.x = std::clamp(pos.x, screen.min.x + 4, std::max(screen.min.x + 4, screen.max.x - size.x - 4));
    pos.y = std::max(pos.y, screen.min.y + 4);
    Rect box = Rect::from_min_size(pos, size);
    Painter p = layer_painter({ Order::Tooltip, Id::make("tooltip") });
    p.shadow(box, CornerRadii::same(visuals.menu_rounding), Color::black_alpha(60), 14, { 0, 4 });
    p.rect(box, CornerRadii::same(visuals.menu_rounding), visuals.window_fill, visuals.window_stroke);
    p.galley(box.min + pad, galley);
}

}
