#pragma once

// The interface's fonts, text styles, spacing and scroll bars, set up once
// at start. A later theme change replaces only the colours; the switch
// between the wide and the narrow spacing is theme::apply_density.

#include "ui/core/style.h"

#include <array>
#include <cstdint>

namespace ui {
class Context;
}

namespace ui::theme {

// The "wght" values the widget kit and the views set text in.
namespace weight {
// Body text, links and plain runs.
inline constexpr uint16_t regular = 400;
// Menu items and toast texts.
inline constexpr uint16_t medium = 500;
// Buttons, mentions, segment and tool-button labels.
inline constexpr uint16_t semibold = 600;
// Badges, pills, section labels and initials.
inline constexpr uint16_t bold = 700;
// The wordmark.
inline constexpr uint16_t extra_bold = 800;
}

// The five named text styles: Heading 18, Body 15, Button 14, Small 12
// (proportional) and Monospace 13.
std::array<FontId, text_style_count> text_styles();

// Called once before anything is drawn: makes sure the embedded Inter faces
// lead the proportional family (the UI core keeps its other faces behind
// them as fallbacks), then writes the visuals and the text styles.
void install_fonts(Context& ctx);

// Writes the text styles, the wide spacing, the menu margin, the indent,
// the floating scroll bars and non-selectable labels into both styles.
void apply_text_styles(Context& ctx);

}
