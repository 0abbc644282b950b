/*
 * Places an area under an anchor rectangle while its id is open, and decides after the content is
 * drawn whether to close it. The caller draws between the two halves, and only if the first
 * returned a value.
 */
#include "ui/core/popup.h"

namespace ui {

std::optional<Popup::Prepared> Popup::begin(Context& ctx) const
{
    if (!ctx.is_popup_open(m_id))
        return std::nullopt;
    ctx.keep_popup_open(m_id);
    Frame frame = m_options.frame.value_or(Frame::popup(ctx.style()));
    Vec2 pos = m_options.align_right ? Vec2 { m_anchor.max.x, m_anchor.max.y + m_options.gap } : Vec2 { m_anchor.min.x, m_anchor.max.y + m_options.gap };
    Area area(m_id);
    area.fixed_pos(pos).pivot(m_options.align_right ? Align2::RightTop : Align2::LeftTop).frame(frame).constrain(true);
    auto inner = area.begin(ctx);
    inner.content.set_enclosing_popup(m_id);
    if (m_options.width) {
        // The option is the outer width: 240 with margins of 12 each side leaves 216, fixed as
        // both minimum and maximum.
        float content_width = *m_options.width - frame.inner_margin.left - frame.inner_margin.right;
        inner.content.set_max_width(content_width);
        inner.content.set_min_width(content_width);
    }
    return Prepared { area, std::move(inner) };
}

Response Popup::end(Context& ctx, Prepared& p) const
{
    Response r = p.area.end(ctx, p.inner);
    auto& input = ctx.input();
    bool outside_press = false;
    if (input.any_pressed()) {
        auto pos = input.interact_pos();
        // A press on the anchor does not count, or it would close the popup that the button itself
        // toggles.
        outside_press = pos && !r.rect.contains(*pos) && !m_anchor.contains(*pos);
    }
    bool escape = input.consume_key_if(Key::Escape, [](Modifiers) { return true; });
    if (outside_press || escape)
        ctx.close_popup(m_id);
    return r;
}

}
