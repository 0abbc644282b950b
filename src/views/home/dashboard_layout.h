#pragma once

// The geometry of the home dashboard, worked out from the rectangle it is
// given: the narrow or wide form, the header card, and either the tab strip
// with the one column below it or the two or three columns side by side.
// Pure functions, so the widths can be checked without drawing.

#include "app/view_state.h"
#include "records/conversation.h"
#include "records/people.h"
#include "records/room_info.h"
#include "ui/core/geometry.h"

#include <array>
#include <cstddef>
#include <span>

namespace home {

// Below this width the dashboard shows one column at a time.
inline constexpr float narrow_below = 760;
// Above this width (strictly) three columns stand side by side.
inline constexpr float three_columns_above = 1180;
// The content never grows wider than this.
inline constexpr float max_content_width = 1360;

enum class Column : std::uint8_t {
    Conversations,
    Rooms,
    Contacts,
};

struct PlacedColumn {
    Column column { Column::Conversations };
    ui::Rect rect;
};

struct DashboardLayout {
    bool narrow { false };
    // The header card; its content runs between the padding on each side.
    ui::Rect header;
    float header_padding { 18 };
    // Between a column card's edge and what it holds.
    float inset { 20 };
    // Narrow only: the tab strip and the one column's card under it.
    ui::Rect tab_strip;
    ui::Rect body;
    // Wide only: the three columns in drawing order; with two across, the
    // conversations stand over the contacts on the left.
    bool three_across { false };
    std::array<PlacedColumn, 3> columns {};

    ui::Rect rect_of(Column column) const;
};

// `conversation_count` sizes the conversations box of the two-column form.
DashboardLayout dashboard_layout(ui::Rect area, std::size_t conversation_count);

// The tab strip shows Chats, Rooms, Contacts; the stored values differ.
std::size_t strip_index(app::HomeTab tab);
app::HomeTab tab_at_strip(std::size_t index);

// The counts of the tab strip and the header.
std::size_t unread_conversation_count(std::span<records::ConversationSummary const> conversations);
// A room that is both unread and new counts once.
std::size_t flagged_room_count(std::span<records::RoomInfo const> rooms);
std::size_t incoming_request_count(std::span<records::ContactRow const> contacts);
bool is_incoming_request(records::ContactRow const& row);

}
