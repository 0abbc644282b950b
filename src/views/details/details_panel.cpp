// The container of the room details: the wide side panel, the narrow page
// with its header, and the stack of open sections in their fixed order.

#include "views/details/details_panel.h"

#include "ui/core/frame.h"
#include "ui/core/panels.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/pills.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/sections.h"
#include "ui/kit/toolbar_button.h"
#include "views/details/history_search.h"
#include "views/details/member_list.h"
#include "views/details/pinned_list.h"
#include "views/details/shared_files.h"
#include "views/dialogs/dialog_host.h"
#include "views/root/screens.h"
#include "views/tasks/room_tasks.h"

#include <fmt/format.h>

#include <algorithm>

namespace ui {

using icons::Icon;

namespace {

// The section close controls show only in windows this wide.
constexpr float close_controls_from = 600;

void section_gap(Ui& ui)
{
    ui.add_space(8);
    kit::divider(ui);
    ui.add_space(8);
}

// The flag behind open belongs to the App. Clearing it does not cut this pass short: the rows
// below are still drawn, and room_details skips the section the next time it runs.
void files_section(app::App& app, Ui& ui, bool& open)
{
    if (details_section(ui, Icon::File, "Shared files", true, app.account.room_files.size(), std::nullopt, app.narrow))
        open = false;
    // A copy: opening the viewer must not change the list under the rows.
    std::vector<records::RoomFile> files = app.account.room_files;
    if (auto file = shared_files_list(files, app, ui))
        app.account.media_viewer = *file;
}

void members_section(app::App& app, Ui& ui, bool& open)
{
    MemberRows const& rows = member_rows(app, ui.ctx());
    // Online members over all members, for example "3/12".
    std::string suffix = fmt::format("{}/{}", rows.online, rows.rows.size());
    if (details_section(ui, Icon::Users, "Members", false, 0, suffix, app.narrow))
        open = false;
    // The height is read after the header has been drawn, so the limit comes from what is left
    // below it. The gap of 10 and the button of 40 that follow fit in the 64 that
    // members_max_height holds back.
    member_list(rows.rows, app, ui, members_max_height(ui.available_height()));
    ui.add_space(10);
    auto const& p = theme::active_palette();
    if (kit::secondary_button(ui, Icon::UserPlus, "Invite people", 40, kit::Width::Fixed, ui.available_width(), p.text)
            .clicked) {
        app.account.invite_open = true;
        ui.ctx().request_repaint();
    }
}

// pinned_list hands back the id of a message to go to, if there is one, and the App does the jump.
// search_section works the same way with history_search.
void pins_section(app::App& app, Ui& ui, bool& open)
{
    if (details_section(ui, Icon::Pin, "Pinned", true, app.account.pinned_messages.size(), std::nullopt, app.narrow))
        open = false;
    if (auto id = pinned_list(app.account.pinned_messages, app, ui)) {
        app.jump_to_message(*id);
        ui.ctx().request_repaint();
    }
}

void search_section(app::App& app, Ui& ui, bool& open)
{
    if (details_section(ui, Icon::Search, "Search history", false, 0, std::nullopt, app.narrow))
        open = false;
    if (auto id = history_search(app, ui)) {
        app.jump_to_message(*id);
        ui.ctx().request_repaint();
    }
}

}

// The values bind to the references in the order DetailsFlags declares them. All five are bool, so
// a swapped pair would still compile and switch the wrong section. The result refers into
// app.account and must not outlive it.
DetailsFlags details_flags(app::App& app)
{
    auto& a = app.account;
    return { a.tasks_open, a.files_open, a.members_open, a.pins_open, a.search_open };
}

float details_panel_width(bool tasks_open) { return tasks_open ? 420.0f : 340.0f; }

// This order is not the drawing order of room_details: with Shared files and Members both open the
// title is "Members", although the files are drawn first. The results are literals, so the view
// stays valid after the flags are cleared.
std::string_view details_title(bool tasks, bool members, bool pins, bool files)
{
    if (tasks)
        return "Tasks";
    if (members)
        return "Members";
    if (pins)
        return "Pinned messages";
    if (files)
        return "Shared files";
    return "Search history";
}

// 300 available gives 236; 150 would give 86 and is raised to 120; 700 would give 636 and is cut
// to 520.
float members_max_height(float available_height) { return std::clamp(available_height - 64, 120.0f, 520.0f); }

// Without an open section or an open room no panel is created at all, so it takes no width from
// the conversation.
void details_side_panel(app::App& app, Ui& ui)
{
    DetailsFlags flags = details_flags(app);
    if (!flags.any() || !app.conversation.open_chat.room_id())
        return;
    auto const& p = theme::active_palette();
    Panel::right("details")
        .exact_size(details_panel_width(flags.tasks))
        .frame(Frame::none().with_fill(p.card).with_stroke({ 1, p.border }).with_inner_margin(Margin::same(16)))
        .show_inside(ui, [&](Ui& panel) { details_body(app, panel); });
}

// The header and the body each reach the same App flags. Once Back has cleared them, room_details
// finds no section to draw.
void details_page(app::App& app, Ui& ui)
{
    auto const& p = theme::active_palette();
    DetailsFlags flags = details_flags(app);
    Panel::top("details-header")
        .frame(Frame::none().with_fill(p.bar).with_stroke({ 1, p.border }).with_inner_margin({ 8, 8, 0, 0 }))
        .show_inside(ui, [&](Ui& bar) { details_header_row(bar, flags); });
    CentralPanel()
        .frame(Frame::none().with_inner_margin(Margin::same(14)))
        .show_inside(ui, [&](Ui& body) { details_body(app, body); });
}

void details_header_row(Ui& ui, DetailsFlags flags)
{
    ui.allocate_ui_with_layout({ ui.available_width(), 56 }, Layout::left_to_right(Align::Center),
        [&](Ui& row) { details_header(row, flags); });
}

void details_header(Ui& ui, DetailsFlags flags)
{
    auto const& p = theme::active_palette();
    // The title is read before Back may clear the flags.
    std::string_view title = details_title(flags.tasks, flags.members, flags.pins, flags.files);
    if (kit::toolbar_button(ui, { .icon = Icon::Back, .size = 36 }).on_hover_text("Back").clicked) {
        // flags was passed by value, but its members are references, so this clears the App's own
        // flags.
        flags.clear_all();
        ui.ctx().request_repaint();
    }
    label(ui, title, TextFormat::simple(16, theme::weight::bold, p.text));
}

// The leave button appears only on the narrow page, with Members open and a room to leave; in the
// other cases the sections get the whole area.
void details_body(app::App& app, Ui& ui)
{
    auto room = app.conversation.open_chat.room_id();
    if (!(app.narrow && app.account.members_open && room)) {
        room_details(app, ui);
        return;
    }
    bool leave = false;
    // Laying out from the bottom up places the button first and pins it to the lower edge; what
    // remains above it is then measured for the sections.
    ui.with_layout(Layout::bottom_up(Align::Min), [&](Ui& column) {
        column.add_space(4);
        leave = kit::danger_button(column, "Leave this room", 44, kit::Width::Fixed, column.available_width()).clicked;
        column.add_space(10);
        // The sections fill what is left above the button and never reach
        // over it.
        Rect above = column.available_rect();
        Ui top = column.child(above, Layout::top_down(), Id::make("details-above-leave"));
        top.set_clip_rect(column.clip_rect().intersect(above));
        room_details(app, top);
        // The sections were laid out in a child of their own, so their area is claimed here for
        // the column as well.
        column.allocate_rect(above, Sense::hover());
    });
    // Acted on only after the layout is finished. The early return above guarantees that room
    // holds a value.
    if (leave) {
        ask_leave_room(app, *room);
        ui.ctx().request_repaint();
    }
}

// Draws the open sections in the fixed order Tasks, Shared files, Members, Pinned, Search history.
// Each section receives a reference to its own flag, through which its close control switches it
// off.
void room_details(app::App& app, Ui& ui)
{
    DetailsFlags flags = details_flags(app);
    bool first = true;
    // Puts the gap before each section except the first one shown, so Shared files and Pinned
    // alone have a single divider between them. A new section must call it before drawing
    // anything.
    auto next = [&] {
        if (!first)
            section_gap(ui);
        first = false;
    };
    if (flags.tasks) {
        next();
        // Tells room_tasks whether it has the details to itself or shares them with other
        // sections.
        bool alone = !(flags.files || flags.members || flags.pins || flags.search);
        // In a region of its own, so that nothing it draws widens the
        // sections below it.
        Rect room = ui.available_rect();
        Ui section = ui.child(room, Layout::top_down(), Id::make("details-tasks"));
        section.set_clip_rect(ui.clip_rect().intersect(room));
        tasks::room_tasks(app, section, alone ? tasks::OnlySection::Yes : tasks::OnlySection::No);
        // Takes the full width but only the height the tasks used: in a region 300 wide and 600
        // high, tasks ending 200 down claim 300 by 200, and the next section starts below that.
        ui.allocate_rect(Rect::from_min_max(room.min, { room.max.x, section.min_rect().max.y }), Sense::hover());
    }
    if (flags.files) {
        next();
        files_section(app, ui, flags.files);
    }
    if (flags.members) {
        next();
        members_section(app, ui, flags.members);
    }
    if (flags.pins) {
        next();
        pins_section(app, ui, flags.pins);
    }
    if (flags.search) {
        next();
        search_section(app, ui, flags.search);
    }
}

// Only reports the click; the caller has to clear its flag. The title also becomes part of the
// close control's test id, as in "close-Members", so titles should stay distinct.
bool details_section(Ui& ui, Icon icon, std::string_view title, bool show_count, std::uint64_t count,
    std::optional<std::string_view> suffix, bool narrow)
{
    auto const& p = theme::active_palette();
    bool closed = false;
    // The narrow page closes everything with its Back instead.
    bool wide = ui.ctx().screen_rect().width() >= close_controls_from && !narrow;
    // The row follows the reading direction of the surrounding layout.
    Layout row_layout = ui.layout().main_dir == Direction::RightToLeft ? Layout::right_to_left(Align::Center)
                                                                        : Layout::left_to_right(Align::Center);
    ui.allocate_ui_with_layout({ ui.available_width(), 28 }, row_layout, [&](Ui& row) {
        row.set_item_spacing_x(8);
        auto [rect, _] = row.allocate_exact_size({ 15, 15 }, Sense::hover());
        icons::paint_icon(row.painter(), rect, icon, p.accent_text);
        galley_label(row, row.ctx().layout(kit::section_label(title, 11.5f, p.text_muted)));
        if (show_count)
            kit::count_pill(row, count, p.control_hover, p.text_secondary);
        // Items run from the right edge inwards, so the close control is added before the suffix
        // in order to stand outermost.
        row.with_layout(Layout::right_to_left(Align::Center), [&](Ui& end) {
            end.set_item_spacing_x(8);
            if (wide) {
                auto close = icons::round_icon_button(end, Icon::X, 28, p.text_muted);
                close.on_hover_text("Close").test_id(fmt::format("close-{}", title));
                closed = close.clicked;
            }
            if (suffix)
                label(end, *suffix, TextFormat::simple(12.5f, theme::weight::semibold, p.text_muted));
        });
    });
    ui.add_space(10);
    // The caller clears the flag after this returns, so another frame is needed to show the
    // section gone.
    if (closed)
        ui.ctx().request_repaint();
    return closed;
}

}
