/*
 * Lays out the theme cards, paints a miniature window on each and applies the one that was
 * clicked. theme_picker gets the sizes from theme_grid, reserves that height in the page, and then
 * places each card with card_offset. The miniatures come from theme_swatch, which mixes fixed
 * colours chosen by palette with the palette's own bubble colours. The palette indices used here
 * (0 as the fallback, 1 light, 2 graphite, 3 paper) must match the order of theme::PALETTES.
 */
#include "views/root/theme_picker.h"

#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme_paint.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ui {

namespace {

constexpr float gap = 10;

struct SwatchColours {
    Color from;
    Color to;
    Color side_bar;
    Color bubble;
};

Color straight(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Color::from_rgba_unmultiplied(r, g, b, a); }

// The swatch knows the palettes by their background.
SwatchColours swatch_colours(theme::Palette const& palette)
{
    auto const& light = theme::PALETTES[1];
    auto const& graphite = theme::PALETTES[2];
    auto const& paper = theme::PALETTES[3];
    // The first match wins, so these backgrounds must stay distinct. A palette that matches none
    // gets the dark colours at the end.
    if (palette.background == light.background)
        return { Color::hex(0xFFFFFFFF), Color::hex(0xECEBF6FF), straight(36, 30, 92, 15), straight(36, 30, 92, 31) };
    if (palette.background == graphite.background)
        return { Color::hex(0x1C1D21FF), Color::hex(0x101114FF), straight(255, 255, 255, 13), straight(255, 255, 255, 33) };
    if (palette.background == paper.background)
        return { Color::hex(0xFFFCF5FF), Color::hex(0xF1E9D9FF), straight(92, 64, 24, 18), straight(92, 64, 24, 33) };
    return { Color::hex(0x1A1640FF), Color::hex(0x0A0918FF), straight(255, 255, 255, 15), straight(255, 255, 255, 36) };
}

theme::Palette const& palette_of_card(std::string_view value)
{
    if (value == "light")
        return theme::PALETTES[1];
    if (value == "graphite")
        return theme::PALETTES[2];
    if (value == "paper")
        return theme::PALETTES[3];
    // "midnight" ends here, as does a value that has no case above. "system" does not come this
    // way: theme_picker draws it from two palettes.
    return theme::PALETTES[0];
}

}

Vec2 ThemeGrid::card_offset(int i) const
{
    // Cards fill row by row: with 3 columns, card 4 lands in column 1 of row 1, the second place
    // of the second row.
    int column = i % columns;
    int row = i / columns;
    return { column * (card_width + gap), row * (card_height + gap) };
}

ThemeGrid theme_grid(float available_width)
{
    ThemeGrid grid;
    // An available width of 640 leaves 630: five columns of floor((630 - 40) / 5) = 118, a swatch
    // of 73.16 and cards 138.16 high. A width of 340 leaves 330: three columns of 103 in two rows,
    // 267.72 high in all.
    float a = available_width - 10;
    grid.columns = a >= 420 ? 5 : 3;
    // The rows are fixed for five themes. A sixth would start a second row in the wide form,
    // outside the height reserved for the grid.
    grid.rows = grid.columns == 5 ? 1 : 2;
    grid.card_width = std::floor((a - (grid.columns - 1) * gap) / grid.columns);
    grid.swatch_height = std::clamp(0.62f * grid.card_width, 46.0f, 74.0f);
    grid.card_height = grid.swatch_height + 65;
    grid.height = grid.rows * grid.card_height + (grid.rows - 1) * gap;
    return grid;
}

