// Roads through the message list between two accounts in a room: a message
// sent, answered, edited, pinned and deleted, each seen at the other side;
// a long history read upwards page by page without the view moving; a
// dropped session that comes back while the reader is above the end; and a
// jump to a quoted message far older than what is loaded.

#include "e2e/room_roads.h"

#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>

namespace e2e {
namespace {

class MessageRoads : public test_support::TestServiceFixture { };

// Typed into the composer and sent with Enter.
[[nodiscard]] bool send(Client& c, std::string text)
{
    if (!c.click_id("composer-field"))
        return false;
    c.type(std::move(text));
    c.press(ui::Key::Enter);
    return c.app().conversation.composer_text.empty();
}

// Frames for both windows until the condition holds.
bool run_both(Client& a, Client& b, std::function<bool()> const& done, std::chrono::milliseconds limit = 30s)
{
    return a.run_until([&] {
        b.frame();
        return done();
    }, limit);
}

TEST_F(MessageRoads, SentEditedPinnedAndDeletedMessagesReachTheOtherSide)
{
    Client alice(service);
    Client bob(service);
    ASSERT_TRUE(both_in_general(alice, bob));

    ASSERT_TRUE(send(alice, "Lunch at noon?"));
    ASSERT_TRUE(comes_into_view(bob, alice, "Lunch at noon?"));
    ASSERT_TRUE(send(bob, "Noon works for me."));
    ASSERT_TRUE(comes_into_view(alice, bob, "Noon works for me."));
    ASSERT_TRUE(alice.run_until([&] { return find(alice, "Lunch at noon?") && !find(alice, "Lunch at noon?")->id.empty(); }));

    // Alice edits hers in place.
    ASSERT_TRUE(hover(alice, "Lunch at noon?"));
    ASSERT_TRUE(alice.click("Edit"));
    auto const question_id = find(alice, "Lunch at noon?")->id;
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().ctx().focused_id() == ui::Id::make("msg-edit", question_id); }));
    alice.press(ui::Key::End);
    alice.type(" Or one?");
    alice.press(ui::Key::Enter);
    EXPECT_FALSE(alice.app().conversation.editing);
    ASSERT_TRUE(run_both(bob, alice, [&] { return bob.screen().shows_containing("Lunch at noon? Or one? (edited)"); }));
    ASSERT_TRUE(run_both(alice, bob, [&] { return alice.screen().shows_containing("Lunch at noon? Or one? (edited)"); }));

    // She pins bob's answer: both see the mark.
    ASSERT_TRUE(hover(alice, "Noon works for me."));
    ASSERT_TRUE(alice.click("Pin"));
    auto const answer_id = find(alice, "Noon works for me.")->id;
    ASSERT_TRUE(run_both(bob, alice, [&] { return bob.app().account.pinned_ids.contains(answer_id); }));
    ASSERT_TRUE(run_both(bob, alice, [&] { return bob.screen().rect_of("Pinned").has_value(); }));
    ASSERT_TRUE(run_both(alice, bob, [&] { return alice.app().account.pinned_ids.contains(answer_id); }));

    // And deletes her own through its confirmation.
    ASSERT_TRUE(hover(alice, "Lunch at noon? Or one?"));
    ASSERT_TRUE(alice.click("Delete"));
    alice.frame();
    ASSERT_TRUE(alice.shows("Delete this message?"));
    ASSERT_TRUE(alice.click("Delete"));
    ASSERT_TRUE(run_both(bob, alice, [&] { return bob.shows("Message deleted"); }));
    EXPECT_FALSE(bob.screen().shows_containing("Lunch at noon?"));
    ASSERT_TRUE(run_both(alice, bob, [&] { return alice.shows("Message deleted"); }));
}

// A room of 5,000 messages that alice and bob have read, newest last.
std::int32_t long_room(test_support::TestService const& service, std::string_view extra = {})
{
    auto made = service.control("POST", "/rooms",
        fmt::format(R"({{"name":"Long history","members":["alice","bob"],"count":5000{}}})", extra));
    EXPECT_EQ(made.status, 201) << made.body;
    auto at = made.body.find("\"id\":");
    return at == std::string::npos ? 0 : std::stoi(made.body.substr(at + 5));
}

// A line of the long history in the middle of the view, and where it is
// drawn; none when no line is there.
std::pair<std::string, std::optional<ui::Rect>> line_in_view(Client& c)
{
    for (auto const& text : c.screen().texts()) {
        if (text.text.starts_with("Line ") && text.rect().min.y > 150 && text.rect().max.y < 600)
            return { text.text, text.rect() };
    }
    return { {}, std::nullopt };
}

