/*
 * Splits a strip into tabs of equal width, paints them and reports a click. segmented paints the
 * track, then goes through the items, registering each tab's interaction before paint_tab draws it
 * with the resulting hover state. The selection belongs to the caller: a click changes nothing
 * here, and the highlight moves once the caller passes the new index as `selected`.
 */
#include "ui/kit/segmented.h"

#include "ui/core/ui.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme_paint.h"

#include <fmt/core.h>

namespace ui::kit {

namespace {

// Selection wins over hovering. A tab that is neither gets no background, so the track shows
// through.
void paint_tab(Painter& painter, Rect tab, SegmentItem const& item, bool selected, bool hovered, float font_size)
{
    auto const& p = theme::active_palette();
    Color content = p.text_secondary;
    if (selected) {
        theme::gradient_rect(painter, tab, 255, p.accent_start, p.accent_end);
        content = Color::white();
    } else if (hovered) {
        painter.rect_filled(tab, pill_radius(tab), p.control_hover);
        content = p.text;
    }
    auto label = text_galley(painter.ctx(), item.label, font_size, 600, content);
    // Tabs never show "99+": the strip has room for two digits only.
    std::shared_ptr<Galley const> count;
    float pill_width = 0;
    if (item.count != 0) {
        count = text_galley(painter.ctx(), fmt::format("{}", std::min<uint64_t>(item.count, 99)), 10.5f, 700,
            selected ? p.accent : p.background);
        pill_width = std::max(count->size().x + 10, 17.0f);
    }
    float icon_part = has_icon(item.icon) ? font_size + 6 : 0;
    // The 23 is the gap of 6 plus the smallest pill width of 17. With a font size of 13, an icon,
    // a label 40 wide and a count, the block is 19 + 40 + 23 = 82 and starts 41 left of the tab's
    // centre.
    float block = icon_part + label->size().x + (count ? 23 : 0);
    float x = tab.center().x - block / 2;
    float middle = tab.center().y;
    if (has_icon(item.icon))
        icons::paint_icon(painter, Rect::from_min_size({ x, middle - font_size / 2 }, { font_size, font_size }), item.icon, content);
    x += icon_part;
    painter.galley({ x, middle - label->size().y / 2 }, label);
    if (count) {
        Rect pill = Rect::from_min_size({ x + label->size().x + 6, middle - 8.5f }, { pill_width, 17 });
        painter.rect_filled(pill, 9, selected ? Color::white() : p.accent_text);
        painter.galley(pill.center() - count->size() / 2, count);
    }
}

}

std::optional<size_t> segmented(Ui& ui, std::span<SegmentItem const> items, size_t selected, float height, float font_size)
{
    auto const& p = theme::active_palette();
    auto [rect, strip] = ui.allocate_exact_size({ ui.available_width(), height }, Sense::hover());
    bool visible = ui.is_rect_visible(rect);
    if (visible)
        ui.painter().rect(rect, CornerRadii::same(pill_radius(rect)), p.field, Stroke { 1, p.border });
    // An empty strip still takes its space and shows its track. Leaving here also keeps the
    // division by n below from dividing by zero.
    if (items.empty())
        return std::nullopt;

    Rect inner = rect.shrink(3);
    float n = static_cast<float>(items.size());
    // The gaps of 3 between tabs come off before the division. A strip 306 wide with three items
    // has 300 inside, so w is (300 - 6) / 3 = 98 and the tabs start at 0, 101 and 202.
    float w = (inner.width() - (n - 1) * 3) / n;
    std::optional<size_t> clicked;
    for (size_t i = 0; i < items.size(); ++i) {
        Rect tab = Rect::from_min_size({ inner.left() + float(i) * (w + 3), inner.top() }, { w, inner.height() });
        // The index in the id keeps tabs with equal labels apart. Interaction is registered even
        // when the strip is not visible; only the painting is skipped.
        auto response = ui.interact(tab, strip.id.with("segment", i, items[i].label), Sense::click_only());
        response.on_hover_cursor(Cursor::PointingHand);
        if (response.clicked)
            clicked = i;
        if (visible)
            paint_tab(ui.painter(), tab, items[i], i == selected, response.hovered, font_size);
    }
    return clicked;
}

}
