/*
 * Draws the two surfaces of a voice call, a full screen and a banner, from the call the App holds,
 * and turns clicks into accept, decline, mute or hang up. call_screen first works out the status
 * line, then stacks call_header above call_screen_buttons. Both surfaces do nothing without a
 * call. A button's action may change or end the call in the middle of a frame, so the code returns
 * or tests app.call again before it reads the call further.
 */
#include "views/root/call_overlays.h"

#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/avatar.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "views/root/app_pictures.h"
#include "views/root/screens.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ui {

namespace {

using icons::Icon;

constexpr Color accept_icon = Color::hex(0x07130EFF);
constexpr float button_size = 64;
// Two buttons and this gap make a row 164 wide, which call_screen_buttons centres.
constexpr float button_gap = 36;
// What the button row needs below the space above it.
constexpr float button_room = 110;

// The avatar's side; the ring and the space reserved in call_header are both derived from it.
float avatar_side(bool narrow) { return narrow ? 132.0f : 108.0f; }

void pulsing_ring(Ui& ui, Vec2 centre, float side)
{
    auto const& p = theme::active_palette();
    double t = ui.ctx().time();
    // Maps the sine from -1..1 to 0..1, so one pulse takes about 3.14 seconds. The ring grows from
    // 8 to 18 outside the avatar while its strength falls from 0.5 to 0.1. For a side of 108 the
    // radius runs from 62 to 72.
    float u = static_cast<float>((std::sin(2 * t) + 1) / 2);
    ui.painter().circle_stroke(centre, side / 2 + 8 + 10 * u, { 2, p.border_focus.scaled(0.5f - 0.4f * u) });
    // About 30 frames a second while the ring moves.
    ui.ctx().request_repaint_after(0.033);
}

void flip_mute(app::App& app)
{
    if (!app.call)
        return;
    // The flag flips even while there is no handle, so the button shows the choice at once; a
    // handle, when present, is told the new value.
    app.call->muted = !app.call->muted;
    if (app.call->handle)
        app.call->handle->set_muted(app.call->muted);
}

// The banner's small round buttons: no hover colour, a tooltip instead.
bool small_round_button(Ui& ui, std::string_view id, Icon icon, Color fill, Color icon_color, std::string_view tip)
{
    // The circle's radius of 18 fills the 36 square, and shrinking by 9 on each side leaves an 18
    // square for the icon.
    Rect rect = ui.allocate_space({ 36, 36 });
    Response response = ui.interact(rect, Id::make(id), Sense::click_only());
    if (ui.is_rect_visible(rect)) {
        ui.painter().circle_filled(rect.center(), 18, fill);
        icons::paint_icon(ui.painter(), rect.shrink(9), icon, icon_color);
    }
    response.on_hover_text(tip);
    response.on_hover_cursor(Cursor::PointingHand);
    return response.clicked;
}

}

CallStatusLine call_status_line(app::ActiveCall const& call, app::Instant now)
{
    auto const& p = theme::active_palette();
    switch (call.phase) {
    case app::CallPhase::Calling:
        return { "Calling\u2026", p.text_muted };
    case app::CallPhase::Ringing:
        return { "Incoming voice call", p.success };
    case app::CallPhase::Connecting:
        return { "Connecting\u2026", p.text_muted };
    // Whole seconds are split into minutes and two-digit seconds: 65 gives "1:05" and 3725 gives
    // "62:05". A connected instant later than now would count negative, so it is held at 0.
    case app::CallPhase::Connected: {
        long long seconds = 0;
        if (call.connected_at)
            seconds = std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(now - *call.connected_at).count());
        return { fmt::format("{}:{:02}", seconds / 60, seconds % 60), p.success };
    }
    case app::CallPhase::Interrupted:
        return { "Reconnecting\u2026", p.warning };
    }
    // Reached by a phase without a case above; an empty text keeps the result well defined.
    return { "", p.text_muted };
}

// Needs app.call to hold a call, which call_screen has checked. The status comes in ready made, so
// nothing here reads the clock for it.
void call_header(app::App& app, Ui& ui, CallStatusLine const& status)
{
    auto const& p = theme::active_palette();
    auto const& call = *app.call;
    float side = avatar_side(app.narrow);
    // The extra 20 on each side leaves room for the ring at its widest: for a side of 108 the half
    // square is 74, and the ring with its stroke reaches 73.
    Rect square = ui.allocate_space({ side + 40, side + 40 });
    ui.interact(square, Id::make("call-avatar"), Sense::hover());
    Vec2 centre = square.center();
    if (call.phase != app::CallPhase::Connected)
        pulsing_ring(ui, centre, side);
    AppPictures pictures(app);
    // The view points into the call's own string, so it may be used just as long as the call is
    // left alone.
    std::optional<std::string_view> photo;
    if (call.peer_photo)
        photo = *call.peer_photo;
    kit::avatar(pictures, ui.painter(), Rect::from_center_size(centre, { side, side }), call.peer_key, call.peer_name, photo);
    ui.add_space(14);
    label(ui, call.peer_name, TextFormat::simple(26, theme::weight::bold, p.text));
    ui.add_space(6);
    label(ui, status.text, TextFormat::simple(15, theme::weight::regular, status.color));
}

