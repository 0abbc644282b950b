/*
 * Drives the composer panel with simulated keys and clicks and checks both ends: the draft held in
 * the app's conversation state and the commands recorded on the fixture's network side. Tests put
 * text into that state or type it, run frames so the panel is drawn from it, then read what was
 * sent, what remains and what is on screen. Frames matter here: a state change made by a test
 * shows only once another frame has run, and a change of the panel's height takes several.
 */
#include "views/chat/composer.h"

#include "protocol/client_message.h"
#include "ui/core/text_edit/text_edit.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using views_test::ViewFixture;

// Built from the same name that click_id takes, so the cursor is set on the very field that was
// clicked.
ui::Id field_id() { return ui::Id::make(chat::composer_field_name); }

// A signed-in App with room 7 open and the composer drawn at the bottom.
struct ComposerFixture : ::testing::Test {
    ComposerFixture()
    {
        views_test::signed_in(f.app());
        f.app().conversation.open_chat = app::ChatTarget::room(7);
        // The panel reads the app's state anew in each frame, so tests may change that state after
        // the fixture is built.
        f.show([](app::App& app, ui::Ui& ui) { chat::composer_panel(app, ui); });
        settle();
    }

    // The panel takes its content's height from the frame before.
    void settle() { f.frames(3); }

    // Focuses the field with `text` in it and the cursor at `cursor`.
    void write(std::string text, std::uint32_t cursor)
    {
        // The order matters: the text must be drawn before the click, and the cursor is set after
        // it because a click places the cursor itself. The last frame lets the field take up the
        // new position.
        f.app().conversation.composer_text = std::move(text);
        settle();
        EXPECT_TRUE(f.click_id(chat::composer_field_name));
        ui::TextEdit::set_cursor(f.ctx(), field_id(), ui::CursorRange::at(cursor));
        f.frame();
    }

    // Lists the messages of the chat commands recorded so far, in order; other commands, such as
    // typing notices, are left out.
    std::vector<std::string> sent_texts() const
    {
        std::vector<std::string> out;
        for (auto const& chat : f.net().messages<protocol::client::Chat>())
            out.push_back(chat.message);
        return out;
    }

    // Mutable so that the const sent_texts can use the fixture's accessors.
    mutable ViewFixture f;
};

TEST_F(ComposerFixture, EnterSendsAsTypedAndShiftEnterBreaksTheLineAtTheCursor)
{
    // An empty `sent` means that nothing may go out; `left` is the draft expected afterwards,
    // which is empty after a send and untouched after a refused one.
    struct Case {
        char const* name;
        std::string text;
        std::uint32_t cursor;
        ui::Modifiers modifiers;
        std::vector<std::string> sent;
        std::string left;
    };
    auto const shift = ui::Modifiers::shift_only();
    // Cursor positions count characters: 8 in "one\ntwo\n" is the very end, after the second
    // break, and 2 in "hello" makes shift+Enter give "he\nllo".
    std::vector<Case> cases {
        { "enter at the end", "hello", 5, {}, { "hello" }, "" },
        { "enter at the start", "hello", 0, {}, { "hello" }, "" },
        // The field never sees Enter, so the text is not split at the cursor.
        { "enter in the middle", "ab\ncd", 1, {}, { "ab\ncd" }, "" },
        // A break typed earlier is the user's; only the edges are trimmed.
        { "enter after a typed break", "one\ntwo\n", 8, {}, { "one\ntwo" }, "" },
        { "shift+enter at the end", "hello", 5, shift, {}, "hello\n" },
        { "shift+enter at the start", "hello", 0, shift, {}, "\nhello" },
        { "shift+enter in the middle", "hello", 2, shift, {}, "he\nllo" },
        { "enter with a blank text sends nothing", "  \n ", 2, {}, {}, "  \n " },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so commands of the case before would otherwise count as
        // sent by this one.
        f.net().commands.clear();
        write(c.text, c.cursor);
        f.press(ui::Key::Enter, c.modifiers);
        EXPECT_EQ(sent_texts(), c.sent);
        EXPECT_EQ(f.app().conversation.composer_text, c.left);
        // Sending or not, the keyboard stays in the field.
        EXPECT_TRUE(f.has_focus(chat::composer_field_name));
    }
}

