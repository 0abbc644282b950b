/*
 * Maps a theme name to a palette selector and carries that palette into the core's styles.
 * apply_theme is the whole path: it stores the selector, rebuilds the visuals from it and requests
 * a repaint. apply_density is independent of this, since it writes spacing and the theme functions
 * write visuals, so the two can be applied in either order.
 */
#include "ui/kit/theme.h"

#include "app/theme_names.h"
#include "ui/core/context.h"
#include "ui/kit/palette.h"

namespace ui::theme {

bool is_theme_name(std::string_view name)
{
    // The App validates stored and received names with the same list.
    return app::is_theme_name(name);
}

uint8_t palette_index(std::string_view name, std::optional<SystemTheme> system)
{
    if (name == "midnight")
        return 0;
    if (name == "light")
        return 1;
    if (name == "graphite")
        return 2;
    if (name == "paper")
        return 3;
    // An empty optional compares unequal to Light, so a system that reports nothing gets 0, as a
    // dark one does.
    return system == SystemTheme::Light ? 1 : 0;
}

void apply_theme(Context& ctx, std::string_view name)
{
    // Must come before apply_visuals, which takes its colours from the active palette and would
    // otherwise write those of the previous theme.
    ACTIVE_PALETTE = palette_index(name, ctx.system_theme());
    apply_visuals(ctx);
    ctx.request_repaint();
}

namespace {

void set_state(WidgetVisuals& state, Color border, Color foreground, Color fill)
{
    // The stock expansion stays; everything else comes from the palette.
    state.bg_stroke = { 1, border };
    state.fg_stroke = { 1, foreground };
    state.bg_fill = fill;
    state.weak_bg_fill = fill;
    state.rounding = 12;
}

}

void apply_visuals(Context& ctx)
{
    auto const& p = active_palette();
    // Starting from the stock visuals of the matching mode gives every setting not assigned below
    // a value that suits a dark or a light palette.
    Visuals v = p.is_dark ? Style::dark().visuals : Style::light().visuals;
    v.dark_mode = p.is_dark;
    v.override_text_color = p.text;

    set_state(v.noninteractive, p.border, p.text_secondary, p.card);
    set_state(v.inactive, p.border, p.text, p.control);
    set_state(v.hovered, p.border_strong, p.text, p.control_hover);
    set_state(v.active, p.border_focus, p.text, p.is_dark ? p.accent : p.accent_soft);
    set_state(v.open, p.border_strong, p.text, p.control_hover);

    Shadow shadow { { 0, 18 }, 50, 0, p.shadow };
    v.window_shadow = shadow;
    v.popup_shadow = shadow;
    v.window_stroke = { 1, p.border_strong };
    v.window_rounding = 22;
    v.window_fill = p.surface;
    v.menu_rounding = 12;
    // Panels are see-through so that they show the backdrop's glows.
    v.panel_fill = Color::transparent();
    v.selection_bg = p.focus_ring;
    v.selection_stroke = { 1, p.accent_text };
    v.focus_ring = { 2, p.border_focus };
    v.hyperlink_color = p.accent_text;
    v.faint_bg_color = p.card;
    v.extreme_bg_color = p.surface;
    v.code_bg_color = p.control;
    v.warn_fg_color = p.warning;
    v.error_fg_color = p.danger;

    // Only the visuals are replaced, so spacing set by apply_density survives a theme change.
    ctx.style_for(SystemTheme::Dark).visuals = v;
    ctx.style_for(SystemTheme::Light).visuals = v;
    ctx.set_theme(p.is_dark ? SystemTheme::Dark : SystemTheme::Light);
}

void apply_density(Context& ctx, Density density)
{
    bool narrow = density == Density::Narrow;
    // Both styles are written because apply_visuals may later switch the active one; with a single
    // style updated, a change of theme could bring back the other layout's spacing.
    for (auto theme : { SystemTheme::Dark, SystemTheme::Light }) {
        auto& spacing = ctx.style_for(theme).spacing;
        spacing.item_spacing = narrow ? Vec2 { 8, 8 } : Vec2 { 8, 5 };
        spacing.button_padding = narrow ? Vec2 { 14, 10 } : Vec2 { 12, 6 };
        spacing.interact_height = narrow ? 40 : 28;
    }
}

}
