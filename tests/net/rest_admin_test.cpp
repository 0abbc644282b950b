/*
 * Checks the requests behind the administration pages: loading a list, changing rooms and
 * accounts, and exporting one person's data. The four changes live in a single table, actions(),
 * which three tests walk: once as an account without the rights, once as one that has them, and
 * once with the service made to answer 500. Each pass compares the events that come back, and the
 * successful one also compares the exchange the test service recorded. The last test needs no
 * service and checks how section names are written and read back.
 */
#include "rest_harness.h"

namespace {

using namespace resttest;
namespace rest = net::rest;
namespace event = net::event;
using Kinds = std::vector<std::string>;

TEST_F(RestFixture, AdminListsArriveUnderTheirSection)
{
    struct Case {
        rest::AdminSection section;
        std::string name;
        std::size_t rows;
    };
    std::vector<Case> cases {
        { rest::AdminSection::Rooms, "rooms", 4 },
        { rest::AdminSection::Users, "users", 6 },
        { rest::AdminSection::ActiveUsers, "active-users", 0 },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.name);
        forget_requests();
        auto events = run(rest::AdminLoadList { one.section });
        ASSERT_EQ(kinds(events), Kinds { "AdminList" });
        auto const& list = event_at<event::AdminList>(events, 0);
        // The event carries the section's name, not the enum value, and the same name ends the
        // path: ActiveUsers gives "active-users" and /admin/active-users. That list has no rows
        // here, and an empty list still arrives as an AdminList.
        EXPECT_EQ(list.section, one.name);
        EXPECT_EQ(list.rows.size(), one.rows);
        EXPECT_EQ(only("GET", "/admin/" + one.name).authorization, "bearer");

        events = run_as("carol", rest::AdminLoadList { one.section });
        ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
        // A refused load puts "Failed to load: " before the service's text, while the refused
        // changes further down show the same text alone.
        EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Failed to load: Only administrators can do that.");
    }
    // The rows are the service's objects as they came.
    auto events = run(rest::AdminLoadList { rest::AdminSection::Rooms });
    EXPECT_EQ(text_of(event_at<event::AdminList>(events, 0).rows.at(0), "name"), "General");
}

struct Action {
    std::string label;
    net::RestRequest request;
    std::string method;
    std::string path;
    std::string body;
    std::string message;
    std::string section;
    // The failure text when the reply is a bare status.
    std::string bare;
};

std::vector<Action> actions()
{
    // The rows run one after another against the same service, so their order counts: user 4 is
    // deleted in the second row, and the rows after it name user 3, who still exists.
    return {
        { "delete room", rest::AdminDeleteRoom { 2 }, "DELETE", "/admin/rooms/2", "", "Room deleted", "rooms", "Failed to delete room." },
        { "delete user", rest::AdminDeleteUser { 4 }, "DELETE", "/admin/users/4", "", "Account deleted", "users", "HTTP 500 Internal Server Error" },
        { "set role", rest::AdminSetRole { 3, "admin" }, "POST", "/admin/set-role", R"({"role":"admin","user_id":3})", "Role updated.", "users",
            "Failed to change role." },
        { "kick", rest::AdminKick { 1, 3 }, "POST", "/admin/kick", R"({"room_id":1,"user_id":3})", "Removed from the room for a day", "active-users",
            "Kick failed." },
    };
}

TEST_F(RestFixture, AdminActionsAreRefusedForOrdinaryUsers)
{
    for (auto const& action : actions()) {
        SCOPED_TRACE(action.label);
        auto events = run_as("carol", action.request);
        ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
        EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Only administrators can do that.");
    }
    // Nothing changed: every room and account is still there.
    EXPECT_EQ(get_as("alice", "/admin/rooms").as_array().size(), 4u);
    EXPECT_EQ(get_as("alice", "/admin/users").as_array().size(), 6u);
}

TEST_F(RestFixture, AdminActionsReportTheListToReload)
{
    for (auto const& action : actions()) {
        SCOPED_TRACE(action.label);
        forget_requests();
        auto events = run(action.request);
        ASSERT_EQ(kinds(events), Kinds { "AdminActionDone" });
        EXPECT_EQ(event_at<event::AdminActionDone>(events, 0).message, action.message);
        EXPECT_EQ(event_at<event::AdminActionDone>(events, 0).section, action.section);
        auto sent = only(action.method, action.path);
        // The body is compared as text, so the order of the JSON keys must match too. A request
        // sent without a body counts as empty, as both deletions expect.
        EXPECT_EQ(sent.body.value_or(""), action.body);
        EXPECT_EQ(sent.status, 200);
    }
    // One less than the 4 rooms and 6 accounts counted in the refusal test: room 2 and user 4 are
    // gone, while the role change and the kick remove nothing from either list.
    EXPECT_EQ(get_as("alice", "/admin/rooms").as_array().size(), 3u);
    EXPECT_EQ(get_as("alice", "/admin/users").as_array().size(), 5u);
}

// Only the account deletion shows a bare status as it is.
TEST_F(RestFixture, AdminActionFailuresAreWordedPerAction)
{
    for (auto const& action : actions()) {
        SCOPED_TRACE(action.label);
        // The action's path completes the rule, for example "path":"/admin/rooms/2"}, and the
        // count of 1 limits it to a single reply.
        fault(R"({"target":"http","action":"status","status":500,"count":1,"path":")" + action.path + "\"}");
        auto events = run(action.request);
        ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
        EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, action.bare);
    }
    // A refusal the service explains keeps its text.
    auto events = run_as("bob", rest::AdminSetRole { 3, "admin" });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Only a superadmin can change roles.");
}

TEST_F(RestFixture, UserExportIsSavedWhereTheAdminChose)
{
    auto chosen = scratch() / "carol.json";
    auto events = run_as("bob", rest::AdminExportUser { 3, chosen });
    ASSERT_EQ(kinds(events), Kinds { "Notice" });
    // The notice names moravine-data-3.json, built around the user id, although the file is
    // written as carol.json.
    EXPECT_EQ(event_at<event::Notice>(events, 0).text, "Saved moravine-data-3.json");
    auto exported = json::parse_json_value(file_content(chosen));
    ASSERT_TRUE(exported);
    EXPECT_EQ(text_of(*exported->find("account"), "username"), "carol");
    EXPECT_EQ(only("GET", "/admin/users/3/export").authorization, "bearer");

    events = run_as("carol", rest::AdminExportUser { 1, scratch() / "alice.json" });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Download failed: HTTP 403 Forbidden");
    // A refused download must leave nothing behind at the chosen path, not even an empty file.
    EXPECT_FALSE(std::filesystem::exists(scratch() / "alice.json"));
}


TEST(AdminSection, NamesReadBackAsTheirSectionAndNothingElseReads)
{
    for (auto section : { rest::AdminSection::Rooms, rest::AdminSection::Users, rest::AdminSection::ActiveUsers })
        EXPECT_EQ(net::section_named(net::section_name(section)), section) << net::section_name(section);
    // Reading is exact: a capital letter, an underscore for the hyphen, a trailing space or an
    // added path part makes the name unknown.
    for (std::string_view other : { "", "Rooms", "active_users", "rooms ", "../users", "users/1" })
        EXPECT_FALSE(net::section_named(other)) << other;
}

}
