/*
 * Checks what holds for REST requests in general rather than for one feature. A table pairs each
 * request kind with the method and path of its first exchange, and one test sends them all in turn
 * and reads the token, user and user agent from what the service recorded. The rows run against
 * the same service, so earlier rows change what later ones find. Two further tests show that a
 * slow request does not hold up another one, and that a token unfit for a header is stopped before
 * anything is sent.
 */
#include "rest_harness.h"

#include <fstream>
#include <set>

namespace {

using namespace resttest;
namespace rest = net::rest;
namespace event = net::event;
using Kinds = std::vector<std::string>;

struct Endpoint {
    net::RestRequest request;
    std::string method;
    std::string path;
};

// Every kind but the username check, with the first exchange it makes; the
// picture fetch is the one of the service's preview proxy, the only one that
// carries the token. The kinds that end an account or a room come
// last, so that the others still find what they name.
std::vector<Endpoint> endpoints(std::filesystem::path const& folder)
{
    // Rows build on each other: RenameRoom, ClearRoomHistory and LeaveRoom name room 5 and
    // therefore follow CreateRoom, with LeaveRoom last of the three. In the same way a task item
    // is deleted before the list. Where a deletion takes two ids, only the second is in the path:
    // DeleteTaskList { 3, 1 } goes to /tasks/1. The other id does not show in the exchange.
    return {
        { rest::LoadRooms {}, "GET", "/rooms" },
        { rest::LoadEmojiData {}, "GET", "/emoji/data.json" },
        { rest::LoadRoomMembers { 1 }, "GET", "/rooms/1/members" },
        { rest::LoadPins { 1 }, "GET", "/rooms/1/pins" },
        { rest::SearchRoomHistory { 1, "x" }, "GET", "/rooms/1/history-search" },
        { rest::CreateRoom { "Den", false, std::nullopt, 5 }, "POST", "/create-room" },
        { rest::InviteByEmail { 1, "x@example.test" }, "POST", "/rooms/1/invite" },
        { rest::InviteByUsername { 3, "bob" }, "POST", "/rooms/3/invite" },
        { rest::LoadContacts {}, "GET", "/contacts" },
        { rest::RequestContactByUsername { "frank" }, "POST", "/contacts/request" },
        { rest::RequestContactById { 6, "Frank" }, "POST", "/contacts/request" },
        { rest::AcceptContact { 3 }, "POST", "/contacts/3/accept" },
        { rest::SetContactNickname { 1, "B" }, "PUT", "/contacts/1/nickname" },
        { rest::RemoveContact { 4 }, "DELETE", "/contacts/4" },
        { rest::SetUsername { "alice" }, "POST", "/user/username" },
        { rest::LoadIceServers {}, "GET", "/calls/ice-servers" },
        { rest::LoadRoomFiles { 1 }, "GET", "/rooms/1/files" },
        { rest::RenameRoom { 5, "Den2" }, "PUT", "/rooms/5/name" },
        { rest::ClearRoomHistory { 5 }, "DELETE", "/rooms/5/history" },
        { rest::LeaveRoom { 5 }, "POST", "/rooms/5/leave" },
        { rest::SearchUsers { "a" }, "GET", "/users/search" },
        { rest::SearchPeople { "a" }, "GET", "/users/search" },
        { rest::SearchInvitees { "a" }, "GET", "/users/search" },
        { rest::LoadUser { 2 }, "GET", "/users/2" },
        { rest::LoadLinkPreview { "https://example.org/" }, "GET", "/link-preview" },
        { rest::SearchRooms { "a" }, "GET", "/rooms/search" },
        { rest::FetchPicture { "/link-preview/image/1" }, "GET", "/link-preview/image/1" },
        { rest::FetchFileImage { { 1, "sunrise.png", "image/png", 0, 96, 64 }, false }, "GET", "/files/1" },
        { rest::SaveFile { { 2, "notes.txt", "text/plain", 26, std::nullopt, std::nullopt }, folder / "notes.txt" }, "GET", "/files/2" },
        { rest::SaveFileNoPath { { 2, "notes.txt", "text/plain", 26, std::nullopt, std::nullopt } }, "GET", "/files/2" },
        { rest::SendAttachments { net::RoomTarget { 1 }, { net::MemorySource { "a.txt", "text/plain", "a" } }, std::nullopt, std::nullopt, std::nullopt },
            "POST", "/rooms/1/files" },
        { rest::RegisterPushDevice { "t", "linux" }, "POST", "/push/device" },
        { rest::LoadOlderRoomHistory { 1, std::nullopt, std::nullopt }, "GET", "/rooms/1/history" },
        { rest::LoadOlderPrivateHistory { "db-2", std::nullopt, std::nullopt }, "GET", "/pm/db-2/history" },
        { rest::SaveTheme { "light" }, "PUT", "/user/theme" },
        { rest::AcceptTerms {}, "POST", "/user/accept-terms" },
        { rest::LoadTaskLists { 3 }, "GET", "/rooms/3/tasks" },
        { rest::CreateTaskList { 3, "T", {} }, "POST", "/rooms/3/tasks" },
        { rest::RenameTaskList { 1, "T" }, "PATCH", "/tasks/1" },
        { rest::AddTaskItem { 1, "x" }, "POST", "/tasks/1/items" },
        { rest::UpdateTaskItem { 1, json::JsonValue::object({ { "status", "done" } }) }, "PATCH", "/task-items/1" },
        { rest::LoadTaskComments { 2 }, "GET", "/task-items/2/comments" },
        { rest::AddTaskComment { 2, "c" }, "POST", "/task-items/2/comments" },
        { rest::DeleteTaskComment { 2, 1 }, "DELETE", "/task-comments/1" },
        { rest::DeleteTaskItem { 1 }, "DELETE", "/task-items/1" },
        { rest::DeleteTaskList { 3, 1 }, "DELETE", "/tasks/1" },
        { rest::UpdateProfile { "Alice", "alice@example.test", "alice" }, "POST", "/update-profile" },
        { rest::UploadProfilePhoto { folder / "me.gif" }, "POST", "/upload-profile-photo" },
        { rest::ExportMyData { folder / "export.json" }, "GET", "/user/me/export" },
        { rest::LoadUnread {}, "GET", "/unread" },
        { rest::AdminLoadList { rest::AdminSection::Users }, "GET", "/admin/users" },
        { rest::AdminExportUser { 3, folder / "carol.json" }, "GET", "/admin/users/3/export" },
        { rest::AdminSetRole { 3, "admin" }, "POST", "/admin/set-role" },
        { rest::AdminKick { 1, 4 }, "POST", "/admin/kick" },
        { rest::AdminDeleteRoom { 2 }, "DELETE", "/admin/rooms/2" },
        { rest::AdminDeleteUser { 4 }, "DELETE", "/admin/users/4" },
        { rest::DeleteAccount { "alice-pass", std::nullopt }, "DELETE", "/user/me" },
    };
}

TEST_F(RestFixture, EveryKindGoesToItsEndpointWithTheBearerAndUserAgent)
{
    {
        // The inner block closes the picture, and so writes it out completely, before
        // UploadProfilePhoto reads it from the same folder.
        std::ofstream gif(scratch() / "me.gif", std::ios::binary);
        gif << tiny_gif();
    }
    auto list = endpoints(scratch());
    std::set<std::size_t> covered;
    // The index tells which kind a request holds, and the set drops repeats. The table has 57
    // rows, so a kind listed twice would leave 56 or fewer and fail the count, even if the number
    // of rows were unchanged.
    for (auto const& endpoint : list)
        covered.insert(endpoint.request.index());
    ASSERT_EQ(covered.size(), 57u);
    // CheckUsername is the one kind meant to be left out, and this makes sure that it is not what
    // fills up the 57.
    ASSERT_FALSE(covered.contains(net::RestRequest(rest::CheckUsername {}).index()));
    for (auto& endpoint : list) {
        SCOPED_TRACE(endpoint.method + " " + endpoint.path);
        forget_requests();
        // The events are ignored on purpose: the test concerns only what was sent. A request may
        // therefore end in a notice here and still pass, provided that its first reply is below
        // 300.
        run(endpoint.request);
        auto sent = recorded();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].method, endpoint.method);
        EXPECT_EQ(sent[0].path, endpoint.path);
        EXPECT_LT(sent[0].status, 300) << "answered " << sent[0].status;
        // A request may make more than one exchange. Method and path are checked for the first
        // alone, but the token, the user and the user agent must be right on every one of them.
        for (auto const& one : sent) {
            EXPECT_EQ(one.authorization, "bearer");
            EXPECT_EQ(one.user, "db-1");
            EXPECT_EQ(one.user_agent, "Moravine/0.1.30");
        }
    }
}

TEST_F(RestFixture, RequestsThatStartTogetherFinishInTheirOwnTime)
{
    // Holds the reply to /rooms back for 600 ms. LoadRooms is listed first, so requests handled
    // one after another would give RoomList first; the expected order has ContactList ahead of it.
    fault(R"({"target":"http","action":"slow","delay_ms":600,"method":"GET","path":"/rooms","count":1})");
    auto events = run_together({ rest::LoadRooms {}, rest::LoadContacts {} });
    EXPECT_EQ(kinds(events), (Kinds { "ContactList", "RoomList" }));
}

TEST_F(RestFixture, ATokenThatIsNoHeaderValueIsNeverSent)
{
    // The line break would end the Authorization header and start another one. The request must
    // fail as an ordinary ErrorNotice, and the empty record below shows that no part of it reached
    // the service.
    auto events = run_with("abc\r\nX-Injected: 1", rest::LoadRooms {});
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    // Only the prefix is fixed; the reason after it is printed if the check fails.
    EXPECT_TRUE(event_at<event::ErrorNotice>(events, 0).text.starts_with("Could not reach the server: ")) << event_at<event::ErrorNotice>(events, 0).text;
    EXPECT_TRUE(recorded().empty());
}

}
