// What one message row shows and how it answers the pointer: the sender
// line and times in rooms and private conversations, the reply quote, the
// task-list card, and the action bar on hover (wide) or on a tap (narrow).

#include "views/chat/message_view.h"
#include "views/chat/room_list_fixture.h"

#include "ui/testing/harness.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

TEST(MessageBody, InARoomOnlyAGroupsFirstMessageNamesItsSender)
{
    // Alice (own) 0, Bob 1 2, Alice 3, Bob 4 5: two groups of Bob.
    RoomList r(messages(0, 6));
    EXPECT_EQ(r.f.screen().count_shown("Bob"), 2);
    EXPECT_EQ(r.f.screen().count_shown("Alice"), 0) << "own messages show no name";
    // The time stands in every group's sender line, own ones included.
    EXPECT_EQ(r.f.screen().count_shown("10:00"), 4);
}

TEST(MessageBody, APrivateConversationShowsTheTimeUnderEveryMessageAndNoNames)
{
    ViewFixture f;
    signed_in(f.app());
    f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
    f.app().account.private_messages["db-2"] = messages(0, 6);
    f.app().conversation.scroll_to_bottom = true;
    f.show([](app::App& a, ui::Ui& ui) { chat::message_list(a, ui, chat::InRoom::No); });
    f.frames(3);
    EXPECT_EQ(f.screen().count_shown("10:00"), 6);
    EXPECT_EQ(f.screen().count_shown("Bob"), 0);
    EXPECT_TRUE(f.screen().shows("This is the beginning of your conversation."));
}

TEST(MessageBody, AQuoteClickJumpsToTheQuotedMessage)
{
    auto t = messages(0, 40);
    t.back().reply_to = records::ReplyRef { "m2", "Bob", "the first\nline and the second" };
    RoomList r(t);
    // Its lines are joined into one.
    ASSERT_TRUE(r.f.screen().shows_containing("the first line and the second"));
    EXPECT_FALSE(r.f.shows("message number 2"));
    ASSERT_TRUE(r.f.click("the first line and the second"));
    r.f.frames(2);
    EXPECT_TRUE(r.f.shows("message number 2"));
    EXPECT_EQ(r.app().conversation.highlight, std::optional<std::string>("m2"));
}

TEST(MessageBody, ADeletedMessageShowsOnlyItsPlaceholder)
{
    auto t = messages(0, 3);
    t[1].deleted = true;
    t[1].text.clear();
    t[1].reply_to = records::ReplyRef { "m0", "Alice", "quoted words" };
    t[1].files.push_back(records::FileRef {});
    RoomList r(t);
    EXPECT_TRUE(r.f.shows("Message deleted"));
    EXPECT_FALSE(r.shows("quoted words"));
    // Deleted messages get no action bar either.
    ASSERT_TRUE(r.f.screen().hover("Message deleted"));
    r.f.frames(2);
    EXPECT_FALSE(r.f.screen().widget_of("React"));
}

float width_of(ViewFixture& f, std::string_view text, float size, std::uint16_t weight)
{
    return ui::testkit::text_width(f.ctx(), text, size, weight);
}

TEST(MessageBody, TaskCardWidthFollowsTitleAndFirstItems)
{
    ViewFixture f;
    signed_in(f.app());
    records::TaskList list;
    list.id = 5;
    list.title = "Launch";
    for (auto const* text : { "a", "b", "c", "d", "e", "An item far past the first five, too long to count for the width" }) {
        records::TaskItem item;
        item.text = text;
        list.items.push_back(item);
    }
    f.app().account.tasks.lists.push_back(list);
    f.frame();
    auto& ctx = f.ctx();

    // A deleted list is at least as wide as its title + 93.
    float deleted = std::max(width_of(f, "Gone list", 14.5f, 700) + 65, width_of(f, "This task list was deleted.", 13, 400)) + 28;
    EXPECT_FLOAT_EQ(chat::task_card_width(f.app(), ctx, 9, "Gone list", 600), deleted);
    EXPECT_GE(deleted, width_of(f, "Gone list", 14.5f, 700) + 93);
    // A found list of short items is 200 + 28; the sixth item does not count.
    EXPECT_FLOAT_EQ(chat::task_card_width(f.app(), ctx, 5, "ignored", 600), 228);
    // Never past 380 nor the column.
    EXPECT_FLOAT_EQ(chat::task_card_width(f.app(), ctx, 9, std::string(200, 'W'), 600), 380);
    EXPECT_FLOAT_EQ(chat::task_card_width(f.app(), ctx, 5, "", 150), 150);
}

TEST(MessageBody, ATaskListMessageShowsItsCardInARoomAndItsTextElsewhere)
{
    auto t = messages(0, 3);
    t[2].task_list_id = 5;
    t[2].text = "Launch checklist";
    {
        RoomList r(t);
        records::TaskList list;
        list.id = 5;
        list.title = "Launch plan";
        r.app().account.tasks.lists.push_back(list);
        r.f.frames(2);
        EXPECT_TRUE(r.f.shows("Launch plan"));
        EXPECT_FALSE(r.f.shows("Launch checklist"));
    }
    ViewFixture f;
    signed_in(f.app());
    f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
    f.app().account.private_messages["db-2"] = t;
    f.show([](app::App& a, ui::Ui& ui) { chat::message_list(a, ui, chat::InRoom::No); });
    f.frames(3);
    EXPECT_TRUE(f.screen().shows_containing("Launch checklist"));
}

