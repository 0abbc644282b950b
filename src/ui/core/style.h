#pragma once

// Named text styles, spacing presets and widget visuals. The context keeps
// one style for the dark and one for the light theme; views and the theme
// code write both and read the active one.

#include "ui/core/color.h"
#include "ui/core/geometry.h"
#include "ui/core/paint/shapes.h"
#include "ui/core/text/text_format.h"

#include <array>

namespace ui {

enum class TextStyle : uint8_t {
    Heading,
    Body,
    Button,
    Small,
    Monospace,
};
inline constexpr int text_style_count = 5;

struct FontId {
    float size { 15 };
    FontFamily family { FontFamily::Proportional };
    bool operator==(FontId const&) const = default;
};

struct ScrollStyle {
    bool floating { true };
    float bar_width { 7 };
    float handle_min_length { 24 };
    float bar_inner_margin { 2 };
    float bar_outer_margin { 0 };
    float floating_width { 5 };
    float floating_allocated_width { 0 };
    bool foreground_color { true };
    float dormant_background_opacity { 0 };
    float active_background_opacity { 0.4f };
    float interact_background_opacity { 0.7f };
    float dormant_handle_opacity { 0 };
    float active_handle_opacity { 0.6f };
    float interact_handle_opacity { 1.0f };
};

struct Spacing {
    Vec2 item_spacing { 8, 5 };
    Vec2 button_padding { 12, 6 };
    // Minimum height of interactive widgets and of a horizontal row.
    float interact_height { 28 };
    Margin menu_margin { Margin::same(8) };
    float indent { 18 };
    ScrollStyle scroll;
};

// The look of a widget in one interaction state.
struct WidgetVisuals {
    Color bg_fill;
    Color weak_bg_fill;
    Stroke bg_stroke;
    Stroke fg_stroke;
    float rounding { 4 };
    float expansion { 0 };
};

// A soft shadow: the shape moved by `offset`, grown by `spread`, with an
// edge blurred over `blur`.
struct Shadow {
    Vec2 offset;
    float blur { 0 };
    float spread { 0 };
    Color color;

    constexpr bool is_none() const { return color.is_transparent(); }
    constexpr bool operator==(Shadow const&) const = default;
};

struct Visuals {
    bool dark_mode { true };
    // Overrides the text colour of labels when set.
    std::optional<Color> override_text_color;
    WidgetVisuals noninteractive { Color::rgb(27, 27, 27), Color::rgb(27, 27, 27), { 1, Color::rgb(60, 60, 60) }, { 1, Color::rgb(140, 140, 140) } };
    WidgetVisuals inactive { Color::rgb(60, 60, 60), Color::rgb(60, 60, 60), {}, { 1, Color::rgb(180, 180, 180) } };
    WidgetVisuals hovered { Color::rgb(70, 70, 70), Color::rgb(70, 70, 70), { 1, Color::rgb(150, 150, 150) }, { 1.5f, Color::rgb(240, 240, 240) } };
    WidgetVisuals active { Color::rgb(55, 55, 55), Color::rgb(55, 55, 55), { 1, Color::white() }, { 2, Color::white() } };
    WidgetVisuals open { Color::rgb(45, 45, 45), Color::rgb(27, 27, 27), { 1, Color::rgb(60, 60, 60) }, { 1, Color::rgb(210, 210, 210) } };
    Color selection_bg { Color::rgb(0, 92, 128) };
    Stroke selection_stroke { 1, Color::rgb(192, 222, 255) };
    Color hyperlink_color { Color::rgb(90, 170, 255) };
    Color faint_bg_color { Color::premultiplied(5, 5, 5, 0) };
    Color extreme_bg_color { Color::rgb(10, 10, 10) };
    Color code_bg_color { Color::rgb(64, 64, 64) };
    Color warn_fg_color { Color::rgb(255, 143, 0) };
    Color error_fg_color { Color::rgb(255, 0, 0) };
    Color window_fill { Color::rgb(27, 27, 27) };
    Color panel_fill { Color::rgb(27, 27, 27) };
    Stroke window_stroke { 1, Color::rgb(60, 60, 60) };
    float window_rounding { 6 };
    // Under windows and under popup menus.
    Shadow window_shadow { { 0, 6 }, 20, 0, Color::black_alpha(80) };
    Shadow popup_shadow { { 0, 6 }, 20, 0, Color::black_alpha(80) };
    float menu_rounding { 6 };
    Color text_cursor_color { Color::rgb(192, 222, 255) };
    // Drawn around the focused widget after keyboard navigation.
    Stroke focus_ring { 2, Color::rgb(192, 222, 255) };
    float text_cursor_width { 2 };

    Color text_color() const { return override_text_color.value_or(noninteractive.fg_stroke.color); }
    Color weak_text_color() const { return Color::lerp(text_color(), window_fill, 0.5f); }
};

struct Style {
    std::array<FontId, text_style_count> text_styles {
        FontId { 18, FontFamily::Proportional },
        FontId { 15, FontFamily::Proportional },
        FontId { 14, FontFamily::Proportional },
        FontId { 12, FontFamily::Proportional },
        FontId { 13, FontFamily::Monospace },
    };
    Spacing spacing;
    Visuals visuals;
    // Plain labels never start a text selection when false.
    bool selectable_labels { false };

    FontId const& text_style(TextStyle s) const { return text_styles[static_cast<size_t>(s)]; }
    static Style light();
    static Style dark() { return {}; }
};

}
