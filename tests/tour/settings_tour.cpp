// The settings page (its top and its lower sections, in every theme), the
// page with a refused save and an upload under way, the delete-account
// panel with a refusal, and the e-mail reminder above the home.

#include "tour/tour.h"

#include "ui/core/context.h"
#include "ui/core/paint/painter.h"
#include "ui/kit/theme_paint.h"
#include "views/root/root.h"
#include "views/settings/settings_page.h"

#include <gtest/gtest.h>

namespace tour {
namespace {

// The other themes, and the system's, which follows the desktop.
constexpr std::array<Variant, 6> other_themes { {
    { "graphite", 1180 },
    { "graphite", 560 },
    { "paper", 1180 },
    { "paper", 560 },
    { "system", 1180 },
    { "system", 560 },
} };

void settings_open(app::App& app)
{
    demo::signed_in(app);
    app.open_settings_page();
}

// The page drawn higher, so that its lower sections show in a window of
// the tour's height: the header card is above the window.
void lower_part(app::App& app, ui::Ui& ui)
{
    ui::Rect area = ui.max_rect();
    // What the root does before it draws the page.
    ui::Painter backdrop = ui.ctx().layer_painter(ui::LayerId::background());
    ui::theme::paint_backdrop(backdrop, ui.ctx().screen_rect());
    ui::update_width_class(app, ui.ctx(), ui::is_narrow_width(area.width()));
    // The narrow page is longer: its foot has "Sign out".
    float raise = app.narrow ? 700 : 580;
    ui::Rect raised = ui::Rect::from_min_max({ area.left(), area.top() - raise }, area.max);
    ui::Ui page = ui.child(raised, ui::Layout::top_down(ui::Align::Min), ui::Id::make("tour-raised"));
    ui::settings_page(app, page);
}

TEST(Tour, Settings)
{
    shoot({ "settings", settings_open });
    shoot({ "settings", settings_open, {}, 8, other_themes });
    shoot({ "settings-lower", settings_open, lower_part });
    shoot({ "settings-lower", settings_open, lower_part, 8, other_themes });
}

TEST(Tour, SettingsBusyAndRefused)
{
    shoot({ "settings-refused", [](app::App& app) {
               settings_open(app);
               // No address yet: the field is editable.
               app.account.me->email.reset();
               app.account.profile_form.email = "not quite an address";
               app.account.profile_form.photo_uploading = true;
               app.account.profile_form.message = "That email address is already in use.";
               app.account.profile_form.message_ok = false;
           } });
    shoot({ "settings-saved", [](app::App& app) {
               settings_open(app);
               app.account.profile_form.saving = true;
               app.account.profile_form.message = "Photo updated!";
               app.account.profile_form.message_ok = true;
           } });
}

TEST(Tour, DeleteAccountPanel)
{
    shoot({ "settings-delete", [](app::App& app) {
               settings_open(app);
               auto& form = app.account.profile_form;
               form.delete_dialog_open = true;
               form.delete_input = "not my password";
               form.delete_error = "That password is not right.";
           },
        lower_part });
    shoot({ "settings-delete-by-name", [](app::App& app) {
               settings_open(app);
               app.account.me->has_password = false;
               app.account.profile_form.delete_dialog_open = true;
               app.account.profile_form.deleting = true;
               app.account.profile_form.delete_input = "@alice";
           },
        lower_part });
}

TEST(Tour, EmailReminder)
{
    shoot({ "email-reminder", [](app::App& app) {
               demo::signed_in(app);
               app.account.me->email.reset();
               app.account.me->email_reminder = true;
           } });
}

}
}
