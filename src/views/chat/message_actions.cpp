/*
 * Builds the list of actions a message offers, paints it as a row of icon buttons and carries out
 * the clicked one. The label ties these steps together: it goes into each button's widget id,
 * selects the pinned and danger looks, and picks the branch to run. A click is noted while the
 * buttons are drawn and run only after the last one. Running an action mostly records state on the
 * App, such as a draft, a focus request or a pending confirmation.
 */
#include "views/chat/message_actions.h"

#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "views/chat/chat_text.h"
#include "views/chat/message_view.h"

namespace chat {

namespace {

using ui::icons::Icon;

// A reply quotes at most this many characters.
constexpr std::size_t excerpt_chars = 140;

}

// The order here is the order of the buttons from left to right. One's own room message with text
// and no task list gets all six, for which action_bar_size gives a width of 31 * 6 + 5 = 191.
std::vector<MessageAction> message_actions(app::TimelineMessage const& message, bool in_room)
{
    std::vector<MessageAction> actions { { Icon::Smile, "React" }, { Icon::Reply, "Reply" } };
    if (!message.text.empty())
        actions.push_back({ Icon::Copy, "Copy text" });
    if (in_room)
        actions.push_back({ Icon::Pin, "Pin" });
    if (message.mine && !message.task_list_id) {
        actions.push_back({ Icon::Edit, "Edit" });
        actions.push_back({ Icon::Trash, "Delete" });
    }
    return actions;
}

void run_message_action(app::App& app, ui::Context& ctx, std::string_view label, app::TimelineMessage const& message,
    app::Rect anchor)
{
    if (label == "React") {
        // A second "React" on the same message closes its picker, while one on another message
        // moves the picker there.
        if (app.conversation.reaction_picker_for == message.id) {
            app.conversation.reaction_picker_for.reset();
        } else {
            app.conversation.reaction_picker_for = message.id;
            app.conversation.reaction_anchor = anchor;
        }
        // Leaves before the reset at the end, so a selected message stays selected while its
        // picker opens.
        return;
    }
    if (label == "Reply") {
        app.conversation.reply_to = app::ReplyDraft { message.id, message.sender_name, truncate_ellipsis(message.text, excerpt_chars) };
        // What the user types next is the reply.
        app.conversation.focus_composer = true;
    } else if (label == "Copy text") {
        ctx.copy_text(message.text);
        app.queued_status = app::QueuedStatus { "Copied", app::StatusKind::Info };
    } else if (label == "Pin") {
        // Refused with the error status while the live session is down.
        app.toggle_pin(message.id);
    } else if (label == "Edit") {
        app.conversation.editing = app::EditDraft { message.id, message.text };
        app.conversation.edit_focus_pending = true;
    } else if (label == "Delete") {
        // A private chat fills the peer and a room leaves it empty; with neither open nothing is
        // asked and the selection stays. Nothing is deleted yet, only the confirmation is set.
        std::optional<std::string> peer;
        if (auto const* key = app.conversation.open_chat.peer_key())
            peer = *key;
        else if (!app.conversation.open_chat.room_id())
            return;
        app.account.pending_confirm = app::confirm::DeleteMessage { message.id, peer, app.conversation.open_chat.room_id() };
    }
    app.conversation.selected_message.reset();
}

void message_action_bar(app::App& app, ui::Ui& ui, ui::Rect rect, app::TimelineMessage const& message, bool in_room,
    Interactive interactive)
{
    auto const& p = ui::theme::active_palette();
    auto& painter = ui.painter();
    painter.shadow(rect, ui::CornerRadii::same(10), p.shadow.scaled(0.7f), 26, { 0, 8 });
    painter.rect(rect, ui::CornerRadii::same(10), p.surface_raised, ui::Stroke { 1, p.border_strong });
    auto actions = message_actions(message, in_room);
    bool const live = interactive == Interactive::Yes;
    std::optional<std::pair<std::string_view, ui::Rect>> clicked;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        auto const& action = actions[i];
        // A step of 31 is a 30 wide button and a gap of 1. The sixth button starts at 3 + 155 =
        // 158 and ends at 188, which leaves the same 3 on the right of a 191 wide bar.
        ui::Rect button = ui::Rect::from_min_size({ rect.min.x + 3 + 31.0f * static_cast<float>(i), rect.min.y + 3 }, { 30, 28 });
        auto response = ui.interact(button, ui.make_id("msg-action", message.id, action.label),
            live ? ui::Sense::click_only() : ui::Sense::hover());
        // The label remains "Pin" for a pinned message and only the tooltip changes, so the click
        // still reaches the branch that toggles.
        bool const pinned = action.label == "Pin" && app.account.pinned_ids.contains(message.id);
        std::string_view tip = pinned ? std::string_view("Unpin") : action.label;
        ui::Color tint = p.text_secondary;
        if (pinned) {
            painter.rect_filled(button, 7, p.accent_soft);
            tint = p.accent_text;
        } else if (response.hovered) {
            bool danger = action.label == "Delete";
            painter.rect_filled(button, 7, danger ? p.danger_soft : p.control_hover);
            tint = danger ? p.danger : p.text;
        }
        ui::icons::paint_icon(painter, ui::Rect::from_center_size(button.center(), { 16, 16 }), action.icon, tint);
        if (live) {
            response.on_hover_cursor(ui::Cursor::PointingHand).on_hover_text(tip);
            if (response.clicked)
                clicked = std::pair { action.label, button };
        }
    }
    // Measuring passes run this same code, so acting in them could run one click more than once.
    if (clicked && !ui.ctx().is_measuring())
        run_message_action(app, ui.ctx(), clicked->first, message, to_app_rect(clicked->second));
}

}
