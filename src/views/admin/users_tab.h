#pragma once

// The Users tab: the accounts with a search box, each with its role, the
// role picker for superadmins, and the data export and account deletion.

#include "views/admin/admin_grid.h"
#include "views/admin/admin_rows.h"
#include "views/admin/admin_tables.h"
#include "views/admin/role_widgets.h"

#include <array>
#include <optional>
#include <span>

namespace ui::admin {

inline constexpr std::array<Column, 7> user_columns_superadmin { {
    { "ID", 64 },
    { "Name", 0.3f },
    { "Username", 0.25f },
    { "Email", 0.45f },
    { "Role", 118 },
    { "Manage role", 152 },
    { "Data", 92 },
} };
inline constexpr std::array<Column, 6> user_columns { {
    { "ID", 64 },
    { "Name", 0.3f },
    { "Username", 0.25f },
    { "Email", 0.45f },
    { "Role", 118 },
    { "Data", 92 },
} };
inline constexpr float user_row_height = 56;

// Only the exact role "superadmin" manages roles.
bool is_superadmin(app::App const& app);
// The signed-in user's id, or -1 signed out.
std::int64_t own_id(app::App const& app);
// "@{}" with the username, or "—".
std::string username_cell(std::string_view username);

// The search box bound to the text.
void search_field(Ui& ui, std::string& text);

// What a user's row or card asks for; at most one per frame is acted on.
struct UserClicks {
    std::optional<app::PendingAdminAction> action;
    std::optional<std::int32_t> export_user;
};

class UsersItems final : public TabItems {
public:
    explicit UsersItems(TabContext const& context);
    void title(Ui& ui) override;
    std::size_t count() const override;
    RowId row_id(std::size_t item) const override;
    void draw(Ui& ui, std::size_t item) override;
    float min_width(float room) const override;

    UserClicks clicks;

private:
    std::span<Column const> columns() const;
    void table_row(Ui& ui, std::size_t k);
    void user_card(Ui& ui, std::size_t k);
    void take(std::optional<app::PendingAdminAction> action);
    void data_clicks(DataClicks const& data, UserRow const& user);

    TabContext m_context;
    bool m_superadmin;
    std::int64_t m_own_id;
};

}
