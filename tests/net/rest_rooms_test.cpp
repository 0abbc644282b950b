/*
 * Runs room and history requests against a test service and checks which events they post, in what
 * order, and what went over the wire. A fault is set before the request that it should hit.
 * Afterwards the events are compared by kind and index, and the service's record of requests is
 * read. That record grows until it is forgotten, so tests clear it before they look for a single
 * request to the same path again. Failures differ by request: plain reads and changes post an
 * error notice, the directory search stays silent, and older history posts a mark of its own.
 */
#include "rest_harness.h"

#include <algorithm>

namespace {

using namespace resttest;
using net::NetEvent;
namespace rest = net::rest;
namespace event = net::event;
using Kinds = std::vector<std::string>;

bool has_room(std::vector<records::RoomInfo> const& rooms, std::string_view name)
{
    return std::any_of(rooms.begin(), rooms.end(), [&](auto const& room) { return room.name == name; });
}

// One row drives both halves of the test: path is where the request must arrive and also where the
// fault is set, and success names the kind of event expected without one.
struct PlainRead {
    std::string label;
    net::RestRequest request;
    std::string path;
    std::string success;
    std::size_t count;
};

// The four plain reads: the list on success, the helper's text as an error
// notice on failure (the service's own text, or the bare status).
TEST_F(RestFixture, PlainRoomReadsPostTheirListOrTheFailureText)
{
    std::vector<PlainRead> reads {
        { "rooms", rest::LoadRooms {}, "/rooms", "RoomList", 4 },
        { "members", rest::LoadRoomMembers { 1 }, "/rooms/1/members", "RoomMembers", 4 },
        { "pins", rest::LoadPins { 1 }, "/rooms/1/pins", "Pins", 2 },
        { "files", rest::LoadRoomFiles { 1 }, "/rooms/1/files", "RoomFiles", 2 },
    };
    for (auto const& read : reads) {
        SCOPED_TRACE(read.label);
        auto events = run(read.request);
        ASSERT_EQ(kinds(events), Kinds { read.success });
        // The result events hold their lists under different names, so the visitor picks the list
        // by type. A wrong room id gives 0, which fails the comparison below because the expected
        // counts are all above 0.
        std::size_t count = std::visit(
            [&](auto const& e) -> std::size_t {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, event::RoomList>)
                    return e.rooms.size();
                else if constexpr (std::is_same_v<E, event::RoomMembers>)
                    return e.room_id == 1 ? e.members.size() : 0;
                else if constexpr (std::is_same_v<E, event::Pins>)
                    return e.room_id == 1 ? e.entries.size() : 0;
                else if constexpr (std::is_same_v<E, event::RoomFiles>)
                    return e.room_id == 1 ? e.files.size() : 0;
                else
                    return 0;
            },
            events.front());
        EXPECT_EQ(count, read.count);
        EXPECT_EQ(only("GET", read.path).authorization, "bearer");

        // The raw string stops inside the JSON, just after the opening quote of the path; the path
        // and the closing quote and brace are added to it. The count of 1 limits the rule to the
        // read that follows.
        fault(R"({"target":"http","action":"status","status":503,"count":1,"path":")" + read.path + "\"}");
        events = run(read.request);
        ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
        EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "HTTP 503 Service Unavailable");
        forget_requests();
    }

    // Dave is no member of the private Project X: the service explains.
    for (net::RestRequest request : { net::RestRequest(rest::LoadRoomMembers { 3 }), net::RestRequest(rest::LoadPins { 3 }),
             net::RestRequest(rest::LoadRoomFiles { 3 }) }) {
        auto events = run_as("dave", request);
        ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
        EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "No such room.");
    }

    fault(R"({"target":"http","action":"malformed","path":"/rooms","count":1})");
    auto events = run(rest::LoadRooms {});
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_TRUE(event_at<event::ErrorNotice>(events, 0).text.starts_with("Unexpected reply: ")) << event_at<event::ErrorNotice>(events, 0).text;
}

