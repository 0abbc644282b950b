// The Room options popup of the room header: what the compact header moved
// out of the toolbar, then what the user may do in this room.

#include "views/chat/room_header.h"

#include "ui/kit/menu_item.h"

#include <fmt/format.h>

namespace ui {

// Each row only sets state in the account or calls toggle_files; nothing is deleted or left from
// here. Renaming, clearing, leaving and deleting merely store a draft or a pending dialog.
// chat_popup closes the menu after the click.
void room_options_menu(app::App& app, Ui& ui, chat::RoomFacts const& room, std::int32_t room_id, bool compact)
{
    using icons::Icon;
    using kit::Danger;
    ui.set_item_spacing_y(0);
    // Records whether any group added a row. A public room seen by a user without rights in the
    // wide layout adds none, and the fallback at the end steps in.
    bool shown = false;
    if (compact) {
        shown = true;
        if (kit::menu_item(ui, Icon::Search, "Search history"))
            app.account.search_open = !app.account.search_open;
        if (kit::menu_item(ui, Icon::File, "Shared files"))
            chat::toggle_files(app, room_id);
        std::size_t pins = app.account.pinned_ids.size();
        std::string pinned = pins > 0 ? fmt::format("Pinned messages ({})", pins) : std::string("Pinned messages");
        if (kit::menu_item(ui, Icon::Pin, pinned))
            app.account.pins_open = !app.account.pins_open;
    }
    if (room.is_private) {
        shown = true;
        if (kit::menu_item(ui, Icon::UserPlus, "Invite people"))
            app.account.invite_open = true;
    }
    if (room.may_manage) {
        shown = true;
        // The draft starts with the current name and keeps the room's id.
        if (kit::menu_item(ui, Icon::Edit, "Rename room\u2026"))
            app.account.rename_room_text = app::RenameDraft { room_id, room.name };
        if (kit::menu_item(ui, Icon::Trash, "Clear history\u2026", Danger::Yes))
            app.account.clear_room_dialog = room_id;
    }
    // Leaving is offered only to members of a private room who do not own it; owners may get the
    // delete row below, which depends on its own right.
    if (room.is_private && room.member && !room.owner) {
        shown = true;
        if (kit::menu_item(ui, Icon::Logout, "Leave this room for good\u2026", Danger::Yes))
            app.account.pending_confirm = app::confirm::LeaveRoom { room.name, room_id, room.is_private };
    }
    if (room.may_delete) {
        shown = true;
        if (kit::menu_item(ui, Icon::Trash, "Delete room for everyone\u2026", Danger::Yes))
            app.account.pending_confirm = app::confirm::DeleteRoom { room.name, room_id };
    }
    if (!shown) {
        // A row that does nothing, so the menu never opens empty.
        ui.scope([&](Ui& row) {
            row.set_enabled(false);
            kit::menu_item(row, Icon::X, "Nothing to change here");
        });
    }
}

}
