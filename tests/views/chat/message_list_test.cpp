// The message list over an open room: following the newest message, reading
// further up, older pages put in front, jumps, the pill and editing in place.

#include "views/chat/room_list_fixture.h"

#include "protocol/client_message.h"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace views_test {
namespace {

TEST(MessageList, FollowsTheNewestMessageUntilTheUserScrollsUp)
{
    // The upper bound of messages() is exclusive: this makes numbers 0 to 199, with ids "m0" to
    // "m199".
    RoomList r(messages(0, 200));
    EXPECT_TRUE(r.shows("message number 199"));
    EXPECT_FALSE(r.shows("message number 0"));

    // A message arriving at the bottom stays in view.
    r.app().account.room_messages.push_back(message(200));
    // The test does by hand what an arrival does: it appends the message, then has the App count
    // it.
    r.app().count_new_below(false);
    r.f.frames(2);
    EXPECT_TRUE(r.shows("message number 200"));

    // One wheel movement ends the forced period at once.
    r.wheel(300, 3);
    // Both flags have to fall. If the list still stuck to its end, the next frame would pull the
    // reader down again.
    EXPECT_FALSE(r.app().conversation.stick_to_bottom);
    EXPECT_FALSE(r.app().conversation.at_bottom);
    EXPECT_FALSE(r.shows("message number 200"));
}

TEST(MessageList, ThePillCountsArrivalsWhileReadingAndTakesTheViewDown)
{
    RoomList r(messages(0, 200));
    r.wait(2);
    r.wheel(400, 3);
    // Arrivals are counted for the pill only while the reader is away from the end, so the rest
    // means nothing unless this holds.
    ASSERT_FALSE(r.app().conversation.at_bottom);

    r.app().account.room_messages.push_back(message(200));
    r.app().count_new_below(false);
    r.f.frame();
    EXPECT_TRUE(r.f.shows("New message"));
    r.app().account.room_messages.push_back(message(201));
    r.app().count_new_below(false);
    r.f.frame();
    // A single arrival is worded without a number; from two on the pill shows the count.
    EXPECT_TRUE(r.f.shows("2 new messages"));
    // The arrivals were counted but did not move the view.
    EXPECT_FALSE(r.shows("message number 201"));

    ASSERT_TRUE(r.f.click("2 new messages"));
    r.f.frames(2);
    EXPECT_TRUE(r.shows("message number 201"));
    EXPECT_FALSE(r.f.shows("2 new messages"));
    // Reaching the end resets the count, otherwise the next arrival would be announced as the
    // third.
    EXPECT_EQ(r.app().conversation.new_below.count, 0u);
}

TEST(MessageList, ThePillOfAnotherConversationIsNotShown)
{
    RoomList r(messages(0, 200));
    r.wait(2);
    r.wheel(400, 3);
    // The count is stored together with its conversation. This one belongs to room 8 while room 7
    // is open, and the view is scrolled up so that only this mismatch can hide the pill.
    r.app().conversation.new_below = app::NewBelow { app::ChatTarget::room(8), 3 };
    r.f.frame();
    EXPECT_FALSE(r.f.shows("3 new messages"));
}

TEST(MessageList, AnOlderPageInFrontKeepsTheReadMessagesInPlace)
{
    RoomList r(messages(100, 140), true);
    r.wait(2);
    // Near the top the list asks for the page before its oldest message.
    r.wheel(4000, 4);
    auto asked = r.f.net().requests<net::rest::LoadOlderRoomHistory>();
    ASSERT_EQ(asked.size(), 1u);
    // The oldest loaded id marks where the wanted page ends.
    EXPECT_EQ(asked[0].before, std::optional<std::string>("m100"));
    EXPECT_TRUE(r.f.shows("Loading earlier messages\xE2\x80\xA6"));

    // Taken before the page goes in, as the reference for the comparison below.
    auto before = r.f.screen().rect_of("message number 103");
    ASSERT_TRUE(before);
    auto page = messages(50, 100);
    // Numbers 50 to 99 join the loaded 100 to 139 without gap or overlap. Message 103 moves from
    // index 3 to index 53, so the list must hold its place by message or by height, not by index.
    r.app().account.room_messages.insert(r.app().account.room_messages.begin(), page.begin(), page.end());
    // Marks the request as answered, which the test has to do because it inserts the page itself.
    r.app().account.room_history_loading = false;
    r.f.frames(2);
    auto after = r.f.screen().rect_of("message number 103");
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->min.y, before->min.y, 0.5f);
}

