/*
 * Draws the side panel that lists rooms while a room is open and conversations otherwise. The mode
 * is chosen once and passed down, so caption, search field and entries agree throughout the frame.
 * Room entries use the same filter text, filtering and virtual list as the rooms column, so a
 * filter typed in one place also holds in the other. Both kinds of entry report a click as a
 * choice, acted on after the list is drawn and dropped when it names what is already open.
 */
#include "views/home/side_list.h"

#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/panels.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/pills.h"
#include "ui/kit/sections.h"
#include "ui/kit/text_field.h"
#include "ui/kit/wordmark.h"
#include "views/home/conversations.h"
#include "views/home/rooms.h"
#include "views/root/screens.h"

namespace home {

using namespace ui;
using icons::Icon;

namespace {

bool side_room_row(Ui& ui, records::RoomInfo const& room, bool open)
{
    auto const& p = theme::active_palette();
    Rect rect = ui.allocate_space({ ui.available_width(), 42 });
    Response response = ui.interact(rect, ui.make_id("side-room"), Sense::click_only());
    response.on_hover_cursor(Cursor::PointingHand);
    // The test for the open room is repeated here, so both exits follow the same rule.
    if (!ui.is_rect_visible(rect))
        return response.clicked && !open;

    auto& painter = ui.painter();
    Color text = p.text_secondary;
    // Being open is tested before hovering, so the open row looks the same under the pointer.
    if (open) {
        painter.rect_filled(rect, 12, p.accent_soft);
        // The same shape again, cut to its leftmost 3: an accent edge.
        Rect edge = Rect::from_min_max(rect.min, { rect.left() + 3, rect.bottom() });
        // Intersecting with the current clip keeps the edge from showing outside the list when the
        // row is partly scrolled away.
        painter.with_clip_rect(painter.clip_rect().intersect(edge)).rect_filled(rect, 12, p.border_focus);
        text = p.text;
    } else if (response.hovered) {
        painter.rect_filled(rect, 12, p.control);
        text = p.text;
    }

    float middle = rect.center().y;
    float x = rect.right() - 12;
    if (room.unread) {
        Vec2 dot { x - 4, middle };
        kit::unread_dot(painter, dot, 4);
        ui.interact(Rect::from_center_size(dot, { 14, 14 }), Id::make("side-unread-dot", room.id), Sense::hover())
            .on_hover_text("Unread messages");
        // The dot's width of 8 and a gap of 8. In an unread row from 0 to 240, `x` goes from 228
        // to 212; without a badge the name has 12 to 212, a width of 200.
        x -= 16;
    }
    float limit = x;
    if (room.is_new)
        limit = kit::new_badge(painter, x, middle).left() - 8;
    float start = rect.left() + 12;
    // One weight serves both shortening and layout: semibold text is wider, so measuring in
    // another weight would cut the name at the wrong place.
    std::uint16_t weight = open ? theme::weight::semibold : theme::weight::regular;
    auto name = kit::text_galley(ui.ctx(), kit::elide(ui.ctx(), room.name, 14.5f, weight, room_name_width(start, limit)),
        14.5f, weight, text);
    painter.galley({ start, middle - name->size().y / 2 }, name);
    // The open room is not opened again.
    return response.clicked && !open;
}

void room_entries(app::App& app, Ui& ui)
{
    auto const& p = theme::active_palette();
    auto list = filtered_rooms(app, ui);
    if (list.rooms.empty()) {
        // The message is for an empty answer from the service; a list emptied by the local filter,
        // or an account without rooms, leaves the space blank.
        if (list.searching) {
            ui.add_space(10);
            ui.vertical_centered([&](Ui& centre) {
                label(centre, "No rooms found.", TextFormat::simple(13.5f, theme::weight::regular, p.text_muted));
            });
        }
        return;
    }
    auto open = app.conversation.open_chat.room_id();
    // The estimate of 45 is the row's 42 and the gap of 3. The row spacing of 0 replaces the 3 set
    // in side_entries, which would otherwise add to that gap.
    auto chosen = captioned_rooms(list, ui, { ui.make_id("side-list"), 45, 3, 0.0f },
        [&](Ui& row, records::RoomInfo const& room) { return side_room_row(row, room, open && *open == room.id); });
    if (chosen)
        app.open_room(*chosen);
}

void conversation_entries(app::App& app, Ui& ui)
{
    if (app.account.conversations.empty())
        return;
    auto key = conversation_list(app, ui, { ui.make_id("side-list"), 34, 3 });
    // May be null, so it is tested before the keys are compared.
    auto const* open = app.conversation.open_chat.peer_key();
    // A click on the open conversation does nothing.
    if (key && !(open && *open == *key))
        app.open_private_chat(*key);
}

}

// With no chat open at all the answer is also Conversations.
SideMode side_mode(app::App const& app)
{
    return app.conversation.open_chat.room_id() ? SideMode::Rooms : SideMode::Conversations;
}

void side_caption(SideMode mode, Ui& ui)
{
    auto const& p = theme::active_palette();
    galley_label(ui, ui.ctx().layout(kit::section_label(mode == SideMode::Rooms ? "Rooms" : "Conversations", 11.5f, p.text_muted)));
}

void side_entries(SideMode mode, app::App& app, Ui& ui)
{
    ui.set_item_spacing_y(3);
    if (mode == SideMode::Rooms)
        room_entries(app, ui);
    else
        conversation_entries(app, ui);
}

void side_list_body(SideMode mode, app::App& app, Ui& ui)
{
    ui.set_item_spacing_y(0);
    Frame::none().with_inner_margin({ 18, 18, 16, 12 }).show(ui, [&](Ui& caption) { side_caption(mode, caption); });
    if (mode == SideMode::Rooms) {
        Frame::none().with_inner_margin({ 10, 10, 0, 8 }).show(ui, [&](Ui& search) {
            kit::TextFieldOptions field;
            field.icon = Icon::Search;
            field.height = 38;
            field.corner_radius = 255;
            // This field has its own id but edits the same string as the rooms column's field. It
            // runs before the entries, so they filter by what was just typed.
            kit::text_field(
                search, Id::make("side-room-search"), app.account.room_filter, "Search rooms by name", field);
        });
    }
    // The list is its own scroll area, inside the frame's margins.
    Frame::none().with_inner_margin({ 10, 10, 4, 12 }).show(ui, [&](Ui& entries) {
        side_entries(mode, app, entries);
    });
}

void side_list(app::App& app, Ui& ui)
{
    auto const& p = theme::active_palette();
    // Read before the entries run, since a click there can change the open chat and with it the
    // mode.
    SideMode mode = side_mode(app);
    Panel::left("side-list")
        .exact_size(side_list_width)
        .frame(Frame::none().with_fill(p.card).with_stroke({ 1, p.border }))
        .show_inside(ui, [&](Ui& panel) { side_list_body(mode, app, panel); });
}

}
