/*
 * Draws the home dashboard for one frame. `dashboard` gets its rectangles from dashboard_layout,
 * paints the header card and runs the header inside it, then hands the column cards to
 * inset_child. In the narrow form a single card shows the column chosen by `app.home_tab`, which
 * the tab strip both reads and writes. In the wide form three cards are drawn from the layout's
 * list. run_column ties a Column to the function that draws it, for both forms.
 */
#include "views/home/dashboard.h"

#include "ui/core/paint/painter.h"
#include "ui/kit/palette.h"
#include "ui/kit/segmented.h"
#include "ui/kit/card.h"
#include "views/home/contacts_column.h"
#include "views/home/conversations.h"
#include "views/home/dashboard_layout.h"
#include "views/home/header.h"
#include "views/home/rooms.h"
#include "views/root/screens.h"

#include <array>

namespace home {

using namespace ui;
using icons::Icon;

namespace {

void run_column(Column column, app::App& app, Ui& ui)
{
    switch (column) {
    case Column::Conversations:
        conversations_column(app, ui);
        break;
    case Column::Rooms:
        rooms_column(app, ui);
        break;
    case Column::Contacts:
        contacts_column(app, ui);
        break;
    }
}

// The result becomes the id of the card's child Ui, so a column has one id two across and another
// three across: the rooms are "wide2-rooms" at a width of 1180 and "wide3-rooms" at 1181.
std::string_view place_name(Column column, bool three_across)
{
    switch (column) {
    case Column::Conversations:
        return three_across ? "wide3-conversations" : "wide2-conversations";
    case Column::Rooms:
        return three_across ? "wide3-rooms" : "wide2-rooms";
    case Column::Contacts:
        break;
    }
    return three_across ? "wide3-contacts" : "wide2-contacts";
}

Column column_of(app::HomeTab tab)
{
    switch (tab) {
    case app::HomeTab::Rooms:
        return Column::Rooms;
    case app::HomeTab::Contacts:
        return Column::Contacts;
    case app::HomeTab::Chats:
        break;
    }
    return Column::Conversations;
}

void tab_strip(app::App& app, Ui& ui, Rect rect)
{
    // The order here must match strip_index and tab_at_strip, which turn a tab into its position
    // and back. Moving an item here alone would make a click open another column.
    std::array<kit::SegmentItem, 3> const items { {
        { "Chats", unread_conversation_count(app.account.conversations), Icon::Message },
        { "Rooms", flagged_room_count(app.account.rooms), Icon::Globe },
        { "Contacts", incoming_request_count(app.account.contacts), Icon::Users },
    } };
    Ui strip = ui.child(rect, Layout::left_to_right(Align::Center), Id::make("home-tabs"));
    auto clicked = kit::segmented(strip, items, strip_index(app.home_tab), 42, 13);
    if (!clicked)
        return;
    app.home_tab = tab_at_strip(*clicked);
    // Every click on Contacts reloads the list, also on the chosen tab.
    if (app.home_tab == app::HomeTab::Contacts)
        app.send_rest(net::rest::LoadContacts {});
}

}

void paint_header_card(Painter& painter, Rect rect)
{
    auto const& p = theme::active_palette();
    auto radii = CornerRadii::same(16);
    painter.rect_shape(RectShape { .rect = rect.translate({ 0, 8 }), .radii = radii, .fill = p.shadow.scaled(0.7f), .blur = 26 });
    // Painted between the shadow and the sheet colour, so that wherever the sheet lets something
    // through it is the background and not the shadow.
    painter.rect_filled(rect, radii, p.background);
    painter.rect(rect, radii, p.sheet, Stroke { 1, p.border });
}

void inset_child(Ui& ui, Rect rect, float inset, app::App& app, std::string_view place, ColumnFn column)
{
    kit::paint_card(ui.painter(), rect);
    // The column is laid out within the inset, but the clip set below is the whole card, so a
    // drawing may still reach into the margin.
    Ui inner = ui.child(rect.shrink(inset), Layout::top_down(), Id::make(place));
    // Nothing a column draws leaves its card.
    inner.set_clip_rect(inner.clip_rect().intersect(rect));
    column(app, inner);
}

}

void home::dashboard(app::App& app, Ui& ui)
{
    auto layout = dashboard_layout(ui.max_rect(), app.account.conversations.size());
    paint_header_card(ui.painter(), layout.header);
    // The padding comes off the left and right only. The full height stays, so that the centred
    // layout lines up with the middle of the card.
    Rect header_area = Rect::from_min_max({ layout.header.left() + layout.header_padding, layout.header.top() },
        { layout.header.right() - layout.header_padding, layout.header.bottom() });
    Ui header_ui = ui.child(header_area, Layout::left_to_right(Align::Center), Id::make("home-header"));
    header(app, header_ui, layout.narrow);

    if (layout.narrow) {
        // The strip comes first, so that a new choice shows in this frame.
        tab_strip(app, ui, layout.tab_strip);
        Column column = column_of(app.home_tab);
        // The three columns share this one place name, as only one of them is drawn in a frame.
        inset_child(ui, layout.body, layout.inset, app, "narrow-body",
            [&](app::App& a, Ui& inner) { run_column(column, a, inner); });
        return;
    }
    for (auto const& placed : layout.columns) {
        inset_child(ui, placed.rect, layout.inset, app, place_name(placed.column, layout.three_across),
            [&](app::App& a, Ui& inner) { run_column(placed.column, a, inner); });
    }
}
