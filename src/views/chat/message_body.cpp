// The column of one message: sender line, reply quote, the bubble or the
// task-list card, the link preview, attachments and reactions, and in a
// private conversation the time under it.

#include "views/chat/message_extras.h"
#include "views/chat/message_view.h"
#include "views/chat/reactions.h"

#include "ui/core/frame.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/wordmark.h"
#include "ui/rich/rich_paint.h"
#include "views/root/app_pictures.h"

#include <algorithm>

namespace chat {

namespace {

using ui::Rect;
using ui::Vec2;

// Reserves exactly the laid-out size of the text, so the row's layout places the next item right
// beside it.
void small_text(ui::Ui& ui, std::string_view text, ui::Color colour)
{
    ui::TextFormat format { .size = 11, .weight = 400, .color = colour };
    auto galley = ui.ctx().layout_simple(text, format);
    auto [rect, response] = ui.allocate_exact_size(galley->size(), ui::Sense::hover());
    ui.painter().galley(rect.min, galley);
}

void pin_mark(ui::Ui& ui)
{
    auto [rect, response] = ui.allocate_exact_size({ 13, 13 }, ui::Sense::hover());
    ui::icons::paint_icon(ui.painter(), rect, ui::icons::Icon::Pin, ui::theme::active_palette().accent_text);
    response.labelled("Pinned");
}

// Draws nothing for the name on one's own messages, only the time and the pin. The strip takes a
// fixed 6 + 18 + 3 = 27 in height, whatever it holds.
void sender_line(app::App& app, ui::Ui& ui, app::TimelineMessage const& message, MessageContext const& context)
{
    auto const& p = ui::theme::active_palette();
    bool pinned = context.in_room && app.account.pinned_ids.contains(message.id);
    ui.add_space(6);
    auto layout = message.mine ? ui::Layout::right_to_left(ui::Align::Center) : ui::Layout::left_to_right(ui::Align::Center);
    ui.allocate_ui_with_layout({ ui.available_width(), 18 }, layout, [&](ui::Ui& row) {
        row.set_item_spacing_x(8);
        row.add_space(6);
        if (message.mine) {
            // This row fills from the right edge inward, so the pin, added first, ends up to the
            // right of the time, as it does on other people's messages.
            if (pinned)
                pin_mark(row);
            small_text(row, message.time_label, p.text_muted);
            return;
        }
        // The name is cut at 260 wide, and the button below takes the rectangle of what was really
        // drawn, so the space after a short name doesn't open the profile.
        auto shown = ui::kit::elided_label(row, message.sender_name, 12.8f, 700, p.text, 260);
        // The label only paints; the name is a button of its own.
        auto name = row.interact(shown.rect, row.make_id("sender-name", message.id), ui::Sense::click_only());
        name.on_hover_cursor(ui::Cursor::PointingHand);
        if (name.clicked)
            app.open_profile_card(message.sender_id, to_app_rect(name.rect), message.sender_name, app.photo_url_of(message.sender_id),
                message.sender_role);
        small_text(row, message.time_label, p.text_muted);
        if (pinned)
            pin_mark(row);
    });
    ui.add_space(3);
}

// Returns whether the quote was clicked and leaves the jump to message_body, which ignores clicks
// in measuring passes.
bool reply_quote(app::App& app, ui::Ui& ui, records::ReplyRef const& reply, bool mine)
{
    auto const& p = ui::theme::active_palette();
    // The texts get w - 20 because the frame adds a margin of 10 on either side: at the cap of 420
    // they may be 400 wide.
    float w = std::min(ui.available_width(), 420.0f);
    ui::CornerRadii radii = mine ? ui::CornerRadii { 8, 0, 8, 0 } : ui::CornerRadii { 0, 8, 0, 8 };
    ui::AppPictures pictures(app);
    std::string excerpt = reply.excerpt;
    // The preview is a single line, so line breaks in the excerpt become spaces; the change is
    // made on a copy and the stored reply keeps its own.
    std::replace(excerpt.begin(), excerpt.end(), '\n', ' ');
    auto frame = ui::Frame::none().with_fill(p.accent_faint).with_rounding(radii).with_inner_margin(ui::Margin { 10, 10, 5, 5 });
    auto response = frame.show(ui, [&](ui::Ui& inner) {
        inner.with_layout(ui::Layout::top_down(mine ? ui::Align::Max : ui::Align::Min), [&](ui::Ui& col) {
            col.set_item_spacing_y(1);
            ui::kit::elided_label(col, reply.sender_name, 12.5f, 700, p.accent_text, w - 20);
            rich::preview_line(pictures, col, excerpt, 12.5f, p.text_secondary, w - 20);
        });
    });
    Rect r = response.rect;
    // The accent bar lies inside the frame, on the side the message is aligned to. With a right
    // edge at 500, one's own message has it from 497 to 500.
    float x = mine ? r.max.x - 3 : r.min.x;
    ui.painter().rect_filled(Rect::from_min_max({ x, r.min.y }, { x + 3, r.max.y }), 0, p.accent_text);
    ui.add_space(4);
    // The click area is registered after the frame is shown, since its rectangle is known only
    // then, and covers the whole quote with its bar.
    auto click = ui.interact(r, ui.make_id("reply-quote"), ui::Sense::click_only());
    click.on_hover_cursor(ui::Cursor::PointingHand);
    return click.clicked;
}

}

// Stacks the parts from top to bottom with no automatic spacing, so each part adds its own gaps.
// The returned result describes only the bubble or card; a message with nothing but files leaves
// it at its defaults.
BubbleResult message_body(app::App& app, ui::Ui& ui, app::TimelineMessage const& message,
    MessageContext const& context, GroupPlace place, float max_width)
{
    ui.set_item_spacing_y(0);
    // Only the first message of a group names its sender. Private conversations skip this line and
    // show the time at the foot instead.
    if (place == GroupPlace::Starts && context.in_room)
        sender_line(app, ui, message, context);
    if (message.reply_to && !message.deleted) {
        if (reply_quote(app, ui, *message.reply_to, message.mine) && !ui.ctx().is_measuring())
            app.jump_to_message(message.reply_to->id);
    }
    BubbleResult result;
    // While the message is being edited its link preview is held back, but its quote, files and
    // reactions are still drawn.
    bool const editing = app.conversation.editing && app.conversation.editing->message_id == message.id;
    // Outside a room, a message with a task list falls through to the next branch and is drawn as
    // plain text.
    if (message.task_list_id && !message.deleted && context.in_room) {
        // The card stands where a bubble would: the action bar is placed
        // beside it.
        result.rect = task_list_card(app, ui, *message.task_list_id, message.text, max_width);
    } else if (message.deleted || !message.text.empty()) {
        // A deleted message comes here even when its text is empty, and then loses its quote,
        // preview, files and reactions.
        result = message_text(app, ui, message, context, place, max_width);
        if (!message.deleted && !editing)
            link_preview_card(app, ui, message, context, max_width);
    }
    if (!message.deleted && !message.files.empty())
        attachments(app, ui, message, max_width);
    if (!message.deleted)
        reactions_row(app, ui, message);
    // The time row follows deleted messages too, and adds 3 + 15 + 4 = 22 to the height.
    if (!context.in_room && !message.time_label.empty()) {
        ui.add_space(3);
        auto layout = message.mine ? ui::Layout::right_to_left(ui::Align::Center) : ui::Layout::left_to_right(ui::Align::Center);
        ui.allocate_ui_with_layout({ ui.available_width(), 15 }, layout, [&](ui::Ui& row) {
            row.add_space(4);
            small_text(row, message.time_label, ui::theme::active_palette().text_muted);
            row.add_space(4);
        });
        ui.add_space(4);
    }
    return result;
}

}
