// The contact requests dialog: the requests other people sent, each with
// Accept and Decline. It stays open after an answer; the answered row
// leaves when the contact list is reloaded, and the host closes the dialog
// once none is left.

#include "views/dialogs/contact_requests_dialog.h"

#include "ui/core/paint/painter.h"
#include "ui/core/scroll_area.h"
#include "ui/core/widgets.h"
#include "ui/kit/avatar.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme_paint.h"
#include "ui/kit/wordmark.h"
#include "views/dialogs/dialog_host.h"
#include "views/dialogs/dialog_slots.h"
#include "views/home/my_contacts.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace ui {

using icons::Icon;

namespace {

// Draws one request and reports a click through `answer`. Without a click `answer` keeps its
// value, so the result of an earlier row survives the rows drawn after it. The button ids come
// from the row's id, not its position, so they stay with the same request when the list changes.
void request_row(app::App& app, Ui& ui, records::ContactRow const& row, float width, std::optional<RequestAnswer>& answer)
{
    auto const& p = theme::active_palette();
    auto& ctx = ui.ctx();
    Rect rect = ui.allocate_space({ width, 54 });
    float cy = rect.center().y;
    auto& painter = ui.painter();

    AppPictures pictures(app);
    // A view into the row's own string, so the row must outlive the drawing; the caller holds its
    // list for the whole frame.
    std::optional<std::string_view> photo;
    if (row.photo_url)
        photo = *row.photo_url;
    kit::avatar(pictures, painter, Rect::from_min_size({ rect.left(), cy - 19 }, { 38, 38 }),
        records::account_user_key(row.user_id), row.name, photo);

    // The text begins 49 from the left: 38 for the avatar and a gap of 11. A row 380 wide leaves
    // 380 - 49 - 80 = 251 for it, and a very narrow row leaves 0 rather than a negative width.
    float text_width = std::max(width - 49 - request_buttons_room, 0.0f);
    auto name = kit::text_galley(ctx, kit::elide(ctx, row.name, 14.5f, theme::weight::semibold, text_width), 14.5f,
        theme::weight::semibold, p.text);
    std::string second = row.username ? fmt::format("@{}", *row.username) : std::string();
    // Without a second line the name stands level with the avatar.
    float name_middle = second.empty() ? cy : cy - 9;
    painter.galley({ rect.left() + 49, name_middle - name->size().y / 2 }, name);
    if (!second.empty()) {
        auto line = kit::text_galley(ctx, kit::elide(ctx, second, 12, theme::weight::regular, text_width), 12,
            theme::weight::regular, p.text_muted);
        painter.galley({ rect.left() + 49, cy + 9 - line->size().y / 2 }, line);
    }

    // Accept covers the last 32 of the row and Decline, centred 56 from the edge, the span from 72
    // to 40. The pair takes 72 of the 80 kept free by request_buttons_room, so 8 remain between
    // Decline and the text.
    Rect accept_rect = Rect::from_center_size({ rect.right() - 16, cy }, { 32, 32 });
    Response accept = ui.interact(accept_rect, ui.make_id("accept", row.id), Sense::click_only());
    accept.on_hover_text("Accept").test_id(fmt::format("accept-{}", row.id));
    if (accept.hovered)
        accept.on_hover_cursor(Cursor::PointingHand);
    theme::gradient_rect(painter, accept_rect, 16, p.accent_start, p.accent_end);
    icons::paint_icon(painter, accept_rect.shrink(8), Icon::Check, Color::white());

    Rect decline_rect = Rect::from_center_size({ rect.right() - 56, cy }, { 32, 32 });
    Response decline = ui.interact(decline_rect, ui.make_id("decline", row.id), Sense::click_only());
    decline.on_hover_text("Decline").test_id(fmt::format("decline-{}", row.id));
    if (decline.hovered) {
        decline.on_hover_cursor(Cursor::PointingHand);
        // The disc has to be painted before the icon, or it would cover it.
        painter.circle(decline_rect.center(), 16, p.control_hover, { 1, p.border });
    }
    icons::paint_icon(painter, decline_rect.shrink(8), Icon::X, decline.hovered ? p.text : p.text_muted);

    // The click is only noted here; the request goes out after the whole list has been drawn.
    if (accept.clicked)
        answer = RequestAnswer { row.id, RequestAnswerKind::Accept };
    if (decline.clicked)
        answer = RequestAnswer { row.id, RequestAnswerKind::Decline };
}

}

DialogStep contact_requests_dialog(app::App& app, Ui& ui, float width)
{
    // The list is built anew on each frame, so a changed contact list shows without further
    // bookkeeping.
    std::vector<records::ContactRow> requests = home::incoming_requests(app.account.contacts);
    bool close = false;
    dialog_title_bar(ui, "Contact requests", close);
    ui.add_space(10);
    std::optional<RequestAnswer> answer;
    // Many requests scroll inside the dialog.
    float room = std::max(120.0f, ui.ctx().screen_rect().height() - 200);
    // A window 700 high gives the list up to 500. Below a height of 320 the limit stays at 120, so
    // that some rows remain reachable. The fixed salt keeps the scroll state apart from that of
    // other areas.
    ScrollArea::vertical().id_salt("contact-request-rows").max_height(room).auto_shrink(true).show(ui, [&](Ui& list) {
        for (auto const& row : requests)
            request_row(app, list, row, width, answer);
    });
    if (!answer)
        return DialogStep::Open;
    // Both requests name the contact row, not the other person's user id. Declining has no request
    // of its own: it removes the contact.
    if (answer->kind == RequestAnswerKind::Accept)
        app.send_rest(net::rest::AcceptContact { answer->contact_id });
    else
        app.send_rest(net::rest::RemoveContact { answer->contact_id });
    ui.ctx().request_repaint();
    return DialogStep::Open;
}

}
