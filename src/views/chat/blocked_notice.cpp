// In place of the composer, for a private conversation whose peer does not
// take messages from this account: what the user can do instead.

#include "views/chat/composer.h"

#include "app/people_rows.h"
#include "net/rest/contacts.h"
#include "ui/core/frame.h"
#include "ui/core/panels.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"

#include <algorithm>

namespace chat {

// The explanation is drawn in every case. Below it comes nothing more, a waiting line or the add
// button, depending on the peer's rows in contacts.
void messaging_blocked_notice(std::string const& peer_key, app::App& app, ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    ui::label_wrapped(ui, "You can message people in your contacts, or who share a private room with you.",
        ui::TextFormat::simple(13.5f, ui::theme::weight::regular, p.text_secondary));
    // A key that is not a database id cannot be asked for as a contact, so only the explanation
    // remains.
    auto account = app::parse_db_id(peer_key);
    if (!account)
        return;
    auto const& contacts = app.account.contacts;
    // A row of any status hides the button. A pending incoming request, for example, gives neither
    // the button nor the waiting line.
    bool listed = std::ranges::any_of(contacts, [&](auto const& row) { return row.user_id == *account; });
    if (listed) {
        bool waiting = std::ranges::any_of(contacts, [&](auto const& row) {
            return row.user_id == *account && row.status == "pending" && row.direction == "outgoing";
        });
        if (waiting) {
            ui.add_space(4);
            ui::label_wrapped(ui, "Contact request sent \u2014 waiting for them to accept.",
                ui::TextFormat::simple(12.5f, ui::theme::weight::regular, p.text_muted));
        }
        return;
    }
    ui.add_space(8);
    // A click only sends the request; the button stays until contacts has a row for this account.
    if (ui::kit::primary_button(ui, ui::icons::Icon::UserPlus, "Add as contact", 36, ui::kit::Width::Fitted, 0).clicked)
        app.send_rest(net::rest::RequestContactById { *account, app.display_name_of(peer_key) });
}

void messaging_blocked_panel(app::App& app, ui::Ui& ui, std::string const& peer_key)
{
    auto const& p = ui::theme::active_palette();
    auto frame = ui::Frame::none()
                     .with_fill(p.bar)
                     .with_stroke(ui::Stroke { 1, p.border })
                     .with_inner_margin(ui::Margin { 16, 16, 14, 14 });
    // The panel has the same id as the one composer_panel adds, as it takes that panel's place at
    // the bottom of the chat area.
    ui::Panel::bottom("composer").frame(frame).show_inside(
        ui, [&](ui::Ui& content) { messaging_blocked_notice(peer_key, app, content); });
}

}
