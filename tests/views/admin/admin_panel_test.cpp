// The admin panel drawn by the root view over a headless App: its two
// layouts, the tabs, the leave buttons, the confirmation dialog with its
// three ways out and Escape, the rows' buttons and what they park, the
// role picker, the data export, search, long and malformed lists.

#include "views/admin/admin_confirm.h"
#include "views/admin/admin_grid.h"
#include "views/admin/active_users_tab.h"
#include "views/admin/rooms_tab.h"
#include "views/admin/users_tab.h"
#include "views/view_fixture.h"

#include "json/json_value.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

namespace views_test {
namespace {

namespace admin_action = app::admin_action;

// Turns JSON text into the list that replace_admin_list takes. The check is an EXPECT because an
// ASSERT cannot be used in a function that returns a value; text that does not parse is reported
// and yields an empty list.
std::vector<json::JsonValue> rows(std::string_view array)
{
    auto value = json::parse_json_value(array);
    EXPECT_TRUE(value && value->kind() == json::JsonValue::Kind::Array) << array;
    return value ? value->as_array() : std::vector<json::JsonValue> {};
}

// Only room 1 can be deleted here: the 1 in room 3 is a number and not the boolean true.
constexpr std::string_view demo_rooms = R"([
    {"id": 1, "name": "General", "is_private": false, "max_capacity": 50, "creator_name": "Alice", "creator_username": "alice", "can_delete": true},
    {"id": 3, "name": "Project X", "is_private": true, "max_capacity": 8, "creator_name": "Bob", "can_delete": 1}])";
// Carol has neither a username nor a role, so her row exercises both fallbacks, the dash and
// "user". Row 1 is the signed-in account's own.
constexpr std::string_view demo_users = R"([
    {"id": 1, "name": "Alice", "username": "alice", "email": "alice@example.test", "role": "superadmin"},
    {"id": 2, "name": "Bob Stone", "username": "bob", "email": "bob@example.test", "role": "admin"},
    {"id": 3, "name": "Carol Diaz", "email": "carol@example.test", "role": ""}])";
// Both sessions are in room 1, which makes its online count 2. The guest has no db_id and
// therefore cannot be kicked.
constexpr std::string_view demo_active = R"([
    {"room_id": 1, "name": "Bob Stone", "ws_id": "ws-7", "db_id": 2},
    {"room_id": 1, "name": "Guest", "ws_id": "ws-8"}])";

// Puts the account straight into the state of an open panel, without a click or a request.
// signed_in has to run first, because the role is written into the account's me. Nothing is drawn
// here; tests that look at the screen draw frames afterwards.
void open_panel(app::App& app, std::string role = "superadmin", app::AdminTab tab = app::AdminTab::Rooms)
{
    signed_in(app);
    app.account.me->role = std::move(role);
    app.account.admin_open = true;
    app.account.admin_tab = tab;
    app.replace_admin_list("rooms", rows(demo_rooms));
    app.replace_admin_list("users", rows(demo_users));
    app.replace_admin_list("active-users", rows(demo_active));
}

// The flag is cleared before the frames are drawn, so one call stands for one key press and the
// drawing does not see Escape a second time.
void escape(ViewFixture& f)
{
    f.gui().escape = true;
    f.app().handle_escape(f.gui());
    f.gui().escape = false;
    f.frames(2);
}

