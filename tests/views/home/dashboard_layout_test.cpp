// The dashboard's geometry from its area: narrow and wide forms, the two
// and three column widths, the content cap, the conversations box and the
// minimum column height; the tab mapping and the counts of the strip.

#include "views/home/dashboard_layout.h"
#include "views/home/header.h"
#include "views/home/rooms.h"
#include "views/home/conversations.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

using home::Column;
using ui::Rect;

// The area starts at the origin, so a right edge equals the width and a bottom edge equals the
// height in the numbers below.
Rect area(float w, float h = 780) { return Rect::from_min_size({ 0, 0 }, { w, h }); }

// The widths stand on both sides of each limit, 759 and 760, then 1180 and 1181, with 1400 added
// to go past the content cap.
TEST(DashboardLayout, FormsAndColumnWidths)
{
    struct Case {
        float width;
        bool narrow;
        bool three;
    };
    // o = min(W, 1360) - 40; three across: s = (o - 36) / 3.25; two:
    // wl = (o - 18) / 2.2.
    std::vector<Case> const cases = {
        { 759, true, false },
        { 760, false, false },
        { 1180, false, false },
        { 1181, false, true },
        { 1400, false, true },
    };
    for (auto const& c : cases) {
        auto layout = home::dashboard_layout(area(c.width), 3);
        EXPECT_EQ(layout.narrow, c.narrow) << c.width;
        // The narrow form shows one column at a time, so there are no side-by-side widths to
        // compare.
        if (c.narrow)
            continue;
        EXPECT_EQ(layout.three_across, c.three) << c.width;
        // What is left for the columns: the width, at most 1360, less a margin of 20 on each side.
        // For 1400 that is 1320, not 1360.
        float o = std::min(c.width, 1360.0f) - 40;
        if (c.three) {
            // The 36 is two gaps of 18, and 3.25 shares the rest as 1 + 1.25 + 1 with the rooms in
            // the middle. At 1400 wide, s = 1284 / 3.25, about 395.
            float s = (o - 36) / 3.25f;
            // The least widths of 270 and 290 don't come into play for these cases, as s is
            // already 340 at 1181, where three across begins.
            EXPECT_FLOAT_EQ(layout.rect_of(Column::Conversations).width(), std::max(s, 270.0f)) << c.width;
            EXPECT_FLOAT_EQ(layout.rect_of(Column::Contacts).width(), std::max(s, 290.0f)) << c.width;
            // The rooms take the remainder, so float rounding from the other two widths adds up
            // here and the comparison allows a small difference.
            EXPECT_NEAR(layout.rect_of(Column::Rooms).width(), o - 36 - 2 * s, 1e-3) << c.width;
        } else {
            // One gap of 18 and shares of 1 + 1.2. At 760 wide this is 702 / 2.2, about 319, which
            // is above the least width of 280.
            float wl = std::max((o - 18) / 2.2f, 280.0f);
            EXPECT_FLOAT_EQ(layout.rect_of(Column::Conversations).width(), wl) << c.width;
            // Two across, conversations and contacts are stacked in the left column and so share
            // one width.
            EXPECT_FLOAT_EQ(layout.rect_of(Column::Contacts).width(), wl) << c.width;
            EXPECT_FLOAT_EQ(layout.rect_of(Column::Rooms).left(), 20 + wl + 18) << c.width;
            // Two across ends at 1180, below the cap of 1360, so the content isn't centred and the
            // right margin is simply 20.
            EXPECT_FLOAT_EQ(layout.rect_of(Column::Rooms).right(), c.width - 20) << c.width;
        }
    }
}

TEST(DashboardLayout, TheWorkedWidths)
{
    // 1181 wide: o = 1141, s = 1105 / 3.25 = 340, rooms 1105 - 680 = 425.
    auto three = home::dashboard_layout(area(1181), 0);
    EXPECT_FLOAT_EQ(three.rect_of(Column::Conversations).width(), 340);
    EXPECT_FLOAT_EQ(three.rect_of(Column::Rooms).width(), 425);
    // The sum is 821, and adding the contacts' 340 gives 1161, which is the area's width less its
    // margin of 20.
    EXPECT_FLOAT_EQ(three.rect_of(Column::Contacts).left(), 20 + 340 + 18 + 425 + 18);
    EXPECT_FLOAT_EQ(three.rect_of(Column::Contacts).right(), 1161);
    // 1180 wide: two across, wl = 1122 / 2.2 = 510.
    auto two = home::dashboard_layout(area(1180), 0);
    EXPECT_FLOAT_EQ(two.rect_of(Column::Conversations).width(), 510);
    // 800 wide: (760 - 18) / 2.2 = 337.27; narrower areas keep 280.
    EXPECT_FLOAT_EQ(home::dashboard_layout(area(760), 0).rect_of(Column::Conversations).width(), std::max(702 / 2.2f, 280.0f));
    // The array holds the columns in the order they are drawn, which differs between the forms.
    // Code that wants a certain column must use rect_of and not a fixed index.
    EXPECT_EQ(three.columns[0].column, Column::Conversations);
    EXPECT_EQ(three.columns[1].column, Column::Rooms);
    EXPECT_EQ(three.columns[2].column, Column::Contacts);
    EXPECT_EQ(two.columns[1].column, Column::Contacts) << "two across draw conversations, contacts, rooms";
    EXPECT_EQ(two.columns[2].column, Column::Rooms);
}

