// The dialog host: widths, closing rules and the confirmation flow.

#include "views/dialogs/dialog_host.h"
#include "views/view_fixture.h"

#include "ui/core/widgets.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

using ui::DialogKind;

// Signs in, then makes the private room 3 the only listed, joined and open room, with its member
// list showing. Leaving has to undo the last three, so they are set here. Room 3 is also the room
// that the confirmations in the tests below name.
void with_room(app::App& app)
{
    signed_in(app);
    records::RoomInfo r;
    r.id = 3;
    r.name = "Project X";
    r.is_private = true;
    app.account.rooms = { r };
    app.conversation.open_chat = app::ChatTarget::room(3);
    app.account.joined_room = 3;
    app.account.members_open = true;
}

// What the confirmation shows, as a comparable value.
std::optional<ui::ConfirmTexts> pending_texts(app::App const& app)
{
    if (!app.account.pending_confirm)
        return std::nullopt;
    // The texts are compared in place of the confirmation itself, so two confirmations with equal
    // wording count as the same.
    return ui::confirm_texts(*app.account.pending_confirm);
}

bool same(std::optional<ui::ConfirmTexts> const& a, std::optional<ui::ConfirmTexts> const& b)
{
    // Two missing values are equal, and a missing one never equals a present one. This also guards
    // the dereferences below.
    if (!a || !b)
        return !a && !b;
    return a->title == b->title && a->question == b->question && a->button == b->button;
}

void show_dialogs(ViewFixture& f)
{
    f.show([](app::App& app, ui::Ui& ui) { ui::dialogs(app, ui); });
}

