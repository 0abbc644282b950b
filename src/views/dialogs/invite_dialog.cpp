// The invite dialog: one field for a name, a @username or an e-mail
// address, the people the service finds for it, and "Invite".

#include "views/dialogs/invite_dialog.h"

#include "app/text.h"
#include "app/user_text.h"
#include "ui/core/paint/painter.h"
#include "ui/core/scroll_area.h"
#include "ui/core/widgets.h"
#include "ui/kit/avatar.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_field.h"
#include "ui/kit/wordmark.h"
#include "views/dialogs/dialog_host.h"
#include "views/dialogs/dialog_slots.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

// Draws one hit; true when it was clicked.
bool hit_row(app::App& app, Ui& ui, records::UserSearchHit const& hit, float width)
{
    auto const& p = theme::active_palette();
    auto& ctx = ui.ctx();
    // The whole row is one click target, so its hover colour and hand cursor cover the full width.
    auto [rect, row] = ui.allocate_exact_size({ width, 50 }, Sense::click_only());
    row.test_id(fmt::format("invitee-{}", hit.id));
    if (row.hovered)
        row.on_hover_cursor(Cursor::PointingHand);
    auto& painter = ui.painter();
    painter.rect_filled(rect, 12, row.hovered ? p.control_hover : p.control);
    painter.rect_stroke(rect, 12, { 1, p.border });

    float middle = rect.center().y;
    AppPictures pictures(app);
    std::optional<std::string_view> photo;
    if (hit.photo_url)
        photo = *hit.photo_url;
    kit::avatar(pictures, painter, Rect::from_min_size({ rect.left() + 12, middle - 15 }, { 30, 30 }),
        records::account_user_key(hit.id), hit.name, photo);

    // The 66 is the 54 before the name plus a margin of 12 at the right edge.
    auto name = kit::text_galley(ctx, kit::elide(ctx, hit.name, 14.5f, theme::weight::semibold, rect.width() - 66), 14.5f,
        theme::weight::semibold, p.text);
    float name_left = rect.left() + 54;
    painter.galley({ name_left, middle - name->size().y / 2 }, name);

    std::string second = hit_second_text(hit);
    float start = name_left + name->size().x + 7;
    // The second text follows the name after a gap of 7 and is left out when too little room
    // remains. In a row 440 wide, a name of 100 puts it at 161 with 267 to fill; a name of 374
    // would put it at 435, past the limit of 420, so only the name is drawn.
    if (!second.empty() && start < rect.right() - 20) {
        auto line = kit::text_galley(ctx, kit::elide(ctx, second, 12.5f, theme::weight::regular, rect.right() - 12 - start),
            12.5f, theme::weight::regular, p.text_muted);
        painter.galley({ start, middle + 1 - line->size().y / 2 }, line);
    }
    return row.clicked;
}

}

// The first "@" decides. In "a@b" it stands at 1, so the text is an e-mail address and is not
// examined further. In "@ann" it stands at 0, so "ann" is tested as a username. A text without any
// "@" takes the username path too.
Invitee read_invitee(std::string_view submitted)
{
    auto at = submitted.find('@');
    if (at != std::string_view::npos && at > 0)
        return invitee::Email { std::string(submitted) };
    std::string username = app::strip_leading_at(submitted);
    if (app::is_valid_username(username))
        return invitee::Username { std::move(username) };
    return invitee::Refused {};
}

// The added "@" matters: the result goes through read_invitee, where an "@" in first place leads
// to the username branch. An empty username or address counts as missing.
std::optional<std::string> hit_submission(records::UserSearchHit const& hit)
{
    if (hit.username && !hit.username->empty())
        return fmt::format("@{}", *hit.username);
    if (hit.email && !hit.email->empty())
        return *hit.email;
    return std::nullopt;
}

// Unlike hit_submission, a hit with neither gives an empty string, which the row takes as no
// second text.
std::string hit_second_text(records::UserSearchHit const& hit)
{
    if (hit.username && !hit.username->empty())
        return fmt::format("@{}", *hit.username);
    return hit.email.value_or("");
}

DialogStep invite_dialog(app::App& app, Ui& ui, float width)
{
    auto const& p = theme::active_palette();
    auto& a = app.account;
    bool close = false;
    dialog_title_bar(ui, "Invite", close);
    ui.add_space(8);
    label(ui, "Search by name, @username or email \u2014 or type any email to invite someone new.",
        TextFormat::simple(13.5f, theme::weight::regular, p.text_secondary), { .wrap = true });
    ui.add_space(14);
    auto field = kit::text_field(ui, Id::make("invite-field"), a.invite_search_text, "Name, @username or email",
        { .height = 46, .corner_radius = 12 });
    field.test_id("invite-field");
    // Focus is requested only while the field is empty, so the dialog opens ready for typing, and
    // a field with text in it does not pull the focus back from elsewhere.
    if (!field.has_focus && a.invite_search_text.empty())
        field.request_focus();
    // Both must happen in the same frame, so leaving the field by a click elsewhere does not
    // submit it.
    bool enter = field.lost_focus && ui.input().key_pressed(Key::Enter);

    // Runs on every frame after the field, so an edit made in this frame is already in the search
    // text.
    app.search_invitees();

    std::optional<std::string> submitted;
    if (!a.invite_search_results.empty()) {
        // A copy: the answer may be replaced while the rows are drawn.
        std::vector<records::UserSearchHit> hits = a.invite_search_results;
        ui.add_space(8);
        // A long answer scrolls rather than pushing the buttons off the
        // window.
        float room = std::max(120.0f, ui.ctx().screen_rect().height() - 360);
        // A window 800 high allows 440 for the hits; below 480 the limit stays at 120.
        ScrollArea::vertical().id_salt("invite-hits").max_height(room).auto_shrink(true).show(ui, [&](Ui& list) {
            list.set_item_spacing_y(6);
            for (auto const& hit : hits) {
                if (hit_row(app, list, hit, width)) {
                    // A hit with neither username nor address submits nothing, so a click on it
                    // leaves the dialog as it was.
                    if (auto text = hit_submission(hit))
                        submitted = std::move(text);
                }
            }
        });
    }
    ui.add_space(18);
    // A view into the search text, copied before it is submitted. Text of nothing but blanks
    // counts as empty and disables the button.
    std::string_view query = app::trim(a.invite_search_text);
    bool enabled = !query.empty();
    // The footer call must stay on the left of the "or": it also draws the buttons, and with Enter
    // tested first they would be missing from the frame in which it is pressed. A clicked hit
    // takes precedence over the typed text.
    if ((dialog_footer_primary(ui, "Invite", enabled) || enter) && enabled && !submitted)
        submitted = std::string(query);

    if (!submitted)
        return DialogStep::Open;
    ui.ctx().request_repaint();
    auto room = app.conversation.open_chat.room_id();
    // Without an open room nothing is sent and the dialog just closes.
    if (!room)
        return DialogStep::Done;
    Invitee target = read_invitee(*submitted);
    if (std::holds_alternative<invitee::Refused>(target)) {
        app.queue_status("Enter an email address or a @username.", app::StatusKind::Error);
        // Held keeps the typed text for correction, since closing would clear it.
        return DialogStep::Held;
    }
    if (auto const* email = std::get_if<invitee::Email>(&target))
        app.send_rest(net::rest::InviteByEmail { *room, email->email });
    else
        app.send_rest(net::rest::InviteByUsername { *room, std::get<invitee::Username>(target).username });
    // The dialog closes as soon as the request is handed over, without waiting for its answer.
    return DialogStep::Done;
}

}
