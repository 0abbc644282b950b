/*
 * Searches the open room's history from a text field and lists the messages found. On each pass
 * history_search lets the field edit the text kept in the account, sends a request if the trimmed
 * text is a new query, and then draws either a hint or the hits the account holds at that moment.
 * The request and its answer are tied together only through that account state, so nothing here
 * waits. The id of a clicked hit is returned for the caller to act on.
 */
#include "views/details/history_search.h"

#include "app/text.h"
#include "ui/core/paint/painter.h"
#include "ui/core/virtual_list.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_field.h"
#include "ui/rich/rich_paint.h"
#include "views/details/pinned_list.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

namespace ui {

namespace {

constexpr float meta_line = 16;
constexpr float text_line = 20;
// 16 + 2 + 20 = 38; with the gap a row takes 46, which is also the estimate given to the list.
constexpr float hit_height = meta_line + 2 + text_line;
constexpr float hit_gap = 8;

// The row starts half a gap below the cursor and claims half a gap more at each end. The hover
// background is painted before the texts so that it lies under them.
bool hit_row(app::App& app, Ui& ui, app::TimelineMessage const& hit)
{
    auto const& p = theme::active_palette();
    auto& ctx = ui.ctx();
    Rect rect = Rect::from_min_size(ui.cursor() + Vec2 { 0, hit_gap / 2 }, { ui.available_width(), hit_height });
    Response row = ui.interact(rect, ui.make_id("hit", hit.id), Sense::click_only());
    row.test_id(fmt::format("hit-{}", hit.id));
    if (row.hovered) {
        row.on_hover_cursor(Cursor::PointingHand);
        ui.painter().rect_filled(rect.expand(4), 8, p.control);
    }
    if (ui.is_rect_visible(rect)) {
        auto meta = kit::text_galley(ctx, fmt::format("{} \u00B7 {}", hit.sender_name, hit.time_label), 11.5f,
            theme::weight::regular, p.text_muted);
        ui.painter().galley({ rect.left(), rect.top() + (meta_line - meta->size().y) / 2 }, meta);
    }
    Rect text = Rect::from_min_size({ rect.left(), rect.top() + meta_line + 2 }, { rect.width(), text_line });
    ui.allocate_ui_at_rect(text, [&](Ui& line) {
        AppPictures pictures(app);
        rich::preview_line(pictures, line, one_line_excerpt(hit.text), 13.5f, p.text, rect.width());
    });
    // 4 above and below: the room of the hover background and, together,
    // the space between two hits.
    ui.allocate_rect(rect.expand2({ 0, hit_gap / 2 }), Sense::hover());
    return row.clicked;
}

}

// Expects q already trimmed, as it is compared with the trimmed hits_query. The order matters:
// hits still held are shown even while a changed query waits for its answer. Without hits, q "inv"
// against an answer for "in" gives Nothing, so "No matching messages." does not appear too early.
HistoryShows history_shows(std::string_view q, bool have_hits, std::string_view hits_query)
{
    if (app::scalar_count(q) < 2)
        return HistoryShows::TooShort;
    if (have_hits)
        return HistoryShows::Hits;
    // The App keeps the field's text as it was when the answer came; blanks
    // around it do not make it another query.
    if (app::trim(hits_query) == q)
        return HistoryShows::NoMatch;
    return HistoryShows::Nothing;
}

// Runs on every pass, so comparing with last_sent keeps one query from being sent again and again.
// After "cat", the text " cat " sends nothing.
std::optional<std::string> history_query_to_send(std::string_view field_text, std::string_view last_sent)
{
    std::string_view q = app::trim(field_text);
    if (app::scalar_count(q) < 2 || q == last_sent)
        return std::nullopt;
    return std::string(q);
}

void history_search_hint(Ui& ui, std::string_view text)
{
    ui.add_space(6);
    label(ui, text, TextFormat::simple(13, theme::weight::regular, theme::active_palette().text_muted));
}

std::optional<std::string> history_search(app::App& app, Ui& ui)
{
    auto& a = app.account;
    Id field_id = Id::make("history-search");
    auto field = kit::text_field(ui, field_id, a.history_search_text, "Search history\u2026",
        { .icon = icons::Icon::Search, .height = 40, .corner_radius = 255 });
    field.test_id("history-search");
    // A freshly opened section is ready for typing.
    if (!field.has_focus && a.history_search_text.empty() && a.history_search_sent.empty())
        field.request_focus();

    auto room = app.conversation.open_chat.room_id();
    // Without an open room nothing is recorded as sent, so the query still goes out once there is
    // one.
    if (auto q = history_query_to_send(a.history_search_text, a.history_search_sent); q && room) {
        // Must come before the next line, which moves the string out of q.
        a.history_search_sent = *q;
        app.send_rest(net::rest::SearchRoomHistory { *room, std::move(*q) });
    }

    ui.add_space(8);
    std::string_view q = app::trim(a.history_search_text);
    switch (history_shows(q, !a.history_search_results.empty(), a.history_search_shown)) {
    case HistoryShows::TooShort:
        history_search_hint(ui, "Type at least 2 characters\u2026");
        return std::nullopt;
    case HistoryShows::NoMatch:
        history_search_hint(ui, "No matching messages.");
        return std::nullopt;
    case HistoryShows::Nothing:
        return std::nullopt;
    case HistoryShows::Hits:
        break;
    }
    return history_search_results(a.history_search_results, app, ui);
}

std::optional<std::string> history_search_results(app::Timeline const& hits, app::App& app, Ui& ui)
{
    std::optional<std::string> clicked;
    VirtualList(ui.make_id("hits"))
        .estimated_row_height(hit_height + hit_gap)
        .show(
            ui, hits.size(), [&](std::size_t i) { return RowId { Id::make("hit", hits[i].id), 0 }; },
            [&](Ui& row, std::size_t i) {
                row.set_item_spacing_y(0);
                // The list also runs this callback to measure rows; a click seen in such a pass is
                // not counted.
                if (hit_row(app, row, hits[i]) && !row.ctx().is_measuring())
                    clicked = hits[i].id;
            });
    if (clicked)
        ui.ctx().request_repaint();
    return clicked;
}

}
