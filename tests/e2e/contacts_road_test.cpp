// The roads of the home dashboard between two accounts: a contact request
// found, sent, seen and accepted; presence; a nickname set and cleared; the
// private conversation opened from the contacts and from the conversations
// column; a room found by the filter and joined; a contact removed.

#include "e2e/client.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace e2e {
namespace {

// Drives client windows against a test service and checks both what the app holds and what the
// screen shows. Input goes in through Client, and a step that depends on the service waits in
// run_until for its effect before the next one starts. The helpers row_for and accepted read the
// contact list afresh inside those waits, with alice as user 1 and bob as user 2. A second fixture
// lays prepared HTTP answers before the client, to see what broken, doubled or very long lists do
// to the view.
class HomeRoads : public test_support::TestServiceFixture { };

// Three columns across, each as tall as the window allows.
ClientOptions const wide { .size = { 1300, 780 } };

// The pointer leads into the contact list itself, so it must not be kept across a reload; the
// waits below look the row up again each time. Null means that no row has this user id.
records::ContactRow const* row_for(app::App& app, std::int32_t user_id)
{
    for (auto const& row : app.account.contacts) {
        if (row.user_id == user_id)
            return &row;
    }
    return nullptr;
}

// False for a missing row as well as for any other status, so it can be polled before the row
// exists.
bool accepted(app::App& app, std::int32_t user_id)
{
    auto const* row = row_for(app, user_id);
    return row && row->status == "accepted";
}

// The demo makes alice and bob contacts already; these roads start with
// two strangers.
void part(Client& alice, Client& bob, test_support::TestService const& service)
{
    auto const* row = row_for(alice.app(), 2);
    ASSERT_TRUE(row);
    auto token = service.issue_token("alice");
    ASSERT_TRUE(service.request("DELETE", fmt::format("/contacts/{}", row->id), {}, token).ok());
    // The deletion went straight to the service under alice's token, past her client, so that
    // client has to ask for the list again. Bob's is not asked here: his row must go without a
    // request from this helper.
    alice.app().send_rest(net::rest::LoadContacts {});
    ASSERT_TRUE(alice.run_until([&] { return !row_for(alice.app(), 2); }));
    ASSERT_TRUE(bob.run_until([&] { return !row_for(bob.app(), 1); }));
}

TEST_F(HomeRoads, ContactRequestIsFoundSentAndAccepted)
{
    Client alice(service, wide);
    Client bob(service, wide);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(bob.sign_in_as("bob"));
    part(alice, bob, service);

    // Alice finds bob and asks him.
    ASSERT_TRUE(alice.click("Find people"));
    ASSERT_TRUE(alice.fill("contact-find", "@bob"));
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().widget_of("Send contact request").has_value(); }));
    ASSERT_TRUE(alice.click("Send contact request"));
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().shows_containing("Request sent"); }));

    // Bob sees the request in his header and his contacts, and accepts it.
    ASSERT_TRUE(bob.run_until([&] { return bob.shows("Contact request"); }));
    ASSERT_TRUE(bob.run_until([&] { return bob.screen().shows_containing("Wants to connect"); }));
    ASSERT_TRUE(bob.click("Accept"));
    ASSERT_TRUE(bob.run_until([&] { return accepted(bob.app(), 1); }));
    ASSERT_TRUE(alice.run_until([&] { return accepted(alice.app(), 2); }));

    // Both see each other online among their contacts.
    ASSERT_TRUE(alice.click("My contacts"));
    // The row is dereferenced unchecked because the waits on accepted above have already found it.
    ASSERT_TRUE(alice.run_until([&] { return row_for(alice.app(), 2)->online && alice.screen().shows_containing("Online"); }));
    ASSERT_TRUE(bob.run_until([&] { return row_for(bob.app(), 1)->online && bob.shows("Alice Example"); }));
    EXPECT_FALSE(bob.shows("Contact request")) << "no request is left";
}