TEST_F(MessageRoads, ReadingUpwardsLoadsOlderPagesWithoutMovingTheView)
{
    auto room = long_room(service);
    Client alice(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(alice.click("Long history"));
    ASSERT_TRUE(alice.history_shown(room));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Line 5000 of the long history"); }));
    alice.run_for(1600ms);
    // Older pages take a second to come, so that the view is still when one arrives.
    ASSERT_TRUE(service.add_fault(fmt::format(R"({{"target":"http","action":"slow","delay_ms":1200,"path":"/rooms/{}/history"}})", room)).ok());

    auto& app = alice.app();
    std::size_t pages = 0;
    while (pages < 4) {
        // Wheel up until the list asks for the page before its oldest message.
        auto const loaded = app.account.room_messages.size();
        alice.screen().move_pointer({ 590, 400 });
        ASSERT_TRUE(alice.run_until([&] {
            if (app.account.room_history_loading || app.account.room_messages.size() > loaded)
                return true;
            alice.screen().scroll({ 0, 400 });
            return false;
        }));
        // The wheel's last movement runs out, then what the user reads
        // stays where it is when the page comes in.
        ASSERT_TRUE(app.account.room_history_loading);
        alice.run_for(500ms);
        ASSERT_TRUE(app.account.room_history_loading) << "the page is held back by the service";
        auto const [kept, before] = line_in_view(alice);
        ASSERT_TRUE(before) << "a message in the middle of the view";
        ASSERT_TRUE(alice.run_until([&] { return !app.account.room_history_loading && app.account.room_messages.size() > loaded; }));
        alice.frame();
        auto after = alice.screen().rect_of(kept);
        ASSERT_TRUE(after) << kept;
        EXPECT_NEAR(after->min.y, before->min.y, 0.5f) << kept;
        ++pages;
    }
    EXPECT_GE(app.account.room_messages.size(), 250u);
    EXPECT_EQ(app.account.room_messages.front().text, fmt::format("Line {} of the long history", 5001 - app.account.room_messages.size()));
}

// Where the NEW MESSAGES marker is drawn, when it is in view.
std::optional<ui::Rect> marker_rect(Client& c)
{
    return c.screen().rect_of("NEW MESSAGES");
}

TEST_F(MessageRoads, ADroppedSessionComesBackWithoutMovingTheReaderOrTheMarker)
{
    auto room = long_room(service);
    Client bob(service);
    ASSERT_TRUE(bob.sign_in_as("bob"));
    ASSERT_TRUE(bob.click("Long history"));
    ASSERT_TRUE(bob.history_shown(room));
    for (int i = 1; i <= 12; ++i) {
        bob.app().conversation.composer_text = fmt::format("While you were away {}", i);
        bob.app().send_message();
    }
    ASSERT_TRUE(bob.run_until([&] { return find(bob, "While you were away 12"); }));

    Client alice(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(alice.click("Long history"));
    ASSERT_TRUE(alice.history_shown(room));
    auto& app = alice.app();
    ASSERT_TRUE(app.conversation.unread_marker);
    auto const marker = *app.conversation.unread_marker;
    ASSERT_TRUE(alice.run_until([&] { return marker_rect(alice).has_value(); }));

    // She reads upwards from the marker, which stays in view.
    alice.screen().move_pointer({ 590, 400 });
    for (int i = 0; i < 3; ++i) {
        alice.screen().scroll({ 0, 60 });
        alice.frame();
    }
    alice.run_for(800ms);
    ASSERT_FALSE(app.conversation.at_bottom);
    auto const [kept, before] = line_in_view(alice);
    ASSERT_TRUE(before) << "a message in the middle of the view";
    auto const marker_before = marker_rect(alice);
    ASSERT_TRUE(marker_before);

    // The session drops; the client comes back on its own and joins again.
    ASSERT_TRUE(service.drop_sessions(app.account.my_key).ok());
    ASSERT_TRUE(alice.run_until([&] { return app.account.connection_state != app::ConnectionState::Connected; }));
    ASSERT_TRUE(alice.run_until([&] {
        return app.account.connection_state == app::ConnectionState::Connected && app.account.joined_room == room
            && !app.account.history_merge_target;
    }, 20s));
    alice.run_for(800ms);

    auto after = alice.screen().rect_of(kept);
    ASSERT_TRUE(after) << kept << " went out of view";
    EXPECT_NEAR(after->min.y, before->min.y, 3.0f) << kept;
    ASSERT_TRUE(app.conversation.unread_marker);
    EXPECT_EQ(*app.conversation.unread_marker, marker);
    auto const marker_after = marker_rect(alice);
    ASSERT_TRUE(marker_after) << "the marker is still drawn";
    EXPECT_NEAR(marker_after->min.y, marker_before->min.y, 3.0f);
}

TEST_F(MessageRoads, AQuoteOfAnUnloadedMessageLoadsOlderPagesUntilItShows)
{
    // The quoted message lies 40 pages back.
    auto room = long_room(service, R"(,"reply_to":3000)");
    Client bob(service);
    ASSERT_TRUE(bob.sign_in_as("bob"));
    ASSERT_TRUE(bob.click("Long history"));
    ASSERT_TRUE(bob.history_shown(room));
    ASSERT_TRUE(bob.run_until([&] { return bob.screen().shows_containing("Line 3001 of the long history"); }));

    ASSERT_TRUE(bob.click("Line 3001 of the long history"));
    ASSERT_TRUE(bob.run_until([&] { return bob.app().conversation.highlight.has_value(); }, 30s));
    auto const& quoted = bob.app().account.room_messages;
    auto it = std::find_if(quoted.begin(), quoted.end(), [](auto const& m) { return m.text == "Line 3001 of the long history"; });
    ASSERT_NE(it, quoted.end());
    EXPECT_EQ(bob.app().conversation.highlight, it->id);
    EXPECT_FALSE(bob.app().conversation.pending_jump);
    bob.frame();
    EXPECT_TRUE(bob.shows("Line 3001 of the long history")) << "the message itself is in view";
}

}
}
