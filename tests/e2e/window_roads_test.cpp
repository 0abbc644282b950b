// Roads a new user takes in the first minutes: the keyboard inside a
// confirmation, signing out, entering the demo's password room, replying
// and editing from the keyboard, and a sender's name that opens the card.

#include "e2e/room_roads.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

class WindowRoads : public test_support::TestServiceFixture { };

[[nodiscard]] bool send(Client& c, std::string text)
{
    if (!c.click_id("composer-field"))
        return false;
    std::string sent = text;
    c.type(std::move(text));
    c.press(ui::Key::Enter);
    return c.run_until([&] { return find(c, sent) && !find(c, sent)->id.empty(); });
}

std::string status_text(Client& c)
{
    return c.app().status.text.value_or("");
}

// The layer of the widget that has the keyboard focus, if any.
std::optional<ui::LayerId> focus_layer(Client& c)
{
    auto& ctx = c.screen().ctx();
    if (ctx.focused_id().is_null())
        return std::nullopt;
    if (auto w = ctx.widget(ctx.focused_id()))
        return w->layer;
    return std::nullopt;
}

TEST_F(WindowRoads, TheKeyboardStaysInsideAConfirmationAndItsDeleteActsInItsRoom)
{
    Client alice(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(alice.enter_general());
    ASSERT_TRUE(send(alice, "A typo I regret"));
    ASSERT_TRUE(hover(alice, "A typo I regret"));
    ASSERT_TRUE(alice.click("Delete"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Delete this message?"); }));

    // Tab, Tab, Space: what the user reached before was the page beneath
    // (a room of the side list); now it is the dialog's own buttons.
    for (int i = 0; i < 2; ++i) {
        alice.press(ui::Key::Tab);
        auto layer = focus_layer(alice);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->order, ui::Order::Modal) << "Tab " << i + 1 << " left the dialog";
    }
    alice.press(ui::Key::Space);
    alice.run_for(300ms);
    EXPECT_EQ(alice.app().conversation.open_chat, app::ChatTarget::room(1));
    EXPECT_EQ(alice.app().account.joined_room, std::optional<std::int32_t>(1));

    // Space chose one of the dialog's buttons. Unless it was Delete, the
    // dialog is opened again (if it closed) and Tab goes on to Delete.
    bool deleted = alice.run_until([&] { return !find(alice, "A typo I regret"); }, 2s);
    if (!deleted) {
        if (!alice.app().account.pending_confirm) {
            ASSERT_TRUE(hover(alice, "A typo I regret"));
            ASSERT_TRUE(alice.click("Delete"));
            ASSERT_TRUE(alice.run_until([&] { return alice.shows("Delete this message?"); }));
        }
        for (int i = 0; i < 4; ++i) {
            auto button = alice.screen().widget_of("Delete");
            if (button && button->layer.order == ui::Order::Modal && alice.screen().ctx().focused_id() == button->id)
                break;
            alice.press(ui::Key::Tab);
        }
        alice.press(ui::Key::Space);
        ASSERT_TRUE(alice.run_until([&] { return !find(alice, "A typo I regret"); }));
    }
    EXPECT_FALSE(alice.app().account.pending_confirm);
    alice.run_for(300ms);
    EXPECT_NE(status_text(alice), "Message was not sent.");
    EXPECT_NE(status_text(alice), "Message was not deleted.");
    EXPECT_EQ(alice.app().conversation.open_chat, app::ChatTarget::room(1));
}

// Typing while a dialog is open goes nowhere beneath it: the composer that
// had the caret when the viewer came up (opened by no click) keeps its
// text, and Enter sends nothing.
TEST_F(WindowRoads, TypingUnderTheMediaViewerReachesNoField)
{
    Client alice(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(alice.enter_general());
    ASSERT_TRUE(alice.click_id("composer-field"));
    alice.type("draft");
    ASSERT_EQ(alice.app().conversation.composer_text, "draft");
    alice.app().account.media_viewer = records::FileRef { .id = 1, .filename = "p.png", .mime = "image/png" };
    alice.run_for(200ms);
    alice.type(" more");
    alice.press(ui::Key::Enter);
    alice.run_for(300ms);
    EXPECT_EQ(alice.app().conversation.composer_text, "draft");
    EXPECT_FALSE(find(alice, "draft more"));
    EXPECT_FALSE(find(alice, "draft"));
}

TEST_F(WindowRoads, SigningOutShowsTheSignInScreenWithoutAnotherInput)
{
    Client alice(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("General"); }));
    ASSERT_TRUE(alice.click_id("account-button"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Sign out"); }));
    // The click draws the frame it lands in; what follows are only the
    // frames the window asked for.
    ASSERT_TRUE(alice.click("Sign out"));
    EXPECT_FALSE(alice.app().account.token);
    EXPECT_TRUE(alice.shows("Sign in to your conversations"));
    EXPECT_FALSE(alice.shows("Sign out")) << "the account menu went with the page";
}

TEST_F(WindowRoads, TheDemoPasswordRoomIsEnteredWithItsPassword)
{
    Client alice(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Locked"); }));

    // A wrong password: the join's own refusal, and nothing after it.
    ASSERT_TRUE(alice.click("Locked"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Enter password for \u201CLocked\u201D:"); }));
    EXPECT_TRUE(alice.has_focus("room-password-field"));
    alice.type("sunrise");
    alice.press(ui::Key::Enter);
    ASSERT_TRUE(alice.run_until([&] { return !status_text(alice).empty(); }));
    alice.run_for(500ms);
    EXPECT_EQ(status_text(alice), "Could not join room: Wrong password.");
    EXPECT_EQ(alice.app().status.kind, app::StatusKind::Error);
    EXPECT_TRUE(alice.app().conversation.open_chat.is_none());
    EXPECT_FALSE(alice.app().account.joined_room);

    // The right one, typed into the same dialog opened again.
    ASSERT_TRUE(alice.click("Locked"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Enter password for “Locked”:"); }));
    alice.type("letmein");
    ASSERT_TRUE(alice.click("Join"));
    ASSERT_TRUE(alice.run_until([&] {
        return alice.app().account.joined_room == 4 && alice.app().conversation.open_chat == app::ChatTarget::room(4);
    }));
    alice.run_for(300ms);
    EXPECT_EQ(alice.app().conversation.open_chat, app::ChatTarget::room(4));
    EXPECT_EQ(alice.app().account.joined_room, std::optional<std::int32_t>(4));
}

TEST_F(WindowRoads, ReplyAndEditPutTheCaretInTheirField)
{
    Client alice(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(alice.enter_general());
    ASSERT_TRUE(send(alice, "Who brings the cake?"));

    ASSERT_TRUE(hover(alice, "Who brings the cake?"));
    ASSERT_TRUE(alice.click("Reply"));
    ASSERT_TRUE(alice.app().conversation.reply_to);
    EXPECT_TRUE(alice.has_focus("composer-field"));
    alice.type("I do");
    EXPECT_EQ(alice.app().conversation.composer_text, "I do");
    alice.press(ui::Key::Enter);
    ASSERT_TRUE(alice.run_until([&] { return find(alice, "I do") && find(alice, "I do")->reply_to; }));

    ASSERT_TRUE(hover(alice, "I do"));
    ASSERT_TRUE(alice.click("Edit"));
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().widget_of_test_id("msg-edit-field").has_value(); }));
    auto field = alice.screen().widget_of_test_id("msg-edit-field");
    ASSERT_TRUE(field);
    EXPECT_EQ(alice.screen().ctx().focused_id(), field->id);
    alice.type("!");
    ASSERT_TRUE(alice.app().conversation.editing);
    EXPECT_EQ(alice.app().conversation.editing->text, "I do!");
    alice.press(ui::Key::Enter);
    ASSERT_TRUE(alice.run_until([&] { return find(alice, "I do!") != nullptr; }));
}

TEST_F(WindowRoads, ASendersNameOpensTheProfileCard)
{
    Client alice(service);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(alice.enter_general());
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Bob Example"); }));
    ASSERT_TRUE(alice.click("Bob Example"));
    ASSERT_TRUE(alice.run_until([&] { return alice.app().account.profile_card.has_value(); }, 2s));
    EXPECT_EQ(alice.app().account.profile_card->key, "db-2");
    EXPECT_EQ(alice.app().account.profile_card->name, "Bob Example");
}

}
}
