/*
 * Shows the private conversations and opens the one clicked. The column asks for the rows, which
 * are either an empty state or a virtual list that turns each entry it draws into a
 * ConversationRow. A click travels back up as the peer's key, and the column then opens that chat.
 * Painting a row changes no conversation.
 */
#include "views/home/conversations.h"

#include "app/text.h"
#include "ui/core/paint/painter.h"
#include "ui/core/scroll_area.h"
#include "ui/core/virtual_list.h"
#include "ui/kit/avatar.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/pills.h"
#include "ui/kit/sections.h"
#include "ui/kit/time_label.h"
#include "ui/kit/wordmark.h"
#include "ui/rich/rich_paint.h"
#include "views/home/empty_state.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

#include <algorithm>

namespace home {

using namespace ui;
using icons::Icon;

std::string conversation_preview_text(std::string_view last_message)
{
    if (app::is_blank(last_message))
        return "Direct message";
    std::string text(last_message);
    // Each line break becomes one space, which keeps the preview on a single line: "a\n\nb" turns
    // into "a", two spaces and "b".
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

ConversationRowColumns conversation_row_columns(Rect row, float avatar, float time_width)
{
    ConversationRowColumns columns;
    columns.text_left = row.left() + 8 + avatar + 11;
    columns.time_right = row.right() - 10;
    // The name gets what lies between the avatar and the time. For a row from 0 to 300, an avatar
    // of 38 and a time 40 wide, the text starts at 57 and the time ends at 290, leaving 290 - 40 -
    // 10 - 57 = 183. A row 120 wide would leave 3, so the minimum of 40 applies and the name may
    // run under the time.
    columns.name_width = std::max(columns.time_right - time_width - 10 - columns.text_left, 40.0f);
    return columns;
}

void conversation_preview(app::App& app, Ui& ui, std::string_view text, bool unread, float width)
{
    auto const& p = theme::active_palette();
    AppPictures pictures(app);
    rich::preview_line(pictures, ui, conversation_preview_text(text), 12, unread ? p.text_secondary : p.text_muted, width);
}

bool conversation_row(app::App& app, Ui& ui, ConversationRow const& row, float avatar)
{
    auto const& p = theme::active_palette();
    // An avatar of 38 makes the row 54 high, with 8 above and below it to match the 8 at its left.
    Rect rect = ui.allocate_space({ ui.available_width(), 16 + avatar });
    Response response = ui.interact(rect, ui.make_id("conversation-row"), Sense::click_only());
    response.on_hover_cursor(Cursor::PointingHand).test_id(fmt::format("conversation-{}", row.key));
    // Rows out of view still take their space and report clicks, but skip the text layout and
    // painting below.
    if (!ui.is_rect_visible(rect))
        return response.clicked;

    auto& painter = ui.painter();
    bool unread = row.unread != 0;
    // Selection wins over hover, so the open conversation keeps its colour under the pointer.
    if (row.selected)
        painter.rect_filled(rect, 12, p.accent_soft);
    else if (response.hovered)
        painter.rect_filled(rect, 12, p.control_hover);

    float middle = rect.center().y;
    AppPictures pictures(app);
    kit::avatar(pictures, painter, Rect::from_min_size({ rect.left() + 8, middle - avatar / 2 }, { avatar, avatar }),
        row.key, row.name, row.photo);

    std::string time = kit::time_label(row.time);
    // Stays null when there is no time to show, which the drawing below tests for.
    std::shared_ptr<Galley const> time_galley;
    if (!time.empty()) {
        time_galley = kit::text_galley(ui.ctx(), time, 11.5f, unread ? theme::weight::semibold : theme::weight::regular,
            unread ? p.accent_text : p.text_muted);
    }
    // Measured in semibold even when the time is drawn in regular, so the name's width does not
    // shift when the conversation becomes read.
    float time_width = time.empty() ? 0 : kit::text_galley(ui.ctx(), time, 11.5f, theme::weight::semibold, p.text)->size().x;
    auto columns = conversation_row_columns(rect, avatar, time_width);

    std::uint16_t weight = unread ? theme::weight::bold : theme::weight::semibold;
    // Shortened with the same size and weight it is drawn in; a different weight would make the
    // measured width wrong.
    auto name = kit::text_galley(ui.ctx(), kit::elide(ui.ctx(), row.name, 14.5f, weight, columns.name_width), 14.5f,
        weight, p.text);
    painter.galley({ columns.text_left, middle - 9 - name->size().y / 2 }, name);

    // The strip is 18 high and starts just below the middle: in a row 54 high it spans 28 to 46,
    // under a name centred at 18.
    Rect preview = Rect::from_min_max({ columns.text_left, middle + 1 }, { columns.text_left + columns.name_width, middle + 19 });
    ui.allocate_ui_at_rect(preview, [&](Ui& line) {
        // Limits the preview to the row while keeping the clip already in force, such as that of
        // the list.
        line.set_clip_rect(line.clip_rect().intersect(rect));
        conversation_preview(app, line, row.preview, unread, columns.name_width);
    });

    if (time_galley)
        painter.galley({ columns.time_right - time_galley->size().x, middle - 8 - time_galley->size().y / 2 }, time_galley);
    if (unread)
        kit::unread_dot(painter, { rect.right() - 14, middle + 10 }, 4.5f);
    return response.clicked;
}

std::optional<std::string> conversation_list(app::App& app, Ui& ui, ConversationListOptions const& options)
{
    auto const& conversations = app.account.conversations;
    // Holds a copy of the key, so it stays valid after the list has been drawn and the
    // conversations change.
    std::optional<std::string> clicked;
    // Null when no private chat is open; no row is then selected.
    auto const* open = app.conversation.open_chat.peer_key();
    // The estimate is the row's height plus the space added beneath it, 56 for an avatar of 38 and
    // a spacing of 2. Rows are identified by peer and not by index, so an identity follows its
    // conversation when the order changes.
    VirtualList(options.id)
        .estimated_row_height(16 + options.avatar + options.spacing)
        .show(
            ui, conversations.size(), [&](size_t i) { return RowId { Id::make(conversations[i].peer_id), 0 }; },
            [&](Ui& row, size_t i) {
                auto const& entry = conversations[i];
                // Only rows in view look their names up.
                std::string name = app.display_name_of(entry.peer_id);
                ConversationRow shown { entry.peer_id, name, entry.last_message, entry.last_ts, entry.peer_photo,
                    entry.unread_count, open && *open == entry.peer_id };
                if (conversation_row(app, row, shown, options.avatar))
                    clicked = entry.peer_id;
                row.add_space(options.spacing);
            });
    return clicked;
}

std::optional<std::string> conversation_rows(app::App& app, Ui& ui)
{
    ui.set_item_spacing_y(2);
    // Returns early, so the virtual list is only built with at least one conversation.
    if (app.account.conversations.empty()) {
        // In a short box the block scrolls rather than spilling.
        ScrollArea::vertical().id(ui.make_id("dash-conversations")).show(ui, [](Ui& inner) {
            empty_state(inner, Icon::Message, "No conversations yet", "Open a contact, or someone from a room, to start one.");
        });
        return std::nullopt;
    }
    return conversation_list(app, ui, { ui.make_id("dash-conversations"), 38, 2 });
}

void conversations_column(app::App& app, Ui& ui)
{
    ui.set_item_spacing_y(0);
    ui.add_space(4);
    kit::section_header(ui, Icon::Message, "Conversations");
    ui.add_space(14);
    // Opened after the list is drawn, never under its feet.
    if (auto key = conversation_rows(app, ui))
        app.open_private_chat(*key);
}

}
