/*
 * Checks the reaction chips under a message and the tooltip that names who reacted. The first
 * tests call the pure helpers for chip entries and tooltip geometry. The others draw reactions_row
 * for one message owned by the fixture: a test edits that message, runs frames, and then reads the
 * screen or the messages recorded by the fake net. A click only sends a toggle, so a test plays
 * the service's answer by replacing the reaction list itself.
 */
#include "views/chat/reactions.h"

#include "protocol/client_message.h"
#include "ui/kit/palette.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace {

using ui::Rect;
using ui::Vec2;

TEST(ReactionChips, EmptyReactionsDropOutAndEqualEmojiStaySeparate)
{
    std::vector<records::Reaction> reactions {
        { "\U0001F44D", { "db-1", "db-2" } },
        { "\U0001F525", {} },
        { "\U0001F44D", { "db-3" } },
        { "\U0001F389", { "db-2" } },
    };
    // The entry without users is skipped. The two equal emoji are not merged, so the first keeps
    // its two users and the third entry becomes chip 1.
    auto chips = chat::reaction_chip_entries(reactions);
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0].emoji, "\U0001F44D");
    EXPECT_EQ(chips[0].user_ids.size(), 2u);
    EXPECT_EQ(chips[1].emoji, "\U0001F44D");
    EXPECT_EQ(chips[2].emoji, "\U0001F389");
}