TEST_F(RestFixture, HistorySearchCarriesItsRoomAndQuery)
{
    // Blanks, ampersands and equals signs survive the query's form encoding.
    auto events = run(rest::SearchRoomHistory { 1, "Friday it" });
    ASSERT_EQ(kinds(events), Kinds { "HistorySearchResults" });
    auto const& results = event_at<event::HistorySearchResults>(events, 0);
    EXPECT_EQ(results.room_id, 1);
    EXPECT_EQ(results.query, "Friday it");
    ASSERT_EQ(results.entries.size(), 1u);
    EXPECT_EQ(results.entries[0].message, "Agreed, Friday it is.");

    // Sent raw, this text would reach the service as two parameters, q=a and q=b c. The checks
    // below want one parameter that holds the whole text. Nothing was forgotten since the first
    // search, so this one is at index 1.
    run(rest::SearchRoomHistory { 1, "a&q=b c" });
    auto searches = recorded("GET", "/rooms/1/history-search");
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(text_of(searches[1].query, "q"), "a&q=b c");
    EXPECT_EQ(searches[1].query.as_object().size(), 1u);

    events = run_as("dave", rest::SearchRoomHistory { 3, "plan" });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "No such room.");
}

TEST_F(RestFixture, RoomDirectorySearchFailsSilently)
{
    auto events = run(rest::SearchRooms { "gen" });
    ASSERT_EQ(kinds(events), Kinds { "RoomSearchResults" });
    auto const& results = event_at<event::RoomSearchResults>(events, 0);
    EXPECT_EQ(results.query, "gen");
    ASSERT_EQ(results.rooms.size(), 1u);
    EXPECT_EQ(results.rooms[0].name, "General");
    EXPECT_EQ(text_of(only("GET", "/rooms/search").query, "q"), "gen");

    // A 500 here leaves no trace in the events, whereas the history search above reports its
    // failure.
    fault(R"({"target":"http","action":"status","status":500,"path":"/rooms/search"})");
    EXPECT_TRUE(run(rest::SearchRooms { "gen" }).empty());
}

TEST_F(RestFixture, CreateRoomNotifiesReloadsAndNamesTheNewRoom)
{
    auto events = run(rest::CreateRoom { "Den", false, std::nullopt, 10 });
    // The reloaded list comes before RoomCreated, so whoever handles the events in order already
    // has the room in the list when its id arrives.
    ASSERT_EQ(kinds(events), (Kinds { "Notice", "RoomList", "RoomCreated" }));
    EXPECT_EQ(event_at<event::Notice>(events, 0).text, "Created Den");
    EXPECT_TRUE(has_room(event_at<event::RoomList>(events, 1).rooms, "Den"));
    // The number depends on the service's starting data, whose rooms 1 to 4 are used throughout
    // these tests.
    EXPECT_EQ(event_at<event::RoomCreated>(events, 2).room_id, 5);

    // Keys in ascending order, and null for the absent password.
    auto sent = only("POST", "/create-room");
    EXPECT_EQ(sent.body, R"({"is_private":false,"max_capacity":10,"name":"Den","password":null})");
    EXPECT_EQ(sent.content_type, "application/json");
    EXPECT_EQ(sent.authorization, "bearer");

    // Without this the record would hold two POSTs to /create-room, and the look-up below is for
    // one.
    forget_requests();
    run(rest::CreateRoom { "Vault", true, "s3cret", 2 });
    EXPECT_EQ(only("POST", "/create-room").body, R"({"is_private":true,"max_capacity":2,"name":"Vault","password":"s3cret"})");
}

TEST_F(RestFixture, CreateRoomWhoseReloadFailsStillNamesTheRoom)
{
    // Method and path together aim the fault at the reload: the POST that creates the room goes
    // through, and only the GET after it fails. No error notice is posted, since the room itself
    // was made.
    fault(R"({"target":"http","action":"status","status":500,"method":"GET","path":"/rooms","count":1})");
    auto events = run(rest::CreateRoom { "Den", false, std::nullopt, 10 });
    ASSERT_EQ(kinds(events), (Kinds { "Notice", "RoomCreated" }));
    EXPECT_EQ(event_at<event::RoomCreated>(events, 1).room_id, 5);
}