TEST(AdminGrid, MinimumWidthsAndColumnStarts)
{
    using namespace ui::admin;
    EXPECT_EQ(table_min_width(room_columns), 712);
    EXPECT_EQ(table_min_width(user_columns_superadmin), 788);
    EXPECT_EQ(table_min_width(user_columns), 636);
    EXPECT_EQ(table_min_width(active_wide_columns), 392);
    EXPECT_EQ(table_min_width(active_narrow_columns), 272);
    // The table takes the width it is offered but never less than its minimum: 500 becomes 712,
    // while 900 stays.
    EXPECT_EQ(table_width(room_columns, 500), 712);
    EXPECT_EQ(table_width(room_columns, 900), 900);

    // 900 wide: 900 - 32 - 460 fixed = 408 free, half to each share column.
    auto starts = column_starts(room_columns, 100, 900);
    // The first cell starts 16 inside the table, at 100 + 16. The second and the sixth columns
    // share the free width and get 204 each: 186 + 204 = 390 and 676 + 204 = 880.
    std::vector<float> expected { 116, 186, 390, 490, 586, 676, 880 };
    EXPECT_EQ(starts, expected);
    // A cell ends 10 before the next column starts. The last argument is the table's right edge,
    // 100 + 900 = 1000, and matters only for the last column.
    EXPECT_EQ(cell_width(starts, 1, 1000), 390 - 186 - 10);
    EXPECT_EQ(cell_width(starts, 6, 1000), 1000 - 880 - 10) << "the last column runs to the table's edge";
    // Narrower than the fixed columns: shares get nothing, never less.
    auto squeezed = column_starts(room_columns, 0, 100);
    // The second column is a share column; with a width of 0 it starts where the third one does.
    EXPECT_EQ(squeezed[1], squeezed[2] - 0);
}

TEST(AdminPanelLayout, NarrowBelowSixHundredFortyWideFromIt)
{
    // The two widths are the last narrow one and the first wide one, so a shift of the limit by
    // one in either direction fails.
    for (auto [width, narrow] : { std::pair { 639.0f, true }, std::pair { 640.0f, false } }) {
        ViewFixture f({ width, 780 });
        open_panel(f.app());
        f.frames(3);
        EXPECT_EQ(f.app().narrow, narrow) << width;
        EXPECT_EQ(f.screen().hover("Back"), narrow) << width;
        EXPECT_EQ(f.shows("Dashboard"), !narrow) << width;
        // This relies on shows() matching a whole text: in the wide layout "Active" must be
        // missing although "Active Users" is drawn.
        EXPECT_EQ(f.shows("Active"), narrow) << width;
        EXPECT_EQ(f.shows("Active Users"), !narrow) << width;
    }
}

TEST(AdminPanelTabs, SidebarAndStripChooseTheTab)
{
    ViewFixture f;
    open_panel(f.app());
    f.frames(3);
    EXPECT_TRUE(f.shows("General"));
    ASSERT_TRUE(f.click_id("admin-nav-users"));
    EXPECT_EQ(f.app().account.admin_tab, app::AdminTab::Users);
    EXPECT_TRUE(f.shows("Carol Diaz")) << "the new tab shows at once";
    ASSERT_TRUE(f.click_id("admin-nav-active-users"));
    // Either heading will do, since this test is about the tab being drawn; how a group gets its
    // label is checked with the model.
    EXPECT_TRUE(f.shows("Room #1") || f.shows("General"));
    EXPECT_TRUE(f.shows("ws-7"));

    // 560 is below the limit of 640, so this window gets the strip of tabs and the cards instead
    // of the sidebar.
    ViewFixture phone({ 560, 780 });
    open_panel(phone.app());
    phone.frames(3);
    ASSERT_TRUE(phone.click("Active"));
    EXPECT_EQ(phone.app().account.admin_tab, app::AdminTab::ActiveUsers);
    EXPECT_FALSE(phone.shows("ws-7")) << "the narrow table has no ID column";
    EXPECT_TRUE(phone.shows("Kick (1 day)"));
}