TEST_F(ComposerFixture, TwoEntersInOneFrameSendOnce)
{
    write("once", 4);
    // Both presses are queued before one frame runs. The second must not send the same draft
    // again, though no new frame has been drawn in between.
    f.screen().key(ui::Key::Enter);
    f.screen().key_up(ui::Key::Enter);
    f.screen().key(ui::Key::Enter);
    f.screen().key_up(ui::Key::Enter);
    f.frame();
    EXPECT_EQ(sent_texts(), std::vector<std::string> { "once" });
    EXPECT_EQ(f.app().conversation.composer_text, "");
}

TEST_F(ComposerFixture, TextOutsideTheBasicPlaneSurvivesTypingBreaksCursorMovesAndSending)
{
    ASSERT_TRUE(f.click_id(chat::composer_field_name));
    // The hand and its skin tone are two code points of four bytes each, though they are seen as
    // one sign.
    f.type("hi \xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD");  // waving hand with a skin tone
    f.press(ui::Key::Enter, ui::Modifiers::shift_only());
    f.type("\xF0\x9D\x84\x9E");                     // musical symbol G clef
    // Two characters back lands between the tone and the break.
    f.press(ui::Key::ArrowLeft);
    // The text is now "hi ", hand, tone, break, clef: 7 characters. Two steps left go from 7 to 5,
    // so each press must move by a whole code point and not by a byte.
    f.press(ui::Key::ArrowLeft);
    f.type("\xF0\x9F\x98\x80");                     // grinning face
    EXPECT_EQ(f.app().conversation.composer_text, "hi \xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD\xF0\x9F\x98\x80\n\xF0\x9D\x84\x9E");
    f.press(ui::Key::Enter);
    EXPECT_EQ(sent_texts(),
        std::vector<std::string> { "hi \xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD\xF0\x9F\x98\x80\n\xF0\x9D\x84\x9E" });
}

TEST_F(ComposerFixture, TypingNoticesGoOutOnChangeAtMostEveryThreeSeconds)
{
    ASSERT_TRUE(f.click_id(chat::composer_field_name));
    f.type(" ");
    EXPECT_TRUE(f.net().messages<protocol::client::Typing>().empty()) << "blank text announces nothing";
    f.type("a");
    f.type("b");
    // "a" sends the notice; "b" follows within the three seconds and is held back, so the count
    // stays at one.
    EXPECT_EQ(f.net().messages<protocol::client::Typing>().size(), 1u);
    // Frames without a change send nothing, however long they take.
    f.fakes.clock->advance(std::chrono::seconds(5));
    f.frames(3);
    EXPECT_EQ(f.net().messages<protocol::client::Typing>().size(), 1u);
    // Five seconds have passed since the first notice, more than the three required, so this
    // change is announced at once.
    f.type("c");
    EXPECT_EQ(f.net().messages<protocol::client::Typing>().size(), 2u);
}

TEST_F(ComposerFixture, SendButtonSendsOnlyWhatIsSendable)
{
    f.app().conversation.composer_text = "   ";
    f.frame();
    // The click itself succeeds even with a blank draft, so the empty command list shows that the
    // draft was checked, not that the button was missing.
    ASSERT_TRUE(f.click("Send"));
    EXPECT_TRUE(f.net().commands.empty()) << "a blank draft is not sent by the button";
    f.app().conversation.composer_text = " hi ";
    f.frame();
    ASSERT_TRUE(f.click("Send"));
    // The button trims as Enter does: " hi " goes out as "hi".
    EXPECT_EQ(sent_texts(), std::vector<std::string> { "hi" });
}

TEST_F(ComposerFixture, HintNamesTheKindOfConversation)
{
    // The fixture opens a room, so the hint for rooms is there before anything is changed.
    EXPECT_TRUE(f.shows("Type a message\u2026"));
    f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
    f.frame();
    EXPECT_TRUE(f.shows("Private message\u2026"));
}

TEST_F(ComposerFixture, ReplyBarShowsTheTargetOnOneLineAndCancelClearsIt)
{
    f.app().conversation.reply_to = app::ReplyDraft { "m-1", "Bob", "first line\nsecond line" };
    // The reply bar makes the panel taller, which takes more than one frame to settle.
    settle();
    EXPECT_TRUE(f.shows("Replying to Bob"));
    // The line break in the quoted text is shown as a space, which keeps the bar one line high.
    EXPECT_TRUE(f.shows("first line second line"));
    ASSERT_TRUE(f.click("Cancel"));
    EXPECT_FALSE(f.app().conversation.reply_to);
    settle();
    EXPECT_FALSE(f.shows("Replying to Bob"));
}