TEST(ReactionTip, OpensAboveOrBelowAndStaysInsideTheScreen)
{
    Rect screen = Rect::from_min_size({ 0, 0 }, { 800, 600 });
    Vec2 size { 100, 62.575f };
    struct Case {
        char const* name;
        Rect chip;
        Vec2 min;
    };
    // The tooltip is centred on the chip and 8 px away from it: 300 + 25 - 50 = 275. Near the left
    // that gives 2 + 25 - 50 = -23, which is moved to the margin of 6. Near the right it gives
    // 735, which is moved to 800 - 6 - 100 = 694. Below the chip the top is 40 + 24 + 8 = 72.
    std::vector<Case> cases {
        { "room above", Rect::from_min_size({ 300, 300 }, { 50, 24 }), { 275, 300 - 62.575f - 8 } },
        // 40 - 62.6 - 8 is above the screen's top + 6: below the chip.
        { "near the top", Rect::from_min_size({ 300, 40 }, { 50, 24 }), { 275, 72 } },
        { "near the left", Rect::from_min_size({ 2, 300 }, { 50, 24 }), { 6, 300 - 62.575f - 8 } },
        { "near the right", Rect::from_min_size({ 770, 300 }, { 30, 24 }), { 694, 300 - 62.575f - 8 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Rect tip = chat::reaction_tip_rect(c.chip, size, screen);
        EXPECT_NEAR(tip.left(), c.min.x, 0.01f);
        EXPECT_NEAR(tip.top(), c.min.y, 0.01f);
        EXPECT_FLOAT_EQ(tip.width(), size.x);
    }
    // Width clamped to [60, 220]; one line of 19.575 px per name.
    EXPECT_FLOAT_EQ(chat::reaction_tip_size(10, 1).x, 60);
    // The width is the name's width plus 24, here 100 + 24. A name of 10 would give 34 and is
    // raised to 60; one of 500 would give 524 and is cut to 220.
    EXPECT_FLOAT_EQ(chat::reaction_tip_size(100, 1).x, 124);
    EXPECT_FLOAT_EQ(chat::reaction_tip_size(500, 1).x, 220);
    // The height is 43 plus the lines, so ten names add 195.75. One name gives 62.575, the height
    // used in the cases above.
    EXPECT_FLOAT_EQ(chat::reaction_tip_size(100, 10).y, 43 + 195.75f);
}

struct ReactionsRow : ::testing::Test {
    ReactionsRow()
    {
        views_test::signed_in(f.app());
        f.app().conversation.open_chat = app::ChatTarget::room(7);
        // The signed-in user, db-1, is not listed here, so the tooltip has to find that name
        // elsewhere.
        f.app().account.room_users = {
            { .id = "db-2", .name = "Bob", .role = "" },
            { .id = "db-3", .name = "Carol with a name far too long for any reaction tooltip to hold", .role = "" },
        };
        message.id = "m-1";
        message.sender_id = "db-2";
        // The callback reads the message anew in each frame, so a test can change it between
        // frames. The cursor's movement gives the height the row took, spacing included.
        f.show([this](app::App& app, ui::Ui& ui) {
            float before = ui.cursor().y;
            chat::reactions_row(app, ui, message);
            row_height = ui.cursor().y - before;
        });
    }

    std::vector<protocol::client::Reaction> sent() { return f.net().messages<protocol::client::Reaction>(); }

    views_test::ViewFixture f;
    app::TimelineMessage message;
    // Negative until the row is drawn, so a test that expects 0 also proves that the callback ran.
    float row_height { -1 };
};

TEST_F(ReactionsRow, NoReactionWithAUserShowsNoRowAndNoSpace)
{
    // A reaction whose last user has left stays in the list with no users. Two of them must not
    // leave an empty gap under the message.
    message.reactions = { { "\U0001F44D", {} }, { "\U0001F525", {} } };
    f.frames(2);
    EXPECT_EQ(row_height, 0.0f);
    EXPECT_FALSE(f.screen().widget_of_test_id("reaction-m-1-0"));
}

TEST_F(ReactionsRow, OwnReactionIsHighlightedAndEveryClickOnlyAsksTheService)
{
    message.reactions = { { "\U0001F44D", { "db-2", "db-1" } }, { "\U0001F525", { "db-2", "db-3", "db-4" } } };
    f.frames(3);
    auto const& p = ui::theme::active_palette();
    // The count's colour tells the two apart: the first list contains db-1, the second does not.
    EXPECT_EQ(f.colour_of("2"), p.text);
    EXPECT_EQ(f.colour_of("3"), p.text_secondary);
    EXPECT_GT(row_height, 24.0f);

    // Taking one's own reaction back and joining another's send the same
    // toggle; the chips wait for the service's update.
    ASSERT_TRUE(f.click_id("reaction-m-1-0"));
    ASSERT_TRUE(f.click_id("reaction-m-1-1"));
    auto toggles = sent();
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(toggles[0].message_id, "m-1");
    EXPECT_EQ(toggles[0].emoji, "\U0001F44D");
    EXPECT_EQ(toggles[1].emoji, "\U0001F525");
    EXPECT_TRUE(f.shows("2"));
    EXPECT_TRUE(f.shows("3"));

    // The service's answer replaces the list: the own chip is gone.
    message.reactions = { { "\U0001F525", { "db-2", "db-3", "db-4", "db-1" } } };
    f.frames(2);
    // With db-1 added the count is 4 and takes the own colour. One reaction is left, so it moves
    // to index 0 and index 1 no longer exists.
    EXPECT_EQ(f.colour_of("4"), p.text);
    EXPECT_FALSE(f.screen().widget_of_test_id("reaction-m-1-1"));
}

TEST_F(ReactionsRow, InAPrivateConversationTheToggleGoesToThePeer)
{
    // The open chat decides which message a click sends: a private one addressed to the peer here,
    // the room's Reaction otherwise.
    f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
    message.reactions = { { "\U0001F44D", { "db-2" } } };
    f.frames(3);
    ASSERT_TRUE(f.click_id("reaction-m-1-0"));
    auto toggles = f.net().messages<protocol::client::PrivateReaction>();
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(toggles[0].to, "db-2");
    EXPECT_EQ(toggles[0].emoji, "\U0001F44D");
    EXPECT_TRUE(sent().empty());
}

TEST_F(ReactionsRow, HoverListsWhoReactedWithLongNamesElided)
{
    message.reactions = { { "\U0001F44D", { "db-1", "db-2", "db-3" } } };
    f.frames(3);
    auto chip = f.screen().rect_of_test_id("reaction-m-1-0");
    ASSERT_TRUE(chip);
    f.screen().move_pointer(chip->center());
    f.frames(2);
    EXPECT_TRUE(f.shows("Alice"));
    EXPECT_TRUE(f.shows("Bob"));
    EXPECT_TRUE(f.screen().shows_containing("Carol with"));
    // The full name must be missing and a text with the same start must end in an ellipsis.
    // Together they show that the name was shortened, not dropped or merely clipped.
    EXPECT_FALSE(f.shows("Carol with a name far too long for any reaction tooltip to hold"));
    bool elided = false;
    for (auto const& t : f.screen().texts())
        elided |= t.text.starts_with("Carol") && t.text.ends_with("\u2026");
    EXPECT_TRUE(elided);
}

}

namespace {

TEST_F(ReactionsRow, UnderAnOwnMessageTheChipsEndAtTheRightEdge)
{
    message.reactions = { { "\U0001F44D", { "db-2" } }, { "\U0001F389", { "db-3", "db-2" } } };
    f.frames(2);
    auto first = f.screen().widget_of_test_id("reaction-m-1-0");
    ASSERT_TRUE(first);
    EXPECT_LT(first->rect.left(), 100.0f) << "others' messages start at the left";

    message.mine = true;
    f.frames(2);
    auto own_first = f.screen().widget_of_test_id("reaction-m-1-0");
    auto own_last = f.screen().widget_of_test_id("reaction-m-1-1");
    ASSERT_TRUE(own_first && own_last);
    // Only the last chip is measured against the edge; the next check makes sure the row was
    // shifted as a whole and not laid out in reverse.
    EXPECT_NEAR(own_last->rect.right(), f.screen().ctx().screen_rect().right(), 10.0f);
    EXPECT_LT(own_first->rect.right(), own_last->rect.left()) << "the order is kept";
}

}
