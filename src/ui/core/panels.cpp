/*
 * Lays out a strip cut from one side of a region, in two halves around the caller's drawing. The
 * first half cuts the strip using the size remembered under the panel's id and hands out a child
 * Ui. The second paints the frame behind the content and stores the measured size for the next
 * frame. Both halves need the same Ui and panel settings, since each resolves the frame and its
 * margins anew.
 */
#include "ui/core/panels.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

struct PanelSize {
    float size { 0 };
};

}

Panel::Prepared Panel::begin(Ui& ui) const
{
    Frame frame = m_frame.value_or(Frame::side_panel(ui.style()));
    // An exact size ignores m_min; otherwise a panel with no remembered size starts at
    // interact_height, or at m_min if that is larger.
    float size = m_exact.value_or(std::max(m_min, ui.ctx().memory().get_temp<PanelSize>(m_id).value_or(PanelSize { ui.style().spacing.interact_height }).size));
    Rect rect;
    switch (m_side) {
    case PanelSide::Top:
        rect = ui.cut_top(size);
        break;
    case PanelSide::Bottom:
        rect = ui.cut_bottom(size);
        break;
    case PanelSide::Left:
        rect = ui.cut_left(size);
        break;
    case PanelSide::Right:
        rect = ui.cut_right(size);
        break;
    }
    // Reserved before the content is drawn, so the shadow and body filled in later lie beneath it.
    ShapeSlot shadow_slot = ui.painter().add_slot();
    ShapeSlot body_slot = ui.painter().add_slot();
    Rect inner = rect.shrink_margin(frame.inner_margin);
    // A content-sized panel's content may be taller than last frame's size;
    // it is laid out without a limit and the panel follows next frame.
    if (!m_exact && (m_side == PanelSide::Top || m_side == PanelSide::Bottom))
        inner.max.y = inner.min.y + 1e6f;
    if (!m_exact && (m_side == PanelSide::Left || m_side == PanelSide::Right))
        inner.max.x = inner.min.x + 1e6f;
    Ui content = ui.child(inner, Layout::top_down(), m_id);
    content.set_clip_rect(ui.clip_rect().intersect(rect));
    return { std::move(content), rect, shadow_slot, body_slot };
}

Response Panel::end(Ui& ui, Prepared& p) const
{
    Frame frame = m_frame.value_or(Frame::side_panel(ui.style()));
    frame.fill_slots(ui.painter(), p.shadow_slot, p.body_slot, p.rect);
    if (!m_exact) {
        Rect used = p.content.min_rect();
        bool vertical = m_side == PanelSide::Top || m_side == PanelSide::Bottom;
        float content = vertical ? used.height() + frame.inner_margin.top + frame.inner_margin.bottom
                                 : used.width() + frame.inner_margin.left + frame.inner_margin.right;
        content = std::max(content, m_min);
        float previous = vertical ? p.rect.height() : p.rect.width();
        // With 30 of content and margins of 8 + 8 the new size is 46; coming from 40 that asks for
        // another frame, while differences up to half a point do not.
        if (std::abs(content - previous) > 0.5f)
            ui.ctx().request_repaint();
        ui.ctx().memory().insert_temp(m_id, PanelSize { content });
    }
    return ui.interact(p.rect, m_id, Sense::hover());
}

}