void theme_swatch(Painter& painter, Rect rect, theme::Palette const& palette, bool half)
{
    SwatchColours c = swatch_colours(palette);
    float x = rect.left();
    float y = rect.top();
    float w = rect.width();
    float h = rect.height();
    theme::gradient_rect(painter, rect, 11, c.from, c.to);

    // The side bar is the full rounded rectangle seen through a narrower clip, so its left corners
    // follow the swatch while its right edge stays straight. Intersecting with the painter's own
    // clip keeps it inside the region a caller has already cut out.
    Painter side = painter.with_clip_rect(painter.clip_rect().intersect(
        Rect::from_min_max(rect.min, { x + (half ? 0.40f : 0.26f) * w, rect.bottom() })));
    side.rect_filled(rect, 11, c.side_bar);

    Rect other = Rect::from_min_size({ x + (half ? 0.52f : 0.33f) * w, y + 0.18f * h }, { (half ? 0.40f : 0.42f) * w, 0.18f * h });
    painter.rect_filled(other, 5, c.bubble);
    Rect own = Rect::from_min_size({ x + (half ? 0.42f : 0.52f) * w, y + 0.64f * h }, { (half ? 0.46f : 0.40f) * w, 0.18f * h });
    theme::gradient_rect(painter, own, 5, palette.bubble_own_start, Color::lerp(palette.accent_end, palette.bubble_own_end, 0.5f));
}

void theme_picker(app::App& app, Ui& ui)
{
    auto const& p = theme::active_palette();
    ThemeGrid grid = theme_grid(ui.available_width());
    Rect region = ui.allocate_space({ ui.available_width(), grid.height });
    Id picker = ui.make_id("theme-picker");
    // Applied only after the loop, so the cards of one frame are all drawn under the same theme.
    // The view stays valid because it points into theme_choices.
    std::optional<std::string_view> clicked;

    for (int i = 0; i < static_cast<int>(theme_choices.size()); ++i) {
        auto const& choice = theme_choices[i];
        Rect card = Rect::from_min_size(region.min + grid.card_offset(i), { grid.card_width, grid.card_height });
        // The id is built from the theme's value rather than its index, so it stays with the theme
        // if the list is reordered.
        Response response = ui.interact(card, picker.with("theme", choice.value), Sense::click_only());
        response.on_hover_cursor(Cursor::PointingHand);
        if (response.clicked)
            clicked = choice.value;
        bool selected = app.theme == choice.value;
        bool hovered = response.hovered;
        auto& painter = ui.painter();

        if (selected)
            painter.rect_stroke(card.expand(1.5f), 18, Stroke { 3, p.focus_ring }, StrokeKind::Outside);
        painter.rect(card, CornerRadii::same(16), hovered ? p.control : p.card,
            Stroke { 1, selected ? p.border_focus : hovered ? p.border_strong : p.border });

        Rect swatch = Rect::from_min_max({ card.left() + 8, card.top() + 8 }, { card.right() - 8, card.top() + 8 + grid.swatch_height });
        if (choice.value == "system") {
            // The first palette fills the whole swatch, then the light one is painted over it from
            // 35% of the width onwards. In the half look both bubbles start further right than
            // that (42% and 52%), so the left part shows only the darker side bar and background.
            theme_swatch(painter, swatch, theme::PALETTES[0], true);
            Painter right = painter.with_clip_rect(painter.clip_rect().intersect(
                Rect::from_min_max({ swatch.left() + 0.35f * swatch.width(), swatch.top() }, swatch.max)));
            theme_swatch(right, swatch, theme::PALETTES[1], true);
        } else {
            theme_swatch(painter, swatch, palette_of_card(choice.value), false);
        }
        // Drawn last, over both halves; the translucent grey stands out on light and dark swatches
        // alike.
        painter.rect_stroke(swatch, 11, Stroke { 1, Color::from_rgba_unmultiplied(127, 127, 127, 56) });

        auto label_galley = ui.ctx().layout_simple(choice.label, TextFormat::simple(13.5f, theme::weight::semibold, p.text));
        // The label is centred on this height, and the dot of the selected card shares it, so the
        // two stay aligned whatever the font's line height.
        float label_mid = swatch.bottom() + 17;
        Vec2 label_pos { card.left() + 12, label_mid - label_galley->size().y / 2 };
        painter.galley(label_pos, label_galley);
        if (selected)
            painter.circle_filled({ label_pos.x + label_galley->size().x + 8, label_mid }, 3.5f, p.border_focus);
        if (choice.value == "system") {
            auto caption = ui.ctx().layout_simple("Follows your device",
                TextFormat::simple(11.5f, theme::weight::medium, p.text_muted), grid.card_width - 20);
            painter.galley({ card.left() + 12, swatch.bottom() + 26 }, caption);
        }
    }

    if (clicked)
        app.set_theme_choice(app.gui(), std::string(*clicked));
}

}
