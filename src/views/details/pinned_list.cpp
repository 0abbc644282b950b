/*
 * Draws the pinned messages as a virtual list and sorts clicks into two outcomes. For each row
 * laid out, pinned_row finds out whether the pointer is on the X or elsewhere and reports a
 * PinClick. pinned_list holds on to that click until drawing is over, then either unpins the
 * message through the App or returns its id to the caller. The text line goes through
 * pinned_excerpt, which keeps it to one line and so lets the rows have a fixed height.
 */
#include "views/details/pinned_list.h"

#include "app/text.h"
#include "ui/core/paint/painter.h"
#include "ui/core/virtual_list.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/wordmark.h"
#include "ui/rich/rich_paint.h"
#include "views/chat/chat_text.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

#include <algorithm>

namespace ui {

using icons::Icon;

namespace {

// Margins 9 above and below, the sender line, 3 between, the text line;
// then 6 of space before the next row.
constexpr float sender_line = 18;
constexpr float text_line = 20;
constexpr float row_height = 9 + sender_line + 3 + text_line + 9;
constexpr float row_gap = 6;

// Holds a copy of the message id, so it stays valid when unpinning changes the list that the row
// was drawn from.
struct PinClick {
    std::string id;
    bool unpin { false };
};

// The whole row is one widget, and the X has none of its own. A click is told apart by where the
// pointer is, so a single click can never both unpin and jump.
std::optional<PinClick> pinned_row(app::App& app, Ui& ui, app::TimelineMessage const& pin)
{
    auto const& p = theme::active_palette();
    auto& ctx = ui.ctx();
    Rect rect = Rect::from_min_size(ui.cursor(), { ui.available_width(), row_height });
    Response row = ui.interact(rect, ui.make_id("pin", pin.id), Sense::click_only());
    row.test_id(fmt::format("pin-{}", pin.id));
    Rect inner = rect.shrink_margin({ 12, 12, 9, 9 });
    Rect unpin = Rect::from_center_size({ inner.right() - 10, inner.top() + sender_line / 2 }, { 20, 20 });
    // The area that counts is a little larger than the 20 by 20 square of the X, which makes it
    // easier to hit. The position is optional and is tested before it is read.
    bool on_unpin = row.hovered && ctx.input().pointer_pos() && unpin.expand(2).contains(*ctx.input().pointer_pos());

    std::optional<PinClick> click;
    if (on_unpin) {
        row.on_hover_text("Unpin");
        if (row.clicked)
            click = PinClick { pin.id, true };
    } else if (row.hovered) {
        row.on_hover_cursor(Cursor::PointingHand);
        if (row.clicked)
            click = PinClick { pin.id, false };
    }

    if (ui.is_rect_visible(rect)) {
        auto& painter = ui.painter();
        painter.rect_filled(rect, 12, p.control);
        // The X takes the last 20 of the line; the other 4 keep a long name from touching it.
        float name_width = std::max(inner.width() - 24, 0.0f);
        auto name = kit::text_galley(ctx, kit::elide(ctx, pin.sender_name, 12.5f, theme::weight::bold, name_width), 12.5f,
            theme::weight::bold, p.accent_text);
        painter.galley({ inner.left(), inner.top() + (sender_line - name->size().y) / 2 }, name);
        if (on_unpin)
            painter.circle_filled(unpin.center(), 10, p.control_hover);
        icons::paint_icon(painter, Rect::from_center_size(unpin.center(), { 10, 10 }), Icon::X, p.text_muted);
    }
    Rect text = Rect::from_min_size({ inner.left(), inner.top() + sender_line + 3 }, { inner.width(), text_line });
    ui.allocate_ui_at_rect(text, [&](Ui& line) {
        AppPictures pictures(app);
        rich::preview_line(pictures, line, pinned_excerpt(pin.text), 13.5f, p.text, inner.width());
    });
    ui.allocate_rect(rect, Sense::hover());
    ui.add_space(row_gap);
    return click;
}

}

std::string pinned_excerpt(std::string_view text)
{
    if (app::is_blank(text))
        return "\U0001F4CE";
    return one_line_excerpt(text);
}

std::string one_line_excerpt(std::string_view text)
{
    std::string one_line(text);
    // Each line feed is swapped for one space before the cut, so the length stays the same and the
    // limit applies to the text as shown.
    std::replace(one_line.begin(), one_line.end(), '\n', ' ');
    return chat::truncate_ellipsis(one_line, 160);
}

std::optional<std::string> pinned_list(app::Timeline const& pins, app::App& app, Ui& ui)
{
    if (pins.empty()) {
        label(ui, "No pinned messages yet.",
            TextFormat::simple(13, theme::weight::regular, theme::active_palette().text_muted));
        return std::nullopt;
    }
    std::optional<PinClick> click;
    // A row takes 59 + 6 = 65. Four pins need 260 and fit; five would need 325, so from there on
    // the list stays at 280 and scrolls.
    VirtualList(ui.make_id("pins"))
        .estimated_row_height(row_height + row_gap)
        .max_height(std::min(280.0f, pins.size() * (row_height + row_gap)))
        .show(
            ui, pins.size(), [&](std::size_t i) { return RowId { Id::make("pin", pins[i].id), 0 }; },
            [&](Ui& row, std::size_t i) {
                row.set_item_spacing_y(0);
                auto clicked = pinned_row(app, row, pins[i]);
                // Clicks from a measuring pass are dropped, or an unpin could be triggered by a
                // row that is not really drawn.
                if (clicked && !row.ctx().is_measuring())
                    click = std::move(clicked);
            });
    if (!click)
        return std::nullopt;
    ui.ctx().request_repaint();
    // Unpinning is finished here and returns no id, since the caller would take one as a request
    // to jump.
    if (click->unpin) {
        app.toggle_pin(click->id);
        return std::nullopt;
    }
    return click->id;
}

}