TEST(MessageList, AShortConversationStandsAtTheBottomAndAsksForOlderHistory)
{
    RoomList r(messages(0, 2), true);
    r.wait(2);
    auto last = r.f.screen().rect_of("message number 1");
    ASSERT_TRUE(last);
    // Two messages do not fill the view, so rows laid out from the top would stand far above this.
    EXPECT_GT(last->min.y, 600.0f);
    // There is nothing to scroll here, so the request has to go out without any wheel movement.
    EXPECT_EQ(r.f.net().requests<net::rest::LoadOlderRoomHistory>().size(), 1u);
}

TEST(MessageList, EmptyRoomAndBeginningOfHistory)
{
    {
        RoomList r({});
        EXPECT_TRUE(r.f.shows("Welcome to Room 7"));
    }
    {
        // Three messages fit into the view together with the line above them, so it shows without
        // scrolling.
        RoomList r(messages(0, 3));
        EXPECT_TRUE(r.f.shows("This is the very beginning of Room 7."));
    }
}

TEST(MessageList, AJumpBringsTheMessageIntoViewAndHighlightsIt)
{
    RoomList r(messages(0, 300));
    // This only records the wish. The list carries it out while drawing, so frames have to follow
    // before anything can be checked.
    r.app().jump_to_message("m5");
    r.f.frames(2);
    EXPECT_TRUE(r.shows("message number 5"));
    // The jump must be used up once it is done, or it would pull the view back on later frames.
    // The highlight outlives it.
    EXPECT_FALSE(r.app().conversation.pending_jump);
    EXPECT_EQ(r.app().conversation.highlight, std::optional<std::string>("m5"));
}

TEST(MessageList, AJumpInAConversationShorterThanTheViewFindsTheMessage)
{
    RoomList r(messages(0, 3));
    r.app().jump_to_message("m0");
    r.f.frames(2);
    EXPECT_FALSE(r.app().conversation.pending_jump);
    EXPECT_EQ(r.app().conversation.highlight, std::optional<std::string>("m0"));
    // A queued status would mean that the list gave up, although the message was there and merely
    // needed no scrolling.
    EXPECT_FALSE(r.app().queued_status);
}

TEST(MessageList, AJumpToAnUnloadedMessageLoadsOlderPagesThenGivesUp)
{
    RoomList r(messages(100, 140), true);
    // Only m100 to m139 are loaded, so the target can be found only in an older page.
    r.app().jump_to_message("m3");
    r.f.frame();
    EXPECT_EQ(r.f.net().requests<net::rest::LoadOlderRoomHistory>().size(), 1u);
    // The jump stays pending while its page is on the way and counts the pages it has asked for.
    EXPECT_EQ(r.app().conversation.pending_jump->attempts, 1u);

    // The page came and the history ends there: the message is not in it.
    r.app().account.room_history_loading = false;
    // Both flags change before the next frame: the list is free to look again, but finds no
    // further page to ask for. That combination ends the jump.
    r.app().account.room_has_more = false;
    r.f.frame();
    EXPECT_FALSE(r.app().conversation.pending_jump);
    ASSERT_TRUE(r.app().queued_status);
    EXPECT_EQ(r.app().queued_status->text, "That message is not in the loaded history.");
}

