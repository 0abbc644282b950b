/*
 * Covers contacts, searches for people, and the small lookups for profiles, link previews, ICE
 * servers, unread counts and emoji. The tests mainly pin down what each request does when it
 * fails, because that differs. Contact changes report the failure and still reload the list, link
 * previews and ICE servers answer with an empty result, and searches, profiles, unread counts and
 * emoji data produce no event. Expected texts come in two forms: the service's own explanation
 * where it gives one, and a general sentence where there is only a status.
 */
#include "rest_harness.h"

#include "net/rest/contacts.h"

#include <algorithm>

namespace {

using namespace resttest;
namespace rest = net::rest;
namespace event = net::event;
using Kinds = std::vector<std::string>;

// The slash at the end matters: the rule meets the change, such as /contacts/3/accept or
// /contacts/1/nickname, but not the reload from /contacts, which has to succeed for the
// ContactList expected after the notice.
std::string const bare_status = R"({"target":"http","action":"status","status":500,"count":1,"path":"/contacts/"})";

// Looks a row up by the id of the contact entry, not of the person. The result points into the
// given vector, or is null if no row has the id, so it holds only as long as that vector is alive
// and unchanged.
records::ContactRow const* row_with_id(std::vector<records::ContactRow> const& rows, std::int32_t id)
{
    auto found = std::find_if(rows.begin(), rows.end(), [&](auto const& row) { return row.id == id; });
    return found == rows.end() ? nullptr : &*found;
}

TEST_F(RestFixture, ContactListLoadsOrShowsTheFailure)
{
    auto events = run(rest::LoadContacts {});
    ASSERT_EQ(kinds(events), Kinds { "ContactList" });
    auto const& rows = event_at<event::ContactList>(events, 0).contacts;
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_NE(row_with_id(rows, 3), nullptr);
    // The contact entry's own id differs from the person's id.
    EXPECT_EQ(row_with_id(rows, 3)->user_id, 4);

    fault(R"({"target":"http","action":"status","status":500,"path":"/contacts"})");
    events = run(rest::LoadContacts {});
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    // A failed load shows the status itself. The general "Could not update contacts." belongs to
    // changes.
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "HTTP 500 Internal Server Error");
}

struct RequestCase {
    std::string label;
    net::RestRequest request;
    std::string body;
    std::string notice;
};

// The same endpoint can leave the person as a contact or leave a request pending, and the notice
// follows the outcome. Dave has already asked Alice, so asking him makes the two contacts at once.
// A request by username writes the name with an @, while one by id uses the display name passed
// along with it, which is not part of the body.
TEST_F(RestFixture, ContactRequestsWordTheOutcomeAndReload)
{
    std::vector<RequestCase> cases {
        { "already contacts", rest::RequestContactByUsername { "carol" }, R"({"username":"carol"})", "@carol is in your contacts now." },
        { "new by username", rest::RequestContactByUsername { "frank" }, R"({"username":"frank"})", "Request sent to @frank." },
        { "asked back by id", rest::RequestContactById { 4, "Dave" }, R"({"user_id":4})", "Dave is in your contacts now." },
        { "pending by id", rest::RequestContactById { 6, "Frank" }, R"({"user_id":6})", "Request sent to Frank." },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.label);
        forget_requests();
        auto events = run(one.request);
        // The order is fixed: the outcome is told first, then the fresh list arrives.
        ASSERT_EQ(kinds(events), (Kinds { "Notice", "ContactList" }));
        EXPECT_EQ(event_at<event::Notice>(events, 0).text, one.notice);
        EXPECT_EQ(only("POST", "/contacts/request").body, one.body);
    }

    // The service's explanation is shown when there is one; the bare 502 has none and falls back
    // to the general sentence. Both kinds of failure are followed by the list.
    expect_failures(
        {
            { "unknown person", rest::RequestContactByUsername { "nobody" }, "alice", "", "Nobody with that name was found." },
            { "oneself", rest::RequestContactById { 1, "Alice" }, "alice", "", "You cannot add yourself." },
            { "bare status", rest::RequestContactById { 6, "Frank" }, "alice",
                R"({"target":"http","action":"status","status":502,"count":1,"path":"/contacts/request"})", "Could not update contacts." },
        },
        { "ErrorNotice", "ContactList" });
}

TEST_F(RestFixture, AcceptAndRemoveNameTheContactEntry)
{
    // Contact entry 3 is Dave's request to Alice; Dave's own id is 4.
    auto events = run(rest::AcceptContact { 3 });
    ASSERT_EQ(kinds(events), Kinds { "ContactList" });
    auto const* accepted = row_with_id(event_at<event::ContactList>(events, 0).contacts, 3);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->status, "accepted");
    EXPECT_EQ(only("POST", "/contacts/3/accept").status, 200);

    events = run(rest::RemoveContact { 4 });
    ASSERT_EQ(kinds(events), Kinds { "ContactList" });
    // A removed entry disappears from the list altogether instead of staying with another status,
    // so the lookup gives null.
    EXPECT_EQ(row_with_id(event_at<event::ContactList>(events, 0).contacts, 4), nullptr);
    EXPECT_EQ(only("DELETE", "/contacts/4").status, 200);

    // A failed change still reloads, so the App's list follows the service.
    expect_failures(
        {
            { "accept own request", rest::AcceptContact { 1 }, "alice", "", "There is no request to accept." },
            { "remove unknown", rest::RemoveContact { 99 }, "alice", "", "No such contact." },
            { "accept bare status", rest::AcceptContact { 3 }, "dave", bare_status, "Could not update contacts." },
            { "remove bare status", rest::RemoveContact { 2 }, "carol", bare_status, "Could not update contacts." },
        },
        { "ErrorNotice", "ContactList" });
}