TEST(DialogHost, ContentWidthByLayout)
{
    struct Case {
        DialogKind kind;
        bool narrow;
        float window;
        float width;
    };
    // Wide layouts use a fixed 420 for a confirmation. Narrow ones take the window less 84, but at
    // least 220: 500 gives 416, while 300 gives 216 and is raised to 220. The attach sheet stops
    // at 340. The viewer takes the window less 60 up to 900, so 300 gives 240.
    Case const cases[] = {
        { DialogKind::Confirm, false, 1180, 420 },
        { DialogKind::Confirm, true, 300, 220 },
        { DialogKind::Invite, true, 300, 220 },
        { DialogKind::Confirm, true, 500, 416 },
        { DialogKind::Attach, true, 500, 340 },
        { DialogKind::Media, true, 300, 240 }, // the media viewer keeps its own
        { DialogKind::Media, false, 1180, 900 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(ui::dialog_content_width(c.kind, c.narrow, c.window), c.width) << ui::dialog_id(c.kind) << " at " << c.window;
}

TEST(ConfirmDialog, TextsByKind)
{
    struct Case {
        app::PendingConfirm confirm;
        ui::ConfirmTexts texts;
    };
    // The last field of a leave tells whether the room is private. If it is, the question warns
    // that coming back needs a password or an invite, and the button says so too. A kick holds the
    // name, the room id and then the user id.
    std::vector<Case> const cases = {
        { app::confirm::DeleteMessage { "m", {} }, { "Delete message", "Delete this message?", "Delete" } },
        { app::confirm::LeaveRoom { "General", 1, false }, { "Leave room", "Leave \u201cGeneral\u201d?", "Leave" } },
        { app::confirm::LeaveRoom { "X", 3, true },
            { "Leave room", "Leave \u201cX\u201d for good? You will need the password or a new invite to come back.", "Leave permanently" } },
        { app::confirm::DeleteRoom { "X", 3 },
            { "Delete room", "Delete \u201cX\u201d for everyone? Its messages and files will be gone for good.", "Delete for everyone" } },
        { app::confirm::KickMember { "Carol", 3, 4 }, { "Kick", "Kick Carol from the room for 1 day?", "Kick" } },
    };
    for (auto const& c : cases) {
        auto t = ui::confirm_texts(c.confirm);
        EXPECT_EQ(t.title, c.texts.title);
        EXPECT_EQ(t.question, c.texts.question);
        EXPECT_EQ(t.button, c.texts.button);
    }
}

TEST(ConfirmDialog, AskLeaveRoomNamesAnUnlistedRoomByItsId)
{
    ViewFixture f;
    with_room(f.app());
    // Room 3 is in the list, so its name and its privacy are taken from there.
    ui::ask_leave_room(f.app(), 3);
    EXPECT_TRUE(same(pending_texts(f.app()), ui::confirm_texts(app::confirm::LeaveRoom { "Project X", 3, true })));
    ui::ask_leave_room(f.app(), 8);
    // The second question has replaced the first. std::get throws if another kind is pending, so
    // this line checks the kind as well.
    auto const& leave = std::get<app::confirm::LeaveRoom>(*f.app().account.pending_confirm);
    EXPECT_EQ(leave.room_id, 8);
    EXPECT_EQ(leave.name, "Room 8");
    // Nothing is known about room 8, so it is treated as not private and gets the plain "Leave"
    // button.
    EXPECT_FALSE(leave.is_private);
    EXPECT_EQ(ui::confirm_texts(*f.app().account.pending_confirm).button, "Leave");
}

// Shows the confirmation in Project X, or a private message's deletion in
// its own conversation.
void show_where_asked(ViewFixture& f, app::PendingConfirm const& confirm)
{
    with_room(f.app());
    // A deletion is dropped when another conversation is open, so the peer's chat has to be open
    // before the first frame or the dialog would never be seen.
    if (auto const* del = std::get_if<app::confirm::DeleteMessage>(&confirm); del && del->peer)
        f.app().conversation.open_chat = app::ChatTarget::private_chat(*del->peer);
    f.app().account.pending_confirm = confirm;
    show_dialogs(f);
    f.frames(3);
}

TEST(ConfirmDialog, EachKindSendsItsRequestsOnConfirm)
{
    struct Case {
        char const* name;
        app::PendingConfirm confirm;
        char const* button;
        // Runs right after the click and before another frame, so it sees what the click itself
        // caused.
        std::function<void(ViewFixture&)> check;
    };
    // A message deletion holds the message id, then the peer for a private message, then the room
    // id for a room message. Which of the last two is filled decides the message that is sent.
    std::vector<Case> const cases = {
        { "room message", app::confirm::DeleteMessage { "m-1", {}, 3 }, "Delete", [](ViewFixture& f) {
             auto sent = f.net().messages<protocol::client::DeleteMessage>();
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_EQ(sent[0].message_id, "m-1");
             // The id is kept after sending, so the app knows which deletion it is still waiting
             // for.
             EXPECT_EQ(f.app().account.deletion_awaited, std::optional<std::string>("m-1"));
         } },
        { "private message", app::confirm::DeleteMessage { "m-2", "db-2", {} }, "Delete", [](ViewFixture& f) {
             auto sent = f.net().messages<protocol::client::DeletePrivateMessage>();
             // A private deletion is a message of its own kind, addressed to the peer.
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_EQ(sent[0].to, "db-2");
             EXPECT_EQ(f.app().account.deletion_awaited, std::optional<std::string>("m-2"));
             EXPECT_EQ(f.app().conversation.open_chat, app::ChatTarget::private_chat("db-2"))
                 << "deleting leaves the conversation open";
         } },
        { "leave", app::confirm::LeaveRoom { "Project X", 3, true }, "Leave permanently", [](ViewFixture& f) {
             // Leaving sends both a REST request and a client message. The open chat, the joined
             // room and the member list are cleared at once, without waiting for an answer.
             ASSERT_EQ(f.net().requests<net::rest::LeaveRoom>().size(), 1u);
             EXPECT_EQ(f.net().requests<net::rest::LeaveRoom>()[0].room_id, 3);
             EXPECT_EQ(f.net().messages<protocol::client::LeaveRoom>().size(), 1u);
             EXPECT_TRUE(f.app().conversation.open_chat.is_none());
             EXPECT_FALSE(f.app().account.joined_room);
             EXPECT_FALSE(f.app().account.members_open);
         } },
        { "delete room", app::confirm::DeleteRoom { "Project X", 3 }, "Delete for everyone", [](ViewFixture& f) {
             EXPECT_EQ(f.net().requests<net::rest::AdminDeleteRoom>().size(), 1u);
         } },
        { "kick", app::confirm::KickMember { "Carol", 3, 4 }, "Kick", [](ViewFixture& f) {
             auto sent = f.net().requests<net::rest::AdminKick>();
             ASSERT_EQ(sent.size(), 1u);
             // The user is the last field of the confirmation; the 3 before it is the room.
             EXPECT_EQ(sent[0].user_id, 4);
         } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        show_where_asked(f, c.confirm);
        ASSERT_TRUE(f.click(c.button));
        // The confirmation is cleared by the click, before the dialog is drawn again.
        EXPECT_FALSE(f.app().account.pending_confirm);
        c.check(f);
        f.frames(2);
        EXPECT_FALSE(f.shows(c.button)) << "closed";
    }
}

TEST(ConfirmDialog, ADeletionOrLeaveWhileOfflineIsRefusedAndTheDialogStays)
{
    using S = app::ConnectionState;
    struct Case {
        app::PendingConfirm confirm;
        char const* button;
        S state;
        char const* status;
    };
    // The two cases differ in state and wording: a deletion while disconnected and a leave while
    // still connecting. In both, anything short of a connection must hold the action back.
    std::vector<Case> const cases = {
        { app::confirm::DeleteMessage { "m-1", {}, 3 }, "Delete", S::Disconnected, "Not connected \u2013 message not sent." },
        { app::confirm::LeaveRoom { "Project X", 3, true }, "Leave permanently", S::Connecting, "Not connected to server yet." },
    };
    for (auto const& c : cases) {
        ViewFixture f;
        with_room(f.app());
        // Set after the room, because signing in sets up the account first and this has to have
        // the last word.
        f.app().account.connection_state = c.state;
        f.app().account.pending_confirm = c.confirm;
        show_dialogs(f);
        f.frames(3);
        ASSERT_TRUE(f.click(c.button));
        // The refusal happens before anything is queued, so nothing goes out later once the
        // connection is back.
        EXPECT_TRUE(f.net().commands.empty());
        EXPECT_TRUE(same(pending_texts(f.app()), ui::confirm_texts(c.confirm)));
        ASSERT_TRUE(f.app().queued_status);
        EXPECT_EQ(f.app().queued_status->text, c.status);
        // The refused leave must not have closed the room on this side either.
        EXPECT_EQ(f.app().conversation.open_chat, app::ChatTarget::room(3));
        f.frames(2);
        EXPECT_TRUE(f.shows(c.button)) << "still open for another try";
    }
}

TEST(ConfirmDialog, ClosesWithoutEffectByCancelXBackdropOrEscape)
{
    struct Case {
        char const* how;
        std::function<void(ViewFixture&)> act;
        // False only for the click inside the frame, which must not be taken for one on the
        // backdrop.
        bool closes;
    };
    std::vector<Case> const cases = {
        { "cancel", [](ViewFixture& f) { ASSERT_TRUE(f.click("Cancel")); }, true },
        { "x", [](ViewFixture& f) { ASSERT_TRUE(f.click("Close")); }, true },
        { "escape", [](ViewFixture& f) { f.press(ui::Key::Escape); }, true },
        { "backdrop", [](ViewFixture& f) { f.screen().click_at({ 20, 20 }, f.draw()); }, true },
        { "inside the frame", [](ViewFixture& f) {
             // The question is plain text with no action of its own, so a click at its centre
             // tests the dialog's body.
             auto r = f.screen().rect_of("Delete this message?");
             ASSERT_TRUE(r);
             f.screen().click_at(r->center(), f.draw());
         }, false },
    };
    for (auto const& c : cases) {
        ViewFixture f;
        with_room(f.app());
        f.app().account.pending_confirm = app::confirm::DeleteMessage { "m-1", {}, 3 };
        show_dialogs(f);
        f.frames(3);
        c.act(f);
        f.frames(1);
        // An empty confirmation means the dialog has closed, so its absence is compared with the
        // expected result.
        EXPECT_EQ(!f.app().account.pending_confirm, c.closes) << c.how;
        EXPECT_TRUE(f.net().commands.empty()) << c.how;
    }
}

TEST(ConfirmDialog, ANewerConfirmationReplacesTheShownOne)
{
    ViewFixture f;
    with_room(f.app());
    f.app().account.pending_confirm = app::confirm::DeleteMessage { "m-1", {}, 3 };
    show_dialogs(f);
    f.frames(3);
    // Replaced while the first dialog is still open, with no close in between.
    f.app().account.pending_confirm = app::confirm::KickMember { "Carol", 3, 4 };
    f.frames(3);
    EXPECT_FALSE(f.shows("Delete this message?"));
    ASSERT_TRUE(f.click("Kick"));
    // Confirming acts on the confirmation now pending; the replaced deletion must not be sent
    // along with it.
    EXPECT_TRUE(f.net().messages<protocol::client::DeleteMessage>().empty());
    EXPECT_EQ(f.net().requests<net::rest::AdminKick>().size(), 1u);
}

// A dialog drawn before the host's own in the same frame lies below them,
// as the media viewer lies below a confirmation.
struct Stacked {
    // Set by the lower dialog's button, so a click that got through the upper dialog leaves a
    // trace.
    bool beneath_clicked { false };
};

// Draws a simple viewer with one button and then the host's dialogs above it. The callback holds a
// reference to the record, which therefore has to live as long as frames are drawn.
void show_confirm_above_media(ViewFixture& f, Stacked& stacked)
{
    f.show([&stacked](app::App& app, ui::Ui& ui) {
        // The layer is drawn only while the viewer state is set, so closing it by Escape really
        // takes it off the screen.
        if (app.account.media_viewer) {
            ui::dialog_layer(app, ui.ctx(), DialogKind::Media, [&](ui::Ui& content, float) {
                ui::label(content, "The picture");
                auto const& p = ui::theme::active_palette();
                if (ui::kit::secondary_button(content, ui::kit::no_icon, "Beneath", 40, ui::kit::Width::Fitted, 0, p.text).clicked)
                    stacked.beneath_clicked = true;
                // The content never asks to be closed, so only the layer's own rules, such as
                // Escape, can end it.
                return ui::DialogStep::Open;
            });
        }
        // Comes after the viewer, because the order of drawing decides which dialog is on top.
        ui::dialogs(app, ui);
    });
}

TEST(DialogHost, OnlyTheTopmostTakesInputAndEachEscapeClosesOne)
{
    ViewFixture f;
    with_room(f.app());
    f.app().account.media_viewer = records::FileRef {};
    f.app().account.pending_confirm = app::confirm::DeleteMessage { "m-1", {}, 3 };
    Stacked stacked;
    show_confirm_above_media(f, stacked);
    f.frames(3);

    // The viewer's button lies under the confirmation's backdrop.
    auto beneath = f.screen().rect_of("Beneath");
    // The rect is looked up while both dialogs are open, since the click has to land on a button
    // that is visible but covered.
    ASSERT_TRUE(beneath);
    f.screen().click_at(beneath->center(), f.draw());
    f.frames(1);
    EXPECT_FALSE(stacked.beneath_clicked);
    EXPECT_TRUE(f.app().account.media_viewer);
    // That click fell on the confirmation's backdrop, which closed it alone.
    EXPECT_FALSE(f.app().account.pending_confirm);

    // The click above closed the confirmation, so it is asked again to have two dialogs for the
    // Escape keys.
    f.app().account.pending_confirm = app::confirm::DeleteMessage { "m-1", {}, 3 };
    f.frames(3);
    f.press(ui::Key::Escape);
    f.frames(1);
    EXPECT_FALSE(f.app().account.pending_confirm);
    EXPECT_TRUE(f.app().account.media_viewer) << "one Escape closes one dialog";
    // The confirmation is gone, so the viewer is now the topmost and takes this Escape.
    f.press(ui::Key::Escape);
    f.frames(1);
    EXPECT_FALSE(f.app().account.media_viewer);
    EXPECT_TRUE(f.net().commands.empty());
}

TEST(DialogHost, StatesThatCannotShowAreCleared)
{
    ViewFixture f;
    signed_in(f.app());
    f.app().account.invite_open = true;
    // An invitation belongs to a room; with a private chat open it has nothing to act on and its
    // flag is cleared.
    f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
    f.app().account.contact_requests_open = true;
    records::ContactRow outgoing;
    outgoing.status = "pending";
    // The only pending request was sent by the user, so there is no incoming one to list and the
    // requests dialog is cleared as well.
    outgoing.direction = "outgoing";
    f.app().account.contacts = { outgoing };
    show_dialogs(f);
    // One frame is enough, because the host clears such states while drawing.
    f.frame();
    EXPECT_FALSE(f.app().account.invite_open);
    EXPECT_FALSE(f.app().account.contact_requests_open);
}

TEST(ConfirmDialog, ADeletionOrLeaveActsOnlyInTheConversationItWasAskedIn)
{
    struct Case {
        char const* name;
        app::PendingConfirm confirm;
        app::ChatTarget now_open;
        // Tells whether the question survives the switch to the other conversation.
        bool stays;
    };
    // Deleting and leaving depend on the conversation they were asked in. Neither another room,
    // nor a private chat, nor no chat at all keeps them, while staying in the same one does.
    std::vector<Case> const cases = {
        { "room message, another room", app::confirm::DeleteMessage { "m-1", {}, 3 }, app::ChatTarget::room(5), false },
        { "room message, a private chat", app::confirm::DeleteMessage { "m-1", {}, 3 }, app::ChatTarget::private_chat("db-2"), false },
        { "room message, closed", app::confirm::DeleteMessage { "m-1", {}, 3 }, app::ChatTarget::none(), false },
        { "private message, another peer", app::confirm::DeleteMessage { "m-2", "db-2", {} }, app::ChatTarget::private_chat("db-4"), false },
        { "private message, a room", app::confirm::DeleteMessage { "m-2", "db-2", {} }, app::ChatTarget::room(3), false },
        { "private message, same peer", app::confirm::DeleteMessage { "m-2", "db-2", {} }, app::ChatTarget::private_chat("db-2"), true },
        { "leave, another room", app::confirm::LeaveRoom { "Project X", 3, true }, app::ChatTarget::room(5), false },
        { "leave, same room", app::confirm::LeaveRoom { "Project X", 3, true }, app::ChatTarget::room(3), true },
        // Sent by room id, whatever is open.
        { "kick, another room", app::confirm::KickMember { "Carol", 3, 4 }, app::ChatTarget::room(5), true },
        { "delete room, closed", app::confirm::DeleteRoom { "Project X", 3 }, app::ChatTarget::none(), true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        show_where_asked(f, c.confirm);
        // Without this check a dialog that never appeared would pass as one that was dropped.
        ASSERT_TRUE(f.shows(ui::confirm_texts(c.confirm).question)) << "shown where it was asked";
        f.app().conversation.open_chat = c.now_open;
        f.frames(2);
        EXPECT_EQ(f.app().account.pending_confirm.has_value(), c.stays);
        EXPECT_EQ(f.shows(ui::confirm_texts(c.confirm).question), c.stays);
        // Dropping a question is not an answer to it, so nothing may be sent.
        EXPECT_TRUE(f.net().commands.empty());
    }
}

TEST(DialogHost, CloseDialogResetsOnlyItsOwnState)
{
    ViewFixture f;
    auto& app = f.app();
    with_room(app);
    // Three dialogs have their state set at once, so a close that reaches too far would be
    // noticed.
    app.account.invite_open = true;
    app.account.invite_search_text = "bo";
    app.account.rename_room_text = app::RenameDraft { 3, "X" };
    app.account.pending_confirm = app::confirm::DeleteMessage { "m", {}, 3 };
    ui::close_dialog(app, DialogKind::Invite);
    EXPECT_FALSE(app.account.invite_open);
    // The search text goes with the flag, so the next invitation starts with an empty field.
    EXPECT_TRUE(app.account.invite_search_text.empty());
    EXPECT_TRUE(app.account.rename_room_text);
    ui::close_dialog(app, DialogKind::RenameRoom);
    EXPECT_FALSE(app.account.rename_room_text);
    // The confirmation has outlived both closings, as neither of them was its own.
    EXPECT_TRUE(app.account.pending_confirm);
}

}
}
