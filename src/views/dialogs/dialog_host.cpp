/*
 * Draws the modal dialogs whose state in the account is set, and resets that state when one of
 * them ends. On each frame the states that no longer apply are cleared first; then every dialog
 * still wanted gets a layer that sizes it, runs its content and weighs the returned step against
 * the modal's own wish to close. Since the App holds the open state, other code opens or ends a
 * dialog by changing a field. Id, width and reset are chosen by switches over the kind, so a new
 * kind needs a case in each and its own call in the drawing pass.
 */
#include "views/dialogs/dialog_host.h"

#include "ui/core/ctx_helpers.h"
#include "ui/core/modal.h"
#include "ui/kit/palette.h"
#include "views/dialogs/dialog_slots.h"
#include "views/home/dashboard_layout.h"
#include "views/root/screens.h"

#include <algorithm>
#include <optional>

namespace ui {

namespace {

bool has_incoming_request(app::App const& app)
{
    return std::ranges::any_of(app.account.contacts, home::is_incoming_request);
}

// A deletion or a leave goes to the conversation open now (the live
// session knows no other), so it stays only while that is still the one
// it was asked in.
bool confirm_still_applies(app::App const& app, app::PendingConfirm const& confirm)
{
    auto const& open = app.conversation.open_chat;
    if (auto const* del = std::get_if<app::confirm::DeleteMessage>(&confirm)) {
        // A private message belongs to the conversation with its peer, so the open chat must have
        // a peer key and it must be the same one.
        if (del->peer)
            return open.peer_key() && *open.peer_key() == *del->peer;
        // The test for a set room id comes first because two empty optionals compare equal:
        // without it, a deletion lacking a room would seem to apply whenever no room is open.
        return del->room_id && open.room_id() == del->room_id;
    }
    if (auto const* leave = std::get_if<app::confirm::LeaveRoom>(&confirm))
        return open.room_id() == leave->room_id;
    // Room deletion and kick carry their own room id into the request, so they hold whichever
    // conversation is open.
    return true;
}

// Needs a pending confirmation, which the caller has tested. The texts are made before the layer
// is drawn and own their strings, so they stay valid when the click handler takes the confirmation
// out of the account.
void confirmation(app::App& app, Context& ctx)
{
    ConfirmTexts texts = confirm_texts(*app.account.pending_confirm);
    dialog_layer(app, ctx, DialogKind::Confirm, [&](Ui& ui, float width) {
        bool confirmed = false;
        confirm_dialog(ui, texts.question, width, texts.title, texts.button, confirmed);
        if (!confirmed)
            return DialogStep::Open;
        // Taken before it is carried out; put back when the App refused.
        auto pending = *std::exchange(app.account.pending_confirm, std::nullopt);
        if (carry_out_confirm(app, pending))
            return DialogStep::Done;
        // Putting it back works only together with Held: dialog_layer then returns before
        // close_dialog, which would reset the confirmation again.
        app.account.pending_confirm = std::move(pending);
        return DialogStep::Held;
    });
}

}

// Runs the content inside the modal and acts on the result only after the modal has been drawn.
// The state is therefore still set while the content draws, unless the content changes it itself.
void dialog_layer(app::App& app, Context& ctx, DialogKind kind, DialogContent const& content)
{
    // The same width goes to the modal and to the content, so the two cannot disagree.
    float width = dialog_content_width(kind, app.narrow, ctx.screen_rect().width());
    Color backdrop = Color::black_alpha(kind == DialogKind::Media ? 220 : 150);
    DialogStep step = DialogStep::Open;
    auto response = Modal(Id::make(dialog_id(kind))).backdrop(backdrop).frame(dialog_frame(kind)).content_width(width).show(ctx,
        [&](Ui& ui) { step = content(ui, width); });
    // Held is tested before the modal's response, so a refused input keeps the dialog open even if
    // Escape or the backdrop was used in the same frame.
    if (step == DialogStep::Held)
        return;
    if (step == DialogStep::Done || response.should_close()) {
        close_dialog(app, kind);
        // The next opening of the password prompt focuses its field again.
        if (kind == DialogKind::RoomPassword)
            ctx::take_room_password_opened(ctx);
    }
}

// The id gives the modal its identity between frames, so two kinds must not share one. The switch
// has no default label, which lets a compiler warn about a kind without a case.
std::string_view dialog_id(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Media:
        return "media";
    case DialogKind::Attach:
        return "attach";
    case DialogKind::ContactRequests:
        return "contact-requests";
    case DialogKind::RoomPassword:
        return "room-password";
    case DialogKind::NewRoom:
        return "new-room";
    case DialogKind::Invite:
        return "invite";
    case DialogKind::RenameRoom:
        return "rename-room";
    case DialogKind::ClearRoom:
        return "clear-room";
    case DialogKind::Confirm:
        return "confirm";
    }
    // Reached only by a value outside the named kinds.
    return "confirm";
}

