/*
 * Lays out the in-place edit field and its two buttons; the text and both flags belong to the
 * caller, and nothing is kept here between calls.
 */
#include "views/chat/edit_field.h"

#include "app/text.h"
#include "ui/core/text_edit/text_edit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"

namespace chat {

ui::Response message_edit_field(std::string& text, ui::Id field_id, ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    // The width is floored at 1, so a column with no room left still gives the field a positive
    // width.
    return ui::TextEdit::multiline(text)
        .id(field_id)
        .frame(false)
        .desired_width(std::max(1.0f, ui.available_width()))
        .desired_rows(2)
        .char_limit(edit_char_limit)
        .format(ui::TextFormat::simple(15, ui::theme::weight::regular, p.text))
        .text_color(p.text)
        .show(ui)
        .response;
}

void message_edit_buttons(bool& cancel, bool& save, std::string const& text, ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    ui.horizontal([&](ui::Ui& row) {
        row.set_item_spacing_x(6);
        if (ui::kit::secondary_button(row, ui::kit::no_icon, "Cancel", 28, ui::kit::Width::Fitted, 0, p.text).clicked)
            cancel = true;
        // Worked out from the text on each call, so no separate enabled state has to be kept in
        // step with it.
        auto enabled = app::is_blank(text) ? ui::kit::Enabled::No : ui::kit::Enabled::Yes;
        if (ui::kit::primary_button(row, ui::kit::no_icon, "Save", 28, ui::kit::Width::Fitted, 0, enabled).clicked)
            save = true;
    });
}

}