// A stale jump into a conversation with nothing loaded (its history was
// cleared) is answered too, and the list follows its end again.
TEST(MessageList, AJumpIntoAnEmptyConversationGivesUp)
{
    // With has_more set, older history is promised, but a page is requested by the oldest loaded
    // id and here there is none. Waiting for a page would leave the jump pending for good.
    for (bool has_more : { false, true }) {
        RoomList r({}, has_more);
        r.app().jump_to_message("m3");
        r.f.frames(2);
        EXPECT_FALSE(r.app().conversation.pending_jump) << has_more;
        ASSERT_TRUE(r.app().queued_status) << has_more;
        EXPECT_EQ(r.app().queued_status->text, "That message is not in the loaded history.");
        EXPECT_TRUE(r.f.shows("Welcome to Room 7"));
        EXPECT_TRUE(r.f.net().requests<net::rest::LoadOlderRoomHistory>().empty()) << "no page comes before nothing";
    }
}

// The empty state of a conversation is the shared block: its text wraps in
// a narrow view instead of running past it.
TEST(MessageList, TheEmptyConversationTextWrapsInANarrowView)
{
    RoomList r({}, false, { 300, 600 });
    auto texts = r.f.screen().texts();
    // A wrapped text is still one entry with its whole string, so it can be found by its full
    // wording and its height shows the wrapping.
    auto body = std::find_if(texts.begin(), texts.end(),
        [](auto const& t) { return t.text == "No messages yet. Say hello to get things going."; });
    // Stops here if the text is missing, since the lines below read through the iterator.
    ASSERT_NE(body, texts.end());
    EXPECT_LE(body->rect().right(), 300.0f);
    EXPECT_GE(body->rect().left(), 0.0f);
    EXPECT_GT(body->size.y, 20.0f) << "more than one line";
}

TEST(MessageList, AJumpToAMutedSendersMessageGivesUp)
{
    RoomList r(messages(0, 20));
    // Message m4 is loaded but comes from this user, so it gets no row to scroll to. The jump must
    // end with a status instead of waiting for one.
    r.app().account.muted_users.insert("db-2");
    r.app().jump_to_message("m4");
    r.f.frame();
    EXPECT_FALSE(r.app().conversation.pending_jump);
    ASSERT_TRUE(r.app().queued_status);
}

TEST(MessageList, DaySeparatorsAndTheUnreadMarkerAcrossAnOlderPage)
{
    auto t = messages(10, 14);
    // Moves these four messages a day past the date that messages() gives, so the page added later
    // falls on the day before.
    for (auto& m : t)
        m.day_label = "2026-12-21";
    RoomList r(t, true);
    // The marker names a message, not a position: m12 goes from index 2 to index 6 when four older
    // messages are put in front.
    r.app().conversation.unread_marker = app::UnreadMarker { app::ChatTarget::room(7), "m12" };
    r.f.frames(2);
    EXPECT_TRUE(r.f.screen().rect_of("NEW MESSAGES"));
    EXPECT_EQ(r.f.screen().count_shown("Dec 21, 2026"), 1);

    // An older page of the day before: one more separator, the marker stays.
    auto page = messages(6, 10);
    r.app().account.room_messages.insert(r.app().account.room_messages.begin(), page.begin(), page.end());
    r.f.frames(2);
    EXPECT_EQ(r.f.screen().count_shown("Dec 20, 2026"), 1);
    // Message m10 no longer opens the list, yet it still begins its day, so its separator must
    // neither vanish nor appear twice.
    EXPECT_EQ(r.f.screen().count_shown("Dec 21, 2026"), 1);
    EXPECT_TRUE(r.f.screen().rect_of("NEW MESSAGES"));
}

TEST(MessageList, DeletedAndEditedMessages)
{
    auto t = messages(0, 3);
    // The text is left in place, so the flag alone has to bring up the placeholder.
    t[1].deleted = true;
    t[1].reply_to = records::ReplyRef { "m0", "Alice", "quoted words" };
    t[2].edited = true;
    RoomList r(t);
    EXPECT_TRUE(r.f.shows("Message deleted"));
    EXPECT_FALSE(r.shows("quoted words"));
    EXPECT_TRUE(r.shows("message number 2 (edited)"));
}