TEST(AdminPanelLeave, DashboardBackAndSignOut)
{
    ViewFixture f;
    open_panel(f.app());
    ASSERT_TRUE(f.click("Dashboard"));
    EXPECT_FALSE(f.app().account.admin_open);
    EXPECT_TRUE(f.app().account.token) << "only leaves the panel";

    ViewFixture phone({ 560, 780 });
    open_panel(phone.app());
    phone.frames(3);
    ASSERT_TRUE(phone.click("Back"));
    EXPECT_FALSE(phone.app().account.admin_open);

    // Signing out gets a window of its own because the panels above have already been left.
    ViewFixture out;
    open_panel(out.app());
    out.frames(2);
    ASSERT_TRUE(out.click("Sign out"));
    EXPECT_FALSE(out.app().account.token) << "signed out in the same frame";
    EXPECT_EQ(out.net().sent<net::command::SignOut>().size(), 1u);
    EXPECT_FALSE(out.app().account.admin_open);
    // Signing out has to empty the three lists and the search text as well as drop the token;
    // otherwise the next account on this App would start with them.
    EXPECT_TRUE(out.app().account.admin_rooms.empty() && out.app().account.admin_users.empty()
        && out.app().account.admin_active_users.empty() && out.app().account.admin_search.empty())
        << "nothing of the admin lists outlives the account";
}

// Guards against a derived model that survives a change of account. The label of room 1 is built
// from the rooms list and used by the active users tab, so a model kept from the first account
// would still say "General" where "Lobby" is expected.
TEST(AdminPanelLeave, TheNextAccountNeverSeesTheLastOnesRows)
{
    ViewFixture f;
    open_panel(f.app(), "superadmin", app::AdminTab::ActiveUsers);
    f.frames(3);
    EXPECT_TRUE(f.shows("General")) << "the group of room 1";
    f.app().sign_out();
    signed_in(f.app());
    f.app().account.admin_open = true;
    f.app().account.admin_tab = app::AdminTab::ActiveUsers;
    // Lists of the same sizes, stamped as often as the last account's: only
    // the names differ.
    f.app().replace_admin_list("rooms", rows(R"([{"id": 1, "name": "Lobby"}, {"id": 3, "name": "Den"}])"));
    f.app().replace_admin_list("users", rows(R"([{"id": 1}, {"id": 2}, {"id": 3}])"));
    f.app().replace_admin_list("active-users", rows(R"([{"room_id": 1, "name": "Zoe"}, {"room_id": 1, "name": "Yan"}])"));
    f.frames(3);
    EXPECT_TRUE(f.shows("Lobby"));
    EXPECT_FALSE(f.shows("General"));
}

TEST(AdminConfirmation, TextsPerActionAndWidths)
{
    using namespace ui::admin;
    struct Case {
        app::PendingAdminAction action;
        std::string title;
        std::string message;
        std::string confirm;
        ConfirmStyle style;
    };
    // The role change is given an empty name, which is inserted as it is: hence the two spaces in
    // "Make  admin?".
    Case const cases[] = {
        { admin_action::DeleteRoom { 1, "General" }, "Delete room", "Delete this room? This cannot be undone.", "Delete",
            ConfirmStyle::Danger },
        { admin_action::DeleteAccount { 2, "Bob" }, "Delete account",
            "Delete Bob's account? What they wrote stays, under \u201cDeleted user\u201d. This cannot be undone.", "Delete",
            ConfirmStyle::Danger },
        { admin_action::SetRole { 2, "admin", "" }, "Change role", "Make  admin?", "Change", ConfirmStyle::Primary },
        { admin_action::Kick { 1, 2, "Bob" }, "Remove from room", "Remove Bob from the room for a day?", "Remove",
            ConfirmStyle::Danger },
    };
    for (auto const& c : cases) {
        auto text = confirm_text(c.action);
        EXPECT_EQ(text.title, c.title);
        EXPECT_EQ(text.message, c.message);
        EXPECT_EQ(text.confirm, c.confirm);
        EXPECT_EQ(text.style, c.style) << c.title;
    }
    // The narrow values fit the window width less 84, held between 220 and 420: 400 gives 316, 300
    // would give 216 and is raised to 220, 600 would give 516 and is cut to 420. The wide dialog
    // stays at 420 even for a width of 300.
    EXPECT_EQ(confirm_width(true, 300), 220);
    EXPECT_EQ(confirm_width(true, 400), 316);
    EXPECT_EQ(confirm_width(true, 600), 420);
    EXPECT_EQ(confirm_width(false, 300), 420);
}

