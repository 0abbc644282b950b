/*
 * Shows the accounts listed in model.users, which holds positions in admin_users and not the
 * accounts themselves. An item number therefore goes through model.users first, and the result
 * indexes both admin_users and user_keys. The items are one empty text, one card per user, or a
 * header and table rows, and count, row_id, min_width and draw must agree on that. Row and card
 * clicks are collected in clicks; nothing is deleted or exported here.
 */
#include "views/admin/users_tab.h"

#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_field.h"
#include "views/admin/role_widgets.h"

#include <fmt/format.h>

namespace ui::admin {

// Signed out, the role is not looked at and the answer is false.
bool is_superadmin(app::App const& app) { return app.account.me && app.account.me->role == "superadmin"; }

std::int64_t own_id(app::App const& app) { return app.account.me ? app.account.me->id : -1; }

std::string username_cell(std::string_view username)
{
    return username.empty() ? std::string("\u2014") : fmt::format("@{}", username);
}

void search_field(Ui& ui, std::string& text)
{
    kit::TextFieldOptions options;
    options.icon = icons::Icon::Search;
    options.height = 44;
    options.corner_radius = 12;
    auto response = kit::text_field(ui, Id::make("admin-search"), text, "Search by name or email\u2026", options);
    response.test_id("admin-search");
    // The rows above were filtered by the old text: the new one shows next frame.
    if (response.changed)
        ui.ctx().request_repaint();
}

// The role and the own id are read once, so the columns and the cells of one object go by the same
// answer even if the account changes meanwhile.
UsersItems::UsersItems(TabContext const& context)
    : m_context(context)
    , m_superadmin(is_superadmin(context.app))
    , m_own_id(own_id(context.app))
{
}

// The set chosen here must match the cells table_row fills: with the role picker there are seven
// columns, without it six.
std::span<Column const> UsersItems::columns() const
{
    if (m_superadmin)
        return user_columns_superadmin;
    return user_columns;
}

void UsersItems::title(Ui& ui)
{
    // Counts the whole account list, not the search result: 3 matches among 200 accounts still
    // show 200.
    section_title(ui, "Users", m_context.app.account.admin_users.size());
    float width = m_context.narrow == Narrow::Yes ? ui.available_width() : 360;
    ui.allocate_ui_with_layout({ width, 44 }, Layout::top_down(), [&](Ui& row) {
        // The field edits the app's own search text in place, so there is nothing to copy back.
        search_field(row, m_context.app.account.admin_search);
    });
    ui.add_space(14);
}

std::size_t UsersItems::count() const
{
    auto n = m_context.model.users.size();
    // A search that matches nobody ends here too; the one item is the text that says so.
    if (n == 0)
        return 1;
    return m_context.narrow == Narrow::Yes ? n : n + 1;
}

RowId UsersItems::row_id(std::size_t item) const
{
    auto const& model = m_context.model;
    if (model.users.empty())
        return { Id::make("users-empty"), 0 };
    if (m_context.narrow == Narrow::Yes)
        return { model.user_keys[model.users[item]], model.generation };
    // The flag is part of the header's id because the header has other columns for superadmins.
    if (item == 0)
        return { Id::make("users-header", m_superadmin), 0 };
    // With model.users holding 4 and 7, item 2 is position 1, which is account 7 and so
    // user_keys[7].
    return { model.user_keys[model.users[item - 1]], model.generation };
}

float UsersItems::min_width(float room) const
{
    if (m_context.narrow == Narrow::Yes || m_context.model.users.empty())
        return 0;
    return table_width(columns(), room);
}

void UsersItems::draw(Ui& ui, std::size_t item)
{
    auto const& model = m_context.model;
    if (model.users.empty()) {
        empty_text(ui, "No users found.");
        return;
    }
    if (m_context.narrow == Narrow::Yes) {
        card(ui, [&](Ui& card) { user_card(card, model.users[item]); });
        return;
    }
    if (item == 0) {
        table_header(ui, columns(), model.users.size(), user_row_height);
        return;
    }
    table_row(ui, item - 1);
}

// An empty action leaves an earlier one in place, so rows drawn after the clicked one do not wipe
// its action. A later action that is not empty replaces it.
void UsersItems::take(std::optional<app::PendingAdminAction> action)
{
    if (action)
        clicks.action = std::move(action);
}

// The table row and the card both report their buttons through this, so a click means the same in
// either layout.
void UsersItems::data_clicks(DataClicks const& data, UserRow const& user)
{
    if (data.remove)
        take(delete_account_action(user.id, user.name));
    if (data.download)
        clicks.export_user = action_id(user.id);
}

void UsersItems::table_row(Ui& ui, std::size_t k)
{
    auto const& p = theme::active_palette();
    auto const& model = m_context.model;
    // k is the place in the shown list, used for the row itself; index is the place in
    // admin_users, used for the data and the key.
    std::size_t index = model.users[k];
    auto table = admin::table_row(ui, columns(), k, model.users.size(), user_row_height);
    UserRow user = read_user(m_context.app.account.admin_users[index]);
    Rect row = table.rect();
    float right = table.right();
    auto const& starts = table.starts;
    table.text(ui, 0, fmt::format("#{}", user.id), 14, theme::weight::regular, p.text_muted);
    table.text(ui, 1, user.name, 14.5f, theme::weight::medium, p.text);
    table.text(ui, 2, username_cell(user.username), 13.5f, theme::weight::regular, p.text_secondary);
    table.text(ui, 3, user.email.empty() ? std::string_view("\u2014") : user.email, 13.5f, theme::weight::regular,
        p.text_secondary);
    role_badge(ui.painter(), starts[4], row.center().y, user.role);
    // The data buttons stand in column 5, or in column 6 when the role picker takes 5. This has to
    // follow the order of the two column arrays.
    std::size_t data = 5;
    if (m_superadmin) {
        // Ends 10 before the next column, which keeps the picker clear of the data buttons.
        Ui picker = ui.child(Rect::from_min_max({ starts[5], row.top() }, { starts[6] - 10, row.bottom() }),
            Layout::left_to_right(Align::Center));
        take(role_picker(picker, { user.id, user.name, user.role, model.user_keys[index] }, m_own_id));
        data = 6;
    }
    // Both data actions carry the id: a row whose id does not fit a request
    // offers neither.
    if (action_id(user.id)) {
        Ui buttons = ui.child(Rect::from_min_max({ starts[data], row.top() }, { right - 14, row.bottom() }),
            Layout::left_to_right(Align::Center));
        data_clicks(data_buttons_left_to_right(buttons, user.id), user);
    }
}

void UsersItems::user_card(Ui& ui, std::size_t index)
{
    auto const& p = theme::active_palette();
    UserRow user = read_user(m_context.app.account.admin_users[index]);
    ui.set_item_spacing_y(0);
    ui.set_min_width(ui.available_width());
    card_title(ui, user.name, user.id);
    ui.add_space(3);
    auto line = user_card_line(user);
    // An empty line is left out altogether, so the card does not keep a blank row for it.
    if (!line.empty())
        label(ui, line, TextFormat::simple(12.5f, theme::weight::regular, p.text_muted));
    ui.add_space(8);
    ui.horizontal([&](Ui& actions) {
        actions.set_min_height(34);
        // The badge is painted at a position and takes no layout space by itself, so its width is
        // reserved first, with 6 more as the gap to what follows.
        float badge = role_badge_width(ui.ctx(), user.role) + 6;
        auto [slot, unused] = actions.allocate_exact_size({ badge, 34 }, Sense::hover());
        role_badge(actions.painter(), slot.left(), slot.center().y, user.role);
        if (m_superadmin)
            take(role_picker(actions, { user.id, user.name, user.role, m_context.model.user_keys[index] }, m_own_id));
        if (action_id(user.id)) {
            // Filled from the right, so the data actions end at the card's right edge, whatever
            // width the badge and the picker took.
            actions.with_layout(Layout::right_to_left(Align::Center),
                [&](Ui& right) { data_clicks(user_data_actions(right, user.id), user); });
        }
    });
}

}