// The changes keep the service's own text and replace only a bare status
// by their sentence.
TEST_F(RestFixture, RoomChangesWordTheirFailures)
{
    // This rule names no path, so it meets whatever request comes next, which is the change
    // itself. The rows that use it expect the fixed sentence; the others let the service refuse
    // and expect its own words.
    std::string const bare = R"({"target":"http","action":"status","status":500,"count":1})";
    expect_failures({
            { "create: taken name", rest::CreateRoom { "General", false, std::nullopt, 10 }, "alice", "", "A room with that name already exists." },
            { "create: bare status", rest::CreateRoom { "Den", false, std::nullopt, 10 }, "alice", bare, "Failed to create room." },
            { "leave: no member", rest::LeaveRoom { 4 }, "carol", "", "Only members of this room can do that." },
            { "leave: bare status", rest::LeaveRoom { 2 }, "carol", bare, "Could not leave the room. Please try again." },
            { "rename: not the owner", rest::RenameRoom { 1, "Lobby" }, "carol", "", "Only the room's owner can rename it." },
            { "rename: bare status", rest::RenameRoom { 1, "Lobby" }, "alice", bare, "Could not rename the room." },
            { "clear: not the owner", rest::ClearRoomHistory { 1 }, "carol", "", "Only the room's owner can clear its history." },
            { "clear: bare status", rest::ClearRoomHistory { 1 }, "alice", bare, "Could not clear the history." },
            { "invite: member already", rest::InviteByUsername { 1, "bob" }, "alice", "", "They are already a member of this room." },
            { "invite: bare status", rest::InviteByEmail { 1, "x@example.test" }, "alice", bare, "Could not send the invite." },
    });

    // Two closes: the HTTP library sends a request once more by itself when a
    // reused connection dies before it answers.
    fault(R"({"target":"http","action":"close","path":"/create-room","count":2})");
    auto events = run(rest::CreateRoom { "Den", false, std::nullopt, 10 });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    // A transport failure is no bare status, so it keeps its text and does not become "Failed to
    // create room."
    EXPECT_TRUE(event_at<event::ErrorNotice>(events, 0).text.starts_with("Could not reach the server: "));
}

TEST_F(RestFixture, LeaveAndRenameReloadTheRoomList)
{
    auto events = run_as("carol", rest::LeaveRoom { 3 });
    ASSERT_EQ(kinds(events), (Kinds { "Notice", "RoomList" }));
    EXPECT_EQ(event_at<event::Notice>(events, 0).text, "You left the room.");
    // A private room that carol left is no longer in her list.
    EXPECT_FALSE(has_room(event_at<event::RoomList>(events, 1).rooms, "Project X"));

    // Renaming posts no notice of its own; the reloaded list with the new name is the only sign of
    // success.
    events = run(rest::RenameRoom { 1, "Lobby" });
    ASSERT_EQ(kinds(events), Kinds { "RoomList" });
    EXPECT_TRUE(has_room(event_at<event::RoomList>(events, 0).rooms, "Lobby"));
    EXPECT_EQ(only("PUT", "/rooms/1/name").body, R"({"name":"Lobby"})");

    // A reload that fails after a successful leave is dropped.
    fault(R"({"target":"http","action":"status","status":500,"method":"GET","path":"/rooms","count":1})");
    // The fault met the reload and not the leave, so the notice stands and no error follows it.
    events = run_as("carol", rest::LeaveRoom { 2 });
    EXPECT_EQ(kinds(events), Kinds { "Notice" });
}

TEST_F(RestFixture, ClearingTheHistoryPostsNothing)
{
    // With no event to go by, success is read from the service: the recorded status of the DELETE,
    // and then the history itself, which must still have its messages member but hold nothing in
    // it.
    EXPECT_TRUE(run_as("bob", rest::ClearRoomHistory { 2 }).empty());
    EXPECT_EQ(only("DELETE", "/rooms/2/history").status, 200);
    auto page = get_as("bob", "/rooms/2/history");
    ASSERT_NE(page.find("messages"), nullptr);
    EXPECT_TRUE(page.find("messages")->as_array().empty());
}

TEST_F(RestFixture, InvitesReportTheServiceFlagsUnderTheirLabel)
{
    struct Case {
        net::RestRequest request;
        std::string path;
        std::string body;
        std::string label;
        std::int32_t room_id;
        bool joined;
    };
    // The label is what the user gets to see: the mail address as typed, or the user name with an
    // @ in front. The body carries the bare name, without the @.
    std::vector<Case> cases {
        { rest::InviteByEmail { 1, "new@example.test" }, "/rooms/1/invite", R"({"email":"new@example.test"})", "new@example.test", 1, false },
        { rest::InviteByUsername { 3, "bob" }, "/rooms/3/invite", R"({"username":"bob"})", "@bob", 3, true },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.label);
        forget_requests();
        auto events = run(one.request);
        ASSERT_EQ(kinds(events), Kinds { "InviteSent" });
        auto const& sent = event_at<event::InviteSent>(events, 0);
        EXPECT_EQ(sent.label, one.label);
        EXPECT_EQ(sent.room_id, one.room_id);
        // Somebody without an account gets a mail; an account joins at once.
        EXPECT_EQ(sent.joined, one.joined);
        EXPECT_EQ(sent.emailed, !one.joined);
        EXPECT_EQ(only("POST", one.path).body, one.body);
    }
}

