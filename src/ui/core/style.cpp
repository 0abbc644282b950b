/*
 * Builds the light theme from a default Style, whose visuals are the dark ones, by overwriting
 * colours in place; a field that is not assigned here, such as the shadows or the warning colour,
 * keeps its dark default.
 */
#include "ui/core/style.h"

namespace ui {

Style Style::light()
{
    Style s;
    auto& v = s.visuals;
    v.dark_mode = false;
    // The braces replace the whole WidgetVisuals, so rounding and expansion return to 4 and 0. The
    // last stroke's colour is also what text_color() returns without an override.
    v.noninteractive = { Color::rgb(248, 248, 248), Color::rgb(248, 248, 248), { 1, Color::rgb(190, 190, 190) }, { 1, Color::rgb(80, 80, 80) } };
    v.inactive = { Color::rgb(230, 230, 230), Color::rgb(230, 230, 230), {}, { 1, Color::rgb(60, 60, 60) } };
    v.hovered = { Color::rgb(220, 220, 220), Color::rgb(220, 220, 220), { 1, Color::rgb(105, 105, 105) }, { 1.5f, Color::black() } };
    v.active = { Color::rgb(165, 165, 165), Color::rgb(165, 165, 165), { 1, Color::black() }, { 2, Color::black() } };
    v.open = { Color::rgb(220, 220, 220), Color::rgb(220, 220, 220), { 1, Color::rgb(160, 160, 160) }, { 1, Color::black() } };
    v.selection_bg = Color::rgb(144, 209, 255);
    v.selection_stroke = { 1, Color::rgb(0, 83, 125) };
    v.hyperlink_color = Color::rgb(0, 155, 255);
    v.extreme_bg_color = Color::white();
    v.code_bg_color = Color::rgb(230, 230, 230);
    v.window_fill = Color::rgb(248, 248, 248);
    v.panel_fill = Color::rgb(248, 248, 248);
    v.window_stroke = { 1, Color::rgb(190, 190, 190) };
    v.text_cursor_color = Color::rgb(0, 83, 125);
    return s;
}

}