TEST_F(ComposerFixture, SendingClearsTheReplyTarget)
{
    f.app().conversation.reply_to = app::ReplyDraft { "m-1", "Bob", "hey" };
    settle();
    write("sure", 4);
    f.press(ui::Key::Enter);
    auto chats = f.net().messages<protocol::client::Chat>();
    ASSERT_EQ(chats.size(), 1u);
    // The message carries the id of the quoted message, not its text; the target is then dropped
    // so that the next message is no reply.
    EXPECT_EQ(chats[0].reply_to, "m-1");
    EXPECT_FALSE(f.app().conversation.reply_to);
}

TEST_F(ComposerFixture, WhileFilesUploadTheRowShowsTheSendingStateOnly)
{
    auto const here = f.app().conversation.open_chat;
    // Two batches for the same conversation are added up: 2 + 1 gives "Sending 3 files".
    f.app().account.pending_uploads = { { here, 2 }, { here, 1 } };
    f.frame();
    EXPECT_TRUE(f.shows("Sending 3 files\u2026"));
    // The lookup is for a whole text: "Sending 3 files…" begins with "Send" and still must not
    // count as the button.
    EXPECT_FALSE(f.shows("Send"));
    EXPECT_FALSE(f.shows("Type a message\u2026")) << "no field while files upload";
    f.app().account.pending_uploads = { { here, 1 } };
    f.frame();
    // A single file is announced without a number.
    EXPECT_TRUE(f.shows("Sending\u2026"));

    // Files on their way to another conversation leave this one free.
    f.app().account.pending_uploads = { { app::ChatTarget::private_chat("db-9"), 2 } };
    f.frame();
    EXPECT_FALSE(f.shows("Sending 2 files\u2026"));
    EXPECT_TRUE(f.shows("Send"));
}

TEST_F(ComposerFixture, TypingPillNamesWhoIsTyping)
{
    // Lies five seconds ahead of the fake clock, so the entries are still current when the frames
    // below are drawn.
    auto until = f.fakes.clock->now() + std::chrono::seconds(5);
    struct Case {
        std::vector<app::Typer> typers;
        char const* line;
    };
    // One and two people are named; from three on the line names nobody.
    std::vector<Case> cases {
        { { { "db-2", "Bob", until } }, "Bob is typing" },
        { { { "db-2", "Bob", until }, { "db-3", "Cy", until } }, "Bob and Cy are typing" },
        { { { "db-2", "Bob", until }, { "db-3", "Cy", until }, { "db-4", "Di", until } }, "Several people are typing" },
    };
    for (auto const& c : cases) {
        f.app().account.room_typing = c.typers;
        f.frame();
        EXPECT_TRUE(f.shows(c.line)) << c.line;
    }
    f.app().account.room_typing.clear();
    f.frame();
    EXPECT_FALSE(f.screen().shows_containing("typing"));
}

}

namespace {

// A long excerpt is elided in the bar; it never widens the panel past the
// window, so the bar's Cancel and the round Send stay on screen.
TEST(ReplyBarNarrow, ALongExcerptKeepsCancelAndSendOnScreen)
{
    // The window is 560 wide, which the long excerpt would exceed if it were not elided.
    views_test::ViewFixture f({ 560, 780 });
    views_test::signed_in(f.app());
    f.app().narrow = true;
    f.app().conversation.open_chat = app::ChatTarget::room(7);
    f.app().conversation.reply_to = app::ReplyDraft { "m-1", "Bob",
        "Could you look at the draft before Friday? The second half still needs numbers and a summary." };
    f.show([](app::App& app, ui::Ui& ui) { chat::composer_panel(app, ui); });
    f.frames(4);
    // Widget rectangles are clipped to the window: one pushed past its
    // edge comes out narrower than it is.
    std::vector<std::pair<char const*, float>> buttons { { "Cancel", 28 }, { "Send", 44 } };
    for (auto [label, width] : buttons) {
        auto widget = f.screen().widget_of(label);
        ASSERT_TRUE(widget) << label;
        // Full width proves that nothing was clipped, and the check of the right edge below keeps
        // at least 6 free beside the button.
        EXPECT_FLOAT_EQ(widget->rect.width(), width) << label;
        EXPECT_LE(widget->rect.right(), 560.0f - 6) << label;
    }
}

}
