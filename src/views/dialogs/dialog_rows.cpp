// The rows every dialog shares: the title with its X, and the button rows.

#include "views/dialogs/dialog_host.h"

#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"

namespace ui {

// Only raises the flag and never lowers it; closing the modal is left to the caller.
void dialog_close_button(Ui& ui, bool& close)
{
    auto r = icons::round_icon_button(ui, icons::Icon::X, 32, theme::active_palette().text_muted);
    r.on_hover_text("Close");
    if (r.clicked)
        close = true;
}

void dialog_title_bar(Ui& ui, std::string_view title, bool& close)
{
    ui.allocate_ui_with_layout({ ui.available_width(), 32 }, Layout::left_to_right(Align::Center), [&](Ui& row) {
        label(row, title, TextFormat::simple(18, theme::weight::bold, theme::active_palette().text));
        // The inner layout runs from the right edge over the space the title left, which puts the
        // X at the edge whatever the title's length.
        row.with_layout(Layout::right_to_left(Align::Center), [&](Ui& right) { dialog_close_button(right, close); });
    });
    // Asked after the row is complete. The test reads the caller's flag, so one passed in as true
    // closes the dialog without a click.
    if (close)
        ui.close_enclosing_modal();
}

namespace {

// The shared row: `action` draws the main button and returns whether it was clicked. Cancel only
// asks the modal to close and does not affect the result.
template<typename Action>
bool footer(Ui& ui, Action action)
{
    bool clicked = false;
    ui.allocate_ui_with_layout({ ui.available_width(), 40 }, Layout::right_to_left(Align::Center), [&](Ui& row) {
        // The layout fills from the right, so the first button drawn takes the edge; calling this
        // after Cancel would swap the two.
        clicked = action(row);
        if (kit::secondary_button(row, kit::no_icon, "Cancel", 40, kit::Width::Fitted, 0, theme::active_palette().text).clicked)
            row.close_enclosing_modal();
    });
    return clicked;
}

}

bool dialog_footer_danger(Ui& ui, std::string_view action)
{
    return footer(ui, [&](Ui& row) { return kit::danger_button(row, action, 40, kit::Width::Fitted, 0).clicked; });
}

bool dialog_footer_primary(Ui& ui, std::string_view action, bool enabled)
{
    return footer(ui, [&](Ui& row) {
        auto on = enabled ? kit::Enabled::Yes : kit::Enabled::No;
        // The extra test keeps the result false for a disabled button, whatever click the button
        // itself reports.
        return kit::primary_button(row, kit::no_icon, action, 40, kit::Width::Fitted, 0, on).clicked && enabled;
    });
}

}
