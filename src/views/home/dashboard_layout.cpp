/*
 * Works out where the parts of the dashboard go and counts what its badges show. dashboard_layout
 * settles the form from the full width, centres the content and places the header, then takes one
 * of three paths: strip and body, three columns across, or two across with two cards stacked on
 * the left. The strip functions map tabs to positions and back, and the counting functions go
 * through the account's lists afresh on each call. No state is kept, so the same input gives the
 * same result.
 */
#include "views/home/dashboard_layout.h"

#include <algorithm>
#include <string_view>

namespace home {

namespace {

using ui::Rect;
using ui::Vec2;

Rect ltrb(float left, float top, float right, float bottom) { return Rect::from_min_max({ left, top }, { right, bottom }); }

constexpr float column_gap = 18;
constexpr float empty_conversations_box = 206;

}

DashboardLayout dashboard_layout(Rect area, std::size_t conversation_count)
{
    DashboardLayout layout;
    float const w = area.width();
    // The full width decides, before it is capped for the content. Exactly 760 already counts as
    // wide.
    layout.narrow = w < narrow_below;
    float const margin = layout.narrow ? 12 : 20;
    layout.header_padding = layout.narrow ? 14 : 18;
    layout.inset = layout.narrow ? 18 : 20;

    float const content = std::min(w, max_content_width);
    // Centres the capped content. An area 1600 wide starting at 0 gives content 1360, left0 120, l
    // 140, r 1460 and o 1320.
    float const left0 = area.center().x - content / 2;
    float const l = left0 + margin;
    float const r = left0 + content - margin;
    float const t = area.top() + margin;
    float const o = r - l;
    float const header_bottom = t + (layout.narrow ? 60 : 66);
    layout.header = ltrb(l, t, r, header_bottom);

    if (layout.narrow) {
        layout.tab_strip = ltrb(l, header_bottom + 12, r, header_bottom + 54);
        layout.body = ltrb(l, header_bottom + 66, r, area.bottom() - 12);
        return layout;
    }

    float const y = header_bottom + 22;
    // A column is never less than 300 high; the window edge cuts the rest.
    float const b = std::max(area.bottom() - 20, y + 300);
    if (w > three_columns_above) {
        // One share of the width: the outer columns take one each and the rooms the remaining
        // 1.25. With o at 1320, s is 1284 / 3.25, about 395, and the rooms get about 494.
        float const s = (o - 2 * column_gap) / 3.25f;
        float const w1 = std::max(s, 270.0f);
        float const w3 = std::max(s, 290.0f);
        float const w2 = o - 2 * column_gap - w1 - w3;
        float const rooms_left = l + w1 + column_gap;
        layout.columns[0] = { Column::Conversations, ltrb(l, y, l + w1, b) };
        layout.columns[1] = { Column::Rooms, ltrb(rooms_left, y, rooms_left + w2, b) };
        layout.columns[2] = { Column::Contacts, ltrb(rooms_left + w2 + column_gap, y, r, b) };
        layout.three_across = true;
        return layout;
    }

    float const wl = std::max((o - column_gap) / 2.2f, 280.0f);
    // With no conversations the box holds the empty-state block instead of
    // rows, which needs more than one row's height: the insets (2 x 20), the
    // section header (4 + 15 + 14) and the block itself (about 126 with a
    // two-line explanation).
    float const rows = static_cast<float>(conversation_count);
    // Three conversations ask for 3 * 58 + 86 = 260.
    float const wanted = conversation_count == 0 ? empty_conversations_box : rows * 58 + 86;
    // The box takes what its rows ask for, up to 55% of the height, and never less than 150. With
    // 600 to share, three rows get their 260 and ten rows, asking for 666, get 330; a single row
    // asks for 144 and gets 150. As b - y is at least 300, the contacts below keep about 117 or
    // more.
    float const ht = std::max(std::min(0.55f * (b - y), wanted), 150.0f);
    layout.columns[0] = { Column::Conversations, ltrb(l, y, l + wl, y + ht) };
    layout.columns[1] = { Column::Contacts, ltrb(l, y + ht + column_gap, l + wl, b) };
    layout.columns[2] = { Column::Rooms, ltrb(l + wl + column_gap, y, r, b) };
    return layout;
}

// The narrow form never fills `columns`, so there the answer is a default Rect whichever column is
// asked for.
ui::Rect DashboardLayout::rect_of(Column column) const
{
    for (auto const& placed : columns) {
        if (placed.column == column)
            return placed.rect;
    }
    return {};
}

std::size_t strip_index(app::HomeTab tab)
{
    switch (tab) {
    case app::HomeTab::Chats:
        return 0;
    case app::HomeTab::Rooms:
        return 1;
    case app::HomeTab::Contacts:
        return 2;
    }
    return 0;
}

// Must stay the inverse of strip_index. Position 0 and every index above 2 give Chats.
app::HomeTab tab_at_strip(std::size_t index)
{
    switch (index) {
    case 1:
        return app::HomeTab::Rooms;
    case 2:
        return app::HomeTab::Contacts;
    default:
        return app::HomeTab::Chats;
    }
}

// Counts conversations, not messages: unread counts of 5, 0 and 2 give 2.
std::size_t unread_conversation_count(std::span<records::ConversationSummary const> conversations)
{
    return static_cast<std::size_t>(
        std::count_if(conversations.begin(), conversations.end(), [](auto const& c) { return c.unread_count != 0; }));
}

std::size_t flagged_room_count(std::span<records::RoomInfo const> rooms)
{
    return static_cast<std::size_t>(
        std::count_if(rooms.begin(), rooms.end(), [](auto const& room) { return room.unread || room.is_new; }));
}

// split_contacts spells out the same two comparisons, so a change of what counts as a request has
// to be made there too, or the badge and the Requests section would disagree.
bool is_incoming_request(records::ContactRow const& row)
{
    using namespace std::string_view_literals;
    // Views compare the lengths first: most rows are decided without
    // reading a character.
    return std::string_view(row.status) == "pending"sv && std::string_view(row.direction) == "incoming"sv;
}

std::size_t incoming_request_count(std::span<records::ContactRow const> contacts)
{
    return static_cast<std::size_t>(std::count_if(contacts.begin(), contacts.end(), is_incoming_request));
}

}
