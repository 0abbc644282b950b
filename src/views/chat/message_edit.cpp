#include "views/chat/message_edit.h"

#include "ui/core/frame.h"
#include "ui/core/measured_size.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme_paint.h"
#include "views/chat/edit_field.h"

#include <algorithm>

namespace chat {

using ui::Rect;

EditOutcome message_edit_box(ui::Ui& ui, float width, ui::Id field_id, std::string& text, bool& focus_pending)
{
    auto const& p = ui::theme::active_palette();
    auto& ctx = ui.ctx();
    bool save = false;
    bool cancel = false;
    ui.set_item_spacing_y(6);
    if (focus_pending && !ctx.is_measuring()) {
        focus_pending = false;
        ctx.request_focus(field_id);
    }
    // Enter and Escape are taken before the field sees them, so Enter saves
    // the text exactly as it stands and Shift+Enter still breaks the line.
    if (ctx.has_focus(field_id)) {
        // Enter saves with any modifier but Shift, which breaks the line.
        save = ui.input().consume_key_if(ui::Key::Enter, [](ui::Modifiers m) { return !m.shift; });
        cancel = ui.input().consume_key(ui::Modifiers::none(), ui::Key::Escape);
    }
    auto frame = ui::Frame::none()
                     .with_fill(p.surface)
                     .with_stroke(ui::Stroke { 1, p.border_strong })
                     .with_rounding(ui::CornerRadii::same(8))
                     .with_inner_margin(ui::Margin { 10, 10, 8, 8 });
    frame.show(ui, [&](ui::Ui& inner) { message_edit_field(text, field_id, inner).test_id("msg-edit-field"); });
    // The buttons stand at the row's right end, placed by their width in
    // the last frame (the first frame they may stand at its left).
    ui::Id const buttons_id = field_id.with("buttons");
    auto [row, response] = ui.allocate_exact_size({ width - 26, 28 }, ui::Sense::hover());
    float used = ui::last_measured_size(ctx, buttons_id).value_or(row.size()).x;
    ui::Ui buttons = ui.child(Rect::from_min_max({ std::max(row.min.x, row.max.x - used), row.min.y }, row.max),
        ui::Layout::left_to_right(ui::Align::Center));
    message_edit_buttons(cancel, save, text, buttons);
    if (!ctx.is_measuring())
        ui::remember_measured_size(ctx, buttons_id, buttons.min_rect().size());
    if (cancel)
        return EditOutcome::Cancel;
    return save ? EditOutcome::Save : EditOutcome::None;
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
