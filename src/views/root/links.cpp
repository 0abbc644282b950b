/*
 * Draws clickable text and the centred legal footer. link_label lays out, senses and paints one
 * link; legal_links first measures the row with legal_links_width, then draws the same pieces and
 * opens the page of the link that was activated.
 */
#include "views/root/links.h"

#include "ui/core/layout.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"

#include <cmath>

namespace ui {

namespace {

constexpr float footer_size = 12;
constexpr float footer_gap = 6;


TextFormat footer_format(Color colour) { return TextFormat::simple(footer_size, theme::weight::regular, colour); }

}

bool link_label(Ui& ui, std::string_view text, float size, Color colour)
{
    // Laid out here rather than with ui::label, so that the link is the one
    // widget there: Tab must land on it, not on a second one beneath it.
    auto galley = ui.ctx().layout_simple(text, TextFormat::simple(size, theme::weight::regular, colour));
    Rect rect = ui.allocate_space(galley->size());
    // The text is part of the id, which keeps the footer's three links apart.
    Response response = ui.interact(rect, ui.make_id("link", text), Sense::click_only());
    if (ui.is_rect_visible(rect))
        ui.painter().galley(rect.min, std::move(galley));
    response.on_hover_cursor(Cursor::PointingHand);
    // What a link does shows in the next frame.
    if (response.clicked)
        ui.ctx().request_repaint();
    return response.clicked;
}

// The pieces, their size and the gaps must match what legal_links draws, or the row would sit off
// centre. The colour does not affect the width.
float legal_links_width(Context& ctx)
{
    auto format = footer_format(theme::active_palette().text_muted);
    float total = 0;
    for (std::string_view piece : { "Privacy notice", "\u00B7", "Terms of use", "\u00B7", "Imprint" })
        total += ctx.text_width(piece, format);
    return total + 4 * footer_gap;
}

// Joined as plain text, so base_url is expected without a trailing slash.
std::string privacy_url(app::App const& app) { return app.config.base_url + "/privacy"; }
std::string terms_url(app::App const& app) { return app.config.base_url + "/terms"; }

void legal_links(app::App& app, Ui& ui)
{
    auto const& p = theme::active_palette();
    float total = legal_links_width(ui.ctx());
    ui.horizontal([&](Ui& row) {
        row.set_item_spacing_x(footer_gap);
        // With 500 available and a total of 300 the lead is 100; a row too narrow for the links
        // starts at its left edge instead of getting a negative space.
        float lead = round_to_1_32(std::max((row.available_width() - total) / 2, 0.0f));
        row.add_space(lead);
        if (link_label(row, "Privacy notice", footer_size, p.text_muted))
            app.desktop().open_url(privacy_url(app));
        label(row, "\u00B7", footer_format(p.text_muted));
        if (link_label(row, "Terms of use", footer_size, p.text_muted))
            app.desktop().open_url(terms_url(app));
        label(row, "\u00B7", footer_format(p.text_muted));
        if (link_label(row, "Imprint", footer_size, p.text_muted))
            app.desktop().open_url(imprint_url);
    });
}

}