TEST(AdminConfirmation, NothingIsSentBeforeConfirmingAndEachWayOutDropsIt)
{
    ViewFixture f;
    open_panel(f.app());
    f.frames(3);
    ASSERT_TRUE(f.click_id("room-delete-1"));
    // get_if yields null when another action is pending, which the ASSERT catches. The pointer
    // leads into the account's own optional, so it is read only until the dialog is cancelled
    // below.
    auto const* pending = std::get_if<admin_action::DeleteRoom>(&*f.app().account.pending_admin_action);
    ASSERT_TRUE(pending);
    EXPECT_EQ(*pending, (admin_action::DeleteRoom { 1, "General" }));
    EXPECT_TRUE(f.shows("Delete this room? This cannot be undone.")) << "the dialog opens in the same frame";
    EXPECT_TRUE(f.net().requests<net::rest::AdminDeleteRoom>().empty());

    ASSERT_TRUE(f.click("Cancel"));
    EXPECT_FALSE(f.app().account.pending_admin_action);
    EXPECT_FALSE(f.shows("Delete room"));

    ASSERT_TRUE(f.click_id("room-delete-1"));
    // The corner of the window is well away from the dialog, so this click lands on what lies
    // around it.
    f.screen().click_at({ 5, 5 }, f.draw());
    f.frames(2);
    EXPECT_FALSE(f.app().account.pending_admin_action) << "a click outside the dialog cancels";

    ASSERT_TRUE(f.click_id("room-delete-1"));
    // Escape works from the inside out: while an action is pending it drops only that, and the
    // panel closes on the next press. Both presses must leave the request list empty.
    escape(f);
    EXPECT_FALSE(f.app().account.pending_admin_action);
    EXPECT_TRUE(f.app().account.admin_open) << "the first Escape closes only the dialog";
    escape(f);
    EXPECT_FALSE(f.app().account.admin_open) << "the second closes the panel";
    EXPECT_TRUE(f.net().requests<net::rest::AdminDeleteRoom>().empty());

    // The second Escape closed the panel but kept the lists, so opening it again is enough to get
    // the delete button back.
    f.app().account.admin_open = true;
    f.frames(2);
    ASSERT_TRUE(f.click_id("room-delete-1"));
    ASSERT_TRUE(f.click_id("admin-confirm"));
    // Confirming sends exactly one request and clears the pending action, so the dialog is gone
    // and a second click has nothing to send.
    ASSERT_EQ(f.net().requests<net::rest::AdminDeleteRoom>().size(), 1u);
    EXPECT_EQ(f.net().requests<net::rest::AdminDeleteRoom>()[0].room_id, 1);
    EXPECT_FALSE(f.app().account.pending_admin_action);
    EXPECT_FALSE(f.shows("Delete room"));
}

TEST(AdminRooms, DeleteOnlyForTheBooleanTrueAndIdsThatFit)
{
    ViewFixture f;
    open_panel(f.app());
    // 4294967297 is 2^32 + 1, whose low 32 bits are 1. Cutting it down to a 32-bit id would make
    // the button of "Huge" delete the room "Yes".
    f.app().replace_admin_list("rooms", rows(R"([
        {"id": 1, "name": "Yes", "can_delete": true},
        {"id": 3, "name": "Number", "can_delete": 1},
        {"id": 4294967297, "name": "Huge", "can_delete": true},
        {"name": "Nameless id", "can_delete": "yes"},
        "not a room",
        {"id": 5, "name": "Public one", "is_private": false}])"));
    f.frames(3);
    EXPECT_EQ(f.screen().count_shown("Delete"), 1);
    EXPECT_TRUE(f.screen().widget_of_test_id("room-delete-1"));
    EXPECT_TRUE(f.shows("Huge")) << "shown, but not offered for deletion";
    EXPECT_TRUE(f.shows("Public"));
    // Of the six rows only the last has is_private as the boolean false. The other five count as
    // private, among them the text that is no object at all.
    EXPECT_EQ(f.screen().count_shown("Private"), 5);
    EXPECT_TRUE(f.shows("Rooms"));
    // The title counts the rows as received, malformed ones included.
    EXPECT_TRUE(f.shows("(6)"));
}

