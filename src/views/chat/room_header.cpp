/*
 * Builds the top bar of an open room from the App's account state, afresh in each frame. Plain
 * facts about the room, session, members and tasks are gathered first, and the drawing functions
 * then turn them into labels, colours and buttons. Control passes from room_header through the row
 * and the bar to the toolbar. Whether the header is compact is decided once, in the row, and
 * handed on to the options menu, so that an entry dropped from the toolbar turns up there. Buttons
 * mostly flip flags in the account that other views read.
 */
#include "views/chat/room_header.h"

#include "app/people_rows.h"
#include "ui/core/frame.h"
#include "ui/core/panels.h"
#include "ui/core/popup.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/toolbar_button.h"
#include "ui/kit/wordmark.h"
#include "views/chat/private_header.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace chat {

namespace {

using ui::icons::Icon;
using ui::kit::ToolbarButton;

constexpr float header_height = 56;

// Part seconds are cut off, so 12.9 s counts as 12, and a start later than the end counts as 0
// instead of a negative age.
std::int64_t whole_seconds(app::Instant from, app::Instant to)
{
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(to - from).count());
}

void status_dot(ui::Ui& ui, HeaderStatus const& status)
{
    auto [rect, response] = ui.allocate_exact_size({ 9, 9 }, ui::Sense::hover());
    ui.painter().circle_filled(rect.center(), 4.5f, status.dot);
    if (status.tooltip)
        response.on_hover_text(*status.tooltip);
    response.test_id("chat-status-dot");
}

}

RoomFacts room_facts(app::App const& app, std::int32_t room_id)
{
    for (auto const& room : app.account.rooms) {
        // The values are matched to RoomFacts by position. Most are bools, so a changed order
        // would still compile and grant the wrong rights.
        if (room.id == room_id)
            return { room.name, room.is_private, room.is_member, room.is_owner, room.can_delete, room.can_manage };
    }
    return { fmt::format("Room {}", room_id) };
}

bool compact_header(bool narrow, float name_width, float row_width)
{
    if (narrow)
        return true;
    // A name 120 wide needs 628, so a row of 620 is compact. Short names still need 560, and from
    // 200 on the need stays at 708, as the name is elided.
    return std::max(std::min(name_width, 200.0f) + 508, 560.0f) > row_width;
}

HeaderStatus header_status(SessionFacts const& s)
{
    auto const& p = ui::theme::active_palette();
    switch (s.state) {
    case app::ConnectionState::Offline:
        return { p.text_muted, "Offline", std::nullopt, std::nullopt };
    case app::ConnectionState::Connected: {
        // Without a recorded sign of life the age counts as 0, which gives the success colour and
        // the plain "Connected" tooltip.
        std::int64_t a = s.alive_ago.value_or(0);
        // Up to 10 s is success, 11 to 20 warning, from 21 danger. The text joins in only at 13,
        // so at 11 and 12 the dot alone changes.
        ui::Color dot = a < 11 ? p.success : a < 21 ? p.warning : p.danger;
        std::optional<std::string> tip = s.alive_ago ? fmt::format("Last ping received: {}s ago", a) : std::string("Connected");
        std::optional<std::string> label;
        if (a >= 13)
            label = "Connection is slow\u2026";
        // The age grows without any event arriving, so the status is drawn again after a second.
        return { dot, tip, label, 1.0 };
    }
    case app::ConnectionState::Connecting:
    case app::ConnectionState::Disconnected:
        break;
    }
    // From the tenth attempt on the dot stops blinking, and no repaint is asked for.
    if (s.attempts >= 10)
        return { p.danger, s.reason, std::string("Connection lost"), std::nullopt };
    // The blink follows the fraction of the clock's second: 7.3 is bright and 7.8 dim. Redrawing
    // every quarter second catches both halves.
    double fraction = s.time - std::floor(s.time);
    ui::Color dot = fraction < 0.5 ? p.warning : p.warning.scaled(0.25f);
    // Before the first attempt has been counted the text still says 1/10.
    return { dot, s.reason, fmt::format("Reconnecting... ({}/10)", std::max<std::uint32_t>(s.attempts, 1)), 0.25 };
}

SessionFacts session_facts(app::App const& app, double gui_time)
{
    SessionFacts s;
    s.state = app.account.connection_state;
    s.attempts = app.account.reconnect_count;
    // The age is measured on the App's clock, while gui_time serves only the blink.
    if (app.account.server_alive_at)
        s.alive_ago = whole_seconds(*app.account.server_alive_at, app.clock().now());
    s.reason = app.account.disconnect_reason;
    s.time = gui_time;
    return s;
}