// What is sent and what is said are decided separately. The nickname goes out untouched, so three
// spaces are sent as three spaces, while the notice depends on whether anything but white space
// was typed. A no-break space, an ideographic space and a tab together therefore count as clearing
// the nickname.
TEST_F(RestFixture, NicknamesAreSentAsTypedAndNoticedByContent)
{
    struct Case {
        std::string nickname;
        std::string notice;
    };
    std::vector<Case> cases {
        { "Bobby", "Nickname saved \u2014 only you see it." },
        { "   ", "Nickname cleared." },
        { "", "Nickname cleared." },
        { "\u00A0\u3000\t", "Nickname cleared." },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.nickname);
        forget_requests();
        auto events = run(rest::SetContactNickname { 1, one.nickname });
        ASSERT_EQ(kinds(events), (Kinds { "Notice", "ContactList" }));
        EXPECT_EQ(event_at<event::Notice>(events, 0).text, one.notice);
        EXPECT_EQ(only("PUT", "/contacts/1/nickname").body, "{\"nickname\":" + test_support::json_quote(one.nickname) + "}");
    }

    auto events = run(rest::SetContactNickname { 1, "Bobby" });
    // The list is the second event, at index 1, because the notice comes before it.
    auto const* bob = row_with_id(event_at<event::ContactList>(events, 1).contacts, 1);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->nickname, "Bobby");

    expect_failures(
        {
            { "too long", rest::SetContactNickname { 1, std::string(41, 'x') }, "alice", "", "Nicknames are at most 40 characters." },
            { "bare status", rest::SetContactNickname { 1, "B" }, "alice", bare_status, "Could not update contacts." },
        },
        { "ErrorNotice", "ContactList" });

    // A reload that fails after the change is dropped without a word.
    fault(R"({"target":"http","action":"status","status":500,"method":"GET","path":"/contacts","count":1})");
    // The rule is limited to GET, so the PUT goes through and its notice appears; only the reload
    // meets the 500. Compare the failed change above, where the error is reported and the reload
    // works.
    EXPECT_EQ(kinds(run(rest::SetContactNickname { 1, "Bob" })), Kinds { "Notice" });
}

// White space here includes characters beyond ASCII, so text is judged by whole UTF-8 characters
// and not by bytes.
TEST(Blank, TellsWhiteSpaceFromContent)
{
    EXPECT_TRUE(net::is_blank(""));
    EXPECT_TRUE(net::is_blank(" \t\n\r\v\f"));
    EXPECT_TRUE(net::is_blank("\u00A0\u2003\u3000\u2028"));
    EXPECT_FALSE(net::is_blank(" a "));
    // The dash is visible content. The zero-width space U+200B is invisible, but Unicode does not
    // class it as white space, so it counts as content as well.
    EXPECT_FALSE(net::is_blank("\u2014"));
    EXPECT_FALSE(net::is_blank("\u200B"));
    // The byte C2 begins the two-byte form of the no-break space, C2 A0. Alone it is incomplete,
    // and it must count as content without a read past the end.
    EXPECT_FALSE(net::is_blank("\xC2"));
}

// Three kinds share one endpoint and one query and differ only in the event they answer with,
// which tells the caller which search the hits belong to.
TEST_F(RestFixture, UserSearchesAnswerWithTheirOwnKind)
{
    struct Case {
        net::RestRequest request;
        std::string kind;
    };
    std::vector<Case> cases {
        { rest::SearchUsers { "car" }, "UserSearchResults" },
        { rest::SearchPeople { "car" }, "PeopleSearchResults" },
        { rest::SearchInvitees { "car" }, "InviteeSearchResults" },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.kind);
        auto events = run(one.request);
        ASSERT_EQ(kinds(events), Kinds { one.kind });
        std::visit(
            [](auto const& e) {
                // The visitor is compiled for every event type, and many have no hits, so the
                // checks exist only for those that do. The kind compared above ensures that the
                // event here is one of these.
                if constexpr (requires { e.hits; }) {
                    EXPECT_EQ(e.query, "car");
                    ASSERT_EQ(e.hits.size(), 1u);
                    EXPECT_EQ(e.hits[0].name, "Carol Example");
                }
            },
            events.front());

        fault(R"({"target":"http","action":"status","status":500,"count":1,"path":"/users/search"})");
        // A failed search gives no event at all, not an empty list of hits, so a caller cannot
        // wait for an answer to each search.
        EXPECT_TRUE(run(one.request).empty());
    }
    auto searches = recorded("GET", "/users/search");
    // Three kinds, each run once with success and once with the 500, make 6 requests. The failed
    // ones are recorded too and carry the same query.
    ASSERT_EQ(searches.size(), 6u);
    for (auto const& search : searches)
        EXPECT_EQ(text_of(search.query, "q"), "car");
}