TEST(AdminRooms, OnlineCountsComeFromTheActiveUsers)
{
    ViewFixture f;
    open_panel(f.app());
    f.frames(3);
    // The 2 is counted from the active users list, not read from the room's row; room 3 has no
    // session there and shows 0.
    EXPECT_TRUE(f.shows("2 / 50")) << "two sessions in General";
    EXPECT_TRUE(f.shows("0 / 8"));
    EXPECT_TRUE(f.shows("Alice @alice"));

    ViewFixture phone({ 560, 780 });
    open_panel(phone.app());
    phone.frames(3);
    // The narrow layout joins type, count and creator into one line and leaves out the creator's
    // username.
    EXPECT_TRUE(phone.shows("Public \u00b7 2 / 50 online \u00b7 Alice"));
    EXPECT_EQ(phone.screen().count_shown("Delete"), 1);
}

TEST(AdminActiveUsers, KickOnlyForAccountsAndItParksTheGroupsRoom)
{
    ViewFixture f;
    open_panel(f.app(), "admin", app::AdminTab::ActiveUsers);
    // A kick needs an integer db_id and a room id that fits 32 bits. The second to fourth rows
    // fail on a db_id that is missing, a text or a float. The fifth fails on the room: 8589934593
    // is 2^33 + 1, which would be room 1 in its low bits.
    f.app().replace_admin_list("active-users", rows(R"([
        {"room_id": 1, "name": "Bob Stone", "ws_id": "ws-7", "db_id": 2},
        {"room_id": 1, "name": "Guest", "ws_id": "ws-8"},
        {"room_id": 1, "name": "Text id", "ws_id": "ws-9", "db_id": "4"},
        {"room_id": 1, "name": "Float id", "ws_id": "ws-10", "db_id": 4.0},
        {"room_id": 8589934593, "name": "Far room", "ws_id": "ws-11", "db_id": 5}])"));
    f.frames(3);
    EXPECT_EQ(f.screen().count_shown("Kick (1 day)"), 1);
    EXPECT_TRUE(f.shows("General"));
    EXPECT_TRUE(f.shows("Room #8589934593"));
    EXPECT_TRUE(f.shows("Far room")) << "listed, but the room id does not fit a request";
    ASSERT_TRUE(f.click("Kick (1 day)"));
    // The room id comes first and the account's id second; swapped, this would name account 1 in
    // room 2.
    EXPECT_EQ(f.app().account.pending_admin_action, app::PendingAdminAction(admin_action::Kick { 1, 2, "Bob Stone" }));
    EXPECT_TRUE(f.shows("Remove Bob Stone from the room for a day?"));
}

