// Roads through the conversation frame: a room's header, a private
// conversation opened from the header's popup, the reconnect bar after the
// live session is lost, and leaving a room through its confirmation.

#include "e2e/client.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Gives the tests below the shared fixture's `service`; each test builds its own clients against
// it.
class ChatFrame : public test_support::TestServiceFixture { };

TEST_F(ChatFrame, ARoomOpensWithItsHeader)
{
    Client alice(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(alice.enter_general());
    alice.frame();
    EXPECT_TRUE(alice.screen().widget_of_test_id("chat-status-dot"));
    ASSERT_TRUE(alice.click("Members"));
    EXPECT_TRUE(alice.app().account.members_open);
    ASSERT_TRUE(alice.click("Back"));
    // Awaited rather than read at once, since the chat may close a few frames after the click.
    ASSERT_TRUE(alice.run_until([&] { return alice.app().conversation.open_chat.is_none(); }));
}

TEST_F(ChatFrame, APrivateConversationOpensFromThePopup)
{
    Client alice(service);
    Client bob(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(bob.sign_in_as("bob"));
    ASSERT_TRUE(alice.enter_general());

    // Bob's side calls the App directly, without clicks, because only Alice's way through the
    // popup is under test here. "db-1" is Alice and "db-2" is Bob.
    bob.app().open_private_chat("db-1");
    bob.app().conversation.composer_text = "are you there?";
    bob.app().send_message();
    auto unread = [&] {
        for (auto const& c : alice.app().account.conversations)
            if (c.peer_id == "db-2" && c.unread_count > 0)
                return true;
        return false;
    };
    // run_until draws only Alice's frames, so the condition draws one of Bob's each round;
    // otherwise his App's logic would stand still while his message is on its way.
    ASSERT_TRUE(alice.run_until([&] { bob.frame(); return unread(); }));
    ASSERT_TRUE(alice.click("Private messages"));
    alice.frame();
    ASSERT_TRUE(alice.click(alice.app().display_name_of("db-2")));
    ASSERT_TRUE(alice.run_until([&] { return alice.app().conversation.open_chat == app::ChatTarget::private_chat("db-2"); }));
    alice.frame();
    EXPECT_TRUE(alice.screen().hover("Voice call")) << "the private header";
}

TEST_F(ChatFrame, TheReconnectBarAppearsAfterTenFailuresAndRetryBringsTheSessionBack)
{
    Client alice(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(alice.enter_general());

    // The rejection must be in place before the session is dropped; the other way round, the first
    // reconnect could succeed and the count might never reach ten.
    ASSERT_TRUE(service.add_fault(R"({"target":"ws","action":"reject"})").ok());
    ASSERT_TRUE(service.drop_sessions("db-1").ok());
    ASSERT_TRUE(alice.run_until([&] { return alice.app().account.reconnect_count >= 10; }, 40s));
    alice.frame();
    EXPECT_TRUE(alice.shows("Connection lost"));

    ASSERT_TRUE(service.clear_faults());
    ASSERT_TRUE(alice.click("Retry"));
    // The limit is tighter than the default 30 s because the speed of the return is part of the
    // check.
    ASSERT_TRUE(alice.run_until([&] { return alice.app().account.connection_state == app::ConnectionState::Connected; }, 8s))
        << "Retry cut the network thread's wait short";
    alice.frame();
    EXPECT_FALSE(alice.shows("Connection lost"));
    EXPECT_FALSE(alice.shows("Retry"));
}

TEST_F(ChatFrame, ARoomIsLeftThroughItsConfirmation)
{
    Client carol(service);
    ASSERT_TRUE(carol.sign_in_as("carol"));
    ASSERT_TRUE(carol.click("Project X"));
    ASSERT_TRUE(carol.in_room(3));
    carol.frame();
    ASSERT_TRUE(carol.click("Room options"));
    carol.frame();
    ASSERT_TRUE(carol.click("Leave this room for good\u2026"));
    carol.frame();
    carol.frame();
    EXPECT_TRUE(carol.shows("Leave room"));
    ASSERT_TRUE(carol.click("Leave permanently"));
    // Read without a wait: the chat has to close within the click's own frames, while the
    // membership change below is awaited.
    EXPECT_TRUE(carol.app().conversation.open_chat.is_none());
    // Holds when room 3 is gone from the list or is still listed with is_member false.
    auto left = [&] {
        for (auto const& r : carol.app().account.rooms)
            if (r.id == 3)
                return !r.is_member;
        return true;
    };
    ASSERT_TRUE(carol.run_until(left));
    auto log = service.recorded_requests();
    EXPECT_NE(log.body.find("/rooms/3/leave"), std::string::npos);
}

}
}
