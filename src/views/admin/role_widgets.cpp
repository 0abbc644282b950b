/*
 * Draws the role badge, the role picker and the data buttons of a user row, and turns their clicks
 * into actions for the caller to park. An empty role is replaced by "user" through shown_role
 * wherever it is shown or compared, so the badge, the field and the menu's check mark agree. Ids
 * stay 64 bits wide for keys and test ids and pass through action_id before they enter an action,
 * so an id that does not fit gives no action.
 */
#include "views/admin/role_widgets.h"

#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/popup.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/menu_item.h"
#include "ui/kit/palette.h"
#include "views/admin/admin_rows.h"

#include <fmt/format.h>

#include <algorithm>

namespace ui::admin {

using icons::Icon;

namespace {

struct BadgeLook {
    Color fill;
    Color text;
};

// Takes the role as stored. An empty or unknown role gets the same neutral colours as "user".
BadgeLook badge_look(std::string_view role)
{
    auto const& p = theme::active_palette();
    if (role == "admin")
        return { p.accent_soft, p.accent_text };
    if (role == "superadmin")
        return { p.warning_soft, p.warning };
    return { p.control_hover, p.text_secondary };
}

}

// Must measure with the same font, size and padding of 16 as role_badge, or a column sized by it
// would not fit the pill. The colour has no effect on the width.
float role_badge_width(Context& ctx, std::string_view role)
{
    return kit::text_galley(ctx, shown_role(role), 11, theme::weight::bold, Color::white())->size().x + 16;
}

// The pill is 22 high, so it starts 11 above y. The text is laid out before the visibility test
// because the pill's width depends on it.
void role_badge(Painter& painter, float x, float y, std::string_view role)
{
    auto look = badge_look(role);
    auto galley = kit::text_galley(painter.ctx(), shown_role(role), 11, theme::weight::bold, look.text);
    Rect pill = Rect::from_min_size({ x, y - 11 }, { galley->size().x + 16, 22 });
    if (!painter.is_rect_visible(pill))
        return;
    painter.rect_filled(pill, kit::pill_radius(pill), look.fill);
    painter.galley(pill.center() - galley->size() / 2, galley);
}

// current must be the shown role, not the stored one: a user with an empty role is shown as
// "user", and choosing "user" again must count as no change. The texts are copied into the action,
// which outlives the row they came from.
std::optional<app::PendingAdminAction> role_change(std::string_view current, std::string_view chosen,
    std::int64_t user_id, std::string_view name)
{
    if (chosen == current)
        return std::nullopt;
    auto id = action_id(user_id);
    if (!id)
        return std::nullopt;
    return app::admin_action::SetRole { *id, std::string(chosen), std::string(name) };
}

// The check mark goes to the row equal to the shown role. A role outside the list gets no mark,
// and then each of the three rows is a change.
std::optional<app::PendingAdminAction> role_menu(Ui& ui, RoleRow const& row)
{
    std::optional<app::PendingAdminAction> chosen;
    std::string_view current = shown_role(row.role);
    ui.set_item_spacing_y(0);
    for (auto role : roles) {
        if (kit::menu_item(ui, role == current ? Icon::Check : kit::no_icon, role))
            chosen = role_change(current, role, row.id, row.name);
    }
    return chosen;
}

// The own row is tested first, so it shows "You" whatever its id. A row whose id does not fit a
// request draws nothing and takes no space here.
std::optional<app::PendingAdminAction> role_picker(Ui& ui, RoleRow const& row, std::int64_t own_id)
{
    auto const& p = theme::active_palette();
    if (row.id == own_id) {
        TextFormat format = TextFormat::simple(12.5f, theme::weight::regular, p.text_muted);
        format.italic = true;
        label(ui, "You", format);
        return std::nullopt;
    }
    // A role change needs an id the request can carry.
    if (!action_id(row.id))
        return std::nullopt;

    std::string_view current = shown_role(row.role);
    // Built from the row's key rather than its id, so two rows with a repeated id open separate
    // menus.
    Id menu = Id::make("role-menu", row.key);
    // The field shrinks in a narrow cell but does not grow past 140.
    float width = std::min(ui.available_width(), 140.0f);
    auto [rect, field] = ui.allocate_exact_size({ width, 34 }, Sense::click_only());
    field.on_hover_cursor(Cursor::PointingHand).test_id(fmt::format("role-field-{}", row.id));
    if (field.clicked)
        ui.ctx().toggle_popup(menu);
    bool lit = field.hovered;
    if (ui.is_rect_visible(rect)) {
        auto& painter = ui.painter();
        painter.rect(rect, CornerRadii::same(8), lit ? p.control_hover : p.control,
            Stroke { 1, lit ? p.border_strong : p.border });
        auto text = kit::text_galley(ui.ctx(), current, 14, theme::weight::medium, p.text);
        painter.galley({ rect.left() + 12, rect.center().y - text->size().y / 2 }, text);
        icons::paint_icon(painter, Rect::from_center_size({ rect.right() - 16, rect.center().y }, { 13, 13 }),
            Icon::ChevronDown, p.text_secondary);
    }
    // A measuring pass needs only the field's size, which is already allocated above, so it ends
    // before the popup is shown.
    if (ui.ctx().is_measuring())
        return std::nullopt;

    std::optional<app::PendingAdminAction> chosen;
    PopupOptions options;
    options.gap = 4;
    options.align_right = false;
    options.width = 150;
    options.frame = kit::menu_frame();
    // chosen is filled inside the callback, so it stays empty unless the menu's content runs and
    // one of its rows is clicked.
    Popup(menu, rect, options).show(ui.ctx(), [&](Ui& content) { chosen = role_menu(content, row); });
    return chosen;
}

// The space is allocated and the response made before the visibility test, so a clipped button
// keeps its place and the caller can still add hover text and a test id.
Response icon_action_button(Ui& ui, Icon icon, Danger danger)
{
    auto const& p = theme::active_palette();
    auto [rect, response] = ui.allocate_exact_size({ 34, 32 }, Sense::click_only());
    response.on_hover_cursor(Cursor::PointingHand);
    if (!ui.is_rect_visible(rect))
        return response;
    bool hot = response.hovered;
    Color fill = hot ? p.control_hover : p.control;
    Color border = p.border;
    Color tint = hot ? p.text : p.text_secondary;
    // The danger look replaces all three colours. Hovering changes only its fill, while the normal
    // look also changes the icon's tint.
    if (danger == Danger::Yes) {
        fill = hot ? p.danger_soft.scaled(1.6f) : p.danger_soft;
        border = p.danger.scaled(0.4f);
        tint = p.danger;
    }
    ui.painter().rect(rect, CornerRadii::same(8), fill, Stroke { 1, border });
    icons::paint_icon(ui.painter(), Rect::from_center_size(rect.center(), { 16, 16 }), icon, tint);
    return response;
}

namespace {

bool download_button(Ui& ui, std::int64_t user_id)
{
    return icon_action_button(ui, Icon::Download, Danger::No)
        .on_hover_text("Download their data")
        .test_id(fmt::format("user-export-{}", user_id))
        .clicked;
}

bool delete_button(Ui& ui, std::int64_t user_id)
{
    return icon_action_button(ui, Icon::Trash, Danger::Yes)
        .on_hover_text("Delete account")
        .test_id(fmt::format("user-delete-{}", user_id))
        .clicked;
}

}

// Buttons are placed in the order they are called, so this one expects a layout that runs left to
// right.
DataClicks data_buttons_left_to_right(Ui& ui, std::int64_t user_id)
{
    ui.set_item_spacing_x(6);
    DataClicks clicks;
    clicks.download = download_button(ui, user_id);
    clicks.remove = delete_button(ui, user_id);
    return clicks;
}

// Delete is called first so that it lands at the right end, which needs a layout that runs from
// right to left. In any other layout the pair would come out reversed.
DataClicks user_data_actions(Ui& ui, std::int64_t user_id)
{
    ui.set_item_spacing_x(6);
    DataClicks clicks;
    clicks.remove = delete_button(ui, user_id);
    clicks.download = download_button(ui, user_id);
    return clicks;
}

// Takes an id already cut to 32 bits, so the caller must have passed it through action_id first.
void export_user_data(app::App& app, std::int32_t user_id)
{
    app.export_user_data(user_id, export_file_name(user_id));
}

// The name is copied in beside the id, so the action does not depend on the row after this frame.
std::optional<app::PendingAdminAction> delete_account_action(std::int64_t user_id, std::string_view name)
{
    auto id = action_id(user_id);
    if (!id)
        return std::nullopt;
    return app::admin_action::DeleteAccount { *id, std::string(name) };
}

}
