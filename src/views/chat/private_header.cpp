/*
 * Draws the bar above a private conversation and the menu that lists such conversations. The bar
 * passes from private_header, which sets up the panel, through private_header_row, which fixes the
 * height, to private_header_bar, which draws the contents for the peer's key. Names, photo and
 * username are looked up in the app's state on each draw. For the menu, pm_list_rows picks and
 * sorts the rows, private_messages_list draws them and returns the chosen key, and
 * private_messages_popup opens that chat after the menu is drawn.
 */
#include "views/chat/private_header.h"

#include "app/people_rows.h"
#include "ui/core/panels.h"
#include "ui/core/popup.h"
#include "ui/core/widgets.h"
#include "ui/kit/avatar.h"
#include "ui/kit/fonts.h"
#include "ui/kit/menu_item.h"
#include "ui/kit/palette.h"
#include "ui/kit/toolbar_button.h"
#include "ui/kit/wordmark.h"
#include "views/chat/chat_view.h"
#include "views/chat/reconnect_bar.h"
#include "views/chat/room_header.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

#include <algorithm>

namespace chat {

namespace {

using ui::icons::Icon;

// A matching entry with a missing or empty username does not end the search, so a later match in
// the same list can still supply one.
template<typename List, typename Match>
std::optional<std::string> first_username(List const& list, Match match)
{
    for (auto const& entry : list) {
        if (match(entry) && entry.username && !entry.username->empty())
            return fmt::format("@{}", *entry.username);
    }
    return std::nullopt;
}

}

// Tries the room's users by the key itself, then room members and contacts by the numeric id
// parsed from it. A key that holds no such id can be found only in the first list.
std::optional<std::string> username_line(app::App const& app, std::string const& key)
{
    if (auto found = first_username(app.account.room_users, [&](auto const& u) { return u.id == key; }))
        return found;
    auto account = app::parse_db_id(key);
    if (!account)
        return std::nullopt;
    if (auto found = first_username(app.account.room_members, [&](auto const& m) { return m.id == *account; }))
        return found;
    return first_username(app.account.contacts, [&](auto const& c) { return c.user_id == *account; });
}

void private_header(app::App& app, ui::Ui& ui, std::string const& key)
{
    auto const& p = ui::theme::active_palette();
    float side = app.narrow ? 8.0f : 16.0f;
    auto frame = ui::Frame::none().with_fill(p.bar).with_stroke({ 1, p.border }).with_inner_margin({ side, side, 0, 0 });
    ui::Panel::top("chat-header").frame(frame).show_inside(ui, [&](ui::Ui& bar) { private_header_row(app, bar, key); });
}

void private_header_row(app::App& app, ui::Ui& ui, std::string const& key)
{
    ui.allocate_ui_with_layout({ ui.available_width(), 56 }, ui::Layout::left_to_right(ui::Align::Center),
        [&](ui::Ui& row) { private_header_bar(app, row, key); });
}

void private_header_bar(app::App& app, ui::Ui& ui, std::string const& key)
{
    auto const& p = ui::theme::active_palette();
    ui.set_item_spacing_x(10);
    // Leaves at once, so the rest of the bar is not drawn for a conversation that was just closed.
    if (back_button(ui)) {
        app.close_conversation();
        return;
    }
    std::string name = app.display_name_of(key);
    std::optional<std::string> photo = app.photo_url_of(key);
    std::optional<std::string> username = username_line(app, key);

    ui::Rect avatar_rect = ui.allocate_space({ 32, 32 });
    ui::AppPictures pictures(app);
    // Only a view into photo, which has to stay alive until the avatar is drawn.
    std::optional<std::string_view> photo_view;
    if (photo)
        photo_view = *photo;
    ui::kit::avatar(pictures, ui.painter(), avatar_rect, key, name, photo_view);

    // Keeps 60 px free at the right, where the call button goes. With 300 px available the block
    // is 240 px wide; 500 px gives the upper limit of 360 and 100 px the lower limit of 60.
    float block_width = std::clamp(ui.available_width() - 60, 60.0f, 360.0f);
    ui::Rect block = ui.allocate_space({ block_width, 40 });
    auto& ctx = ui.ctx();
    std::string shown = ui::kit::elide(ctx, name, 15.5f, ui::theme::weight::bold, block_width);
    auto name_galley = ui::kit::text_galley(ctx, shown, 15.5f, ui::theme::weight::bold, p.text);
    std::shared_ptr<ui::Galley const> user_galley;
    if (username)
        user_galley = ui::kit::text_galley(ctx, *username, 12, ui::theme::weight::regular, p.text_muted);
    float wide = name_galley->size().x;
    if (user_galley)
        wide = std::max(wide, user_galley->size().x);
    // Covers the wider of the two texts rather than the whole block, so the empty space beside a
    // short name does not open the profile card.
    ui::Rect clickable = ui::Rect::from_min_size(block.min, { std::min(wide, block_width), block.height() });
    auto peer = ui.interact(clickable, ui::Id::make("pm-peer"), ui::Sense::click_only());
    peer.on_hover_cursor(ui::Cursor::PointingHand);
    float centre = block.center().y;
    // A name without a username is centred. With one, the 40 px block has the name centred 12 px
    // from its top and the username 30 px from it.
    float name_centre = user_galley ? centre - 8 : centre;
    ui.painter().galley({ block.min.x, name_centre - name_galley->size().y / 2 }, name_galley);
    if (user_galley)
        ui.painter().galley({ block.min.x, centre + 10 - user_galley->size().y / 2 }, user_galley);
    if (peer.clicked)
        app.open_profile_card(key, to_app_rect(clickable), name, photo, "");

    // The call button needs a key with a database id and a peer who is not in messaging_blocked.
    // Laying out from the right puts it at the far end of the bar.
    if (app::parse_db_id(key) && !app.account.messaging_blocked.contains(key)) {
        ui.with_layout(ui::Layout::right_to_left(ui::Align::Center), [&](ui::Ui& right) { voice_call_button(app, key, right); });
    }
}

// Leaves out conversations that have nothing unread and whose peer is not in messaged_peers. One
// with unread messages is listed either way.
std::vector<PmRow> pm_list_rows(app::App const& app)
{
    std::vector<PmRow> rows;
    for (auto const& c : app.account.conversations) {
        if (c.unread_count == 0 && !app.account.messaged_peers.contains(c.peer_id))
            continue;
        rows.push_back({ c.peer_id, app.display_name_of(c.peer_id), c.unread_count != 0 });
    }
    // A stable sort keeps the account's order within both groups: read A, unread B, read C, unread
    // D becomes B, D, A, C.
    std::stable_sort(rows.begin(), rows.end(), [](PmRow const& a, PmRow const& b) { return a.unread && !b.unread; });
    return rows;
}

void no_messages_label(ui::Ui& ui)
{
    ui.add_space(8);
    ui.with_layout(ui::Layout::top_down(ui::Align::Center), [&](ui::Ui& column) {
        ui::label(column, "No messages", ui::TextFormat::simple(13, ui::theme::weight::regular, ui::theme::active_palette().text_muted));
    });
    ui.add_space(8);
}

std::optional<std::string> private_messages_list(app::App& app, ui::Ui& ui)
{
    ui.set_item_spacing_y(0);
    auto rows = pm_list_rows(app);
    if (rows.empty()) {
        no_messages_label(ui);
        return std::nullopt;
    }
    std::optional<std::string> chosen;
    // Does not stop at the clicked row, so the menu is still drawn whole in that frame. The key is
    // copied because rows ends with this function.
    for (auto const& row : rows) {
        if (ui::kit::menu_item(ui, row.unread ? Icon::Mail : Icon::Check, row.name))
            chosen = row.key;
    }
    return chosen;
}

void private_messages_popup(app::App& app, ui::Ui& ui, float button_size)
{
    // Counts conversations, not messages: unread counts of 3, 0 and 5 give a badge of 2.
    std::size_t unread = std::count_if(app.account.conversations.begin(), app.account.conversations.end(), [](auto const& c) { return c.unread_count != 0; });
    auto button = ui::kit::toolbar_button(ui, ui::kit::ToolbarButton { .icon = Icon::Mail, .count = unread,
        .badge = ui::kit::Badge::Accent, .size = button_size });
    button.on_hover_text("Private messages");
    std::optional<std::string> chosen;
    chat_popup(ui, ui::Id::make("private-messages"), button, [&](ui::Ui& menu) { chosen = private_messages_list(app, menu); });
    // Acted on after the popup call has returned, so the open conversation does not change while
    // the menu's rows are being drawn.
    if (chosen)
        app.open_private_chat(*chosen);
}

}
