/*
 * Checks "@" completion on two levels: tables of strings drive the two plain functions that find
 * and replace a fragment, and typed keys and clicks drive the composer panel itself. The panel
 * tests share a fixture with a room open, three users in it and the text field focused, since
 * typed text goes to the focused field. They read the outcome from the conversation state (box,
 * position of the "@", composer text) and from the messages sent. Frames have to be drawn between
 * input and check, because the panel reacts while it draws.
 */
#include "views/chat/composer.h"
#include "views/chat/mention_text.h"

#include "protocol/client_message.h"
#include "ui/core/text_edit/text_edit.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(MentionFragment, FollowsTheLastAtBeforeTheCursor)
{
    // cursor and at count characters, not bytes. An empty at means that no fragment is expected,
    // and query is then not compared.
    struct Case {
        std::string text;
        std::uint32_t cursor;
        std::optional<std::uint32_t> at;
        std::string query;
    };
    // Marks the length limit: 30 characters after the "@" still make a query, the 31st ends it.
    std::string const thirty(30, 'x');
    std::vector<Case> cases {
        { "@", 1, 0, "" },
        { "hi @bo", 6, 3, "bo" },
        { "hi @bo", 5, 3, "b" },
        { "hi @bo", 3, std::nullopt, "" },          // cursor before the "@"
        { "mail me at ann@bo", 17, 14, "bo" },      // no word boundary needed
        { "@bob smith", 10, std::nullopt, "" },     // a space closes it
        { "@bob\u00A0s", 7, std::nullopt, "" },     // so does any white space
        { "@" + thirty, 31, 0, thirty },
        { "@" + thirty + "x", 32, std::nullopt, "" },
        // Positions count characters: the emoji before is one.
        { "\xF0\x9F\x98\x80@\xC3\xA9", 3, 1, "\xC3\xA9" },
        { "@a @b", 5, 3, "b" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto fragment = chat::mention_fragment(c.text, c.cursor);
        // Has to stop the test on a mismatch: past this line a found fragment implies that c.at
        // holds a value, so *c.at may be read.
        ASSERT_EQ(fragment.has_value(), c.at.has_value());
        if (fragment) {
            EXPECT_EQ(fragment->at, *c.at);
            EXPECT_EQ(fragment->query, c.query);
        }
    }
}

// The range from at to cursor gives way to "@", the name and a space, so the new cursor is at + 1
// + name length + 1. For "hi @bo and more" that is 3 + 1 + 9 + 1 = 14. The space that followed the
// cursor is kept, which leaves two in a row.
TEST(MentionInsertion, ReplacesTheFragmentAndKeepsWhatFollowsTheCursor)
{
    struct Case {
        std::string text;
        std::uint32_t at, cursor;
        std::string name;
        std::string result;
        std::uint32_t new_cursor;
    };
    std::vector<Case> cases {
        { "@bo", 0, 3, "Bob", "@Bob ", 5 },
        { "hi @bo and more", 3, 6, "Bob Stone", "hi @Bob Stone  and more", 14 },
        { "hi @bo", 3, 4, "Bob", "hi @Bob bo", 8 },    // only up to the cursor
        { "\xF0\x9F\x98\x80@", 1, 2, "\xC3\x89va", "\xF0\x9F\x98\x80@\xC3\x89va ", 6 },
        { "@b", 0, 99, "Bob", "@Bob ", 5 },           // cursor clamped
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto out = chat::insert_mention(c.text, c.at, c.cursor, c.name);
        EXPECT_EQ(out.text, c.result);
        EXPECT_EQ(out.cursor, c.new_cursor);
    }
}

struct MentionBox : ::testing::Test {
    MentionBox()
    {
        views_test::signed_in(f.app());
        f.app().conversation.open_chat = app::ChatTarget::room(7);
        // Two names begin with "Bob" and one does not, so a query can narrow three rows to two.
        f.app().account.room_users = {
            { .id = "db-2", .name = "Bob Stone", .role = "" },
            { .id = "db-3", .name = "Anna", .role = "admin" },
            { .id = "db-4", .name = "Bobby", .role = "" },
        };
        f.show([](app::App& app, ui::Ui& ui) { chat::composer_panel(app, ui); });
        f.frames(3);
        // Gives the field the focus. EXPECT is used because ASSERT returns from the function,
        // which a constructor does not allow.
        EXPECT_TRUE(f.click_id(chat::composer_field_name));
    }

    // The position lives in the ui context under the field's id, not in the App. With no state
    // stored there, a default range stands in.
    std::uint32_t cursor()
    {
        return ui::TextEdit::cursor(f.ctx(), ui::Id::make(chat::composer_field_name)).value_or(ui::CursorRange {}).cursor;
    }

    views_test::ViewFixture f;
};

TEST_F(MentionBox, NarrowsWithTypingAndEnterInsertsTheFirstWithoutSending)
{
    f.type("hey @");
    ASSERT_TRUE(f.app().conversation.mention_box);
    EXPECT_EQ(f.app().conversation.mention_box->size(), 3u);
    f.type("BO");
    ASSERT_TRUE(f.app().conversation.mention_box);
    EXPECT_EQ(f.app().conversation.mention_box->size(), 2u) << "the match ignores case";
    EXPECT_TRUE(f.shows("Bob Stone"));
    EXPECT_TRUE(f.shows("Bobby"));
    // The "@" comes after the four characters of "hey ".
    EXPECT_EQ(f.app().conversation.mention_at, 4u);

    // While the box is open, Enter belongs to it: it picks the first row and no chat message goes
    // out.
    f.press(ui::Key::Enter);
    EXPECT_EQ(f.app().conversation.composer_text, "hey @Bob Stone ");
    EXPECT_EQ(cursor(), 15u);
    EXPECT_FALSE(f.app().conversation.mention_box);
    EXPECT_TRUE(f.net().messages<protocol::client::Chat>().empty());
    // The next Enter sends again.
    f.press(ui::Key::Enter);
    EXPECT_EQ(f.net().messages<protocol::client::Chat>().size(), 1u);
}

TEST_F(MentionBox, ClickOnARowPicksIt)
{
    f.type("@bo");
    ASSERT_TRUE(f.click("Bobby"));
    EXPECT_EQ(f.app().conversation.composer_text, "@Bobby ");
    // The click lands outside the text field, yet the user must be able to type on at once.
    EXPECT_TRUE(f.has_focus(chat::composer_field_name));
}

TEST_F(MentionBox, EscapeDismissesThatAtOnlyAndASpaceClosesTheBox)
{
    f.type("@an");
    ASSERT_TRUE(f.app().conversation.mention_box);
    f.press(ui::Key::Escape);
    EXPECT_FALSE(f.app().conversation.mention_box);
    EXPECT_EQ(f.app().conversation.composer_text, "@an");
    EXPECT_TRUE(f.has_focus(chat::composer_field_name));

    // The text is now "@ann", which still matches Anna, so only the remembered dismissal keeps the
    // box closed.
    f.type("n");
    EXPECT_FALSE(f.app().conversation.mention_box) << "the dismissed \"@\" stays quiet while typing on";
    f.type(" @b");
    ASSERT_TRUE(f.app().conversation.mention_box) << "a new \"@\" opens it again";
    f.type(" ");
    EXPECT_FALSE(f.app().conversation.mention_box) << "a space closes it";
}

TEST_F(MentionBox, NeverOpensInAPrivateConversation)
{
    f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
    // Lets the composer see the private conversation before typing. The room's users are still set
    // and two match "b", so it is the kind of conversation that keeps the box shut.
    f.frame();
    f.type("@b");
    EXPECT_FALSE(f.app().conversation.mention_box);
}

}
