/*
 * Draws the edit field and its two buttons in a bare harness, without the app. Field and buttons
 * work on the fixture's own text and flags, so a test changes `text`, runs frames and sees the
 * buttons follow, or clicks and reads the flags back.
 */
#include "views/chat/edit_field.h"

#include "app/text.h"
#include "ui/testing/harness.h"
#include "ui/kit/fonts.h"

#include <gtest/gtest.h>

namespace {

struct EditField : ::testing::Test {
    EditField()
    {
        ui::theme::install_fonts(h.ctx());
        h.show([this](ui::Ui& ui) {
            chat::message_edit_field(text, ui::Id::make("edit-field"), ui).test_id("edit-field");
            chat::message_edit_buttons(cancel, save, text, ui);
        });
        h.frames(3);
    }

    ui::testkit::Harness h;
    // Not blank, so Save can be clicked without typing first.
    std::string text { "first" };
    bool cancel { false };
    bool save { false };
};

TEST_F(EditField, SaveIsOfferedOnlyForTextThatIsNotBlank)
{
    struct Case {
        std::string text;
        bool clickable;
    };
    // The no-break space U+00A0 counts as blank too, while " x " is accepted with its outer
    // spaces.
    std::vector<Case> cases { { "", false }, { "   ", false }, { " \n\t\u00A0", false }, { " x ", true } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        text = c.text;
        h.frames(2);
        EXPECT_EQ(h.clickable("Save"), c.clickable);
    }
}

TEST_F(EditField, ButtonsOnlySetTheirFlags)
{
    ASSERT_TRUE(h.click("Cancel"));
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(save);
    ASSERT_TRUE(h.click("Save"));
    EXPECT_TRUE(save);
    // Flags are never cleared here: the edit box resets them itself.
    h.frames(2);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(text, "first");
}

TEST_F(EditField, TheFieldStopsAtTheServiceLimit)
{
    // Leaves room for two characters. Six are typed, so the emoji, one character despite its four
    // bytes, and "b" fit, and "c" onwards is dropped.
    text = std::string(chat::edit_char_limit - 2, 'a');
    h.frames(2);
    ASSERT_TRUE(h.click_id("edit-field"));
    h.type("\U0001F600bcdef");
    EXPECT_EQ(app::scalar_count(text), chat::edit_char_limit);
    // Typed where the click put the cursor; what passes the limit is dropped.
    EXPECT_NE(text.find("\U0001F600b"), std::string::npos);
    EXPECT_EQ(text.find('c'), std::string::npos);
}

}