TEST(AdminUsers, RolePickerOnlyForSuperadminsAndNeverOnTheOwnRow)
{
    ViewFixture f;
    open_panel(f.app(), "superadmin", app::AdminTab::Users);
    f.frames(3);
    EXPECT_TRUE(f.shows("MANAGE ROLE")) << "headers are upper-cased";
    EXPECT_TRUE(f.shows("You"));
    // A superadmin must not be able to change their own role, so their row says "You" where the
    // others have the field.
    EXPECT_FALSE(f.screen().widget_of_test_id("role-field-1"));
    EXPECT_TRUE(f.screen().widget_of_test_id("user-export-1")) << "the own row has the data buttons";
    EXPECT_TRUE(f.screen().widget_of_test_id("user-delete-1"));

    // Carol's empty role shows as "user", in the badge and the field.
    ASSERT_TRUE(f.click_id("role-field-3"));
    // This picks the entry that equals the shown role. The stored role is empty, so the comparison
    // has to use the fallback "user"; otherwise a pointless change would be parked.
    ASSERT_TRUE(f.click("user"));
    EXPECT_FALSE(f.app().account.pending_admin_action) << "choosing the current role changes nothing";
    ASSERT_TRUE(f.click_id("role-field-3"));
    ASSERT_TRUE(f.click("admin"));
    EXPECT_EQ(f.app().account.pending_admin_action,
        app::PendingAdminAction(admin_action::SetRole { 3, "admin", "Carol Diaz" }));
    EXPECT_TRUE(f.shows("Make Carol Diaz admin?"));
    ASSERT_TRUE(f.click("Change"));
    ASSERT_EQ(f.net().requests<net::rest::AdminSetRole>().size(), 1u);
    EXPECT_EQ(f.net().requests<net::rest::AdminSetRole>()[0].role, "admin");
    EXPECT_EQ(f.net().requests<net::rest::AdminSetRole>()[0].user_id, 3);

    // The role is compared exactly: "Superadmin" with a capital gets no picker, and neither does
    // an empty role. Deleting accounts does not depend on it.
    for (auto role : { "admin", "Superadmin", "" }) {
        ViewFixture plain;
        open_panel(plain.app(), role, app::AdminTab::Users);
        plain.frames(3);
        EXPECT_FALSE(plain.shows("MANAGE ROLE")) << role;
        EXPECT_FALSE(plain.shows("You")) << role;
        EXPECT_FALSE(plain.screen().widget_of_test_id("role-field-3")) << role;
        EXPECT_TRUE(plain.screen().widget_of_test_id("user-delete-3")) << role;
    }
    ViewFixture phone({ 560, 780 });
    open_panel(phone.app(), "admin", app::AdminTab::Users);
    phone.frames(3);
    EXPECT_FALSE(phone.screen().widget_of_test_id("role-field-3")) << "no role field on an admin's cards";
}

TEST(AdminUsers, DeleteAccountAndTheExportDialog)
{
    ViewFixture f;
    open_panel(f.app(), "admin", app::AdminTab::Users);
    f.frames(3);
    ASSERT_TRUE(f.click_id("user-delete-2"));
    EXPECT_EQ(f.app().account.pending_admin_action,
        app::PendingAdminAction(admin_action::DeleteAccount { 2, "Bob Stone" }));
    ASSERT_TRUE(f.click("Cancel"));

    ASSERT_TRUE(f.click_id("user-export-3"));
    // No answer has been queued, and the desktop of the fixture then acts as if the dialog was
    // cancelled. The call is still recorded with its title and suggested name.
    ASSERT_EQ(f.desktop().dialog_calls.size(), 1u);
    EXPECT_EQ(f.desktop().dialog_calls[0].title, "Save data");
    EXPECT_EQ(f.desktop().dialog_calls[0].default_name, "moravine-data-3.json");
    EXPECT_TRUE(f.net().requests<net::rest::AdminExportUser>().empty()) << "cancelled: nothing is sent";

    // The answer has to be queued before the click, because the dialog is answered while the click
    // is handled.
    f.desktop().dialog_answers.push_back({ "/tmp/carol.json" });
    ASSERT_TRUE(f.click_id("user-export-3"));
    ASSERT_EQ(f.net().requests<net::rest::AdminExportUser>().size(), 1u);
    EXPECT_EQ(f.net().requests<net::rest::AdminExportUser>()[0].user_id, 3);
    EXPECT_EQ(f.net().requests<net::rest::AdminExportUser>()[0].path, "/tmp/carol.json");
    EXPECT_FALSE(f.app().account.pending_admin_action) << "the export needs no confirmation";
}

