// The confirmation dialog: its texts by kind and what a confirmation does.

#include "views/dialogs/dialog_host.h"

#include "ui/core/overloaded.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"

#include <fmt/format.h>

namespace ui {

// Each alternative of the confirmation has its own branch here and in carry_out_confirm, with no
// generic fallback, so a new kind added to the variant does not compile until both functions
// handle it.
ConfirmTexts confirm_texts(app::PendingConfirm const& confirm)
{
    return std::visit(Overloaded {
        [](app::confirm::DeleteMessage const&) { return ConfirmTexts { "Delete message", "Delete this message?", "Delete" }; },
        [](app::confirm::LeaveRoom const& c) {
            // Only the wording depends on privacy; carry_out_confirm sends the same requests for
            // either sort of room.
            if (c.is_private)
                return ConfirmTexts { "Leave room",
                    fmt::format("Leave \u201c{}\u201d for good? You will need the password or a new invite to come back.", c.name),
                    "Leave permanently" };
            return ConfirmTexts { "Leave room", fmt::format("Leave \u201c{}\u201d?", c.name), "Leave" };
        },
        [](app::confirm::DeleteRoom const& c) {
            return ConfirmTexts { "Delete room",
                fmt::format("Delete \u201c{}\u201d for everyone? Its messages and files will be gone for good.", c.name),
                "Delete for everyone" };
        },
        [](app::confirm::KickMember const& c) {
            return ConfirmTexts { "Kick", fmt::format("Kick {} from the room for 1 day?", c.name), "Kick" };
        },
    }, confirm);
}

// `confirmed` is only ever set to true here, so the caller must pass it in as false on each frame.
void confirm_dialog(Ui& ui, std::string_view question, float width, std::string_view title, std::string_view button,
    bool& confirmed)
{
    ui.set_width(width);
    // The flag is not read afterwards: dialog_title_bar itself asks the modal to close, and
    // dialog_layer sees that in the modal's response.
    bool close = false;
    dialog_title_bar(ui, title, close);
    ui.add_space(10);
    label_wrapped(ui, question, TextFormat::simple(14, theme::weight::regular, theme::active_palette().text_secondary));
    ui.add_space(18);
    if (dialog_footer_danger(ui, button))
        confirmed = true;
}

// False means nothing was sent and no state was changed here, so the caller can put the
// confirmation back. Room deletion and kick go out as REST requests without the connection test
// and report true at once.
bool carry_out_confirm(app::App& app, app::PendingConfirm const& confirm)
{
    return std::visit(Overloaded {
        [&](app::confirm::DeleteMessage const& c) {
            if (app.refuse_unless_connected())
                return false;
            // With a peer the message is named by peer and id. Otherwise only the message id goes
            // out, without its room, which is why confirm_still_applies ties the question to the
            // open room.
            if (c.peer)
                app.send_ws(protocol::client::DeletePrivateMessage { *c.peer, c.message_id });
            else
                app.send_ws(protocol::client::DeleteMessage { c.message_id });
            app.account.deletion_awaited = c.message_id;
            return true;
        },
        [&](app::confirm::LeaveRoom const& c) {
            if (app.refuse_unless_connected())
                return false;
            app.send_rest(net::rest::LeaveRoom { c.room_id });
            // This message carries no room id, unlike the request before it, so it must go out
            // while the session is still in the room being left.
            app.send_ws(protocol::client::LeaveRoom {});
            // The local state is emptied at once, without waiting for an answer to either request.
            app.conversation.open_chat = app::ChatTarget::none();
            app.account.joined_room.reset();
            app.account.members_open = false;
            return true;
        },
        [&](app::confirm::DeleteRoom const& c) {
            app.send_rest(net::rest::AdminDeleteRoom { c.room_id });
            return true;
        },
        [&](app::confirm::KickMember const& c) {
            app.send_rest(net::rest::AdminKick { c.room_id, c.user_id });
            return true;
        },
    }, confirm);
}

// Sends nothing: it stores the question, replacing one that was waiting, and the dialog follows
// from that state. A room missing from the list, say 7, is asked about as "Room 7" with the
// wording for a room that is not private.
void ask_leave_room(app::App& app, std::int32_t room_id)
{
    std::string name = fmt::format("Room {}", room_id);
    bool is_private = false;
    for (auto const& room : app.account.rooms) {
        if (room.id == room_id) {
            name = room.name;
            is_private = room.is_private;
            break;
        }
    }
    app.account.pending_confirm = app::confirm::LeaveRoom { std::move(name), room_id, is_private };
}

}