TEST(DashboardLayout, HeaderStripAndBody)
{
    auto wide = home::dashboard_layout(area(1180), 0);
    // Margins of 20 leave a header 1140 wide and 66 high.
    EXPECT_EQ(wide.header, Rect::from_min_max({ 20, 20 }, { 1160, 86 }));
    EXPECT_FLOAT_EQ(wide.header_padding, 18);
    EXPECT_FLOAT_EQ(wide.inset, 20);
    // The columns begin 22 below the header, at 108, and end 20 above the bottom edge of 780.
    EXPECT_FLOAT_EQ(wide.rect_of(Column::Rooms).top(), 86 + 22);
    EXPECT_FLOAT_EQ(wide.rect_of(Column::Rooms).bottom(), 760);

    auto narrow = home::dashboard_layout(area(560), 0);
    // The narrow form uses margins of 12 and a lower header, 60 high against 66.
    EXPECT_EQ(narrow.header, Rect::from_min_max({ 12, 12 }, { 548, 72 }));
    EXPECT_EQ(narrow.tab_strip, Rect::from_min_max({ 12, 84 }, { 548, 126 }));
    // The parts are stacked with gaps of 12: the header ends at 72, the strip runs from 84 to 126,
    // and the body goes from 138 to 768, which is 780 less the margin.
    EXPECT_EQ(narrow.body, Rect::from_min_max({ 12, 138 }, { 548, 768 }));
    EXPECT_FLOAT_EQ(narrow.header_padding, 14);
    EXPECT_FLOAT_EQ(narrow.inset, 18);
}

TEST(DashboardLayout, ContentIsCappedAndCentred)
{
    // The area starts at x = 100, so a layout that centred the content by width alone and forgot
    // the offset would come out 100 too far left.
    auto layout = home::dashboard_layout(Rect::from_min_size({ 100, 0 }, { 2000, 780 }), 0);
    // C = 1360 centred in [100, 2100]: left0 = 1100 - 680 = 420.
    EXPECT_FLOAT_EQ(layout.header.left(), 440);
    // This is 1760. The margin of 20 is taken inside the capped 1360, so the header is 1320 wide.
    EXPECT_FLOAT_EQ(layout.header.right(), 420 + 1360 - 20);
    // The columns are measured from the same capped content as the header, so their outer edges
    // line up with it.
    EXPECT_FLOAT_EQ(layout.rect_of(Column::Contacts).right(), layout.header.right());
    EXPECT_FLOAT_EQ(layout.rect_of(Column::Conversations).left(), layout.header.left());
}

TEST(DashboardLayout, ConversationsBoxAndMinimumHeight)
{
    // The area is 1000 wide in each case, which gives two across, the form where the conversations
    // box stands above the contacts.
    struct Case {
        float height;
        std::size_t conversations;
        float box;
    };
    // Y = 108, B = max(H - 20, 408).
    std::vector<Case> const cases = {
        { 780, 0, 206 },                      // room for the empty-state block
        { 780, 1, 150 },                      // 1 * 58 + 86 = 144 → at least 150
        { 780, 3, 3 * 58 + 86 },              // 260 < 0.55 * 652
        { 780, 50, 0.55f * (760 - 108) },     // at most 0.55 of the column
        { 300, 50, 0.55f * 300 },             // a short window still lays out 300
    };
    // At a height of 780 the column is 760 - 108 = 652 high, so the cap is 358.6. Fifty
    // conversations would want 50 * 58 + 86 = 2986 and are held to it. At 300 high, B stays 408,
    // the column is 300 and the box gets 165.
    for (auto const& c : cases) {
        auto layout = home::dashboard_layout(area(1000, c.height), c.conversations);
        auto box = layout.rect_of(Column::Conversations);
        EXPECT_FLOAT_EQ(box.height(), c.box) << c.height << " / " << c.conversations;
        // The contacts begin 18 below the box, so they move down as conversations are added.
        EXPECT_FLOAT_EQ(layout.rect_of(Column::Contacts).top(), box.bottom() + 18);
        // The rooms run the full height of the column, 408 - 108 = 300 at the least, even when
        // that reaches below a short window.
        EXPECT_GE(layout.rect_of(Column::Rooms).height(), 300);
    }
}

