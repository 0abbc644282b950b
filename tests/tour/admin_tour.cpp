// The admin panel: each tab with demo-like lists, the Users tab as a plain
// admin (no role column), the role menu open, and a confirmation.

#include "tour/tour.h"

#include "json/json_value.h"
#include "ui/core/context.h"
#include "views/root/root.h"

#include <gtest/gtest.h>

namespace tour {
namespace {

// Parses a JSON literal into the rows that replace_admin_list takes. Text that does not parse, or
// whose top value is not an array, gives an empty vector instead of a failed test, so a typo in a
// literal shows up as an empty list in the shot.
std::vector<json::JsonValue> rows(std::string_view array)
{
    auto value = json::parse_json_value(array);
    return value && value->kind() == json::JsonValue::Kind::Array ? value->as_array() : std::vector<json::JsonValue> {};
}

// Base state of the scenes that need data. It fills the three lists whichever tab is asked for,
// and signs in first, because a scene may then change account.me.
void admin(app::App& app, app::AdminTab tab)
{
    demo::signed_in(app);
    app.account.admin_open = true;
    app.account.admin_tab = tab;
    // The rows differ on purpose: room 3 has an empty creator_username, room 4 lacks the field,
    // has an empty creator_name and cannot be deleted, and room 5 has a name too long to be
    // typical.
    app.replace_admin_list("rooms", rows(R"([
        {"id": 1, "name": "General", "is_private": false, "max_capacity": 50, "creator_name": "Alice Martin", "creator_username": "alice", "can_delete": true},
        {"id": 2, "name": "Random", "is_private": false, "max_capacity": 50, "creator_name": "Bob Stone", "creator_username": "bob", "can_delete": true},
        {"id": 3, "name": "Project X", "is_private": true, "max_capacity": 8, "creator_name": "Carol Diaz", "creator_username": "", "can_delete": true},
        {"id": 4, "name": "Locked", "is_private": false, "max_capacity": 20, "creator_name": "", "can_delete": false},
        {"id": 5, "name": "A room with a really rather long name for its column", "is_private": true, "max_capacity": 12, "creator_name": "Dave Okafor", "creator_username": "dave", "can_delete": true}])"));
    // Dave has no email and an empty role, and Erin has no username, so the columns also meet
    // missing values.
    app.replace_admin_list("users", rows(R"([
        {"id": 1, "name": "Alice Martin", "username": "alice", "email": "alice@example.test", "role": "superadmin"},
        {"id": 2, "name": "Bob Stone", "username": "bob", "email": "bob@example.test", "role": "admin"},
        {"id": 3, "name": "Carol Diaz", "username": "carol", "email": "carol@example.test", "role": "user"},
        {"id": 4, "name": "Dave Okafor", "username": "dave", "role": ""},
        {"id": 5, "name": "Erin Walsh", "email": "erin@example.test", "role": "user"}])"));
    // Guest 42 has no db_id, unlike the other three rows.
    app.replace_admin_list("active-users", rows(R"([
        {"room_id": 1, "name": "Bob Stone", "ws_id": "c0ffee-12", "db_id": 2},
        {"room_id": 3, "name": "Carol Diaz", "ws_id": "c0ffee-19", "db_id": 3},
        {"room_id": 1, "name": "Guest 42", "ws_id": "c0ffee-20"},
        {"room_id": 1, "name": "Dave Okafor", "ws_id": "c0ffee-23", "db_id": 4}])"));
}

TEST(Tour, AdminTabs)
{
    shoot({ "admin-rooms", [](app::App& app) { admin(app, app::AdminTab::Rooms); } });
    shoot({ "admin-users", [](app::App& app) { admin(app, app::AdminTab::Users); } });
    // The role is changed after admin() has signed in, since account.me must be set before it is
    // dereferenced. The search text occurs in these rows only inside email addresses, which four
    // of the five users have.
    shoot({ "admin-users-as-admin", [](app::App& app) {
               admin(app, app::AdminTab::Users);
               app.account.me->role = "admin";
               app.account.admin_search = "example";
           } });
    shoot({ "admin-active", [](app::App& app) { admin(app, app::AdminTab::ActiveUsers); } });
    // Does not go through admin(), so this scene puts no rows into the lists.
    shoot({ "admin-empty", [](app::App& app) {
               demo::signed_in(app);
               app.account.admin_open = true;
               app.account.admin_tab = app::AdminTab::ActiveUsers;
           } });
}

TEST(Tour, AdminRoleMenuAndConfirmation)
{
    shoot({ "admin-role-menu", [](app::App& app) { admin(app, app::AdminTab::Users); },
        [](app::App& app, ui::Ui& ui) {
            // The id is built from the inside out: the user's number, then "user", then
            // "role-menu". It has to match the id the Users tab gives the menu, down to the 64-bit
            // integer type; 3 is Carol Diaz's row. Opening comes before draw_root so that the same
            // pass can draw the menu.
            ui.ctx().open_popup(ui::Id::make("role-menu", ui::Id::make("user", ui::Id::make(std::int64_t { 3 }))));
            ui::draw_root(app, ui);
        } });
    shoot({ "admin-confirm", [](app::App& app) {
               admin(app, app::AdminTab::Users);
               // The id and name repeat Dave's row in the users list above.
               app.account.pending_admin_action = app::admin_action::DeleteAccount { 4, "Dave Okafor" };
           } });
}

}
}
