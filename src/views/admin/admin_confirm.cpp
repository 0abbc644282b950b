/*
 * Asks the user before a pending admin action runs. While an action is pending, each call of
 * admin_confirmation words the dialog from it, shows the modal and then runs the action, drops it
 * or leaves it for the next call. The pending action is the only state that keeps the dialog open.
 * The buttons do not touch it: they report through the confirmed flag or by closing the modal.
 */
#include "views/admin/admin_confirm.h"

#include "ui/core/modal.h"
#include "ui/core/overloaded.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"

#include <fmt/format.h>

#include <algorithm>

namespace ui::admin {

ConfirmText confirm_text(app::PendingAdminAction const& action)
{
    namespace act = app::admin_action;
    // The visit has one lambda per kind of action and no catch-all, so a new kind does not compile
    // until it is given its wording. The role change is the one kind styled as Primary.
    return std::visit(Overloaded {
                          [](act::DeleteRoom const&) {
                              return ConfirmText { "Delete room", "Delete this room? This cannot be undone.", "Delete",
                                  ConfirmStyle::Danger };
                          },
                          [](act::DeleteAccount const& a) {
                              return ConfirmText { "Delete account",
                                  fmt::format("Delete {}'s account? What they wrote stays, under \u201cDeleted user\u201d. "
                                              "This cannot be undone.",
                                      a.name),
                                  "Delete", ConfirmStyle::Danger };
                          },
                          [](act::SetRole const& a) {
                              return ConfirmText { "Change role", fmt::format("Make {} {}?", a.name, a.role), "Change",
                                  ConfirmStyle::Primary };
                          },
                          [](act::Kick const& a) {
                              return ConfirmText { "Remove from room",
                                  fmt::format("Remove {} from the room for a day?", a.name), "Remove",
                                  ConfirmStyle::Danger };
                          },
                      },
        action);
}

float confirm_width(bool narrow, float screen_width)
{
    if (!narrow)
        return 420;
    // A screen 390 wide gives 306, one of 280 is raised from 196 to 220, and one of 600 is cut
    // from 516 to 420.
    return std::clamp(screen_width - 84, 220.0f, 420.0f);
}

void confirm_buttons(Ui& ui, ConfirmText const& text, bool& confirmed)
{
    auto const& p = theme::active_palette();
    // The row fills from the right, so the confirm button, added first, ends up at the right edge
    // with Cancel to its left.
    ui.with_layout(Layout::right_to_left(Align::Center), [&](Ui& row) {
        Response confirm = text.style == ConfirmStyle::Primary
            ? kit::primary_button(row, kit::no_icon, text.confirm, 40, kit::Width::Fitted, 0)
            : kit::danger_button(row, text.confirm, 40, kit::Width::Fitted, 0);
        confirm.test_id("admin-confirm");
        if (confirm.clicked)
            confirmed = true;
        if (kit::secondary_button(row, kit::no_icon, "Cancel", 40, kit::Width::Fitted, 0, p.text).clicked)
            row.close_enclosing_modal();
    });
}

void confirm_content(Ui& ui, float width, ConfirmText const& text, bool& confirmed)
{
    auto const& p = theme::active_palette();
    ui.set_width(width);
    // Without the default spacing, the gaps between the parts are exactly the add_space amounts
    // below.
    ui.set_item_spacing_y(0);
    label(ui, text.title, TextFormat::simple(18, theme::weight::bold, p.text));
    ui.add_space(10);
    label_wrapped(ui, text.message, TextFormat::simple(14, theme::weight::regular, p.text_secondary));
    ui.add_space(18);
    ui.horizontal([&](Ui& row) { confirm_buttons(row, text, confirmed); });
}

void admin_confirmation(app::App& app, Ui& ui)
{
    auto const& pending = app.account.pending_admin_action;
    if (!pending)
        return;
    auto const& p = theme::active_palette();
    auto& ctx = ui.ctx();
    ConfirmText text = confirm_text(*pending);
    float width = confirm_width(app.narrow, ctx.screen_rect().width());
    Frame frame = Frame::none()
                      .with_fill(p.surface)
                      .with_stroke({ 1, p.border_strong })
                      .with_inner_margin(Margin::same(26))
                      .with_rounding(CornerRadii::same(22))
                      .with_shadow(Shadow { { 0, 18 }, 50, 0, p.shadow });
    // Starts as false in each call, so a click counts only for the call in which it happened.
    bool confirmed = false;
    auto response = Modal(Id::make("admin-confirm-dialog"))
                        .backdrop(Color::black_alpha(150))
                        .frame(frame)
                        .content_width(width)
                        .show(ctx, [&](Ui& content) { confirm_content(content, width, text, confirmed); });
    // The outcome is handled after show has returned, so the pending action stays in place while
    // the content is drawn. Confirming is tested first and wins if the modal should also close in
    // the same call.
    if (confirmed) {
        app.run_admin_action();
        ctx.request_repaint();
    } else if (response.should_close()) {
        app.account.pending_admin_action.reset();
        // The dialog has already been drawn in this frame, so another one is needed to show the
        // screen without it.
        ctx.request_repaint();
    }
}

}