TEST_F(RestFixture, OneUsersProfileOrNothing)
{
    auto events = run(rest::LoadUser { 3 });
    ASSERT_EQ(kinds(events), Kinds { "UserProfile" });
    EXPECT_EQ(event_at<event::UserProfile>(events, 0).user.name, "Carol Example");
    EXPECT_EQ(event_at<event::UserProfile>(events, 0).user.can_message, true);
    EXPECT_EQ(only("GET", "/users/3").authorization, "bearer");

    // An unknown id is passed over in silence, without a notice.
    EXPECT_TRUE(run(rest::LoadUser { 99 }).empty());
}

TEST_F(RestFixture, LinkPreviewIsAlwaysAnswered)
{
    auto events = run(rest::LoadLinkPreview { "https://example.org/" });
    ASSERT_EQ(kinds(events), Kinds { "LinkPreview" });
    auto const& known = event_at<event::LinkPreview>(events, 0);
    EXPECT_EQ(known.url, "https://example.org/");
    ASSERT_TRUE(known.preview.has_value());
    EXPECT_EQ(known.preview->title, "Example Domain");
    EXPECT_EQ(text_of(only("GET", "/link-preview").query, "url"), "https://example.org/");

    // No preview for an address the service does not know ({"ok": false}),
    // nor when the request fails.
    events = run(rest::LoadLinkPreview { "https://unknown.example/?a=1&b=2" });
    ASSERT_EQ(kinds(events), Kinds { "LinkPreview" });
    // The address comes back exactly as it was given, query part included, so the answer can be
    // matched to its link even when there is no preview.
    EXPECT_EQ(event_at<event::LinkPreview>(events, 0).url, "https://unknown.example/?a=1&b=2");
    EXPECT_FALSE(event_at<event::LinkPreview>(events, 0).preview.has_value());

    // The count of 2 leaves room for a second try by the HTTP library after the dropped
    // connection, which would otherwise get a normal reply and a preview.
    fault(R"({"target":"http","action":"close","path":"/link-preview","count":2})");
    events = run(rest::LoadLinkPreview { "https://example.org/" });
    ASSERT_EQ(kinds(events), Kinds { "LinkPreview" });
    EXPECT_FALSE(event_at<event::LinkPreview>(events, 0).preview.has_value());
}

TEST_F(RestFixture, IceServersFallBackToAnEmptyList)
{
    auto events = run(rest::LoadIceServers {});
    ASSERT_EQ(kinds(events), Kinds { "IceServers" });
    ASSERT_EQ(event_at<event::IceServers>(events, 0).servers.size(), 1u);
    EXPECT_EQ(event_at<event::IceServers>(events, 0).servers[0].urls, std::vector<std::string> { "stun:127.0.0.1:3478" });

    fault(R"({"target":"http","action":"status","status":500,"path":"/calls/ice-servers"})");
    events = run(rest::LoadIceServers {});
    ASSERT_EQ(kinds(events), Kinds { "IceServers" });
    // The failure looks the same as a service without ICE servers: the event arrives in any case,
    // so whoever waits for it can go on.
    EXPECT_TRUE(event_at<event::IceServers>(events, 0).servers.empty());
}

TEST_F(RestFixture, UnreadSummaryAndEmojiDataOnlyLogTheirFailures)
{
    auto events = run(rest::LoadUnread {});
    ASSERT_EQ(kinds(events), Kinds { "UnreadCounts" });
    auto const& summary = event_at<event::UnreadCounts>(events, 0).summary;
    EXPECT_EQ(summary.rooms, std::vector<std::int32_t> { 1 });
    EXPECT_EQ(summary.dms, std::vector<std::string> { "db-2" });
    // The total is not the number of entries listed: one room and one private conversation are
    // named, yet the total is 4.
    EXPECT_EQ(summary.total, 4u);

    events = run(rest::LoadEmojiData {});
    ASSERT_EQ(kinds(events), Kinds { "EmojiData" });
    auto const& data = event_at<event::EmojiData>(events, 0).data;
    ASSERT_FALSE(data.groups.empty());
    EXPECT_EQ(data.groups.front(), "Smileys & Emotion");
    ASSERT_FALSE(data.emoji.empty());
    EXPECT_TRUE(std::all_of(data.emoji.begin(), data.emoji.end(), [&](auto const& e) { return e.g < data.groups.size(); }));

    // Two different failures are tried: an error status for the unread counts, and for the emoji
    // data a reply whose content cannot be read. Neither leads to an event.
    fault(R"({"target":"http","action":"status","status":500,"path":"/unread"})");
    fault(R"({"target":"http","action":"malformed","path":"/emoji/data.json"})");
    EXPECT_TRUE(run(rest::LoadUnread {}).empty());
    EXPECT_TRUE(run(rest::LoadEmojiData {}).empty());
}

}
