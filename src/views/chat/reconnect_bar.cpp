/*
 * Offers a manual retry when the live session keeps failing, and draws the button that starts a
 * voice call. reconnect_bar asks reconnect_bar_shown first and adds no panel when the answer is
 * no, so the conversation keeps its full height. The contents only report a click, and the App is
 * told to reconnect after the panel has closed.
 */
#include "views/chat/reconnect_bar.h"

#include "ui/core/panels.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"

namespace chat {

bool reconnect_bar_shown(app::ConnectionState state, std::uint32_t attempts)
{
    bool trying = state == app::ConnectionState::Connecting || state == app::ConnectionState::Disconnected;
    // Nine failed attempts show nothing and the tenth brings the bar, the same count at which
    // header_status turns to "Connection lost". Offline and Connected never show it, whatever the
    // count.
    return trying && attempts > 9;
}

void reconnect_bar(app::App& app, ui::Ui& ui)
{
    if (!reconnect_bar_shown(app.account.connection_state, app.account.reconnect_count))
        return;
    auto const& p = ui::theme::active_palette();
    auto frame = ui::Frame::none()
                     .with_fill(p.danger_soft)
                     .with_stroke({ 1, p.danger.scaled(0.35f) })
                     .with_inner_margin(ui::Margin::symmetric(16, 10));
    // Carries the click out of the panel's callback.
    bool retry = false;
    ui::Panel::bottom("ws-retry-bar").frame(frame).show_inside(ui, [&](ui::Ui& bar) {
        retry = reconnect_bar_contents(app.account.reconnect_count, bar);
    });
    if (retry)
        app.retry_connection();
}

// The count is accepted but has no effect on the text or the layout.
bool reconnect_bar_contents(std::uint32_t, ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    bool clicked = false;
    ui.horizontal([&](ui::Ui& row) {
        row.set_item_spacing_x(12);
        ui::label(row, "Connection lost", ui::TextFormat::simple(12.8f, ui::theme::weight::regular, p.danger));
        auto text = ui::kit::text_galley(row.ctx(), "Retry", 12.5f, ui::theme::weight::regular, p.danger);
        // The button is as wide as its text plus 14 px on either side.
        auto [rect, response] = row.allocate_exact_size({ text->size().x + 28, 26 }, ui::Sense::click_only());
        ui::Color fill = response.hovered ? p.danger.scaled(0.18f) : ui::Color::transparent();
        row.painter().rect(rect, ui::CornerRadii::same(8), fill, { 1, p.danger });
        row.painter().galley(rect.center() - text->size() / 2, text);
        response.on_hover_cursor(ui::Cursor::PointingHand);
        response.test_id("ws-retry");
        clicked = response.clicked;
    });
    return clicked;
}

void voice_call_button(app::App& app, std::string const& key, ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    auto [rect, response] = ui.allocate_exact_size({ 38, 38 }, ui::Sense::click_only());
    // Hovering only strengthens the disc's colour; its radius of 19 fills the 38 px square that
    // takes the click.
    ui::Color disc = response.hovered ? p.success_soft.scaled(1.6f) : p.success_soft;
    ui.painter().circle_filled(rect.center(), 19, disc);
    ui::icons::paint_icon(ui.painter(), ui::Rect::from_center_size(rect.center(), { 18, 18 }), ui::icons::Icon::Phone, p.success);
    response.on_hover_text("Voice call");
    response.on_hover_cursor(ui::Cursor::PointingHand);
    if (response.clicked)
        app.start_call(key, app.gui());
}

}