TEST(AdminUsers, TheExportDialogAnswersLaterOrSaysThereIsNone)
{
    ViewFixture f;
    open_panel(f.app(), "admin", app::AdminTab::Users);
    // Held dialogs stay open until the test answers them, which imitates a desktop that replies
    // some frames after the click.
    f.desktop().hold_dialogs = true;
    f.frames(3);
    ASSERT_TRUE(f.click_id("user-export-3"));
    ASSERT_EQ(f.desktop().held_dialogs.size(), 1u);
    EXPECT_EQ(f.desktop().held_dialogs[0].request.default_name, "moravine-data-3.json");
    f.frames(2);
    EXPECT_TRUE(f.net().requests<net::rest::AdminExportUser>().empty());
    // Answering alone sends nothing: the reply waits until take_file_dialog_replies hands it to
    // the app. The request must still name user 3, the one whose button opened the dialog.
    f.desktop().held_dialogs[0].answer(std::vector<std::filesystem::path> { "/tmp/carol.json" });
    f.app().take_file_dialog_replies(f.gui());
    f.frame();
    ASSERT_EQ(f.net().requests<net::rest::AdminExportUser>().size(), 1u);
    EXPECT_EQ(f.net().requests<net::rest::AdminExportUser>()[0].user_id, 3);

    ASSERT_TRUE(f.click_id("user-export-3"));
    // An error instead of a list of paths means that no dialog could be shown. Its text goes to
    // the status, and the number of export requests stays at the one sent before.
    f.desktop().held_dialogs.back().answer(util::unexpected(std::string("No file dialog is available on this desktop.")));
    f.app().take_file_dialog_replies(f.gui());
    f.frame();
    EXPECT_EQ(f.app().status.text, std::optional<std::string>("No file dialog is available on this desktop."));
    EXPECT_EQ(f.net().requests<net::rest::AdminExportUser>().size(), 1u);
}

TEST(AdminUsers, SearchFiltersTheRowsNotTheCount)
{
    ViewFixture f;
    open_panel(f.app(), "admin", app::AdminTab::Users);
    f.frames(3);
    EXPECT_TRUE(f.shows("(3)"));
    EXPECT_TRUE(f.shows("\u2014")) << "Carol has no username";
    ASSERT_TRUE(f.fill("admin-search", " CAROL@EX "));
    EXPECT_EQ(f.app().account.admin_search, " CAROL@EX ");
    EXPECT_TRUE(f.shows("Carol Diaz"));
    EXPECT_FALSE(f.shows("Bob Stone"));
    EXPECT_TRUE(f.shows("(3)")) << "the title counts every user received";
    f.app().account.admin_search = "nobody";
    f.frames(2);
    EXPECT_TRUE(f.shows("No users found."));
    EXPECT_TRUE(f.net().requests<net::rest::AdminLoadList>().empty()) << "search never asks the service";
}

TEST(AdminEmptyLists, EachTabSaysSo)
{
    struct Case {
        app::AdminTab tab;
        std::string_view text;
    };
    // The lists are never filled here, which is why the state is set by hand instead of with
    // open_panel. Both widths are drawn because table and cards each need the text.
    for (auto [tab, text] : { Case { app::AdminTab::Rooms, "No rooms." }, Case { app::AdminTab::Users, "No users found." },
             Case { app::AdminTab::ActiveUsers, "No active users right now." } }) {
        for (float width : { 1180.0f, 560.0f }) {
            ViewFixture f({ width, 780 });
            signed_in(f.app());
            f.app().account.admin_open = true;
            f.app().account.admin_tab = tab;
            f.frames(3);
            EXPECT_TRUE(f.shows(text)) << text << " " << width;
        }
    }
}

