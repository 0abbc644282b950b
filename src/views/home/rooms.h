#pragma once

// The rooms column: the rooms the user can see, a filter by name that also
// asks the service once two characters stand, "Create Room", and a row per
// room that opens it. Its list and the search text are shared with the
// side list.

#include "app/app.h"
#include "ui/core/ui.h"

#include <functional>
#include <optional>
#include <vector>

namespace home {

void rooms_column(app::App& app, ui::Ui& ui);
// "Rooms" and the "Create Room" button, which sets the flag.
void rooms_header(bool& show_new_room, ui::Ui& ui);

struct FilteredRooms {
    // The service's answer while searching (the App's copies of rooms it
    // lists already).
    std::vector<records::RoomInfo> found;
    // What to list: into `found` while searching, else into `app.account.rooms`.
    std::vector<records::RoomInfo const*> rooms;
    bool searching { false };
};
// While a query of two characters or more stands, asks for a frame within
// 120 ms: the search waits for the typing to pause.
FilteredRooms filtered_rooms(app::App& app, ui::Ui& ui);
// The query the local filter uses: trimmed, then lower case.
std::string room_filter_query(std::string_view typed);

// The rows in view and the chosen room, if any.
std::optional<records::RoomInfo> room_rows(FilteredRooms const& list, ui::Ui& ui);

// How a list of rooms is laid out: its virtual list's id and estimated row
// height, the space below each row (the caption's too), and the rows' own
// item spacing where it differs from the list's.
struct RoomListLook {
    ui::Id id;
    float estimated_row_height { 0 };
    float gap { 0 };
    std::optional<float> row_spacing;
};
// The rooms of `list` as one virtual list, led by the "Search results"
// caption while it shows the service's answer. `room_row` draws a room and
// says whether it was clicked; gives the room clicked, if any.
std::optional<records::RoomInfo> captioned_rooms(FilteredRooms const& list, ui::Ui& ui, RoomListLook const& look,
    std::function<bool(ui::Ui&, records::RoomInfo const&)> const& room_row);

// Where the parts of a room row go. The badge goes right of `badge_right`;
// the name starts at `name_start` and ends at the badge (less 10) or at
// `name_limit` without one.
struct RoomRowPlaces {
    ui::Rect tile;
    // The time's right edge, when the row shows one.
    float time_right { 0 };
    std::optional<ui::Vec2> dot;
    float badge_right { 0 };
    float name_start { 0 };
    float name_limit { 0 };
};
RoomRowPlaces room_row_places(ui::Rect row, bool hovered, float time_width, bool unread);
// The name keeps at least 30 of width.
float room_name_width(float name_start, float limit);

inline constexpr double room_filter_repaint_seconds = 0.12;

}
