/*
 * Draws the contact menu, the inline nickname editor and the round button the editor uses. The
 * menu and the editor change no record themselves: a click or key writes an action into the
 * caller's slot, and a later write replaces an earlier one. Both the menu's label and the editor's
 * starting text go through shown_nickname, so they agree on whether a nickname exists.
 */
#include "views/home/contact_menu.h"

#include "app/text.h"
#include "ui/core/paint/painter.h"
#include "ui/core/text_edit/text_edit.h"
#include "ui/kit/avatar.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/menu_item.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_field.h"
#include "ui/kit/sections.h"
#include "ui/kit/theme_paint.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

namespace home {

using namespace ui;
using icons::Icon;

std::optional<std::string_view> shown_nickname(records::ContactRow const& row)
{
    if (!row.nickname || app::is_blank(*row.nickname))
        return std::nullopt;
    return std::string_view(*row.nickname);
}

std::string_view nickname_menu_label(records::ContactRow const& row)
{
    return shown_nickname(row) ? "Edit nickname" : "Set nickname";
}

void contact_menu(Ui& ui, ActionSlot& slot, records::ContactRow const& row)
{
    ui.set_item_spacing_y(0);
    // A missing role becomes an empty string, which leaves the conversation's present role
    // untouched when the action is applied.
    if (kit::menu_item(ui, Icon::Message, "Send message"))
        slot = contact_action::OpenConversation { row.name, row.role.value_or(""), row.photo_url, row.user_id };
    if (kit::menu_item(ui, Icon::Edit, nickname_menu_label(row))) {
        // A nickname of spaces counts as none, so the editor then starts empty instead of with
        // those spaces.
        auto current = shown_nickname(row);
        slot = contact_action::StartNickname { row.id, std::string(current.value_or("")) };
    }
    kit::divider(ui);
    if (kit::menu_item(ui, Icon::Trash, "Remove contact", kit::Danger::Yes))
        slot = contact_action::Remove { row.id };
}

void nickname_editor(app::App& app, Ui& ui, records::ContactRow const& row, std::string& text, ActionSlot& slot)
{
    // The avatar stays where the contact's row has it.
    ui.add_space(8);
    auto [square, unused] = ui.allocate_exact_size({ 38, 38 }, Sense::hover());
    AppPictures pictures(app);
    kit::avatar(pictures, ui.painter(), square, records::account_user_key(row.user_id), row.name, row.photo_url);

    auto& ctx = ui.ctx();
    Id field_id = Id::make("nickname-field", row.id);
    // The kit's framed field, as every other field of the window.
    Response field;
    // Leaves 80 for the two buttons, which take 32 each. With 300 available the field gets 220;
    // below 80 it gets 0, never a negative width.
    float width = std::max(0.0f, ui.available_width() - 80);
    ui.allocate_ui_with_layout({ width, 38 }, Layout::top_down(), [&](Ui& box) {
        field = kit::text_field(box, field_id, text, fmt::format("Nickname for {}", row.name), { .height = 38 });
    });
    field.test_id(fmt::format("nickname-field-{}", row.id));
    // Takes the focus when first shown and whenever it is let go, but never
    // from another field that holds it.
    if (!field.has_focus && ctx.focused_id().is_null() && !ctx.is_measuring())
        ctx.request_focus(field_id);

    auto const& input = ui.input();
    // Escape is tested first and needs no focus, so it beats Enter in the same frame. Enter counts
    // only when this field has just lost the focus, so Enter pressed elsewhere does not save.
    if (input.key_pressed(Key::Escape))
        slot = contact_action::CancelNickname {};
    else if (field.lost_focus && input.key_pressed(Key::Enter))
        slot = contact_action::SaveNickname { row.id, text };

    // Drawn after the keys are read, so a click on either button overrides them.
    if (row_icon_button(ui, Icon::Check, Accent::Yes).labelled("Save nickname").clicked)
        slot = contact_action::SaveNickname { row.id, text };
    if (row_icon_button(ui, Icon::X, Accent::No).labelled("Cancel nickname").clicked)
        slot = contact_action::CancelNickname {};
}

Response row_icon_button(Ui& ui, Icon icon, Accent accent)
{
    auto const& p = theme::active_palette();
    auto [rect, response] = ui.allocate_exact_size({ 32, 32 }, Sense::click_only());
    if (response.hovered)
        response.on_hover_cursor(Cursor::PointingHand);
    // Skips only the painting; the space is already taken and the response made, so the layout is
    // the same out of view.
    if (!ui.is_rect_visible(rect))
        return response;
    auto& painter = ui.painter();
    Color tint = p.text_muted;
    if (accent == Accent::Yes) {
        // A radius of 16 is half of the 32 side, which turns the rectangle into a circle. This
        // variant looks the same hovered or not.
        theme::gradient_rect(painter, rect, 16, p.accent_start, p.accent_end);
        tint = Color::white();
    } else if (response.hovered) {
        painter.circle(rect.center(), 16, p.control_hover, Stroke { 1, p.border });
        tint = p.text;
    }
    icons::paint_icon(painter, Rect::from_center_size(rect.center(), { 16, 16 }), icon, tint);
    return response;
}

}
