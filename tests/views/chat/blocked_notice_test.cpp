/*
 * Checks the panel that stands where the composer would be when a peer may not be messaged: which
 * lines and button it shows for a guest, a stranger and peers with contact requests, and what the
 * button sends. Each test signs an app in, opens a private chat, draws just the panel for a few
 * frames, then reads the screen or the recorded requests.
 */
#include "views/chat/composer.h"

#include "net/rest/contacts.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr char first_line[] = "You can message people in your contacts, or who share a private room with you.";
constexpr char waiting_line[] = "Contact request sent \u2014 waiting for them to accept.";

// A row belongs to the peer whose key is db- followed by user_id, so 2 matches db-2 and 3 is
// someone else.
records::ContactRow contact(std::int32_t user_id, std::string status, std::string direction)
{
    records::ContactRow row;
    row.user_id = user_id;
    row.name = "Bob";
    row.status = std::move(status);
    row.direction = std::move(direction);
    return row;
}

TEST(MessagingBlockedNotice, WhatShowsForThePeer)
{
    struct Case {
        char const* name;
        std::string peer;
        std::vector<records::ContactRow> contacts;
        bool waiting;
        bool button;
    };
    std::vector<Case> cases {
        { "a guest has no account to ask", "guest-5", {}, false, false },
        { "a stranger can be asked", "db-2", {}, false, true },
        { "a sent request waits", "db-2", { contact(2, "pending", "outgoing") }, true, false },
        // Their request to us, or another row of theirs: nothing more to offer.
        { "an incoming request", "db-2", { contact(2, "pending", "incoming") }, false, false },
        { "one of two rows is the sent request", "db-2",
            { contact(2, "declined", "outgoing"), contact(2, "pending", "outgoing") }, true, false },
        { "someone else's request", "db-2", { contact(3, "pending", "outgoing") }, false, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case, so no contacts or text carry over from the one before.
        views_test::ViewFixture f;
        views_test::signed_in(f.app());
        f.app().conversation.open_chat = app::ChatTarget::private_chat(c.peer);
        f.app().account.contacts = c.contacts;
        f.show([&](app::App& app, ui::Ui& ui) { chat::messaging_blocked_panel(app, ui, c.peer); });
        f.frames(3);
        EXPECT_TRUE(f.shows(first_line));
        EXPECT_EQ(f.shows(waiting_line), c.waiting);
        EXPECT_EQ(f.shows("Add as contact"), c.button);
        EXPECT_FALSE(f.screen().widget_of_test_id(chat::composer_field_name));
    }
}

TEST(MessagingBlockedNotice, AddAsContactAsksForThePeerByAccountId)
{
    views_test::ViewFixture f;
    views_test::signed_in(f.app());
    f.app().conversation.open_chat = app::ChatTarget::private_chat("db-12");
    records::ConversationSummary conversation;
    conversation.peer_id = "db-12";
    conversation.peer_name = "Bob Stone";
    // The panel is given just the key, so the name expected in the request has to come from this
    // row.
    f.app().account.conversations = { conversation };
    f.show([](app::App& app, ui::Ui& ui) { chat::messaging_blocked_panel(app, ui, "db-12"); });
    f.frames(3);
    ASSERT_TRUE(f.click("Add as contact"));
    auto asked = f.net().requests<net::rest::RequestContactById>();
    ASSERT_EQ(asked.size(), 1u);
    // The request takes the number out of the key: db-12 gives 12.
    EXPECT_EQ(asked[0].user_id, 12);
    EXPECT_EQ(asked[0].name, "Bob Stone");
}

}
