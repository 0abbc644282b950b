/*
 * Lays out one timeline entry at a time: the unread marker and day separator when asked for, then
 * a call pill or a message with its avatar, action bar and highlight. timeline_row drives it all,
 * and most positions are settled only after message_body has reported how much space it used. The
 * action bar keeps small per-message flags in the context's temporary memory, because whether it
 * stays up depends on the previous frame. Rows may also run in a measuring pass, in which clicks
 * and bars are skipped but the space taken must stay the same.
 */
#include "views/chat/timeline.h"
#include "views/home/empty_state.h"

#include "ui/core/area.h"
#include "ui/core/ctx_helpers.h"
#include "ui/kit/avatar.h"
#include "views/chat/message_actions.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "views/root/app_pictures.h"

#include <algorithm>
#include <fmt/format.h>

namespace chat {

namespace {

using ui::Color;
using ui::Rect;
using ui::Vec2;

// The marker's colour is the same in every theme.
constexpr Color marker_colour = Color::rgb(0xFF, 0x6B, 0x81);
// marker_colour at an alpha of 0x8C with the channels already multiplied by it: 0x6B * 0x8C / 0xFF
// gives 0x3B. If the marker's colour changes, this must be worked out again.
constexpr Color marker_line = Color::premultiplied(0x8C, 0x3B, 0x47, 0x8C);

std::shared_ptr<ui::Galley const> text_of(ui::Ui& ui, std::string_view text, float size, uint16_t weight, Color colour)
{
    return ui.ctx().layout_simple(text, ui::TextFormat { .size = size, .weight = weight, .color = colour });
}

void unread_marker(ui::Ui& ui)
{
    ui.add_space(10);
    auto [strip, response] = ui.allocate_exact_size({ ui.available_width(), 14 }, ui::Sense::hover());
    std::string_view const label = "NEW MESSAGES";
    constexpr float gap = 0.46f;
    float total = 0;
    std::vector<std::shared_ptr<ui::Galley const>> letters;
    // Each letter is laid out by itself so that a gap can be put between them. Cutting the label
    // into single bytes works because it is plain ASCII.
    for (char c : label) {
        letters.push_back(text_of(ui, std::string_view(&c, 1), 11.5f, 700, marker_colour));
        total += letters.back()->size().x;
    }
    // Twelve characters have eleven gaps, 5.06 px in all.
    total += gap * static_cast<float>(label.size() - 1);
    float x = strip.center().x - total / 2;
    float left = x;
    for (auto const& g : letters) {
        ui.painter().galley({ x, strip.center().y - g->size().y / 2 }, g);
        x += g->size().x + gap;
    }
    // The loop adds a gap after the last letter too, which is taken off again so that both lines
    // end 10 px from the text.
    float right = x - gap;
    float y = strip.center().y;
    ui.painter().hline(strip.min.x, left - 10, y, ui::Stroke { 1, marker_line });
    ui.painter().hline(right + 10, strip.max.x, y, ui::Stroke { 1, marker_line });
    // The painter got only single letters, so the strip is given the whole phrase here.
    response.labelled("NEW MESSAGES");
    ui.add_space(6);
}

void day_separator(ui::Ui& ui, std::string const& label)
{
    auto const& p = ui::theme::active_palette();
    ui.add_space(14);
    auto [row, response] = ui.allocate_exact_size({ ui.available_width(), 22 }, ui::Sense::hover());
    auto g = text_of(ui, label, 11.5f, 600, p.text_muted);
    // 14 px on either side of the text; the corner radius of 11 is half the height and makes the
    // ends round.
    Rect pill = Rect::from_center_size(row.center(), { g->size().x + 28, 22 });
    ui.painter().rect(pill, ui::CornerRadii::same(11), p.card, ui::Stroke { 1, p.border });
    ui.painter().galley(pill.center() - g->size() / 2, g);
    ui.add_space(8);
}

void call_row(ui::Ui& ui, app::TimelineMessage const& message)
{
    auto const& p = ui::theme::active_palette();
    ui.add_space(6);
    auto [row, response] = ui.allocate_exact_size({ ui.available_width(), 26 }, ui::Sense::hover());
    auto label = text_of(ui, call_row_label(message.text), 12.5f, 400, p.text_secondary);
    auto time = text_of(ui, message.time_label, 11, 400, p.text_muted);
    // The time brings its own 6 px gap, so a call without a time gets a shorter pill and not an
    // empty end.
    float time_width = message.time_label.empty() ? 0 : time->size().x + 6;
    // The 44 px are 12 at the left, 13 for the icon, 7 after it and 12 at the right. The steps of
    // x below must add up to the same.
    Rect pill = Rect::from_center_size(row.center(), { label->size().x + time_width + 44, 26 });
    ui.painter().rect_filled(pill, 13, p.control);
    float x = pill.min.x + 12;
    Rect icon = Rect::from_min_size({ x, pill.center().y - 6.5f }, { 13, 13 });
    ui::icons::paint_icon(ui.painter(), icon, ui::icons::Icon::Phone, is_failed_call(message.text) ? p.danger : p.success);
    x += 13 + 7;
    ui.painter().galley({ x, pill.center().y - label->size().y / 2 }, label);
    x += label->size().x + 6;
    if (!message.time_label.empty())
        ui.painter().galley({ x, pill.center().y - time->size().y / 2 }, time);
    ui.add_space(6);
}

// The rectangles of one message after its layout. The timeline gives only the left and right
// limits, the row the top the bar may not pass beside a bubble, and the column the space the
// message really used. The bubble may be empty.
struct ActionBarPlace {
    Rect timeline;
    Rect row;
    Rect column;
    Rect bubble;
};

// The layer the hover bars are painted on: above the messages (the next
// row must not cover a bar that reaches into it), below popups.
ui::LayerId toolbar_layer()
{
    return { ui::Order::Middle, ui::Id::make("msg-toolbars") };
}

// The room a tapped message keeps under it for its bar: the bar and 4 px
// on either side.
constexpr float tap_bar_room = 42;

enum class Side : std::uint8_t {
    Own,
    Other,
};

// The hover bar stands beside the bubble (or task card): left of one's own,
// right of others', level with the bubble so that it clears the sender line,
// the quote and the reactions above and below it. Where that side has no
// room, it sits on the top edge of the message at the bubble's outer end,
// reaching 2 px into it, and below the message when that would leave the
// visible list: never over the text.
Rect hover_bar_rect(ActionBarPlace const& at, Rect bubble, Vec2 size, Side side, Rect visible)
{
    bool const own = side == Side::Own;
    // With a bubble from 100 to 300, another person's bar 120 wide starts at 310 and ends at 430,
    // which fits a list that ends at 600.
    float beside = own ? bubble.min.x - 10 - size.x : bubble.max.x + 10;
    bool fits = own ? beside >= at.timeline.min.x : beside + size.x <= at.timeline.max.x;
    if (fits) {
        // Centred on the bubble, but a bar taller than a short bubble must not rise above the row.
        // A 34 px bar beside a bubble from 100 to 120 would start at 93; with the row's top at 99
        // it starts there.
        float y = std::max(bubble.center().y - size.y / 2, at.row.min.y);
        return Rect::from_min_size({ beside, y }, size);
    }
    float x = own ? bubble.min.x + 12 : bubble.max.x - 12 - size.x;
    // Kept inside the list; the inner max holds the bounds in order when the bar is wider than the
    // list.
    x = std::clamp(x, at.timeline.min.x, std::max(at.timeline.min.x, at.timeline.max.x - size.x));
    float y = std::min(bubble.min.y, at.column.min.y) + 2 - size.y;
    // Above the visible top the bar would be cut off, so it moves to the message's lower edge,
    // again with 2 px of overlap.
    if (y < visible.min.y)
        y = std::max(bubble.max.y, at.column.max.y) - 2;
    return Rect::from_min_size({ x, y }, size);
}

// The wide layout shows the bar of the hovered message beside its bubble;
// the narrow one the bar of the tapped message in the room kept under it.
void action_bar(app::App& app, ui::Ui& ui, app::TimelineMessage const& message, TimelineFrame const& frame,
    ActionBarPlace const& at)
{
    auto& ctx = ui.ctx();
    bool const in_room = frame.context.in_room;
    // The number of actions differs between messages, and the width must be known before the bar
    // can be placed.
    Vec2 size = action_bar_size(message_actions(message, in_room).size());
    // A message without a bubble of its own is placed by its whole column.
    Rect bubble = at.bubble.is_positive() ? at.bubble : at.column;
    if (frame.context.narrow) {
        // Remembers that the bar has been up since the message was selected, so the list scrolls
        // only once and the user can scroll away afterwards.
        ui::Id const shown_id = ui.make_id("msg-toolbar-shown", message.id);
        if (app.conversation.selected_message != message.id) {
            // Clearing the flag lets the next selection scroll again. It is written only when set,
            // so rows that were never tapped store nothing.
            if (ctx.memory().get_temp<bool>(shown_id).value_or(false))
                ctx.memory().insert_temp(shown_id, false);
            return;
        }
        // The bar stands in the room the row keeps under the message while
        // it is selected, so it covers neither this message nor the next;
        // when that room is below the view it is scrolled in once.
        float x = message.mine ? std::max(at.timeline.min.x, bubble.max.x - size.x)
                               : std::min(bubble.min.x, at.timeline.max.x - size.x);
        // Starts 4 px below the message, inside the space that timeline_row adds under a selected
        // message.
        float y = std::max(bubble.max.y, at.column.max.y) + 4;
        Rect bar = Rect::from_min_size({ x, y }, size);
        if (!ctx.memory().get_temp<bool>(shown_id).value_or(false)) {
            ctx.memory().insert_temp(shown_id, true);
            if (bar.max.y > ui.clip_rect().max.y - 2)
                ui.scroll_to_rect(bar.expand2({ 0, 2 }), ui::Align::Max);
        }
        ui::Area(ui::Id::make("msg-toolbar-phone", message.id))
            .fixed_pos({ x, y })
            .fixed_size(size)
            .frame(ui::Frame::none())
            .show(ctx, [&](ui::Ui& area) {
                message_action_bar(app, area, Rect::from_min_size({ x, y }, size), message, in_room, Interactive::Yes);
            });
        return;
    }
    Rect bar = hover_bar_rect(at, bubble, size, message.mine ? Side::Own : Side::Other, ui.clip_rect());
    auto& memory = ctx.memory();
    ui::Id const up_id = ui.make_id("msg-toolbar-up", message.id);
    bool const was_up = memory.get_temp<bool>(up_id).value_or(false);
    // While the bar is up the hover area also spans it and the gap before it, so the pointer can
    // travel from the bubble to a button without the bar vanishing.
    Rect area = at.column;
    if (was_up)
        area = area.unite(bar);
    Rect const visible = ui.clip_rect();
    auto pointer = ui.input().pointer_pos();
    // A click that just happened does not call a bar up (a link or a bubble
    // was clicked); a bar already up keeps taking the clicks on its buttons.
    bool const over = pointer && area.contains(*pointer) && visible.contains(*pointer)
        && (ctx.is_topmost_at(ui.painter().layer(), *pointer) || ctx.is_topmost_at(toolbar_layer(), *pointer))
        && (was_up || !ui::ctx::recent_click(ctx)) && !ui.input().is_decidedly_dragging();
    // The bar stays while this message's reaction picker is open, wherever the pointer goes.
    bool const wanted = app.conversation.reaction_picker_for == message.id || over;
    memory.insert_temp(up_id, wanted);
    // Called for unwanted bars too, as the fade-out needs it; a bar that is fully faded is not
    // drawn.
    float t = ctx.animate_bool(ui.make_id("msg-toolbar", message.id), wanted, 0.12f);
    if (t <= 0)
        return;
    ui::Painter painter = ctx.layer_painter(toolbar_layer());
    // The bars have a layer of their own, so they must be clipped to the list here or they would
    // paint over what surrounds it.
    painter.set_clip_rect(visible);
    ui::Ui layer(ctx, ui.id(), painter, bar, ui::Layout::left_to_right());
    layer.multiply_opacity(t);
    // Only a wanted bar claims its rectangle on the layer and takes clicks; one that is fading out
    // is merely painted.
    if (wanted)
        ctx.register_layer_rect(toolbar_layer(), bar.intersect(visible));
    message_action_bar(app, layer, bar, message, in_room, wanted ? Interactive::Yes : Interactive::No);
}

}

std::string room_display_name(app::App const& app, std::int32_t room_id)
{
    for (auto const& room : app.account.rooms)
        if (room.id == room_id)
            return room.name;
    // The same fallback as in room_facts, so an unlisted room has one name everywhere these two
    // are used.
    return fmt::format("Room {}", room_id);
}

void beginning_label(ui::Ui& ui, std::string_view text)
{
    auto g = text_of(ui, text, 12.5f, 400, ui::theme::active_palette().text_muted);
    // Takes the full width but only the height of the text, which is then centred by hand.
    auto [row, response] = ui.allocate_exact_size({ ui.available_width(), g->size().y }, ui::Sense::hover());
    ui.painter().galley({ row.center().x - g->size().x / 2, row.min.y }, g);
}

void empty_conversation(ui::Ui& ui, std::string_view title, std::string_view text)
{
    home::empty_state(ui, ui::icons::Icon::Message, title, text);
}

void timeline_row(app::App& app, ui::Ui& row, app::TimelineMessage const& message, RowShape const& shape,
    TimelineFrame const& frame)
{
    // A hidden row takes no space at all, not even for its marker or day separator.
    if (shape.hidden)
        return;
    row.set_item_spacing_y(0);
    Rect full = row.max_rect();
    // The rows stand inside the list's side margins.
    Rect inner = Rect::from_min_max({ full.min.x + frame.margin, row.cursor().y }, { full.max.x - frame.margin, full.max.y });
    ui::Ui ui = row.child(inner, ui::Layout::top_down(ui::Align::Min));
    ui.set_item_spacing_y(0);
    if (shape.marker)
        unread_marker(ui);
    if (shape.day_separator)
        day_separator(ui, day_separator_text(message.day_label, frame.today));

    bool highlighted = frame.highlight_id && *frame.highlight_id == message.id;
    std::optional<ui::ShapeSlot> slot;
    // The highlight must lie behind the message, but its height is known only at the end. The slot
    // holds its place in the paint order until then.
    if (highlighted)
        slot = ui.painter().add_slot();
    float row_top = ui.cursor().y;

    if (message.is_call) {
        call_row(ui, message);
    } else {
        auto place = shape.continues_group ? GroupPlace::Continues : GroupPlace::Starts;
        if (place == GroupPlace::Continues)
            ui.add_space(8);
        // Read again after the group gap, so that the gap belongs neither to the row's hover area
        // nor to the highlight.
        row_top = ui.cursor().y;
        float w = ui.available_width();
        // 34 px for the avatar and 10 beside it. Follow-up messages keep the gutter without a
        // face, so the bubbles of a group line up.
        float gutter = (!message.mine && frame.context.in_room) ? 44.0f : 0.0f;
        // The smallest bound wins. 1000 px in the wide layout give 600; a narrow room 360 wide
        // gives 309.6 for others' messages, and at 300 the gutter decides with 256.
        float column_width = std::min({ (frame.context.narrow ? 0.86f : 0.76f) * w, 600.0f, w - gutter });
        float left = message.mine ? inner.max.x - column_width : inner.min.x + gutter;
        // The height is only a generous limit; the used height is read from min_rect afterwards.
        Rect column_max = Rect::from_min_size({ left, row_top + 1 }, { column_width, 100000 });
        ui::Ui column = ui.child(column_max, ui::Layout::top_down(message.mine ? ui::Align::Max : ui::Align::Min));
        auto bubble = message_body(app, column, message, frame.context, place, column_width);
        Rect used = column.min_rect();
        float bottom = std::max(used.max.y, row_top + 1) + 1;
        // The column is a child with its own cursor, so its space has to be claimed in the parent
        // before anything is added below.
        ui.allocate_rect(Rect::from_min_max({ inner.min.x, row_top }, { inner.max.x, bottom }), ui::Sense::hover());

        if (gutter > 0 && place == GroupPlace::Starts) {
            // The face stands level with the lower end of the column, not its top.
            Rect face = Rect::from_min_size({ inner.min.x, bottom - 1 - 34 }, { 34, 34 });
            ui::AppPictures pictures(app);
            ui::kit::avatar(pictures, ui.painter(), face, message.sender_id, message.sender_name,
                app.photo_url_of(message.sender_id));
            auto r = ui.interact(face, ui.make_id("face", message.id), ui::Sense::click_only());
            r.on_hover_cursor(ui::Cursor::PointingHand);
            if (r.clicked && !ui.ctx().is_measuring())
                app.open_profile_card(message.sender_id, to_app_rect(face), message.sender_name, app.photo_url_of(message.sender_id),
                    message.sender_role);
        }
        // In the narrow layout a tap selects the message, which is what brings up its action bar.
        if (frame.context.narrow && bubble.clicked && !message.deleted && !ui.ctx().is_measuring())
            app.toggle_message_toolbar(message.id);
        if (!message.deleted && !ui.ctx().is_measuring()) {
            Rect row_rect = Rect::from_min_max({ inner.min.x, row_top }, { inner.max.x, bottom });
            action_bar(app, ui, message, frame, ActionBarPlace { inner, row_rect, used, bubble.rect });
        }
        // Not tied to the measuring check as the bar is: the measured height must include this
        // space, or the rows below would be misplaced.
        if (frame.context.narrow && !message.deleted && app.conversation.selected_message == message.id)
            ui.add_space(tap_bar_room);
    }

    if (slot) {
        // Full strength until 1.5 before highlight_until, then a straight fade: 0.6 left gives
        // 0.4, and past the end the fill is fully faded.
        float c = static_cast<float>(std::clamp((app.conversation.highlight_until - frame.now) / 1.5, 0.0, 1.0));
        Rect r = Rect::from_min_max({ inner.min.x - 8, row_top - 3 }, { inner.max.x + 8, ui.cursor().y + 3 });
        ui.painter().set_slot(*slot,
            ui::RectShape { .rect = r, .radii = ui::CornerRadii::same(8), .fill = ui::theme::active_palette().accent_soft.scaled(c) });
    }
    // Claims in the list everything the inner child used, margins included, so that the next row
    // starts below it.
    row.allocate_rect(Rect::from_min_max(full.min, { full.max.x, ui.min_rect().max.y }), ui::Sense::hover());
}

}