MemberCount member_count(app::App const& app)
{
    MemberCount c;
    // The two lists may differ in length, and the longer one gives the total. The online number
    // comes from room_members alone, so with that list empty and three room users the result is 0
    // of 3.
    c.total = std::max(app.account.room_members.size(), app.account.room_users.size());
    auto own = app::parse_db_id(app.account.my_key);
    for (auto const& m : app.account.room_members) {
        // The user's own entry counts as online even when its flag says otherwise. If the own key
        // yields no database id, the flags alone decide.
        if (m.online || (own && m.id == *own))
            ++c.online;
    }
    return c;
}

TaskCount task_count(app::TaskPanelState const& tasks)
{
    TaskCount c;
    for (auto const& list : tasks.lists) {
        for (auto const& item : list.items) {
            // Each item counts towards the total; a status other than these two adds to nothing
            // else. One done, one blocked and one other item give 1 done, 1 blocked, 3 in total.
            ++c.total;
            if (item.status == "done")
                ++c.done;
            else if (item.status == "blocked")
                ++c.blocked;
        }
    }
    return c;
}

ui::Frame chat_popup_frame()
{
    auto const& p = ui::theme::active_palette();
    return ui::Frame::none()
        .with_fill(p.surface)
        .with_stroke({ 1, p.border_strong })
        .with_shadow({ { 0, 18 }, 50, 0, p.shadow })
        .with_inner_margin(ui::Margin::same(6))
        .with_rounding(ui::CornerRadii::same(12));
}

void chat_popup(ui::Ui& ui, ui::Id id, ui::Response const& button, std::function<void(ui::Ui&)> const& content)
{
    auto& ctx = ui.ctx();
    // The toggle comes before the popup is shown, so it appears in the same frame as the click.
    if (button.clicked)
        ctx.toggle_popup(id);
    auto shown = ui::Popup(id, button.rect, { 6, true, 220, chat_popup_frame() }).show(ctx, content);
    // The contents have already run, so a row has seen its click before the popup closes. The
    // button's own click is left out, as it would close the popup it has just opened.
    if (shown && !button.clicked && ui.input().primary_clicked())
        ctx.close_popup(id);
}

void toggle_files(app::App& app, std::int32_t room_id)
{
    // The toolbar and the options menu both come through here, so neither can open the section
    // without the request. Each opening asks again.
    app.account.files_open = !app.account.files_open;
    if (app.account.files_open)
        app.send_rest(net::rest::LoadRoomFiles { room_id });
}

bool back_button(ui::Ui& ui)
{
    auto r = ui::kit::toolbar_button(ui, ToolbarButton { .icon = Icon::Back, .size = 34 });
    r.on_hover_text("Back");
    return r.clicked;
}

void room_header(app::App& app, ui::Ui& ui, std::int32_t room_id)
{
    auto const& p = ui::theme::active_palette();
    float side = app.narrow ? 8.0f : 16.0f;
    auto frame = ui::Frame::none().with_fill(p.bar).with_stroke({ 1, p.border }).with_inner_margin({ side, side, 0, 0 });
    ui::Panel::top("chat-header").frame(frame).show_inside(ui, [&](ui::Ui& bar) { room_header_row(app, bar, room_id); });
}

void room_header_row(app::App& app, ui::Ui& ui, std::int32_t room_id)
{
    RoomFacts room = room_facts(app, room_id);
    // Measured in the wide layout's font. The narrow layout uses a smaller one, but there
    // compact_header ignores the width.
    float name_width = ui.ctx().text_width(room.name, ui::TextFormat::simple(16, ui::theme::weight::bold, {}));
    bool compact = compact_header(app.narrow, name_width, ui.available_width());
    ui.allocate_ui_with_layout({ ui.available_width(), header_height }, ui::Layout::left_to_right(ui::Align::Center),
        [&](ui::Ui& row) { room_header_bar(app, row, room, room_id, compact); });
}

