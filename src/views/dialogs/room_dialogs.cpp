// The four small dialogs about rooms: the password asked before joining a
// private room, creating a room, renaming it and clearing its history.

#include "views/dialogs/room_dialogs.h"

#include "app/text.h"
#include "ui/core/ctx_helpers.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_field.h"
#include "views/dialogs/dialog_host.h"
#include "views/dialogs/dialog_slots.h"

#include <fmt/format.h>

namespace ui {

namespace {

// Enter in a field: it lost the keyboard focus in this frame while Enter
// was pressed.
bool entered(Ui& ui, Response const& field) { return field.lost_focus && ui.input().key_pressed(Key::Enter); }

// Shared by every field of these dialogs, so height and corners stay alike; called without
// arguments it gives a field with no icon and the password option off.
kit::TextFieldOptions dialog_field(icons::Icon icon = kit::no_icon, bool password = false)
{
    return { .icon = icon, .height = 46, .corner_radius = 12, .password = password };
}

void question(Ui& ui, std::string_view text, float size, Color colour)
{
    // Wrapped because the text may contain a room name, whose length is not limited here.
    label(ui, text, TextFormat::simple(size, theme::weight::regular, colour), { .wrap = true });
}

}

bool new_room_enabled(std::string_view name) { return !app::trim(name).empty(); }

// Does not check the name itself: the caller must have passed it through new_room_enabled, or a
// blank name goes out as an empty string.
net::rest::CreateRoom new_room_request(std::string_view name, std::string const& password)
{
    net::rest::CreateRoom request;
    request.name = std::string(app::trim(name));
    request.is_private = true;
    // Only a truly empty text counts as no password. The name "  Tea " with the password " " gives
    // "Tea" and a password of one space.
    if (!password.empty())
        request.password = password;
    request.max_capacity = 50;
    return request;
}

// Counts after trimming, so " a " has length 1 and is refused while " ab " has 2 and passes.
bool rename_valid(std::string_view name) { return app::scalar_count(app::trim(name)) >= 2; }

std::optional<net::rest::RenameRoom> rename_request(std::int32_t room_id, std::string_view edited,
    std::string_view current)
{
    std::string_view name = app::trim(edited);
    // The comparison is exact and only the edited side is trimmed. With the current name "Den",
    // the text " Den " yields no request, while "den" differs in case and is sent.
    if (name == current)
        return std::nullopt;
    return net::rest::RenameRoom { room_id, std::string(name) };
}

std::string password_prompt_text(std::string_view room_name)
{
    return fmt::format("Enter password for \u201C{}\u201D:", room_name);
}

std::string clear_history_question(std::string_view room_name)
{
    return fmt::format("Delete every message, pinned message, shared file and task list in \u201C{}\u201D? The room "
                       "and its members stay. This cannot be undone.",
        room_name);
}

// Runs every frame while the prompt is up and may only be called while password_dialog_room holds
// a value, since it is dereferenced unchecked.
DialogStep room_password_dialog(app::App& app, Ui& ui, float)
{
    auto const& p = theme::active_palette();
    auto& a = app.account;
    // Copied out as a plain number, because the optional is reset below before join_room needs the
    // id.
    std::int32_t room = *a.password_dialog_room;
    bool close = false;
    dialog_title_bar(ui, "Private room", close);
    ui.add_space(6);
    question(ui, password_prompt_text(app.room_name(room)), 14, p.text_secondary);
    ui.add_space(12);
    auto field = kit::text_field(ui, Id::make("room-password-field"), a.room_password_input, "Password",
        dialog_field(icons::Icon::Lock, true));
    field.test_id("room-password-field");
    // The field takes the focus once per opening; the host forgets the
    // value whenever the dialog ends.
    auto opened = ctx::temp_get_u32(ui.ctx(), Id::make("room-password-opened"));
    // The marker holds the room the prompt was last opened for. With 4 stored and room 7 asked,
    // the two differ, so 7 is stored and the field focused; in the next frame they match and the
    // user may move the focus elsewhere.
    if (opened != static_cast<std::uint32_t>(room)) {
        ctx::set_room_password_opened(ui.ctx(), static_cast<std::uint32_t>(room));
        field.request_focus();
    }
    // Read after the field is drawn, because the loss of focus is part of this frame's response.
    bool enter = entered(ui, field);
    ui.add_space(16);
    // The button stands left of the ||, so it is drawn even in the frame where Enter is pressed.
    // It is enabled at all times, so an empty password can be submitted too.
    bool join = dialog_footer_primary(ui, "Join", true) || enter;
    if (!join)
        return DialogStep::Open;
    // Taken before the clear below, which would otherwise leave join_room an empty string.
    std::string password = a.room_password_input;
    a.password_dialog_room.reset();
    a.room_password_input.clear();
    app.join_room(room, std::move(password));
    ui.ctx().request_repaint();
    return DialogStep::Done;
}

DialogStep new_room_dialog(app::App& app, Ui& ui, float)
{
    auto const& p = theme::active_palette();
    auto& a = app.account;
    bool close = false;
    dialog_title_bar(ui, "Create Room", close);
    ui.add_space(14);
    auto name = kit::text_field(ui, Id::make("new-room-name"), a.new_room_name, "Room name", dialog_field());
    name.test_id("new-room-name");
    // While both fields are empty the name takes the focus back.
    if (!name.has_focus && a.new_room_name.empty() && a.new_room_password.empty())
        name.request_focus();
    // Only the name field's response is tested, so Enter typed in the password field does not
    // create the room through this path.
    bool enter = entered(ui, name);
    ui.add_space(10);
    label(ui, "Private room \u2014 only people you invite can join.",
        TextFormat::simple(13.5f, theme::weight::regular, p.text_secondary));
    ui.add_space(16);
    kit::text_field(ui, Id::make("new-room-password"), a.new_room_password, "Password (optional)",
        dialog_field(kit::no_icon, true))
        .test_id("new-room-password");
    ui.add_space(8);
    question(ui, "Optional. Anyone who knows it can join without an invite.", 12.5f, p.text_muted);
    ui.add_space(18);
    bool enabled = new_room_enabled(a.new_room_name);
    // The rule is applied again after the ||, because Enter bypasses the button's disabled state:
    // a name of spaces creates nothing either way.
    bool create = (dialog_footer_primary(ui, "Create", enabled) || enter) && enabled;
    if (!create)
        return DialogStep::Open;
    // The request must be built before the two fields are cleared, as it copies from them.
    // Clearing them makes the next opening start empty.
    app.send_rest(new_room_request(a.new_room_name, a.new_room_password));
    a.new_room_name.clear();
    a.new_room_password.clear();
    ui.ctx().request_repaint();
    return DialogStep::Done;
}

DialogStep rename_room_dialog(app::App& app, Ui& ui, float)
{
    auto const& p = theme::active_palette();
    // A reference into the optional, so typing edits the stored draft and the text survives from
    // frame to frame. rename_room_text must hold a value here.
    auto& draft = *app.account.rename_room_text;
    bool close = false;
    dialog_title_bar(ui, "Rename room", close);
    ui.add_space(6);
    label(ui, "New name for the room", TextFormat::simple(14, theme::weight::regular, p.text_secondary));
    ui.add_space(12);
    auto field = kit::text_field(ui, Id::make("rename-room-name"), draft.name, "Room name", dialog_field());
    field.test_id("rename-room-name");
    bool enter = entered(ui, field);
    ui.add_space(18);
    bool valid = rename_valid(draft.name);
    // Enter obeys the same length rule as the button, so a one-character name keeps the dialog
    // open.
    bool save = (dialog_footer_primary(ui, "Save", valid) || enter) && valid;
    if (!save)
        return DialogStep::Open;
    // Moved out before the reset, which destroys the object that draft refers to; draft must not
    // be used after this.
    app::RenameDraft done = std::move(draft);
    app.account.rename_room_text.reset();
    // An unchanged name sends nothing, yet the dialog still ends as done.
    if (auto request = rename_request(done.room_id, done.name, app.room_name(done.room_id)))
        app.send_rest(std::move(*request));
    ui.ctx().request_repaint();
    return DialogStep::Done;
}

DialogStep clear_room_dialog(app::App& app, Ui& ui, float)
{
    auto const& p = theme::active_palette();
    std::int32_t room = *app.account.clear_room_dialog;
    bool close = false;
    dialog_title_bar(ui, "Clear history", close);
    ui.add_space(10);
    question(ui, clear_history_question(app.room_name(room)), 14, p.text_secondary);
    ui.add_space(18);
    // No Enter shortcut is read here, unlike in the other three dialogs; until the button reports
    // a click nothing changes.
    if (!dialog_footer_danger(ui, "Clear history"))
        return DialogStep::Open;
    app.account.clear_room_dialog.reset();
    // Keeps the room's id in the account state once the dialog's own optional is empty.
    app.account.clearing_history_room = room;
    app.send_rest(net::rest::ClearRoomHistory { room });
    ui.ctx().request_repaint();
    return DialogStep::Done;
}

}
