// What reaches the composer from the clipboard, and drafts the service
// would refuse: refused here with a reason, the draft kept.

#include "views/chat/composer.h"

#include "app/text.h"
#include "protocol/client_message.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

namespace {

// Signs in, opens room 7 and clicks the field at the end of setup, so keys, typed text and pastes
// reach the composer from a test's first line.
struct ComposerPaste : ::testing::Test {
    ComposerPaste()
    {
        views_test::signed_in(f.app());
        f.app().conversation.open_chat = app::ChatTarget::room(7);
        f.show([](app::App& app, ui::Ui& ui) { chat::composer_panel(app, ui); });
        f.frames(3);
        EXPECT_TRUE(f.click_id(chat::composer_field_name));
    }

    // Ctrl+V as the window reports it: the key, then the clipboard's text.
    void ctrl_v(std::string text)
    {
        // The key events and the pasted text are all queued before the single frame, so the panel
        // handles them in the same pass.
        f.screen().key(ui::Key::V, ui::Modifiers::ctrl_only());
        f.screen().key_up(ui::Key::V, ui::Modifiers::ctrl_only());
        f.screen().paste(std::move(text));
        f.frame();
    }

    std::string status()
    {
        // A queued status takes precedence over the one in place. With neither set the result is
        // an empty string, so a failed comparison prints text and no empty optional is read.
        if (f.app().queued_status)
            return f.app().queued_status->text;
        return f.app().status.text.value_or("");
    }

    views_test::ViewFixture f;
};

TEST_F(ComposerPaste, PlainTextAndTextOutsideTheBasicPlaneLandAtTheCursor)
{
    f.type("ab");
    // Moves the cursor between "a" and "b", so a paste that was merely appended would fail the
    // check.
    f.press(ui::Key::ArrowLeft);
    ctrl_v("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBF x");   // thumbs up, dark skin tone
    EXPECT_EQ(f.app().conversation.composer_text, "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBF xb");
    EXPECT_TRUE(f.app().conversation.attachments.empty());
    f.press(ui::Key::Enter);
    auto sent = f.net().messages<protocol::client::Chat>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBF xb");
}

TEST_F(ComposerPaste, APictureOnTheClipboardIsAttachedAndNoTextLands)
{
    // A 2 × 2 picture with four bytes per pixel needs exactly 16 bytes.
    f.gui().clipboard_picture = app::RgbaImage { 2, 2, std::vector<std::uint8_t>(16, 200) };
    f.type("look");
    // The clipboard offers text next to the picture; the picture wins and "[image]" must not join
    // the draft.
    ctrl_v("[image]");
    EXPECT_EQ(f.app().conversation.composer_text, "look");
    ASSERT_EQ(f.app().conversation.attachments.size(), 1u);
    auto const& source = f.app().conversation.attachments[0].source;
    EXPECT_TRUE(net::file_name_of(source).starts_with("pasted-"));
    f.frames(2);
    EXPECT_TRUE(f.screen().shows_containing("1 file(s) attached"));
}

TEST_F(ComposerPaste, APictureThatCannotBeReadIsSaidAndTheDraftKept)
{
    f.gui().clipboard_error = "The picture on the clipboard cannot be attached: the picture is too large to decode "
                              "(20000x20000).";
    f.type("draft");
    ctrl_v("");
    EXPECT_EQ(f.app().conversation.composer_text, "draft");
    EXPECT_TRUE(f.app().conversation.attachments.empty());
    // Only the part that holds the reason is compared, so the wording around it may change.
    EXPECT_NE(status().find("too large to decode (20000x20000)"), std::string::npos);
}

TEST_F(ComposerPaste, TextThatWouldPassTheLimitIsRefusedWhole)
{
    f.type("keep me");
    struct Case {
        char const* name;
        std::size_t bytes;
    };
    // The draft "keep me" has 7 characters, so pasting 4000 - 7 + 1 = 3994 more would make 4001,
    // one past the limit.
    for (auto c : { Case { "50 MB", 50u * 1024 * 1024 }, Case { "one character too many", 4000 - 7 + 1 } }) {
        SCOPED_TRACE(c.name);
        // Both cases expect the same message, so the status is emptied before each paste.
        f.app().status = {};
        ctrl_v(std::string(c.bytes, 'x'));
        EXPECT_EQ(f.app().conversation.composer_text, "keep me");
        EXPECT_EQ(status(), "The pasted text is too long; a message holds at most 4000 characters.");
    }
    // Up to the limit it is an ordinary paste.
    ctrl_v(std::string(4000 - 7, 'y'));
    // 7 characters kept plus 3993 pasted make exactly 4000, which is still accepted.
    EXPECT_EQ(app::scalar_count(f.app().conversation.composer_text), 4000u);
}

TEST_F(ComposerPaste, ADraftOverTheLimitIsRefusedAndKept)
{
    // 4001 characters, most of them outside the basic plane.
    std::string draft;
    // Odd steps add four bytes and even steps one, so the byte length is far above the 4001
    // characters that the status must name.
    for (int i = 0; i < 4001; ++i)
        draft += i % 2 ? "\xF0\x9F\x98\x80" : "a";
    // Set in the state directly, because a paste of this size would be refused before it became a
    // draft.
    f.app().conversation.composer_text = draft;
    f.frames(2);
    // Tries both ways of sending, the key and the button; the checks below hold for the two
    // together.
    f.press(ui::Key::Enter);
    ASSERT_TRUE(f.click("Send"));
    EXPECT_TRUE(f.net().messages<protocol::client::Chat>().empty());
    EXPECT_EQ(f.app().conversation.composer_text, draft);
    EXPECT_EQ(status(), "This message is too long (4001 characters); a message holds at most 4000.");

    // Outer white space does not count: the service gets the trimmed text.
    f.app().conversation.composer_text = "  " + std::string(4000, 'z') + "\n";
    // The raw draft has 2 + 4000 + 1 = 4003 characters and passes only because the limit applies
    // after trimming.
    f.frames(2);
    ASSERT_TRUE(f.click_id(chat::composer_field_name));
    f.press(ui::Key::Enter);
    ASSERT_EQ(f.net().messages<protocol::client::Chat>().size(), 1u);
}

}