TEST(HomeTab, StripPositionsDifferFromStoredValues)
{
    EXPECT_EQ(home::tab_at_strip(0), app::HomeTab::Chats);
    EXPECT_EQ(home::tab_at_strip(1), app::HomeTab::Rooms);
    EXPECT_EQ(home::tab_at_strip(2), app::HomeTab::Contacts);
    // Rooms is stored as 0 but stands second on the strip, so casting a strip index to the enum
    // would pick the wrong tab. The two functions have to be used for every crossing.
    EXPECT_EQ(static_cast<int>(home::tab_at_strip(1)), 0) << "strip index 1 stores the value 0";
    // The inverse direction: the stored value 0 comes back as the second position.
    EXPECT_EQ(home::strip_index(static_cast<app::HomeTab>(0)), 1u);
    EXPECT_EQ(home::strip_index(app::HomeTab::Chats), 0u);
    EXPECT_EQ(home::strip_index(app::HomeTab::Contacts), 2u);
}

TEST(HomeCounts, UnreadConversationsFlaggedRoomsAndRequests)
{
    // The middle conversation keeps its default count. The others hold 7 + 1 = 8 unread messages,
    // and the result must be 2.
    std::vector<records::ConversationSummary> conversations(3);
    conversations[0].unread_count = 7;
    conversations[2].unread_count = 1;
    EXPECT_EQ(home::unread_conversation_count(conversations), 2u) << "conversations, not messages";

    // Room 0 has both flags, room 1 and room 3 have one each and room 2 has none, so adding up the
    // flags would give 4 where 3 is right.
    std::vector<records::RoomInfo> rooms(4);
    rooms[0].unread = true;
    rooms[0].is_new = true;
    rooms[1].is_new = true;
    rooms[3].unread = true;
    EXPECT_EQ(home::flagged_room_count(rooms), 3u) << "unread and new counts once";

    // Builds a record with just the two fields the count looks at.
    auto row = [](char const* status, char const* direction) {
        records::ContactRow r;
        r.status = status;
        r.direction = direction;
        return r;
    };
    // The first two rows alone qualify. The last two differ from them only by a capital letter, in
    // the status or in the direction.
    std::vector<records::ContactRow> contacts { row("pending", "incoming"), row("pending", "incoming"),
        row("pending", "outgoing"), row("accepted", "incoming"), row("accepted", "outgoing"), row("accepted", ""),
        row("Pending", "incoming"), row("pending", "Incoming") };
    EXPECT_EQ(home::incoming_request_count(contacts), 2u) << "compared exactly";
}

TEST(HeaderRules, WidthsLabelsAndConnection)
{
    // In the first form the button has a fixed width, whatever the measured name width of 100 is.
    EXPECT_FLOAT_EQ(home::account_button_width(true, 100), 64);
    // The name's 100 brings 9 of spacing along, which makes 177 in all.
    EXPECT_FLOAT_EQ(home::account_button_width(false, 100), 43 + 109 + 25);
    EXPECT_FLOAT_EQ(home::requests_chip_width(0), 65) << "icon and badge only";
    // A label adds its own width and 8 of spacing to the bare 65: 65 + 90 + 8 = 163.
    EXPECT_FLOAT_EQ(home::requests_chip_width(90), 35 + 98 + 30);
    EXPECT_EQ(home::requests_chip_label(1, false), "Contact request");
    EXPECT_EQ(home::requests_chip_label(2, false), "Contact requests");
    // With the flag set there is no label at all, not an empty string.
    EXPECT_FALSE(home::requests_chip_label(2, true));

    // Being connected gives no look, which is how the header knows to draw no dot.
    EXPECT_FALSE(home::connection_look(app::ConnectionState::Connected, std::nullopt));
    EXPECT_EQ(home::connection_look(app::ConnectionState::Connecting, std::nullopt)->text, "Connecting\u2026");
    EXPECT_EQ(home::connection_look(app::ConnectionState::Disconnected, std::nullopt)->text, "Disconnected");
    // A reason takes the place of the general text, but only while disconnected: the line after
    // next passes "old" with Offline and it is ignored.
    EXPECT_EQ(home::connection_look(app::ConnectionState::Disconnected, "Server went away")->text, "Server went away");
    EXPECT_EQ(home::connection_look(app::ConnectionState::Offline, "old")->text, "Offline");

    // The role is matched exactly, so a capital letter or a stray space is enough to be refused,
    // and a missing role counts as not admin.
    for (auto [role, admin] : std::vector<std::pair<std::optional<std::string>, bool>> {
             { "admin", true }, { "superadmin", true }, { "Admin", false }, { " admin", false }, { "user", false },
             { std::nullopt, false } })
        EXPECT_EQ(home::is_admin_role(role), admin) << role.value_or("(none)");
}

