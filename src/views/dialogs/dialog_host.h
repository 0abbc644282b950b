#pragma once

// The one host of every modal dialog of the signed-in window. It is drawn
// after the page; each dialog shows while its App state says so, in a fixed
// order (later ones lie above), and closes by its backdrop, its X or Cancel,
// or Escape while it is the topmost.

#include "app/app.h"
#include "ui/core/frame.h"
#include "ui/core/ui.h"
#include "views/dialogs/dialog_slots.h"

#include <functional>
#include <string>
#include <string_view>

namespace ui {

// The dialogs in drawing order, by widget id.
enum class DialogKind : std::uint8_t {
    Media,
    Attach,
    ContactRequests,
    RoomPassword,
    NewRoom,
    Invite,
    RenameRoom,
    ClearRoom,
    Confirm,
};
std::string_view dialog_id(DialogKind kind);
// The content width before the narrow rule.
float dialog_width(DialogKind kind, float window_width);
// The content width: in the narrow layout the window less 84 (at least
// 220), at most `width`; the media viewer keeps its own.
float dialog_content_width(DialogKind kind, bool narrow, float window_width);
// Resets the App state that shows the dialog; nothing is sent.
void close_dialog(app::App& app, DialogKind kind);

// The shared frame of the dialogs ("media" has a smaller margin).
Frame dialog_frame(DialogKind kind);

// One shown dialog: its modal layer above those drawn before it in this
// frame, with the backdrop and frame of its kind, the content at its
// width, then the closing rules (the content's step, then the backdrop,
// X or Cancel, and Escape while it is the topmost).
using DialogContent = std::function<DialogStep(Ui&, float width)>;
void dialog_layer(app::App& app, Context& ctx, DialogKind kind, DialogContent const& content);

// The title row: the title and the X at the right edge. A click on the X
// sets `close` and asks the enclosing dialog to close.
void dialog_title_bar(Ui& ui, std::string_view title, bool& close);
void dialog_close_button(Ui& ui, bool& close);

// The button rows at the bottom of dialogs, right to left: the action
// button at the right edge, Cancel to its left (which asks the enclosing
// dialog to close). Each returns whether the action button was clicked.
bool dialog_footer_danger(Ui& ui, std::string_view action);
bool dialog_footer_primary(Ui& ui, std::string_view action, bool enabled);

// The confirmation's texts.
struct ConfirmTexts {
    std::string title;
    std::string question;
    std::string button;
};
ConfirmTexts confirm_texts(app::PendingConfirm const& confirm);

// The content of the confirmation dialog; sets `confirmed` when the danger
// button is clicked.
void confirm_dialog(Ui& ui, std::string_view question, float width, std::string_view title, std::string_view button,
    bool& confirmed);

// Carries out a confirmed action. A deletion or a leave needs the live
// session: while it is down the App refuses with its status message and
// this returns false, so the dialog stays for another try.
bool carry_out_confirm(app::App& app, app::PendingConfirm const& confirm);

// Asks to leave a room for good (the narrow details page's Leave).
void ask_leave_room(app::App& app, std::int32_t room_id);

void dialogs(app::App& app, Ui& ui);

}