void room_header_bar(app::App& app, ui::Ui& ui, RoomFacts const& room, std::int32_t room_id, bool compact)
{
    auto const& p = ui::theme::active_palette();
    ui.set_item_spacing_x(app.narrow ? 4.0f : 10.0f);
    // The rest of the bar is still drawn after a click; room is the copy made by room_header_row
    // and does not depend on the conversation staying open.
    if (back_button(ui))
        app.close_conversation();
    ui.set_item_spacing_x(7);
    // The width kept for the toolbar, smaller when compact because fewer buttons follow. With 700
    // left in the wide form the name may take 700 - 414 - 30 = 256; it is never given less than
    // 60.
    float reserve = compact ? 162.0f : 414.0f;
    float name_max = std::max(ui.available_width() - reserve - 30, 60.0f);
    ui::kit::elided_label(ui, room.name, app.narrow ? 15.5f : 16.0f, ui::theme::weight::bold, p.text, name_max);

    HeaderStatus status = header_status(session_facts(app, ui.ctx().time()));
    status_dot(ui, status);
    if (!app.narrow && status.label)
        ui::label(ui, *status.label, ui::TextFormat::simple(11.5f, ui::theme::weight::regular, p.text_muted));
    // Asked for even when the text is hidden, since the dot's colour changes too.
    if (status.repaint_after)
        ui.ctx().request_repaint_after(*status.repaint_after);

    // Items are added from the right edge inwards, so the toolbar's first button stands outermost.
    ui.with_layout(ui::Layout::right_to_left(ui::Align::Center), [&](ui::Ui& right) { room_toolbar(app, right, room, room_id, compact); });
}

void room_toolbar(app::App& app, ui::Ui& ui, RoomFacts const& room, std::int32_t room_id, bool compact)
{
    auto const& p = ui::theme::active_palette();
    bool narrow = app.narrow;
    float size = narrow ? 36.0f : 34.0f;
    ui.set_item_spacing_x(narrow ? 2.0f : 6.0f);

    // 1. Room options and its popup.
    auto options = ui::kit::toolbar_button(ui, ToolbarButton { .icon = Icon::More, .size = size });
    options.on_hover_text("Room options");
    // The room's id is part of the popup's id, so an open menu is not carried over to another
    // room.
    chat_popup(ui, ui::Id::make("room-options").with(room_id), options,
        [&](ui::Ui& menu) { ui::room_options_menu(app, menu, room, room_id, compact); });

    // 2. Invite.
    if (!compact && room.is_private) {
        // The click only opens the dialog. The options menu has the same entry for private rooms
        // in both layouts.
        if (ui::kit::secondary_button(ui, Icon::UserPlus, "Invite", 34, ui::kit::Width::Fitted, 0, p.text).clicked)
            app.account.invite_open = true;
    }

    // 3. Members.
    MemberCount members = member_count(app);
    std::string members_label = narrow ? std::string() : fmt::format("{}/{}", members.online, members.total);
    auto r = ui::kit::toolbar_button(ui, ToolbarButton { .icon = Icon::Users, .active = app.account.members_open, .label = members_label, .size = size });
    r.on_hover_text("Members");
    if (r.clicked)
        app.account.members_open = !app.account.members_open;

    // 4. Private messages.
    private_messages_popup(app, ui, size);

    // 5. Pinned messages.
    if (!compact) {
        auto pinned = ui::kit::toolbar_button(ui, ToolbarButton { .icon = Icon::Pin, .active = app.account.pins_open,
            .count = app.account.pinned_ids.size(), .badge = ui::kit::Badge::Accent, .size = size });
        pinned.on_hover_text("Pinned messages");
        if (pinned.clicked)
            app.account.pins_open = !app.account.pins_open;
    }

    // 6. Tasks.
    TaskCount tasks = task_count(app.account.tasks);
    // With no tasks the label stays empty instead of reading 0/0.
    std::string tasks_label = tasks.total > 0 ? fmt::format("{}/{}", tasks.done, tasks.total) : std::string();
    std::optional<ui::Color> tasks_colour;
    // A single blocked task is enough to colour the button.
    if (tasks.blocked > 0)
        tasks_colour = p.warning;
    auto t = ui::kit::toolbar_button(ui, ToolbarButton { .icon = Icon::Tasks, .active = app.account.tasks_open, .label = tasks_label,
        .colour = tasks_colour, .size = size });
    t.on_hover_text("Tasks");
    if (t.clicked)
        app.account.tasks_open = !app.account.tasks_open;

    if (compact)
        return;
    // 7. Shared files, 8. Search history.
    auto files = ui::kit::toolbar_button(ui, ToolbarButton { .icon = Icon::File, .active = app.account.files_open, .size = size });
    files.on_hover_text("Shared files");
    if (files.clicked)
        toggle_files(app, room_id);
    auto search = ui::kit::toolbar_button(ui, ToolbarButton { .icon = Icon::Search, .active = app.account.search_open, .size = size });
    search.on_hover_text("Search history");
    if (search.clicked)
        app.account.search_open = !app.account.search_open;
}

}
