// The actions a message offers and what each does to the App.

#include "views/chat/message_actions.h"
#include "views/chat/message_list.h"
#include "views/view_fixture.h"

#include "protocol/client_message.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

// Keeps the order in which the actions are offered, so the comparisons check order as well as
// content. The result holds views, so the label characters have to outlive the action list.
std::vector<std::string_view> labels(app::TimelineMessage const& m, bool in_room)
{
    std::vector<std::string_view> out;
    for (auto const& a : chat::message_actions(m, in_room))
        out.push_back(a.label);
    return out;
}

TEST(MessageActions, OfferedByOwnershipRoomTextAndTaskList)
{
    app::TimelineMessage other;
    other.text = "hi";
    // Each variant is a copy with one thing changed, so a difference in its labels comes from that
    // change or from the room flag.
    app::TimelineMessage mine = other;
    mine.mine = true;
    app::TimelineMessage files_only = mine;
    files_only.text.clear();
    app::TimelineMessage task = mine;
    task.task_list_id = 4;
    using L = std::vector<std::string_view>;
    EXPECT_EQ(labels(other, true), (L { "React", "Reply", "Copy text", "Pin" }));
    EXPECT_EQ(labels(mine, false), (L { "React", "Reply", "Copy text", "Edit", "Delete" }));
    // Without text there is nothing to copy, but the message can still be edited.
    EXPECT_EQ(labels(files_only, false), (L { "React", "Reply", "Edit", "Delete" }));
    // The message is the user's own, yet its task list takes Edit and Delete away.
    EXPECT_EQ(labels(task, true), (L { "React", "Reply", "Copy text", "Pin" }));
}

// The sender id decides the rest: "db-1" is the signed-in user, Alice, and any other id becomes
// Bob.
app::TimelineMessage row(std::string id, std::string sender, std::string text)
{
    app::TimelineMessage m;
    m.id = std::move(id);
    m.sender_id = sender;
    m.sender_name = sender == "db-1" ? "Alice" : "Bob";
    m.mine = sender == "db-1";
    m.text = std::move(text);
    m.day_label = "2026-12-20";
    m.time_label = "10:00";
    return m;
}

// Draws the message list for a room or a private chat with one message from each side. The target
// decides both where the timeline is stored and which mode the list is drawn in. The two must
// agree, or the list would find no messages.
struct Bar {
    ViewFixture f;
    explicit Bar(app::ChatTarget target)
    {
        signed_in(f.app());
        auto& app = f.app();
        app.conversation.open_chat = target;
        // The own message has 150 characters so that a reply has to shorten it.
        app::Timeline t { row("m1", "db-2", "hello from bob"), row("m2", "db-1", std::string(150, 'x')) };
        bool room = target.room_id().has_value();
        if (room)
            app.account.room_messages = t;
        else
            app.account.private_messages["db-2"] = t;
        app.account.history_has_more["db-2"] = false;
        app.conversation.scroll_to_bottom = true;
        // room is captured by value because the lambda is run again for later frames, after the
        // constructor has returned.
        f.show([room](app::App& a, ui::Ui& ui) { chat::message_list(a, ui, room ? chat::InRoom::Yes : chat::InRoom::No); });
        f.frames(3);
    }
    // Rests the pointer on a message so its bar shows, then clicks an action.
    [[nodiscard]] bool act(std::string_view message_text, std::string_view action)
    {
        // Returns false when the message is not on screen, so callers assert the result before
        // they look at the App.
        auto rect = f.screen().rect_of(message_text);
        if (!rect)
            return false;
        f.screen().move_pointer(rect->center());
        // The bar is drawn in response to the pointer, so its buttons exist only after further
        // frames.
        f.frames(2);
        return f.click(action);
    }
};

