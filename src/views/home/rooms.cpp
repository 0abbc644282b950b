/*
 * Filters the rooms, works out where the parts of a row go, and draws the column that lists them.
 * The column shows its header and search field first and filters afterwards, so text typed in this
 * frame already narrows this frame's list. The filter yields pointers to rooms, taken either from
 * the service's answer or from the account's own list, and the virtual list draws through them. A
 * click comes back as a copy of the room, which is opened once the drawing is over.
 */
#include "views/home/rooms.h"

#include "app/text.h"
#include "ui/core/paint/painter.h"
#include "ui/core/virtual_list.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/pills.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/sections.h"
#include "ui/kit/text_field.h"
#include "ui/kit/time_label.h"
#include "ui/kit/wordmark.h"

#include <algorithm>

namespace home {

using namespace ui;
using icons::Icon;

// " Tea Room " becomes "tea room"; a filter of spaces alone becomes empty and so hides nothing.
std::string room_filter_query(std::string_view typed) { return app::lower_case(app::trim(typed)); }

// The result holds pointers, so use it before the account's rooms change. Moving it keeps them
// good, since a moved vector hands over its storage; a copy would still point into the source's
// `found`.
FilteredRooms filtered_rooms(app::App& app, Ui& ui)
{
    FilteredRooms list;
    std::string query = room_filter_query(app.account.room_filter);
    // Called before the check below, which reads `changed_at` as this call leaves it.
    auto found = app.room_search_results(ui.ctx().time());
    // Frames come on their own only while a query waits to be sent; its
    // answer is a network event, which brings a frame of its own.
    if (app::scalar_count(query) >= 2 && app.account.room_search.changed_at >= 0)
        ui.ctx().request_repaint_after(room_filter_repaint_seconds);
    // An answer without rooms still counts as searching, which is how room_rows chooses "No rooms
    // found." over "No rooms yet."
    if (found) {
        list.found = std::move(*found);
        list.searching = true;
        list.rooms.reserve(list.found.size());
        // Bound by reference: the address of a loop copy would dangle.
        for (auto const& room : list.found)
            list.rooms.push_back(&room);
        return list;
    }
    list.rooms.reserve(app.account.rooms.size());
    for (auto const& room : app.account.rooms) {
        if (query.empty() || app::contains_lower_cased(room.name, query))
            list.rooms.push_back(&room);
    }
    return list;
}

// Works from the right edge leftwards, each part taking its width and a gap from `x`. For a row
// from 0 to 600, not hovered, unread, with a time 50 wide: the tile spans 14 to 52, the time ends
// at 586, `x` becomes 524, the dot's centre is 520, and the name may run from 64 to 506.
RoomRowPlaces room_row_places(Rect row, bool hovered, float time_width, bool unread)
{
    RoomRowPlaces places;
    float middle = row.center().y;
    // Hovering moves the tile and the name's start by 3 while the right side stays, so the name
    // has 3 less width.
    float shift = hovered ? 3 : 0;
    places.tile = Rect::from_min_size({ row.left() + 14 + shift, middle - 19 }, { 38, 38 });
    places.time_right = row.right() - 14;
    float x = time_width > 0 ? places.time_right - time_width - 12 : row.right() - 14;
    if (unread) {
        // room_row paints the dot with radius 4, so its right edge touches `x`. The 18 taken next
        // is its width of 8 and a gap of 10.
        places.dot = Vec2 { x - 4, middle };
        x -= 18;
    }
    places.badge_right = x;
    places.name_start = places.tile.right() + 12;
    places.name_limit = x;
    return places;
}

float room_name_width(float name_start, float limit) { return std::max(limit - name_start, 30.0f); }

namespace {

void search_results_caption(Ui& ui)
{
    auto const& p = theme::active_palette();
    ui.add_space(2);
    galley_label(ui, ui.ctx().layout(kit::section_label("Search results", 11.5f, p.text_muted)));
    ui.add_space(4);
}

bool room_row(Ui& ui, records::RoomInfo const& room)
{
    auto const& p = theme::active_palette();
    Rect rect = ui.allocate_space({ ui.available_width(), 62 });
    Response response = ui.interact(rect, ui.make_id("room-row"), Sense::click_only());
    response.on_hover_cursor(Cursor::PointingHand);
    // The space is taken and the click sensed by now, so a row out of view can skip building its
    // text.
    if (!ui.is_rect_visible(rect))
        return response.clicked;

    auto& painter = ui.painter();
    bool hovered = response.hovered;
    painter.rect(rect, CornerRadii::same(12), hovered ? p.control_hover : p.control,
        Stroke { 1, hovered ? p.border_strong : p.border });

    std::string time = kit::time_label(room.last_activity);
    std::shared_ptr<Galley const> time_galley;
    // No galley is made for an empty label; its width then counts as 0 and no gap is kept for the
    // time.
    if (!time.empty())
        time_galley = kit::text_galley(ui.ctx(), time, 12, theme::weight::regular, p.text_muted);
    auto places = room_row_places(rect, hovered, time_galley ? time_galley->size().x : 0, room.unread);
    float middle = rect.center().y;

    painter.rect_filled(places.tile, 8, p.accent_soft);
    icons::paint_icon(painter, Rect::from_center_size(places.tile.center(), { 17, 17 }), Icon::Users, p.accent_text);
    if (time_galley)
        painter.galley({ places.time_right - time_galley->size().x, middle - time_galley->size().y / 2 }, time_galley);
    if (places.dot) {
        kit::unread_dot(painter, *places.dot, 4);
        // The hover area is 14 across, wider than the dot's 8, to make the hint easier to reach.
        ui.interact(Rect::from_center_size(*places.dot, { 14, 14 }), Id::make("unread-dot", room.id), Sense::hover())
            .on_hover_text("Unread messages");
    }
    float limit = places.name_limit;
    // The badge's width is known from the rectangle its painting returns, so it is painted before
    // the name is shortened.
    if (room.is_new)
        limit = kit::new_badge(painter, places.badge_right, middle).left() - 10;
    float width = room_name_width(places.name_start, limit);
    auto name = kit::text_galley(ui.ctx(), kit::elide(ui.ctx(), room.name, 15, theme::weight::semibold, width), 15,
        theme::weight::semibold, p.text);
    painter.galley({ places.name_start, middle - name->size().y / 2 }, name);
    return response.clicked;
}

}

std::optional<records::RoomInfo> room_rows(FilteredRooms const& list, Ui& ui)
{
    auto const& p = theme::active_palette();
    ui.set_item_spacing_y(8);
    if (list.rooms.empty()) {
        Rect rect = ui.allocate_space({ ui.available_width(), 50 });
        auto text = kit::text_galley(ui.ctx(), list.searching ? "No rooms found." : "No rooms yet.", 13.5f,
            theme::weight::regular, p.text_muted);
        ui.painter().galley(rect.center() - text->size() / 2, text);
        return std::nullopt;
    }

    // The estimate of 70 is the row's 62 and the gap of 8 below it; change them together.
    return captioned_rooms(list, ui, { ui.make_id("dash-rooms"), 70, 8, std::nullopt }, &room_row);
}

// Inside this function `room_row` is the parameter, which hides the function of that name above.
std::optional<records::RoomInfo> captioned_rooms(FilteredRooms const& list, Ui& ui, RoomListLook const& look,
    std::function<bool(Ui&, records::RoomInfo const&)> const& room_row)
{
    // The caption leads the list while it shows the service's answer.
    std::size_t lead = list.searching ? 1 : 0;
    // A copy, so the choice does not depend on how long `list` lives.
    std::optional<records::RoomInfo> chosen;
    VirtualList(look.id)
        .estimated_row_height(look.estimated_row_height)
        .show(
            ui, list.rooms.size() + lead,
            [&](size_t i) {
                // While searching, three rooms make four rows: 0 is the caption and rows 1 to 3
                // show rooms 0 to 2.
                if (i < lead)
                    return RowId { Id::make("search-results-caption"), 0 };
                // The id comes from the room and not from its position, so a row keeps its
                // identity when the filter moves it.
                return RowId { Id::make("room", list.rooms[i - lead]->id), 0 };
            },
            [&](Ui& row, size_t i) {
                if (look.row_spacing)
                    row.set_item_spacing_y(*look.row_spacing);
                if (i < lead) {
                    search_results_caption(row);
                } else {
                    auto const& room = *list.rooms[i - lead];
                    if (room_row(row, room))
                        chosen = room;
                }
                row.add_space(look.gap);
            });
    return chosen;
}

// A click sets the flag; nothing here clears it.
void rooms_header(bool& show_new_room, Ui& ui)
{
    ui.horizontal([&](Ui& row) {
        row.set_min_height(32);
        kit::section_header(row, Icon::Globe, "Rooms");
        row.with_layout(Layout::right_to_left(Align::Center), [&](Ui& right) {
            if (kit::primary_button(right, Icon::Plus, "Create Room", 32, kit::Width::Fitted, 0).clicked)
                show_new_room = true;
        });
    });
}

void rooms_column(app::App& app, Ui& ui)
{
    // Without item spacing, the explicit spaces of 14 alone set the column's gaps.
    ui.set_item_spacing_y(0);
    rooms_header(app.account.new_room_open, ui);
    ui.add_space(14);
    kit::TextFieldOptions field;
    field.icon = Icon::Search;
    field.height = 42;
    field.corner_radius = 255;
    kit::text_field(ui, Id::make("dash-room-search"), app.account.room_filter, "Search rooms by name\u2026", field);
    ui.add_space(14);
    auto list = filtered_rooms(app, ui);
    if (auto room = room_rows(list, ui))
        app.open_room(*room);
}

}
