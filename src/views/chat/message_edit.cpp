#include "views/chat/message_edit.h"

#include "ui/core/frame.h"
#include "ui/core/text_edit/text_edit.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/theme_paint.h"

#include <algorithm>
#include <cctype>

namespace chat {

namespace {

bool is_blank(std::string const& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

}

EditOutcome message_edit_box(ui::Ui& ui, float width, ui::Id field_id, std::string& text, bool& focus_pending)
{
    auto const& p = ui::theme::active_palette();
    auto outcome = EditOutcome::None;
    ui.set_item_spacing_y(6);
    if (focus_pending && !ui.ctx().is_measuring()) {
        focus_pending = false;
        ui.ctx().request_focus(field_id);
    }
    // Enter and Escape are taken before the field sees them, so Enter saves
    // the text exactly as it stands and Shift+Enter still breaks the line.
    if (ui.ctx().has_focus(field_id)) {
        if (ui.input().consume_key(ui::Modifiers::none(), ui::Key::Enter))
            outcome = EditOutcome::Save;
        if (ui.input().consume_key(ui::Modifiers::none(), ui::Key::Escape))
            outcome = EditOutcome::Cancel;
    }
    auto frame = ui::Frame::none()
                     .with_fill(p.surface)
                     .with_stroke(ui::Stroke { 1, p.border_strong })
                     .with_rounding(ui::CornerRadii::same(8))
                     .with_inner_margin(ui::Margin { 10, 10, 8, 8 });
    frame.show(ui, [&](ui::Ui& inner) {
        auto out = ui::TextEdit::multiline(text)
                       .id(field_id)
                       .frame(false)
                       .desired_width(std::max(1.0f, width - 26 - 20))
                       .format(ui::TextFormat { .size = 15, .weight = 400, .color = p.text })
                       .char_limit(4000)
                       .desired_rows(2)
                       .max_rows(8)
                       .show(inner);
        out.response.test_id("msg-edit-field");
    });
    ui.allocate_ui_with_layout({ width - 26, 28 }, ui::Layout::right_to_left(ui::Align::Center), [&](ui::Ui& row) {
        row.set_item_spacing_x(6);
        if (ui::kit::secondary_button(row, ui::kit::no_icon, "Cancel", 28, ui::kit::Width::Fitted, 0, p.text).clicked)
            outcome = EditOutcome::Cancel;
        auto enabled = is_blank(text) ? ui::kit::Enabled::No : ui::kit::Enabled::Yes;
        if (ui::kit::primary_button(row, ui::kit::no_icon, "Save", 28, ui::kit::Width::Fitted, 0, enabled).clicked)
            outcome = EditOutcome::Save;
    });
    return outcome;
}

BubbleResult message_edit_bubble(app::App& app, ui::Ui& ui, app::TimelineMessage const& message, GroupPlace place,
    float max_width)
{
    float editor_width = std::max(max_width, 266.0f);
    auto field_id = ui::Id::make("msg-edit", message.id);
    std::string text = app.conversation.editing->text;
    auto slot = ui.painter().add_slot();
    auto outcome = EditOutcome::None;
    auto response = ui::Frame::none()
                        .with_inner_margin(ui::Margin { 13, 13, 9, 9 })
                        .show(ui, [&](ui::Ui& inner) {
                            inner.set_width(editor_width - 26);
                            outcome = message_edit_box(inner, editor_width, field_id, text, app.conversation.edit_focus_pending);
                        });
    auto const& p = ui::theme::active_palette();
    ui.painter().set_slot(slot,
        ui::RectShape { .rect = response.rect,
            .radii = bubble_radii(message.mine, place),
            .fill = message.mine ? ui::theme::own_bubble_fill() : p.control });
    // Measuring passes draw the box without acting on it.
    if (ui.ctx().is_measuring())
        return { response.rect, false };
    if (app.conversation.editing)
        app.conversation.editing->text = text;
    if (outcome == EditOutcome::Cancel)
        app.conversation.editing.reset();
    else if (outcome == EditOutcome::Save)
        app.submit_edit();
    return { response.rect, false };
}

}
