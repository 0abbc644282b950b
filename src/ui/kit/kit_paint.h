#pragma once

// Small painting helpers the widgets of the kit share: text measured in the
// interface font, the icon-and-label content of buttons and the radius that
// makes a rectangle a pill.

#include "ui/core/color.h"
#include "ui/core/geometry.h"
#include "ui/core/text/galley.h"
#include "ui/kit/icon.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace ui {
class Context;
class Painter;
}

namespace ui::kit {

using icons::Icon;

// The value callers pass for "no icon".
inline constexpr Icon no_icon = static_cast<Icon>(icons::no_icon);

inline bool has_icon(Icon icon) { return icon != no_icon; }

// Lays `text` out on one line at `size` and `weight` in `color`.
std::shared_ptr<Galley const> text_galley(Context& ctx, std::string_view text, float size, uint16_t weight, Color color);

// The radius that rounds the short side of `rect` fully, for shapes the
// interface draws as pills.
inline float pill_radius(Rect rect) { return std::max(0.0f, std::min(rect.width(), rect.height()) / 2); }

// An optional icon of `icon_side`, a gap of 7 and the label, centred
// horizontally and vertically in `rect`, all in `color`.
void paint_icon_and_label(Painter& painter, Rect rect, Icon icon, float icon_side,
    std::shared_ptr<Galley const> const& label, Color color);

// The text of a count badge: the number, or "99+" from 100 on.
std::string badge_count_text(uint64_t count);

}
