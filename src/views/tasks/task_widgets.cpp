/*
 * Draws the pieces that task rows, lists and comments share, in immediate mode: a widget takes its
 * space from the Ui, paints with the active palette and hands back what happened in this frame,
 * keeping no state of its own. The bar and the count text both rest on count_tasks, so they agree
 * on what is done. A focus request is the one piece of caller state changed here:
 * take_focus_request uses it up and passes the id from field_id to the context, so the field must
 * be built with that same id.
 */
#include "views/tasks/task_widgets.h"

#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme_paint.h"
#include "views/tasks/task_viewer.h"

#include <algorithm>
#include <fmt/format.h>

namespace tasks {

using namespace ui;
using icons::Icon;

// The spacing is set on the caller's Ui and not put back, so it also holds for whatever is added
// to that Ui afterwards.
void notice_line(Ui& ui, std::string_view text)
{
    auto const& p = theme::active_palette();
    ui.set_item_spacing_x(6);
    auto [rect, unused] = ui.allocate_exact_size({ 13, 13 }, Sense::hover());
    icons::paint_icon(ui.painter(), rect.translate({ 0, 2 }), Icon::Alert, p.warning);
    wrapped_text(ui, text, TextFormat::simple(13, 400, p.text), Struck::No);
}

Response delete_button(Ui& ui, float side)
{
    auto const& p = theme::active_palette();
    auto [rect, response] = ui.allocate_exact_size({ side, side }, Sense::click_only());
    // The icon hangs from the top edge instead of the middle: with side 30 its centre is at 10,
    // not 15. The hover plate is 28 high around that point, so it reaches 4 above the allocated
    // square.
    Vec2 anchor { rect.center().x, rect.min.y + 10 };
    if (ui.is_rect_visible(rect)) {
        Color tint = p.text_muted;
        if (response.hovered) {
            ui.painter().rect_filled(Rect::from_center_size(anchor, { 28, 28 }), 8, p.danger_soft);
            tint = p.danger;
        }
        icons::paint_icon(ui.painter(), Rect::from_center_size(anchor, { 15, 15 }), Icon::Trash, tint);
    }
    response.on_hover_text("Delete");
    if (response.hovered)
        response.on_hover_cursor(Cursor::PointingHand);
    return response;
}

Response status_icon(Ui& ui, std::string_view status, float side)
{
    auto const& p = theme::active_palette();
    auto [rect, response] = ui.allocate_exact_size({ side, side }, Sense::click_only());
    if (response.hovered)
        response.on_hover_cursor(Cursor::PointingHand);
    if (!ui.is_rect_visible(rect))
        return response;
    auto& painter = ui.painter();
    Rect icon = Rect::from_center_size(rect.center(), { side * 0.6f, side * 0.6f });
    float radius = side / 2;
    if (is_done(status)) {
        // The side is clamped before it is narrowed to a byte, so a large value cannot wrap. Half
        // of it as corner radius turns the square into a disc: 20 gives 10.
        auto whole = static_cast<uint8_t>(std::clamp(static_cast<int>(side), 0, 255));
        theme::gradient_rect(painter, rect, static_cast<uint8_t>(whole / 2), p.accent_start, p.accent_end);
        icons::paint_icon(painter, icon, Icon::Check, Color::white());
    } else if (is_blocked(status)) {
        painter.circle_filled(rect.center(), radius, p.warning);
        icons::paint_icon(painter, icon, Icon::Alert, Color::rgb(29, 20, 5));
    } else {
        if (response.hovered)
            painter.circle_filled(rect.center(), radius, p.accent_faint);
        // Pulled in by half the stroke's width, so a stroke centred on this circle ends at the
        // edge of the square.
        painter.circle_stroke(rect.center(), radius - 1, Stroke { 2, response.hovered ? p.border_focus : p.border_strong });
    }
    return response;
}

ProgressWidths progress_widths(std::span<records::TaskItem const> items, float width)
{
    auto counts = count_tasks(items);
    // At least 1, so an empty list gives two zero widths instead of a division by zero. Five tasks
    // with three done and one blocked over a width of 200 give 120 and 40, leaving 40 of bare
    // track.
    float n = static_cast<float>(std::max<std::size_t>(counts.total(), 1));
    return { width * static_cast<float>(counts.done) / n, width * static_cast<float>(counts.stuck) / n };
}

void progress_bar(Ui& ui, std::span<records::TaskItem const> items)
{
    auto const& p = theme::active_palette();
    Rect bar = ui.allocate_space({ ui.available_width(), 4 });
    if (!ui.is_rect_visible(bar))
        return;
    // The coloured parts have square corners and are held inside the bar by this clip;
    // intersecting with the current clip keeps them inside the surrounding area too.
    auto painter = ui.painter().with_clip_rect(ui.painter().clip_rect().intersect(bar));
    painter.rect_filled(bar, 2, p.control_hover);
    auto widths = progress_widths(items, bar.width());
    if (widths.done > 0)
        theme::gradient_rect(painter, Rect::from_min_size(bar.min, { widths.done, bar.height() }), 0, p.accent_start, p.accent_end);
    if (widths.blocked > 0)
        painter.rect_filled(Rect::from_min_size({ bar.min.x + widths.done, bar.min.y }, { widths.blocked, bar.height() }), 0, p.warning);
}

std::string done_count_text(std::span<records::TaskItem const> items)
{
    return fmt::format("{}/{}", count_tasks(items).done, items.size());
}

Response wrapped_text(Ui& ui, std::string_view text, TextFormat const& format, Struck struck)
{
    // The floor of 1 gives the layout a positive width even when the row has no room left.
    auto galley = ui.ctx().layout_simple(text, format, std::max(ui.available_width(), 1.0f));
    auto response = galley_label(ui, galley);
    if (struck == Struck::Yes && ui.is_rect_visible(response.rect)) {
        for (auto const& row : galley->rows()) {
            // Row rectangles are relative to the text's own origin, so they are moved to where the
            // label was placed.
            Rect r = row.rect.translate(response.rect.min);
            ui.painter().hline(r.min.x, r.max.x, r.center().y + 1, Stroke { 1, format.color });
        }
    }
    return response;
}

}