TEST_F(HomeRoads, NicknameIsSetAndCleared)
{
    Client alice(service, wide);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    // The widgets are named after the contact row's id, not bob's user id 2. The row is there from
    // sign-in, as this test does not call part.
    auto contact_id = row_for(alice.app(), 2)->id;
    auto more = fmt::format("contact-more-{}", contact_id);
    auto field = fmt::format("nickname-field-{}", contact_id);

    ASSERT_TRUE(alice.click_id(more));
    ASSERT_TRUE(alice.click("Set nickname"));
    // Typing goes to whatever has focus, so the field must have it first; either form of its id
    // counts.
    ASSERT_TRUE(alice.run_until([&] { return alice.has_focus(field) || alice.screen().ctx().focused_id() == ui::Id::make("nickname-field", contact_id); }));
    // The surrounding spaces are deliberate: the stored nickname must come back as "Bobby" without
    // them.
    alice.type("  Bobby ");
    alice.press(ui::Key::Enter);
    ASSERT_TRUE(alice.run_until([&] { return row_for(alice.app(), 2)->nickname == std::optional<std::string>("Bobby"); }));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Bobby"); }));
    EXPECT_EQ(alice.app().display_name_of("db-2"), "Bobby");

    ASSERT_TRUE(alice.click_id(more));
    ASSERT_TRUE(alice.click("Edit nickname"));
    alice.frame();
    // One Backspace for each of the five letters of "Bobby". Only the three spaces typed next are
    // then left, and a blank name must clear the nickname, not be stored.
    for (int i = 0; i < 5; ++i)
        alice.press(ui::Key::Backspace);
    alice.type("   ");
    alice.press(ui::Key::Enter);
    ASSERT_TRUE(alice.run_until([&] { return !row_for(alice.app(), 2)->nickname; }));
    EXPECT_EQ(alice.app().status.text, "Nickname cleared.");
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Bob Example"); }));
}

TEST_F(HomeRoads, PrivateConversationOpensFromContactsAndFromConversations)
{
    Client alice(service, wide);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    // From the contacts: the row itself (the last painted "Bob Example").
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Bob Example"); }));
    // The way in is the row's more button and then its "Send message" entry.
    ASSERT_TRUE(alice.click_id(fmt::format("contact-more-{}", row_for(alice.app(), 2)->id)));
    ASSERT_TRUE(alice.click("Send message"));
    ASSERT_TRUE(alice.run_until([&] {
        // The key is tested before it is dereferenced, since the wait also runs while no private
        // conversation is open.
        return alice.app().conversation.open_chat.peer_key()
            && *alice.app().conversation.open_chat.peer_key() == "db-2";
    }));
    EXPECT_EQ(alice.app().home_tab, app::HomeTab::Chats);

    // Back on the dashboard (the conversation's own back button is the
    // chat view's).
    alice.app().conversation.open_chat = app::ChatTarget::none();
    // From the conversations column, where the conversation now stands.
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().widget_of_test_id("conversation-db-2").has_value(); }));
    ASSERT_TRUE(alice.click_id("conversation-db-2"));
    ASSERT_TRUE(alice.run_until([&] {
        return alice.app().conversation.open_chat.peer_key()
            && *alice.app().conversation.open_chat.peer_key() == "db-2";
    }));
    EXPECT_TRUE(alice.shows("CONVERSATIONS")) << "the side list stands beside the conversation";
}

TEST_F(HomeRoads, RoomFilterFindsARoomAndJoiningOpensIt)
{
    Client alice(service, wide);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(alice.fill("dash-room-search", "rand"));
    // The heading is awaited along with the name: "Random" could stand in the unfiltered list too,
    // and alone would not show that the filter ran.
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("SEARCH RESULTS") && alice.shows("Random"); }));
    ASSERT_TRUE(alice.click("Random"));
    ASSERT_TRUE(alice.run_until(
        [&] { return alice.app().account.joined_room == 2 && alice.app().conversation.open_chat.room_id() == 2; }));
}