TEST(AdminPanelLayout, ATableWiderThanTheMainAreaScrollsSideways)
{
    // 700 wide leaves 460 for the main area; the rooms table needs 712 and
    // the body's margins 68 more.
    ViewFixture f({ 700, 780 });
    open_panel(f.app());
    f.frames(3);
    EXPECT_TRUE(f.shows("General"));
    EXPECT_FALSE(f.shows("Delete")) << "the button column lies beyond the right edge";
    // The pointer has to be over the main area, which starts at 700 - 460 = 240, for the scroll to
    // reach the table.
    f.screen().move_pointer({ 500, 300 });
    // The content is 712 + 68 = 780 wide in 460, so there are 320 to scroll and 1000 runs into the
    // end.
    f.screen().scroll({ -1000, 0 });
    f.frames(2);
    EXPECT_TRUE(f.shows("Delete"));
    EXPECT_FALSE(f.shows("General")) << "the name column went out on the left";
    ASSERT_TRUE(f.click_id("room-delete-1")) << "the moved button still works";
    EXPECT_TRUE(f.app().account.pending_admin_action);
    ASSERT_TRUE(f.click("Cancel"));

    // Shift with the wheel scrolls back; the tab keeps its own offset.
    f.screen().move_pointer({ 500, 300 });
    // Holding Shift turns the vertical wheel into a sideways scroll, so the offset is given in the
    // second coordinate.
    f.screen().push(ui::event::Scroll { { 0, 1000 }, ui::Modifiers::shift_only() });
    f.frames(2);
    EXPECT_TRUE(f.shows("General"));
    ASSERT_TRUE(f.click_id("admin-nav-users"));
    EXPECT_TRUE(f.shows("Alice")) << "another tab starts at its own offset";
}

TEST(AdminPanelRepaints, NoFramesWhileNothingChanges)
{
    for (float width : { 1180.0f, 700.0f, 560.0f }) {
        for (auto tab : { app::AdminTab::Rooms, app::AdminTab::Users, app::AdminTab::ActiveUsers }) {
            ViewFixture f({ width, 780 });
            open_panel(f.app(), "superadmin", tab);
            // Several frames let the layout settle first. After that an infinite repaint_after
            // says that the panel asks for no further frame; a finite one would keep an idle
            // window drawing.
            f.frames(6);
            EXPECT_TRUE(std::isinf(f.screen().last_output().repaint_after))
                << width << " " << static_cast<int>(tab) << " " << f.screen().last_output().repaint_after;
        }
    }
}

TEST(AdminLongLists, TenThousandRowsLayOutOnlyWhatShows)
{
    // Rows ending in 4 are bare texts, rows ending in 9 are objects with a text as id and a number
    // as name. Row 9999 is thus malformed and "User 9998" is the last name to look for. The
    // doubled braces are fmt's way of writing a single one.
    std::string text = "[";
    for (int i = 0; i < 10000; ++i) {
        if (i)
            text += ",";
        // Every fifth row is malformed in its own way.
        if (i % 5 == 4)
            text += i % 10 == 4 ? R"("broken")" : fmt::format(R"({{"id": "{}", "name": 7}})", i);
        else
            text += fmt::format(R"({{"id": {}, "name": "User {}", "email": "u{}@x.test", "role": "user"}})", i, i, i);
    }
    text += "]";
    for (float width : { 1180.0f, 560.0f }) {
        ViewFixture f({ width, 780 });
        open_panel(f.app(), "superadmin", app::AdminTab::Users);
        f.app().replace_admin_list("users", rows(text));
        f.frames(3);
        EXPECT_TRUE(f.shows("(10000)"));
        EXPECT_TRUE(f.shows("User 0"));
        EXPECT_FALSE(f.shows("User 9998"));
        // A row can show "user" twice, in the badge and in the role field, so the test sets bounds
        // instead of an exact number.
        int shown = f.screen().count_shown("user");
        EXPECT_GT(shown, 3);
        EXPECT_LT(shown, 40) << "only the rows in view are laid out";

        // Scrolled to the end, the last rows show and the first are gone.
        for (int i = 0; i < 40 && !f.shows("User 9998"); ++i) {
            // At most 40 scrolls of 20000 are made, 800000 in all, each followed by a frame so
            // that the new offset is drawn before the loop looks again.
            f.screen().move_pointer({ width - 200, 500 });
            f.screen().scroll({ 0, -20000 });
            f.frame();
        }
        EXPECT_TRUE(f.shows("User 9998")) << width;
        EXPECT_FALSE(f.shows("User 0"));
    }
}

}
}