// Starts each test with message m3, one of the user's own, already open for editing.
struct Editing : RoomList {
    Editing()
        : RoomList(messages(0, 4))
    {
        app().conversation.editing = app::EditDraft { "m3", "message number 3" };
        // Asks the list to focus the edit field when it is next drawn. Without it the typed text
        // would not reach the draft.
        app().conversation.edit_focus_pending = true;
        f.frames(2);
    }
    // Looks the message up anew on each call, so it shows the text as it is after a save. The
    // index holds as long as no test puts messages in front.
    app::TimelineMessage const& edited() { return app().account.room_messages[3]; }
};

TEST(MessageEdit, EnterSavesTheTextAsItStandsShiftEnterBreaksTheLine)
{
    Editing e;
    // Accepts the field's id with or without the message id mixed in.
    ASSERT_TRUE(e.f.has_focus("msg-edit") || e.f.ctx().focused_id() == ui::Id::make("msg-edit", "m3"));
    e.f.type("!");
    e.f.press(ui::Key::Enter, ui::Modifiers::shift_only());
    e.f.type("more");
    e.f.press(ui::Key::Enter);
    EXPECT_FALSE(e.app().conversation.editing);
    // The local message changes at once, without waiting for an answer from the service. The line
    // break from Shift+Enter is kept, and the same text is sent.
    EXPECT_EQ(e.edited().text, "message number 3!\nmore");
    EXPECT_TRUE(e.edited().edited);
    auto sent = e.f.net().messages<protocol::client::EditMessage>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, "message number 3!\nmore");
}

// Enter saves whatever modifier but Shift is held: none reaches the field.
TEST(MessageEdit, CtrlAndAltEnterSaveToo)
{
    for (auto modifiers : { ui::Modifiers::ctrl_only(), ui::Modifiers { .alt = true } }) {
        // Saving closes the draft, so each modifier needs a fixture of its own.
        Editing e;
        e.f.type("!");
        e.f.press(ui::Key::Enter, modifiers);
        EXPECT_FALSE(e.app().conversation.editing);
        // A key press that got through to the field could have left a line break here.
        EXPECT_EQ(e.edited().text, "message number 3!");
        EXPECT_EQ(e.f.net().messages<protocol::client::EditMessage>().size(), 1u);
    }
}

TEST(MessageEdit, EscapeAndCancelKeepTheMessageUnchanged)
{
    for (bool by_button : { false, true }) {
        Editing e;
        // There must be a change to throw away, or keeping the message as it was would prove
        // nothing.
        e.f.type(" changed");
        if (by_button)
            ASSERT_TRUE(e.f.click("Cancel"));
        else
            e.f.press(ui::Key::Escape);
        EXPECT_FALSE(e.app().conversation.editing) << by_button;
        EXPECT_EQ(e.edited().text, "message number 3") << by_button;
        EXPECT_TRUE(e.f.net().messages<protocol::client::EditMessage>().empty());
    }
}

TEST(MessageEdit, ABlankTextCannotBeSaved)
{
    Editing e;
    // Written straight into the draft. The frame after it lets the Save button take the new text
    // into account.
    e.app().conversation.editing->text = "   ";
    e.f.frame();
    EXPECT_FALSE(e.f.screen().clickable("Save"));
    e.f.press(ui::Key::Enter);
    // Enter is refused like the button, and the draft stays open instead of being dropped.
    EXPECT_TRUE(e.app().conversation.editing);
    EXPECT_TRUE(e.f.net().messages<protocol::client::EditMessage>().empty());
}

TEST(MessageEdit, WhileTheSessionIsDownTheEditStaysOpenAndNothingChanges)
{
    Editing e;
    e.app().account.connection_state = app::ConnectionState::Disconnected;
    e.f.type("!");
    e.f.press(ui::Key::Enter);
    // The draft, with the "!" typed into it, stays open so that the user can save again later. The
    // message keeps its old text, since a change made only here would differ from what others see.
    EXPECT_TRUE(e.app().conversation.editing);
    EXPECT_EQ(e.edited().text, "message number 3");
    EXPECT_FALSE(e.edited().edited);
    EXPECT_TRUE(e.app().queued_status);
}

}
}
