/*
 * Draws the current tab as one virtual list and collects what its rows were clicked for. Each tab
 * is a TabItems object built anew every frame over the shared model; the body adds a space, the
 * title and a closing space around its items and maps list indices to item indices. Clicks are
 * held in the item objects during drawing and reach the app's state only after the list is
 * finished.
 */
#include "views/admin/admin_tables.h"

#include "views/admin/active_users_tab.h"
#include "views/admin/role_widgets.h"
#include "views/admin/rooms_tab.h"
#include "views/admin/users_tab.h"

#include <algorithm>

namespace ui::admin {

// The layout picks the text and the tab picks the number, so a body scrolled in one combination
// does not move the others.
Id body_scroll_id(app::AdminTab tab, Narrow narrow)
{
    return Id::make(narrow == Narrow::Yes ? "admin-phone" : "admin", static_cast<std::uint8_t>(tab));
}

BodyOutput admin_tables(app::App& app, Ui& ui, BodyOptions const& options)
{
    auto const& model = admin_model(app, ui.ctx());
    TabContext context { app, model, options.narrow };
    // All three are built, but only the one items points to is drawn, so the other two end the
    // frame with nothing chosen.
    RoomsItems rooms(context);
    UsersItems users(context);
    ActiveUsersItems active(context);
    app::AdminTab tab = app.account.admin_tab;
    TabItems* items = &rooms;
    if (tab == app::AdminTab::Users)
        items = &users;
    else if (tab == app::AdminTab::ActiveUsers)
        items = &active;

    Margin margin = options.margin;
    float room = std::max(0.0f, ui.available_width() - margin.left - margin.right);
    // The body is never narrower than the tab's minimum. With 760 available, margins of 34 on each
    // side and a minimum of 900, room is 692, inner is 900 and content_width is 968, so the wide
    // layout has 208 to scroll sideways.
    float inner = std::max(room, items->min_width(room));
    float offset = options.narrow == Narrow::Yes ? 0 : options.side_offset;

    // The space above, the title, the tab's items and the space below.
    std::size_t count = items->count() + 3;
    BodyOutput out;
    out.content_width = inner + margin.left + margin.right;
    out.list = VirtualList(body_scroll_id(tab, options.narrow))
                   .estimated_row_height(56)
                   .revision(model.generation)
                   .show(
                       ui, count,
                       [&](std::size_t i) {
                           // With two items the count is 5: index 0 is the top space, 1 the title,
                           // 2 and 3 the items, and 4 the bottom space. The drawing callback below
                           // must split the indices the same way, or keys and contents would not
                           // match.
                           if (i == 0)
                               return RowId { Id::make("admin-top"), 0 };
                           if (i + 1 == count)
                               return RowId { Id::make("admin-bottom"), 0 };
                           // The title carries the model's generation because its content may
                           // change with the lists, while the two spaces keep a constant 0.
                           if (i == 1)
                               return RowId { Id::make("admin-title"), model.generation };
                           return items->row_id(i - 2);
                       },
                       [&](Ui& row, std::size_t i) {
                           if (i == 0) {
                               row.add_space(margin.top);
                               return;
                           }
                           if (i + 1 == count) {
                               row.add_space(margin.bottom);
                               return;
                           }
                           // Scrolling sideways is done by moving each item left by the offset;
                           // its width stays at inner. The height is kept from going below 0 when
                           // the row has no room left.
                           Rect place = Rect::from_min_size({ row.max_rect().left() + margin.left - offset, row.cursor().y },
                               { inner, std::max(0.0f, row.available_height()) });
                           row.allocate_ui_at_rect(place, [&](Ui& item) {
                               item.set_item_spacing_y(0);
                               if (i == 1)
                                   items->title(item);
                               else
                                   items->draw(item, i - 2);
                           });
                       });

    // Acted on after the whole list is drawn; a new pending action replaces
    // any earlier one.
    std::optional<app::PendingAdminAction> chosen = std::move(rooms.chosen);
    // A later test wins over an earlier one, but since one tab is drawn per frame, at most one of
    // the three holds an action.
    if (active.chosen)
        chosen = std::move(active.chosen);
    if (users.clicks.action)
        chosen = std::move(users.clicks.action);
    if (chosen) {
        app.account.pending_admin_action = std::move(chosen);
        ui.ctx().request_repaint();
    }
    // An export is not parked as a pending action, so it does not go through the confirmation.
    if (users.clicks.export_user)
        export_user_data(app, *users.clicks.export_user);
    return out;
}

}