// All steps run on one Bar, so what an earlier action left behind, such as the reply draft, is
// still there when the next one runs.
TEST(MessageActions, EachActionWritesTheApp)
{
    Bar b(app::ChatTarget::private_chat("db-2"));
    // Must equal the text the fixture stored, since the message is looked up by it.
    auto const long_text = std::string(150, 'x');

    ASSERT_TRUE(b.act(long_text, "Reply"));
    ASSERT_TRUE(b.f.app().conversation.reply_to);
    EXPECT_EQ(b.f.app().conversation.reply_to->id, "m2");
    // The excerpt is cut to 140 of the 150 characters and ends in an ellipsis, which takes three
    // bytes in UTF-8.
    EXPECT_EQ(b.f.app().conversation.reply_to->excerpt, std::string(140, 'x') + "\xE2\x80\xA6");

    ASSERT_TRUE(b.act(long_text, "Copy text"));
    ASSERT_TRUE(b.f.app().queued_status);
    EXPECT_EQ(b.f.app().queued_status->text, "Copied");

    ASSERT_TRUE(b.act(long_text, "Delete"));
    // Delete only asks for confirmation. The optional is tested before it is read, and get_if
    // gives null if another kind of confirmation is pending.
    auto const* del = b.f.app().account.pending_confirm ? std::get_if<app::confirm::DeleteMessage>(&*b.f.app().account.pending_confirm) : nullptr;
    ASSERT_TRUE(del);
    EXPECT_EQ(del->message_id, "m2");
    EXPECT_EQ(del->peer, std::optional<std::string>("db-2"));

    ASSERT_TRUE(b.act(long_text, "React"));
    EXPECT_EQ(b.f.app().conversation.reaction_picker_for, std::optional<std::string>("m2"));
    // React is a toggle: the second click on the same message clears the picker.
    ASSERT_TRUE(b.act(long_text, "React"));
    EXPECT_FALSE(b.f.app().conversation.reaction_picker_for);

    ASSERT_TRUE(b.act(long_text, "Edit"));
    ASSERT_TRUE(b.f.app().conversation.editing);
    // The draft takes the whole text, not the shortened excerpt that a reply carries.
    EXPECT_EQ(b.f.app().conversation.editing->text, long_text);
}

TEST(MessageActions, PinInARoomIsSentAndRefusedWhileTheSessionIsDown)
{
    Bar b(app::ChatTarget::room(7));
    ASSERT_TRUE(b.act("hello from bob", "Pin"));
    EXPECT_EQ(b.f.net().messages<protocol::client::PinMessage>().size(), 1u);

    // A pinned message shows "Unpin" and sends the same message.
    b.f.app().account.pinned_ids.insert("m1");
    ASSERT_TRUE(b.act("hello from bob", "Unpin"));
    // The network fixture keeps what was sent, so the counts add up: one from Pin, one from Unpin.
    EXPECT_EQ(b.f.net().messages<protocol::client::PinMessage>().size(), 2u);

    b.f.app().account.connection_state = app::ConnectionState::Disconnected;
    // The id is still in pinned_ids, so the button reads "Unpin" and can be clicked. The refusal
    // shows in the count, which stays at 2, and in the error status.
    ASSERT_TRUE(b.act("hello from bob", "Unpin"));
    EXPECT_EQ(b.f.net().messages<protocol::client::PinMessage>().size(), 2u);
    ASSERT_TRUE(b.f.app().queued_status);
    EXPECT_EQ(b.f.app().queued_status->kind, app::StatusKind::Error);
}

TEST(MessageActions, DeleteInARoomNamesNoPeerButTheRoom)
{
    Bar b(app::ChatTarget::room(7));
    auto const long_text = std::string(150, 'x');
    ASSERT_TRUE(b.act(long_text, "Delete"));
    auto const* del = std::get_if<app::confirm::DeleteMessage>(&*b.f.app().account.pending_confirm);
    ASSERT_TRUE(del);
    EXPECT_FALSE(del->peer);
    // A room's confirmation carries the room id, while a private one carries the peer.
    EXPECT_EQ(del->room_id, std::optional<std::int32_t>(7));
}

}
}
