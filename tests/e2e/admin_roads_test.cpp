// The roads of the admin panel against the stand-in service: an admin
// lists and deletes a room, lists the users and exports one user's data to
// a chosen path, a superadmin changes a role, an admin kicks a session out
// of its room; each change is read back through the service's control API.
// A plain user is refused, and the panel says so.

#include "e2e/client.h"

#include "json/json_value.h"
#include "views/home/header.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace e2e {
namespace {

// Drives the admin panel as users of different rank and checks each action from both ends. A test
// signs in a Client, opens the panel, clicks controls whose ids contain room or user ids, and
// confirms. It then polls the service's control API through control_list and the helpers built on
// it until the change is there, and separately waits for the client's own status text or reloaded
// lists. The service's answer alone would not show that the panel caught up, nor the panel's that
// anything changed.
class AdminRoads : public test_support::TestServiceFixture { };

ClientOptions const wide { .size = { 1300, 780 } };
// These must match the rooms the service starts with, since control ids are built from them:
// random_room gives "room-delete-2".
constexpr std::int32_t general = 1;
constexpr std::int32_t random_room = 2;

// A reply that cannot be parsed or is not an array becomes an empty array, so callers can loop
// over the result without checking it and simply find no entry.
json::JsonValue control_list(test_support::TestService const& service, std::string_view path)
{
    auto reply = service.control("GET", path);
    auto value = json::parse_json_value(reply.body);
    if (!value || value->kind() != json::JsonValue::Kind::Array)
        return json::JsonValue::array({});
    return *value;
}

// The result points into list, which must outlive it. Entries whose id is missing or not a number
// are skipped, and nullptr means that no entry matched.
json::JsonValue const* with_id(json::JsonValue const& list, std::int64_t id)
{
    for (auto const& entry : list.as_array()) {
        auto const* value = entry.find("id");
        if (value && value->kind() == json::JsonValue::Kind::Number && value->as_number().to_integer<std::int64_t>() == id)
            return &entry;
    }
    return nullptr;
}

bool room_exists(test_support::TestService const& service, std::int32_t id)
{
    // The temporary list lives until the end of this expression, long enough for the comparison
    // with nullptr.
    return with_id(control_list(service, "/rooms"), id) != nullptr;
}

std::string account_role(test_support::TestService const& service, std::int32_t id)
{
    // Kept in a local because account and role both point into it.
    auto accounts = control_list(service, "/accounts");
    auto const* account = with_id(accounts, id);
    auto const* role = account ? account->find("role") : nullptr;
    return role && role->kind() == json::JsonValue::Kind::String ? role->as_string() : "";
}

// Looks for the user's id in the room's "barred" array. An unknown room, or one without such an
// array, counts as not barred, so a polling caller just keeps waiting.
bool barred_from(test_support::TestService const& service, std::int32_t room, std::int64_t user)
{
    auto rooms = control_list(service, "/rooms");
    auto const* entry = with_id(rooms, room);
    auto const* barred = entry ? entry->find("barred") : nullptr;
    if (!barred || barred->kind() != json::JsonValue::Kind::Array)
        return false;
    for (auto const& id : barred->as_array()) {
        if (id.kind() == json::JsonValue::Kind::Number && id.as_number().to_integer<std::int64_t>() == user)
            return true;
    }
    return false;
}

std::string status_text(Client& client) { return client.app().status.text.value_or(""); }

// Through the account menu, as a user opens it; the lists then arrive.
void open_admin_panel(Client& client)
{
    ASSERT_TRUE(client.click("Account"));
    ASSERT_TRUE(client.click("Admin Panel"));
    ASSERT_TRUE(client.app().account.admin_open);
    // Both lists must have entries before the tests go on, as the rows they click are made from
    // them.
    ASSERT_TRUE(client.run_until([&] {
        return !client.app().account.admin_rooms.empty() && !client.app().account.admin_users.empty();
    }));
}

TEST_F(AdminRoads, AnAdminDeletesARoomOnceConfirmed)
{
    Client bob(service, wide);
    ASSERT_TRUE(bob.sign_in_as("bob"));
    open_admin_panel(bob);
    ASSERT_TRUE(bob.run_until([&] { return bob.shows("Random"); }));
    ASSERT_TRUE(bob.click_id(fmt::format("room-delete-{}", random_room)));
    EXPECT_TRUE(bob.shows("Delete this room? This cannot be undone."));
    // Gives a request sent too early the time to reach the service, so that the next check would
    // notice it.
    bob.run_for(300ms);
    EXPECT_TRUE(room_exists(service, random_room)) << "nothing is sent before the confirmation";

    ASSERT_TRUE(bob.click_id("admin-confirm"));
    ASSERT_TRUE(bob.run_until([&] { return !room_exists(service, random_room); }));
    // The status and the vanished row are tested in the same poll, since either may come first.
    ASSERT_TRUE(bob.run_until([&] { return status_text(bob) == "Room deleted" && !bob.shows("Random"); }))
        << status_text(bob);
    // The other room must survive, which shows that the delete took the id of the clicked row.
    EXPECT_TRUE(room_exists(service, general));
}

TEST_F(AdminRoads, AnAdminListsTheUsersAndExportsOneToAChosenPath)
{
    Client bob(service, wide);
    ASSERT_TRUE(bob.sign_in_as("bob"));
    open_admin_panel(bob);
    ASSERT_TRUE(bob.click_id("admin-nav-users"));
    ASSERT_TRUE(bob.run_until([&] { return bob.shows("Carol Example") && bob.shows("@carol"); }));
    EXPECT_FALSE(bob.shows("MANAGE ROLE")) << "an admin manages no roles";

    auto path = std::filesystem::temp_directory_path() / fmt::format("admin-export-{}.json", ::getpid());
    // A file left at this path would satisfy the wait below before the export had written
    // anything.
    std::filesystem::remove(path);
    // Queued before the click, because the fake dialog takes its answer from this list when the
    // export asks for a path.
    bob.desktop().fake.dialog_answers.push_back({ path });
    ASSERT_TRUE(bob.click_id("user-export-3"));
    ASSERT_EQ(bob.desktop().fake.dialog_calls.back().default_name, "moravine-data-3.json");
    // The file can exist before its content does, so the size is tested as well.
    ASSERT_TRUE(bob.run_until([&] { return std::filesystem::exists(path) && std::filesystem::file_size(path) > 0; }));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    auto exported = json::parse_json_value(text.str());
    ASSERT_TRUE(exported);
    auto const* account = exported->find("account");
    ASSERT_TRUE(account && account->find("username"));
    EXPECT_EQ(account->find("username")->as_string(), "carol");
    std::filesystem::remove(path);
}

TEST_F(AdminRoads, ASuperadminChangesARole)
{
    Client alice(service, wide);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    open_admin_panel(alice);
    ASSERT_TRUE(alice.click_id("admin-nav-users"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Carol Example"); }));
    EXPECT_TRUE(alice.shows("You"));
    ASSERT_TRUE(alice.click_id("role-field-3"));
    // Picking a role only raises the question; the role changes after "Change" is clicked.
    ASSERT_TRUE(alice.click("admin"));
    EXPECT_TRUE(alice.shows("Make Carol Example admin?"));
    ASSERT_TRUE(alice.click("Change"));
    ASSERT_TRUE(alice.run_until([&] { return account_role(service, 3) == "admin"; }));
    // The users list is loaded again and shows the new role.
    ASSERT_TRUE(alice.run_until([&] {
        // Reads the client's copy of the list, not the service's. When carol's row is already
        // "admin" but the status text is not there yet, this returns false and the wait goes on.
        for (auto const& row : alice.app().account.admin_users) {
            auto const* id = row.find("id");
            auto const* role = row.find("role");
            if (id && id->as_number().to_integer<int>() == 3 && role && role->as_string() == "admin")
                return status_text(alice) == "Role updated.";
        }
        return false;
    }));
}

TEST_F(AdminRoads, AnAdminKicksAnActiveSessionForADay)
{
    Client dave(service, wide);
    ASSERT_TRUE(dave.sign_in_as("dave"));
    ASSERT_TRUE(dave.run_until([&] { return dave.shows("General"); }));
    ASSERT_TRUE(dave.click("General"));
    // dave has to be in the room before alice opens the panel, or there would be no session to
    // remove from it.
    ASSERT_TRUE(dave.run_until([&] { return dave.app().account.joined_room == general; }));

    Client alice(service, wide);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    open_admin_panel(alice);
    ASSERT_TRUE(alice.click_id("admin-nav-active-users"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Dave Example"); }));
    // The id joins room and user: "kick-1-4" is dave, user 4, in room 1.
    ASSERT_TRUE(alice.click_id(fmt::format("kick-{}-4", general)));
    EXPECT_TRUE(alice.shows("Remove Dave Example from the room for a day?"));
    ASSERT_TRUE(alice.click("Remove"));
    ASSERT_TRUE(alice.run_until([&] { return barred_from(service, general, 4); }));
    ASSERT_TRUE(alice.run_until([&] { return status_text(alice) == "Removed from the room for a day"; }));
    // dave's window does nothing itself here; it has to learn of the removal from the service.
    ASSERT_TRUE(dave.run_until([&] { return dave.app().account.joined_room != general; }));
    // The active users are loaded again: dave's session is still there,
    // outside the room.
    ASSERT_TRUE(alice.run_until([&] {
        for (auto const& row : alice.app().account.admin_active_users) {
            auto const* room = row.find("room_id");
            // A room_id that is absent or not a number both mean "in no room". If dave's row is
            // missing altogether, the loop falls through to false, so a vanished session does not
            // pass.
            if (row.find("db_id") && row.find("db_id")->as_number().to_integer<int>() == 4)
                return !room || room->kind() != json::JsonValue::Kind::Number;
        }
        return false;
    }));
}

TEST_F(AdminRoads, APlainUserIsRefusedAndThePanelSaysSo)
{
    Client carol(service, wide);
    ASSERT_TRUE(carol.sign_in_as("carol"));
    ASSERT_TRUE(carol.click("Account"));
    EXPECT_FALSE(carol.shows("Admin Panel")) << "the menu offers the panel only to administrators";
    // Closes the account menu, which would otherwise still be open over the panel.
    carol.press(ui::Key::Escape);

    // Reached anyway, every request is the service's to refuse.
    home::open_admin_panel(carol.app());
    // Only the start is compared, because several loads fail and the text of any of them may be
    // the current one.
    ASSERT_TRUE(carol.run_until([&] { return status_text(carol).starts_with("Failed to load"); })) << status_text(carol);
    EXPECT_TRUE(carol.app().account.admin_rooms.empty());
    carol.frame();
    EXPECT_TRUE(carol.shows("No rooms."));

    // With no rooms listed there is no delete button to click, so the pending action is set
    // directly and the panel asks its usual question.
    carol.app().account.pending_admin_action = app::admin_action::DeleteRoom { general, "General" };
    ASSERT_TRUE(carol.run_until([&] { return carol.shows("Delete this room? This cannot be undone."); }));
    ASSERT_TRUE(carol.click_id("admin-confirm"));
    // The action is cleared by the confirmation itself, before the service has answered.
    EXPECT_FALSE(carol.app().account.pending_admin_action);
    std::vector<std::string> seen;
    ASSERT_TRUE(carol.run_until([&] {
        // Records each status text that differs from the one before, so a failed wait prints the
        // whole sequence and not just the last text.
        if (seen.empty() || seen.back() != status_text(carol))
            seen.push_back(status_text(carol));
        return status_text(carol) == "Only administrators can do that.";
    })) << fmt::format("{}", fmt::join(seen, " | ")) << service.recorded_requests().body;
    EXPECT_EQ(carol.app().status.kind, app::StatusKind::Error);
    EXPECT_TRUE(room_exists(service, general));

    // Every admin request carried the session token.
    auto log = json::parse_json_value(service.recorded_requests().body);
    ASSERT_TRUE(log && log->kind() == json::JsonValue::Kind::Array);
    int admin_requests = 0;
    for (auto const& entry : log->as_array()) {
        auto const* path = entry.find("path");
        if (!path || !path->as_string().starts_with("/admin/"))
            continue;
        ++admin_requests;
        auto const* status = entry.find("status");
        EXPECT_EQ(entry.find("authorization")->as_string(), "bearer") << path->as_string();
        EXPECT_EQ(status->as_number().to_integer<int>(), 403) << path->as_string();
    }
    // The count keeps the loop from passing on a log without admin requests. One of the four is
    // the confirmed delete; the other three come from opening the panel.
    EXPECT_EQ(admin_requests, 4);
}

}
}
