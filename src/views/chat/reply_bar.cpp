/*
 * Draws the strip that shows which message is being answered, with a button to drop the reply. The
 * excerpt is flattened by one_line and both lines are elided to the width left between the icon
 * and the button. The strip changes no state: it returns whether Cancel was clicked, and the
 * caller must clear the draft.
 */
#include "views/chat/composer.h"

#include "ui/core/frame.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/wordmark.h"

#include <fmt/format.h>

#include <algorithm>

namespace chat {

// Works byte by byte and turns each line break into one space, so "a\r\nb\rc" becomes "a b c". Two
// breaks in a row leave two spaces. UTF-8 text passes unchanged, as no byte of a multibyte
// character equals CR or LF.
std::string one_line(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The CR of a pair is dropped and its LF becomes the space; a CR at the very end has no
        // partner and becomes a space itself.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(c == '\n' || c == '\r' ? ' ' : c);
    }
    return out;
}

bool reply_bar(app::ReplyDraft const& reply, ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    bool cancel = false;
    auto frame = ui::Frame::none()
                     .with_fill(p.card)
                     .with_inner_margin(ui::Margin { 12, 8, 8, 8 })
                     .with_rounding(ui::CornerRadii { .nw = 0, .ne = 8, .sw = 0, .se = 8 });
    auto shown = frame.show(ui, [&](ui::Ui& inner) {
        inner.horizontal([&](ui::Ui& row) {
            row.set_item_spacing_x(10);
            float row_width = row.available_width();
            float text_width = std::max(0.0f, row_width - 40);
            auto [icon, unused] = row.allocate_exact_size({ 16, 16 }, ui::Sense::hover());
            ui::icons::paint_icon(row.painter(), icon, ui::icons::Icon::Reply, p.accent_text);
            // The two lines take what the cancel button leaves, so that it
            // stands at the right end.
            float column_width = std::max(0.0f, row.available_width() - 28 - 10);
            // Row width − 40 leaves no room for the icon and the button
            // beside the lines; the column is the tighter bound.
            text_width = std::min(text_width, column_width);
            row.allocate_ui_with_layout({ column_width, 0 }, ui::Layout::top_down(ui::Align::Min), [&](ui::Ui& col) {
                col.set_item_spacing_y(1);
                // The bar spans the panel, however short the lines.
                col.set_min_width(column_width);
                ui::kit::elided_label(col, fmt::format("Replying to {}", reply.sender_name), 11.5f,
                    ui::theme::weight::bold, p.accent_text, text_width);
                ui::kit::elided_label(
                    col, one_line(reply.excerpt), 13, ui::theme::weight::regular, p.text_secondary, text_width);
            });
            auto button = ui::icons::round_icon_button(row, ui::icons::Icon::X, 28, p.text_muted);
            button.on_hover_text("Cancel");
            cancel = button.clicked;
        });
    });
    // The stripe is painted last because the frame's height is known only after its contents are
    // laid out. It lies within the 12 px left margin, clear of the icon, and the frame's left
    // corners are square to match it.
    ui::Rect stripe = ui::Rect::from_min_max(shown.rect.min, { shown.rect.left() + 3, shown.rect.bottom() });
    ui.painter().rect_filled(stripe, 0, p.accent_text);
    return cancel;
}

}