TEST(ConversationRowRules, PreviewAndColumns)
{
    EXPECT_EQ(home::conversation_preview_text(""), "Direct message");
    EXPECT_EQ(home::conversation_preview_text(" \n \n"), "Direct message");
    EXPECT_EQ(home::conversation_preview_text("one\ntwo"), "one two");
    EXPECT_EQ(home::conversation_preview_text("a\r\nb"), "a\r b") << "only line feeds are replaced";

    // The row starts at 0 and is 300 wide, so the expected positions below can be read as
    // distances from its left edge.
    auto row = Rect::from_min_size({ 0, 0 }, { 300, 54 });
    auto columns = home::conversation_row_columns(row, 38, 30);
    EXPECT_FLOAT_EQ(columns.text_left, 57);
    EXPECT_FLOAT_EQ(columns.time_right, 290);
    // The name ends 10 before the time: 290 - 30 - 10 - 57 = 193. Without a time it gains 30 and
    // has 223.
    EXPECT_FLOAT_EQ(columns.name_width, 290 - 30 - 10 - 57);
    // Without a time the name may reach 20 from the right edge.
    EXPECT_FLOAT_EQ(home::conversation_row_columns(row, 38, 0).name_width, 300 - 20 - 57);
    // A very narrow row still leaves the name 40.
    EXPECT_FLOAT_EQ(home::conversation_row_columns(Rect::from_min_size({ 0, 0 }, { 100, 54 }), 38, 30).name_width, 40);
}

TEST(RoomRowRules, DotBadgeHoverAndNameWidth)
{
    auto row = Rect::from_min_size({ 0, 0 }, { 400, 62 });
    // The arguments after the row are the hover, the width of the time text and the unread mark;
    // this plain case is the base the others are compared with.
    auto plain = home::room_row_places(row, false, 30, false);
    EXPECT_FLOAT_EQ(plain.tile.left(), 14);
    EXPECT_FLOAT_EQ(plain.name_start, 14 + 38 + 12);
    // The time's 30 and a gap of 12 are taken from the right padding edge at 386, which leaves
    // 344.
    EXPECT_FLOAT_EQ(plain.badge_right, 400 - 14 - 30 - 12);
    EXPECT_FALSE(plain.dot);

    // The dot takes its place between the badge and the time, centred at 340, so the badge's right
    // edge goes from 344 to 326.
    auto unread = home::room_row_places(row, false, 30, true);
    ASSERT_TRUE(unread.dot);
    EXPECT_FLOAT_EQ(unread.dot->x, plain.badge_right - 4);
    EXPECT_FLOAT_EQ(unread.badge_right, plain.badge_right - 18) << "the badge moves 18 left of the dot";

    // Hovering slides the tile and the name by the same 3, so the space between them doesn't
    // change.
    auto hovered = home::room_row_places(row, true, 30, false);
    EXPECT_FLOAT_EQ(hovered.tile.left() - plain.tile.left(), 3);
    EXPECT_FLOAT_EQ(hovered.name_start - plain.name_start, 3);

    // A missing time also gives back its gap of 12, so the badge reaches the padding edge at 386.
    auto no_time = home::room_row_places(row, false, 0, false);
    EXPECT_FLOAT_EQ(no_time.badge_right, 400 - 14);
    // Only 80 - 64 = 16 is free here, so the lower limit applies; with 200 the free 136 is used as
    // it is.
    EXPECT_FLOAT_EQ(home::room_name_width(64, 80), 30) << "the name keeps 30";
    EXPECT_FLOAT_EQ(home::room_name_width(64, 200), 136);
}

}
}