TEST_F(HomeRoads, ContactIsRemoved)
{
    Client alice(service, wide);
    Client bob(service, wide);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(bob.sign_in_as("bob"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Bob Example"); }));
    ASSERT_TRUE(alice.click_id(fmt::format("contact-more-{}", row_for(alice.app(), 2)->id)));
    ASSERT_TRUE(alice.click("Remove contact"));
    ASSERT_TRUE(alice.run_until([&] { return !row_for(alice.app(), 2); }));
    // Bob did nothing himself; a removal by one side has to take the row from both.
    ASSERT_TRUE(bob.run_until([&] { return !row_for(bob.app(), 1); }));
}

}
}

namespace e2e {
namespace {

class HomeBadAnswers : public test_support::TestServiceFixture { };

TEST_F(HomeBadAnswers, AContactListWithMissingFieldsOrDuplicatesKeepsTheViewWorking)
{
    Client alice(service, ClientOptions { .size = { 1300, 780 } });
    ASSERT_TRUE(alice.sign_in_as("alice"));
    // A copy, so it still holds the old list after the reload. It must not be empty, or the
    // comparison below would prove little.
    auto before = alice.app().account.contacts;
    ASSERT_FALSE(before.empty());
    // A row without its name and status.
    ASSERT_TRUE(service.add_fault(R"({"target":"http","action":"status","path":"/contacts","method":"GET","count":1,)"
                                  R"("status":200,"content_type":"application/json","body":"[{\"id\":1,\"user_id\":2}]"})").ok());
    alice.app().send_rest(net::rest::LoadContacts {});
    // A rejected answer changes nothing that could be waited for, so a fixed stretch of frames
    // gives it time to arrive.
    alice.run_for(500ms);
    EXPECT_EQ(alice.app().account.contacts, before) << "a list that cannot be read loses nothing";
    EXPECT_TRUE(alice.shows("CONTACTS"));

    // The same record twice, and one with only its required fields.
    std::string row = R"({\"id\":7,\"user_id\":9,\"name\":\"Twice\",\"status\":\"accepted\"})";
    // Doubled braces come out of fmt::format as single ones, while the braces inside row are
    // inserted as they are. The body is JSON within a JSON string, hence the escaped quotes.
    ASSERT_TRUE(service.add_fault(fmt::format(R"({{"target":"http","action":"status","path":"/contacts","method":"GET","count":1,)"
                                              R"("status":200,"content_type":"application/json","body":"[{},{}]"}})", row, row)).ok());
    alice.app().send_rest(net::rest::LoadContacts {});
    // Two records with id 7 came in, and one row must remain.
    ASSERT_TRUE(alice.run_until([&] { return alice.app().account.contacts.size() == 1; }));
    alice.run_for(100ms);
    EXPECT_EQ(alice.screen().count_shown("Twice"), 1);
}

TEST_F(HomeBadAnswers, TenThousandPeopleHitsStayBounded)
{
    Client alice(service, ClientOptions { .size = { 1300, 780 } });
    ASSERT_TRUE(alice.sign_in_as("alice"));
    std::string hits = "[";
    // The first hit is id 100, "Hit 0", with no comma before it; the last is id 10099, "Hit 9999".
    for (int i = 0; i < 10000; ++i)
        hits += fmt::format(R"({}{{\"id\":{},\"name\":\"Hit {}\"}})", i == 0 ? "" : ",", 100 + i, i);
    hits += "]";
    ASSERT_TRUE(service.add_fault(fmt::format(R"({{"target":"http","action":"status","path":"/users/search","count":1,)"
                                              R"("status":200,"content_type":"application/json","body":"{}"}})", hits)).ok());
    // The fault is laid before the search is typed, because it serves one request only.
    ASSERT_TRUE(alice.click("Find people"));
    ASSERT_TRUE(alice.fill("contact-find", "hit"));
    // The app keeps all 10000 hits; the bound is on the view, which shows the first, leaves out
    // the last and caps the count at "99+".
    ASSERT_TRUE(alice.run_until([&] { return alice.app().account.people_search_results.size() == 10000; }));
    alice.run_for(100ms);
    EXPECT_TRUE(alice.shows("Hit 0"));
    EXPECT_FALSE(alice.shows("Hit 9999"));
    EXPECT_TRUE(alice.shows("99+"));
}

}
}