bool round_caption_button(Ui& ui, std::string_view id, Icon icon, float size, Color fill, Color icon_color,
    std::string_view caption)
{
    auto const& p = theme::active_palette();
    bool clicked = false;
    // The height is the circle, a gap of 6 and 20 for the caption: 90 for a size of 64, which fits
    // in button_room. The item spacing is zeroed so that the gap added by hand is the whole gap.
    ui.allocate_ui_with_layout({ size, size + 6 + 20 }, Layout::top_down(Align::Center), [&](Ui& column) {
        column.set_item_spacing({ 0, 0 });
        Rect rect = column.allocate_space({ size, size });
        Response response = column.interact(rect, Id::make(id), Sense::click_only());
        if (column.is_rect_visible(rect)) {
            Color shown = response.hovered ? fill.scaled(1.15f) : fill;
            column.painter().circle_filled(rect.center(), size / 2, shown);
            icons::paint_icon(column.painter(), Rect::from_center_size(rect.center(), { 0.4f * size, 0.4f * size }), icon,
                icon_color);
        }
        response.on_hover_cursor(Cursor::PointingHand);
        column.add_space(6);
        label(column, caption, TextFormat::simple(12.5f, theme::weight::regular, p.text_secondary));
        clicked = response.clicked;
    });
    return clicked;
}

// Needs app.call on entry. Decline and Mute take the left place, Accept and End the right one.
void call_screen_buttons(app::App& app, Ui& ui)
{
    auto const& p = theme::active_palette();
    ui.with_layout(Layout::left_to_right(Align::Min), [&](Ui& row) {
        row.set_item_spacing({ 0, 0 });
        // Half of what the row leaves over goes in front: with 400 available, (400 - 164) / 2 =
        // 118.
        row.add_space(round_to_1_32((row.available_width() - 2 * button_size - button_gap) / 2));
        if (app.call->phase == app::CallPhase::Ringing) {
            if (round_caption_button(row, "call-decline", Icon::PhoneOff, button_size, p.danger, Color::white(), "Decline")) {
                app.decline_call();
                // Leaves before Accept is drawn, since the call just declined must not be offered
                // or read again.
                return;
            }
            row.add_space(button_gap);
            if (round_caption_button(row, "call-accept", Icon::Phone, button_size, p.success, accept_icon, "Accept"))
                app.accept_call(app.gui());
            return;
        }
        // Read once before the click is handled, so icon, colours and caption agree within the
        // frame. Both looks share the id "call-mute", which keeps it the same widget across the
        // switch.
        bool muted = app.call->muted;
        bool mic = muted
            ? round_caption_button(row, "call-mute", Icon::MicOff, button_size, p.text, p.background, "Unmute")
            : round_caption_button(row, "call-mute", Icon::Mic, button_size, p.control_hover, p.text, "Mute");
        if (mic)
            flip_mute(app);
        row.add_space(button_gap);
        if (round_caption_button(row, "call-end", Icon::PhoneOff, button_size, p.danger, Color::white(), "End"))
            app.hang_up();
    });
}

void call_screen(app::App& app, Ui& ui)
{
    if (!app.call)
        return;
    // Taken by value before drawing, so the header does not depend on the call's phase being read
    // a second time for its text.
    CallStatusLine status = call_status_line(*app.call, app.clock().now());
    float height = ui.available_height();
    ui.vertical_centered([&](Ui& column) {
        column.set_item_spacing({ 0, 0 });
        column.add_space(round_to_1_32(0.14f * height));
        call_header(app, column, status);
        // Pushes the buttons towards the bottom edge: with 400 left, 290 is added and 110 remains.
        // A low window still gets a gap of 24.
        column.add_space(round_to_1_32(std::max(column.available_height() - button_room, 24.0f)));
        // Tested again because call_screen_buttons reads the call without a check of its own.
        if (app.call)
            call_screen_buttons(app, column);
    });
}

void incoming_call_banner(app::App& app, Ui& ui)
{
    if (!app.call)
        return;
    auto const& p = theme::active_palette();
    // Refers into app.call, so it is used just for the avatar and the name, before either button
    // can act.
    auto const& call = *app.call;
    ui.horizontal([&](Ui& row) {
        Rect square = row.allocate_space({ 34, 34 });
        row.interact(square, Id::make("banner-avatar"), Sense::hover());
        AppPictures pictures(app);
        std::optional<std::string_view> photo;
        if (call.peer_photo)
            photo = *call.peer_photo;
        kit::avatar(pictures, row.painter(), square, call.peer_key, call.peer_name, photo);
        row.vertical([&](Ui& column) {
            column.set_item_spacing({ 0, 0 });
            label(column, call.peer_name, TextFormat::simple(14.5f, theme::weight::bold, p.text));
            label(column, "Incoming voice call", TextFormat::simple(12, theme::weight::regular, p.success));
        });
        // Laid out from the right edge inwards, so Accept, drawn first, ends up rightmost with
        // Decline to its left.
        row.with_layout(Layout::right_to_left(Align::Center), [&](Ui& right) {
            right.set_item_spacing({ 0, 0 });
            if (small_round_button(right, "banner-accept", Icon::Phone, p.success, accept_icon, "Accept")) {
                app.accept_call(app.gui());
                // Skips Decline for this frame, so one pass cannot both accept and decline.
                return;
            }
            right.add_space(6);
            if (small_round_button(right, "banner-decline", Icon::PhoneOff, p.danger, Color::white(), "Decline"))
                app.decline_call();
        });
    });
}

}