// Only the media width follows the window: 800 gives 740, and from 960 upwards it stays at 900.
float dialog_width(DialogKind kind, float window_width)
{
    switch (kind) {
    case DialogKind::Media:
        return std::min(window_width - 60, 900.0f);
    case DialogKind::Attach:
        return 340;
    case DialogKind::ContactRequests:
    case DialogKind::RoomPassword:
        return 380;
    case DialogKind::NewRoom:
    case DialogKind::RenameRoom:
        return 400;
    case DialogKind::Invite:
        return 440;
    case DialogKind::ClearRoom:
    case DialogKind::Confirm:
        return 420;
    }
    return 420;
}

float dialog_content_width(DialogKind kind, bool narrow, float window_width)
{
    float w = dialog_width(kind, window_width);
    if (!narrow || kind == DialogKind::Media)
        return w;
    // The lower bound is applied before the cap. For a 400 wide dialog, a window of 360 gives 276
    // and one of 280 gives 220 instead of 196; a 340 wide dialog in a window of 500 stays at 340.
    return std::min(std::max(window_width - 84, 220.0f), w);
}

// Clears the typed input along with the open state, so what must outlive the dialog has to be
// taken before this runs.
void close_dialog(app::App& app, DialogKind kind)
{
    switch (kind) {
    case DialogKind::Media:
        app.account.media_viewer.reset();
        break;
    case DialogKind::Attach:
        app.account.attach_menu_open = false;
        break;
    case DialogKind::ContactRequests:
        app.account.contact_requests_open = false;
        break;
    case DialogKind::RoomPassword:
        app.account.password_dialog_room.reset();
        // The typed password goes with the prompt, so the next room's prompt starts empty.
        app.account.room_password_input.clear();
        break;
    case DialogKind::NewRoom:
        app.account.new_room_open = false;
        break;
    case DialogKind::Invite:
        app.account.invite_open = false;
        // The old query and its hits would otherwise show again at the next opening, possibly for
        // another room.
        app.account.invite_search_text.clear();
        app.account.invite_search_results.clear();
        break;
    case DialogKind::RenameRoom:
        // The text being edited is also the open state: while it holds a value, even an empty one,
        // the dialog shows.
        app.account.rename_room_text.reset();
        break;
    case DialogKind::ClearRoom:
        app.account.clear_room_dialog.reset();
        break;
    case DialogKind::Confirm:
        app.account.pending_confirm.reset();
        break;
    }
}

Frame dialog_frame(DialogKind kind)
{
    auto const& p = theme::active_palette();
    float margin = kind == DialogKind::Media ? 14.0f : 26.0f;
    return Frame::none()
        .with_fill(p.surface)
        .with_stroke({ 1, p.border_strong })
        .with_rounding(CornerRadii::same(22))
        .with_inner_margin(Margin::same(margin))
        .with_shadow({ { 0, 18 }, 50, 0, p.shadow });
}

// Each condition is read just before its dialog is drawn, so a state set by an earlier dialog
// already shows in this frame, while one set for an earlier dialog waits for the next.
void dialogs(app::App& app, Ui& ui)
{
    Context& ctx = ui.ctx();
    // States that cannot show are put right first.
    if (app.account.contact_requests_open && !has_incoming_request(app))
        app.account.contact_requests_open = false;
    // An invitation goes to the open room, so without one there is nothing to invite to.
    if (app.account.invite_open && !app.conversation.open_chat.room_id())
        app.account.invite_open = false;
    // Checked on every frame before drawing, so a question is dropped once the conversation
    // changes and cannot be confirmed against another one.
    if (app.account.pending_confirm && !confirm_still_applies(app, *app.account.pending_confirm))
        app.account.pending_confirm.reset();

    if (app.account.media_viewer)
        dialog_layer(app, ctx, DialogKind::Media, [&](Ui& c, float w) { return media_viewer(app, c, w); });
    if (app.account.attach_menu_open)
        dialog_layer(app, ctx, DialogKind::Attach, [&](Ui& c, float w) { return attach_dialog(app, c, w); });
    profile_card(app, ctx);
    if (app.account.contact_requests_open)
        dialog_layer(app, ctx, DialogKind::ContactRequests, [&](Ui& c, float w) { return contact_requests_dialog(app, c, w); });
    // However the prompt ended (by the host, a join or the Back key), the
    // next opening focuses its field again.
    if (!app.account.password_dialog_room)
        ctx::take_room_password_opened(ctx);
    if (app.account.password_dialog_room)
        dialog_layer(app, ctx, DialogKind::RoomPassword, [&](Ui& c, float w) { return room_password_dialog(app, c, w); });
    if (app.account.new_room_open)
        dialog_layer(app, ctx, DialogKind::NewRoom, [&](Ui& c, float w) { return new_room_dialog(app, c, w); });
    if (app.account.invite_open)
        dialog_layer(app, ctx, DialogKind::Invite, [&](Ui& c, float w) { return invite_dialog(app, c, w); });
    if (app.account.rename_room_text)
        dialog_layer(app, ctx, DialogKind::RenameRoom, [&](Ui& c, float w) { return rename_room_dialog(app, c, w); });
    if (app.account.clear_room_dialog)
        dialog_layer(app, ctx, DialogKind::ClearRoom, [&](Ui& c, float w) { return clear_room_dialog(app, c, w); });
    if (app.account.pending_confirm)
        confirmation(app, ctx);
}

}
