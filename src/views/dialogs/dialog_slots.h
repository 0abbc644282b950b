#pragma once

// The contents of the modal dialogs that the dialog host draws; each is
// defined in its view's own file.
//
// A content function draws inside the dialog's frame at `width`, applies
// what the user did (a request, an App call) and tells the host how the
// dialog goes on. The host closes a dialog by resetting its App state (see
// close_dialog in dialog_host.h); a content that closes itself after an
// action returns Done and leaves that to the host.

#include "app/app.h"
#include "ui/core/ui.h"

#include <cstdint>

namespace ui {

enum class DialogStep : std::uint8_t {
    // Nothing happened that closes it; the backdrop, X, Cancel and Escape
    // rules still apply.
    Open,
    // An action was applied: the host closes the dialog.
    Done,
    // Stays open in this frame whatever else happened (a refused input).
    Held,
};

// "media": its own width (min(window width − 60, 900)), inner margin 14.
DialogStep media_viewer(app::App& app, Ui& ui, float width);
DialogStep attach_dialog(app::App& app, Ui& ui, float width);
DialogStep contact_requests_dialog(app::App& app, Ui& ui, float width);
DialogStep room_password_dialog(app::App& app, Ui& ui, float width);
DialogStep new_room_dialog(app::App& app, Ui& ui, float width);
DialogStep invite_dialog(app::App& app, Ui& ui, float width);
DialogStep rename_room_dialog(app::App& app, Ui& ui, float width);
DialogStep clear_room_dialog(app::App& app, Ui& ui, float width);

// The profile card keeps its own state and closing rules; drawn between
// the attach sheet and the contact requests.
void profile_card(app::App& app, Context& ctx);

}
