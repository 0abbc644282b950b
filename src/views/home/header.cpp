/*
 * Draws the content of the header card and carries out what its buttons and menu offer. `header`
 * sets the mark and the wordmark from the left and leaves the rest to header_right, which works
 * inward from the right edge. Widths, labels and the look of the connection come from small
 * functions that draw nothing, and their numbers must agree with the positions the painting code
 * uses. Clicks change the App directly, while the menu's open state is kept by the Ui context.
 */
#include "views/home/header.h"

#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/popup.h"
#include "ui/core/widgets.h"
#include "ui/kit/avatar.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/menu_item.h"
#include "ui/kit/palette.h"
#include "ui/kit/sections.h"
#include "ui/kit/wordmark.h"
#include "views/home/contact_menu.h"
#include "views/home/dashboard_layout.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

#include <algorithm>

namespace home {

using namespace ui;
using icons::Icon;

// The terms follow what account_button paints: the name starts at 43 (4 + 30 for the avatar + 9),
// then come the name and a gap of 9, the chevron of 15 and 10 at the end. A name 100 wide gives
// 177. Narrow, the chevron starts at 43 and ends at 58, which leaves 6 of the 64.
float account_button_width(bool narrow, float name_width)
{
    if (narrow)
        return 64;
    return 43 + (name_width + 9) + 15 + 10;
}

// 35 is where the label starts, 18 the badge's diameter and 12 the space to its right. A label 120
// wide gives 193; without one the gap of 8 goes too, which leaves 65.
float requests_chip_width(float label_width)
{
    float a = label_width > 0 ? label_width + 8 : 0;
    return 35 + a + 18 + 12;
}

std::optional<std::string_view> requests_chip_label(std::size_t requests, bool window_narrow)
{
    if (window_narrow)
        return std::nullopt;
    return requests == 1 ? "Contact request" : "Contact requests";
}

std::optional<ConnectionLook> connection_look(app::ConnectionState state, std::optional<std::string> const& reason)
{
    auto const& p = theme::active_palette();
    switch (state) {
    case app::ConnectionState::Connecting:
        return ConnectionLook { p.warning, "Connecting\u2026" };
    case app::ConnectionState::Connected:
        return std::nullopt;
    case app::ConnectionState::Disconnected:
        // The reason takes the place of the whole text; the fixed word shows only when no reason
        // is held.
        return ConnectionLook { p.danger, reason.value_or("Disconnected") };
    case app::ConnectionState::Offline:
        break;
    }
    return ConnectionLook { p.text_muted, "Offline" };
}

std::string account_display_name(app::App const& app) { return app.account.me ? app.account.me->name : "You"; }

// Empty both without a profile and without a username; account_menu_header then leaves the line
// out.
std::string account_handle(app::App const& app)
{
    if (app.account.me && app.account.me->username)
        return fmt::format("@{}", *app.account.me->username);
    return {};
}

bool is_admin_role(std::optional<std::string> const& role) { return role && (*role == "admin" || *role == "superadmin"); }

// Clears the settings flag as it sets the admin one. Each opening asks for all three lists again,
// not only for the one on the tab shown first.
void open_admin_panel(app::App& app)
{
    app.account.admin_open = true;
    app.account.settings_open = false;
    app.account.admin_tab = app::AdminTab::Rooms;
    using net::rest::AdminSection;
    for (auto section : { AdminSection::Rooms, AdminSection::Users, AdminSection::ActiveUsers })
        app.send_rest(net::rest::AdminLoadList { section });
}

void header(app::App& app, Ui& ui, bool narrow)
{
    auto const& p = theme::active_palette();
    ui.set_item_spacing_x(9);
    auto [mark, unused] = ui.allocate_exact_size({ 24, 24 }, Sense::hover());
    icons::paint_icon(ui.painter(), mark, Icon::Message, p.accent_text);
    kit::wordmark(ui, 20);
    // Takes the width that is left, so it has to come after the mark and the wordmark.
    ui.with_layout(Layout::right_to_left(Align::Center), [&](Ui& right) { header_right(app, right, narrow); });
}

// The layout runs from right to left, so the first call stands at the right edge. The chip and the
// dot take no space when they have nothing to show, and whatever follows moves up.
void header_right(app::App& app, Ui& ui, bool narrow)
{
    ui.set_item_spacing_x(10);
    account_button(app, ui, narrow);
    requests_chip(app, ui);
    connection_dot(app, ui);
}

void account_button(app::App& app, Ui& ui, bool narrow)
{
    auto const& p = theme::active_palette();
    std::string name = account_display_name(app);
    std::string handle = account_handle(app);
    std::optional<std::string> photo = app.account.me ? app.account.me->photo_url : std::nullopt;

    std::shared_ptr<Galley const> shown;
    // The name's width and the gap of 9 after it. It stays 0 in the narrow form, so the chevron
    // can be placed at 43 + d in both.
    float d = 0;
    if (!narrow) {
        // The name is cut before it is measured, which limits the button to 43 + 169 + 25 = 237.
        shown = kit::text_galley(ui.ctx(), kit::elide(ui.ctx(), name, 14, theme::weight::semibold, account_name_width),
            14, theme::weight::semibold, p.text);
        d = shown->size().x + 9;
    }
    // Takes the gap off again to get the bare name width. In the narrow form this is -9, which
    // account_button_width ignores.
    float width = account_button_width(narrow, d - 9);
    Rect rect = ui.allocate_space({ width, 38 });
    Id menu = Id::make("account-menu");
    Response button = ui.interact(rect, Id::make("account-button"), Sense::click_only());
    button.on_hover_cursor(Cursor::PointingHand).labelled("Account");
    if (button.clicked)
        ui.ctx().toggle_popup(menu);
    // Keeps the button lit while its menu is open, also when the pointer has moved off it.
    bool lit = button.hovered || ui.ctx().is_popup_open(menu);

    auto& painter = ui.painter();
    // Covers the painting only. The popup below stays outside this test, so an open menu is still
    // run when the button itself is out of view.
    if (ui.is_rect_visible(rect)) {
        painter.rect(rect, CornerRadii::same(kit::pill_radius(rect)), lit ? p.control_hover : p.control,
            Stroke { 1, lit ? p.border_strong : p.border });
        AppPictures pictures(app);
        Rect avatar = Rect::from_min_size({ rect.left() + 4, rect.center().y - 15 }, { 30, 30 });
        kit::avatar(pictures, painter, avatar, app.account.my_key, name, photo);
        if (shown)
            painter.galley({ rect.left() + 43, rect.center().y - shown->size().y / 2 }, shown);
        icons::paint_icon(painter, Rect::from_min_size({ rect.left() + 43 + d, rect.center().y - 7.5f }, { 15, 15 }),
            Icon::ChevronDown, p.text_muted);
    }

    PopupOptions options;
    options.gap = 8;
    options.align_right = true;
    options.width = 230;
    options.frame = kit::menu_frame();
    Popup(menu, rect, options).show(ui.ctx(), [&](Ui& content) { account_menu(app, content, name, handle); });
}

void account_menu(app::App& app, Ui& ui, std::string_view name, std::string_view handle)
{
    ui.set_item_spacing_y(0);
    Frame::none().with_inner_margin({ 11, 11, 8, 10 }).show(ui, [&](Ui& top) { account_menu_header(top, name, handle); });
    kit::divider(ui);
    ui.add_space(2);
    if (kit::menu_item(ui, Icon::Settings, "Profile & settings"))
        app.open_settings_page();
    // The role is part of the profile, so without a profile the entry is absent.
    if (app.account.me && is_admin_role(app.account.me->role)) {
        if (kit::menu_item(ui, Icon::Activity, "Admin Panel"))
            open_admin_panel(app);
    }
    kit::divider(ui);
    if (kit::menu_item(ui, Icon::Logout, "Sign out", kit::Danger::Yes))
        app.sign_out();
}

void account_menu_header(Ui& ui, std::string_view name, std::string_view handle)
{
    auto const& p = theme::active_palette();
    ui.set_item_spacing_y(1);
    // Cut at 200 to stay within the popup, which is 230 wide.
    kit::elided_label(ui, name, 14.5f, theme::weight::bold, p.text, 200);
    if (!handle.empty())
        label(ui, handle, TextFormat::simple(12, theme::weight::regular, p.text_muted));
}

void requests_chip(app::App& app, Ui& ui)
{
    auto const& p = theme::active_palette();
    std::size_t n = incoming_request_count(app.account.contacts);
    // Returns before any space is taken, so without requests the chip leaves no gap between the
    // dot and the account button.
    if (n == 0)
        return;
    // This is the App's flag for the window, not the dashboard's own, so the chip can keep its
    // label while the account button is already in its narrow form.
    auto text = requests_chip_label(n, app.narrow);
    std::shared_ptr<Galley const> label_galley;
    if (text)
        label_galley = kit::text_galley(ui.ctx(), *text, 13.5f, theme::weight::semibold, p.accent_text);
    float width = requests_chip_width(label_galley ? label_galley->size().x : 0);
    Rect rect = ui.allocate_space({ width, 36 });
    Response chip = ui.interact(rect, Id::make("contact-requests-chip"), Sense::click_only());
    chip.on_hover_text("Contact requests");
    chip.on_hover_cursor(Cursor::PointingHand);
    // Only ever sets the flag, so a second click on the chip does not close what the first one
    // opened.
    if (chip.clicked)
        app.account.contact_requests_open = true;

    // The click has been handled by now; only the painting is skipped.
    if (!ui.is_rect_visible(rect))
        return;
    auto& painter = ui.painter();
    bool lit = chip.hovered || app.account.contact_requests_open;
    painter.rect(rect, CornerRadii::same(kit::pill_radius(rect)), lit ? p.accent_soft.scaled(1.5f) : p.accent_soft,
        Stroke { 1, p.accent_text.scaled(0.35f) });
    float middle = rect.center().y;
    icons::paint_icon(painter, Rect::from_center_size({ rect.left() + 19, middle }, { 16, 16 }), Icon::UserPlus,
        p.accent_text);
    if (label_galley)
        painter.galley({ rect.left() + 35, middle - label_galley->size().y / 2 }, label_galley);
    // The centre lies 12 plus the radius of 9 in from the right edge, the same 18 + 12 that
    // requests_chip_width adds.
    Vec2 badge { rect.right() - 12 - 9, middle };
    painter.circle_filled(badge, 9, p.accent);
    // Held to two digits to suit the small badge: 250 requests show as 99.
    auto count = kit::text_galley(ui.ctx(), fmt::format("{}", std::min<std::size_t>(n, 99)), 11, theme::weight::bold,
        Color::white());
    painter.galley(badge - count->size() / 2, count);
}

void connection_dot(app::App& app, Ui& ui)
{
    auto look = connection_look(app.account.connection_state, app.account.disconnect_reason);
    if (!look)
        return;
    // The space is 12 wide and the dot only 9, so the hover text appears slightly outside the
    // circle as well. While connected no space is taken at all.
    Rect rect = ui.allocate_space({ 12, 12 });
    Response dot = ui.interact(rect, Id::make("connection-dot"), Sense::hover());
    dot.on_hover_text(look->text);
    ui.painter().circle_filled(rect.center(), 4.5f, look->colour);
}

}
