#pragma once

// The theme cards of the settings page's Appearance section: one card per
// theme with a miniature window, the current theme marked.

#include "app/app.h"
#include "ui/core/ui.h"
#include "ui/kit/palette.h"

#include <array>
#include <string_view>

namespace ui {

struct ThemeChoice {
    std::string_view value;
    std::string_view label;
};

inline constexpr std::array<ThemeChoice, 5> theme_choices { {
    { "system", "System" },
    { "midnight", "Midnight" },
    { "light", "Light" },
    { "graphite", "Graphite" },
    { "paper", "Paper" },
} };

struct ThemeGrid {
    int columns { 5 };
    int rows { 1 };
    float card_width { 0 };
    float swatch_height { 0 };
    float card_height { 0 };
    float height { 0 };
    // Top-left of card i relative to the grid's top-left.
    Vec2 card_offset(int i) const;
};

// The grid for an available width.
ThemeGrid theme_grid(float available_width);

// The grid; a click applies and saves the card's theme.
void theme_picker(app::App& app, Ui& ui);

// One miniature of a palette; `half` is the System card's split look.
void theme_swatch(Painter& painter, Rect rect, theme::Palette const& palette, bool half);

}