// The bubble that carries the text (the text itself stands inside it).
std::optional<ui::Rect> bubble_of(RoomList& r, std::string_view text)
{
    auto w = r.f.screen().widget_of(text);
    return w ? std::optional(w->rect) : std::nullopt;
}

TEST(MessageActionBar, ShowsOnHoverStaysOnTheWayToItAndFadesWhenLeft)
{
    RoomList r(messages(0, 12));
    r.wait(2);
    EXPECT_FALSE(r.f.screen().widget_of("Reply"));
    ASSERT_TRUE(r.f.screen().hover("message number 10"));
    r.f.frames(2);
    auto reply = r.f.screen().widget_of("Reply");
    ASSERT_TRUE(reply);
    auto bubble = bubble_of(r, "message number 10");
    ASSERT_TRUE(bubble);
    // Bob's bar stands right of his bubble.
    EXPECT_GE(reply->rect.min.x, bubble->max.x + 10);

    // Across the gap onto the bar: still there, and it takes the click.
    r.f.screen().move_pointer({ bubble->max.x + 5, bubble->center().y });
    r.f.frame();
    r.f.screen().move_pointer(reply->rect.center());
    r.f.frame();
    ASSERT_TRUE(r.f.click("Reply"));
    ASSERT_TRUE(r.app().conversation.reply_to);
    EXPECT_EQ(r.app().conversation.reply_to->id, "m10");

    // Away from both: it fades out within 0.12 s and takes no clicks
    // while it does.
    r.f.screen().move_pointer({ 3, 40 });
    r.f.frame();
    EXPECT_FALSE(r.f.screen().clickable("Reply"));
    r.f.screen().advance_time(0.2);
    r.f.frames(2);
    EXPECT_FALSE(r.f.screen().widget_of("Reply"));
}

TEST(MessageActionBar, StaysWhileTheReactionPopupOfItsMessageIsOpen)
{
    RoomList r(messages(0, 12));
    r.wait(2);
    ASSERT_TRUE(r.f.screen().hover("message number 10"));
    r.f.frames(2);
    ASSERT_TRUE(r.f.click("React"));
    EXPECT_EQ(r.app().conversation.reaction_picker_for, std::optional<std::string>("m10"));
    r.f.screen().move_pointer({ 3, 40 });
    r.f.screen().advance_time(0.5);
    r.f.frames(2);
    EXPECT_TRUE(r.f.screen().clickable("React"));
    // A second click on React closes the popup.
    ASSERT_TRUE(r.f.click("React"));
    EXPECT_FALSE(r.app().conversation.reaction_picker_for);
}

TEST(MessageActionBar, NarrowTapOpensAndClosesTheBarButALinkOnlyOpens)
{
    auto t = messages(0, 12);
    t[9].text = "https://example.org/page";
    RoomList r(t, false, { 560, 780 });
    r.app().narrow = true;
    r.wait(2);

    ASSERT_TRUE(r.f.click("message number 7"));
    EXPECT_EQ(r.app().conversation.selected_message, std::optional<std::string>("m7"));
    r.f.frame();
    auto reply = r.f.screen().widget_of("Reply");
    auto bubble = bubble_of(r, "message number 7");
    ASSERT_TRUE(reply && bubble);
    EXPECT_NEAR(reply->rect.min.y, bubble->max.y + 4 + 3, 0.5f) << "under the bubble";
    ASSERT_TRUE(r.f.click("message number 7"));
    EXPECT_FALSE(r.app().conversation.selected_message);
    r.f.frame();
    EXPECT_FALSE(r.f.screen().widget_of("Reply"));

    // The last message at the bottom of the view makes room for its bar
    // under it and brings that room into view: the bar covers no message.
    ASSERT_TRUE(r.f.click("message number 11"));
    r.f.frames(3);
    bubble = bubble_of(r, "message number 11");
    reply = r.f.screen().widget_of("Reply");
    ASSERT_TRUE(reply && bubble);
    EXPECT_NEAR(reply->rect.min.y, bubble->max.y + 4 + 3, 0.5f) << "under the bubble";
    EXPECT_LE(reply->rect.max.y, 780) << "in view";
    auto before = r.f.screen().rect_of("message number 10");
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->intersects(reply->rect.expand(3)));
    ASSERT_TRUE(r.f.click("message number 11"));
    // The room closes with the bar; the list settles before the next tap.
    r.f.frames(2);

    ASSERT_TRUE(r.f.click("https://example.org/page"));
    EXPECT_EQ(r.f.desktop().opened_urls, std::vector<std::string> { "https://example.org/page" });
    EXPECT_FALSE(r.app().conversation.selected_message);
}

}
}