struct PageQuery {
    std::optional<std::string> before;
    std::optional<std::string> before_ts;
};

TEST_F(RestFixture, OlderHistorySendsOnlyThePresentAnchors)
{
    // With no anchor the service starts from the newest messages. The page holds 50 of them with
    // the oldest in front, so front() is the point from which to go further back.
    auto first = run(rest::LoadOlderRoomHistory { 1, std::nullopt, std::nullopt });
    ASSERT_EQ(kinds(first), Kinds { "OlderRoomHistory" });
    auto const& newest = event_at<event::OlderRoomHistory>(first, 0);
    EXPECT_EQ(newest.room_id, 1);
    ASSERT_EQ(newest.page.messages.size(), 50u);
    EXPECT_TRUE(newest.page.has_more);
    auto oldest = newest.page.messages.front();

    std::vector<PageQuery> anchors {
        { oldest.id, std::nullopt },
        { std::nullopt, oldest.ts },
        { oldest.id, oldest.ts },
    };
    for (auto const& anchor : anchors) {
        // Each pass asks for the same path, so the earlier request has to go before the next is
        // looked up.
        forget_requests();
        auto events = run(rest::LoadOlderRoomHistory { 1, anchor.before, anchor.before_ts });
        ASSERT_EQ(kinds(events), Kinds { "OlderRoomHistory" });
        auto const& page = event_at<event::OlderRoomHistory>(events, 0).page;
        EXPECT_FALSE(page.has_more);
        ASSERT_FALSE(page.messages.empty());
        // back() is the newest message of the older page. It must be strictly older than the
        // anchor, so the anchor itself is not delivered a second time.
        EXPECT_LT(page.messages.back().ts, oldest.ts);
        auto query = only("GET", "/rooms/1/history").query;
        // An absent anchor must be left out of the query altogether, not sent as an empty value,
        // and a present one must be there.
        EXPECT_EQ(query.find("before") != nullptr, anchor.before.has_value());
        EXPECT_EQ(query.find("before_ts") != nullptr, anchor.before_ts.has_value());
        if (anchor.before) {
            EXPECT_EQ(text_of(query, "before"), *anchor.before);
        }
        if (anchor.before_ts) {
            EXPECT_EQ(text_of(query, "before_ts"), *anchor.before_ts);
        }
    }

    forget_requests();
    auto events = run(rest::LoadOlderPrivateHistory { "db-2", std::nullopt, std::nullopt });
    ASSERT_EQ(kinds(events), Kinds { "OlderPrivateHistory" });
    EXPECT_EQ(event_at<event::OlderPrivateHistory>(events, 0).peer_id, "db-2");
    EXPECT_EQ(event_at<event::OlderPrivateHistory>(events, 0).page.messages.size(), 8u);
    // With both anchors absent no query is sent at all; the peer's id travels in the path.
    EXPECT_TRUE(only("GET", "/pm/db-2/history").query.as_object().empty());
}

TEST_F(RestFixture, OlderHistoryFailuresPostTheFailureMark)
{
    // Dave is refused here as in the plain reads, but the service's words are not passed on as an
    // error notice.
    auto events = run_as("dave", rest::LoadOlderRoomHistory { 3, std::nullopt, std::nullopt });
    EXPECT_EQ(kinds(events), Kinds { "OlderHistoryFailed" });
    events = run(rest::LoadOlderPrivateHistory { "db-99", "p-1", std::nullopt });
    EXPECT_EQ(kinds(events), Kinds { "OlderHistoryFailed" });

    // A key that holds a query of its own stays inside its path segment, so
    // it cannot smuggle parameters in.
    forget_requests();
    // The question mark has to be encoded for this. The service then looks for a peer named
    // "db-2?before_ts=0", finds none and answers 404; left raw, it would end the path and start a
    // query with before_ts in it.
    events = run(rest::LoadOlderPrivateHistory { "db-2?before_ts=0", std::nullopt, std::nullopt });
    EXPECT_EQ(kinds(events), Kinds { "OlderHistoryFailed" });
    // Looked up by method alone, because the path is the very thing that could have come out
    // wrong.
    auto sent = recorded("GET");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].query.as_object().empty());
    EXPECT_EQ(sent[0].status, 404);
}

}