namespace tasks {

ui::Id field_id(app::FocusTarget const& target)
{
    return target.record ? ui::Id::make(target.name, *target.record) : ui::Id::make(target.name);
}

bool take_focus_request(ui::Ui& ui, std::optional<app::FocusTarget>& request, app::FocusTarget const& field)
{
    // A request for another field is left alone, so that field can still claim it later.
    if (!request || *request != field || ui.ctx().is_measuring())
        return false;
    request.reset();
    ui.ctx().request_focus(field_id(field));
    ui.ctx().request_repaint();
    return true;
}

bool submitted_by_enter(ui::Ui& ui, ui::Response const& field)
{
    // Both conditions are needed: a click elsewhere also takes the focus away, but must not
    // submit.
    return field.lost_focus && ui.input().key_pressed(ui::Key::Enter);
}

}

#include "ui/core/frame.h"
#include "ui/kit/push_buttons.h"

namespace tasks {

Choice confirm_box(ui::Ui& ui, std::string_view question)
{
    using namespace ui;
    auto const& p = theme::active_palette();
    Choice choice = Choice::None;
    Frame::none()
        .with_fill(p.danger_soft)
        .with_rounding(CornerRadii::same(12))
        .with_inner_margin(Margin { 10, 10, 9, 9 })
        .show(ui, [&](Ui& box) {
            box.set_min_width(box.available_width());
            box.horizontal_wrapped([&](Ui& row) {
                label(row, question, TextFormat::simple(13, 400, p.text));
                // Laid out from the right, so Delete, added first, ends up outermost with Cancel
                // to its left.
                row.with_layout(Layout::right_to_left(Align::Center), [&](Ui& right) {
                    if (kit::danger_button(right, "Delete", 30, kit::Width::Fitted, 0).clicked)
                        choice = Choice::Delete;
                    if (kit::secondary_button(right, kit::no_icon, "Cancel", 30, kit::Width::Fitted, 0, p.text).clicked)
                        choice = Choice::Cancel;
                });
            });
        });
    // The box is already painted for this frame; another one lets the caller's answer to the
    // choice show.
    if (choice != Choice::None)
        ui.ctx().request_repaint();
    return choice;
}

}

namespace tasks {

ui::Frame text_box_frame()
{
    using namespace ui;
    auto const& p = theme::active_palette();
    return Frame::none()
        .with_fill(p.field)
        .with_stroke({ 1, p.border })
        .with_rounding(CornerRadii::same(12))
        .with_inner_margin(Margin { 12, 12, 9, 9 });
}

}
