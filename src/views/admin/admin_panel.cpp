/*
 * Lays out the admin panel each frame, as a header, tab strip and body when narrow, or as a
 * sidebar beside a scrolling main area when wide. Both layouts write a tab choice straight into
 * app.account.admin_tab before they call admin_tables, so the body drawn in that frame already
 * belongs to the new tab. Leave requests travel the other way: each layout returns one, and
 * admin_panel acts on it only after the body and the confirmation are drawn. The wide layout also
 * reads the sideways scroll offset before the body and draws the scroll bar after it, once the
 * content width is known.
 */
#include "views/admin/admin_panel.h"

#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/sections.h"
#include "ui/kit/segmented.h"
#include "views/admin/admin_confirm.h"
#include "views/admin/admin_tables.h"
#include "views/admin/side_scroll.h"
#include "views/root/screens.h"

#include <fmt/format.h>

namespace ui::admin {

using icons::Icon;

namespace {

// What the leave buttons ask for, done once the panel is drawn.
enum class Leave : std::uint8_t {
    Stay,
    Dashboard,
    SignOut,
};

// The stable text for a tab in widget ids and test ids. ActiveUsers leaves the switch to share the
// final return, which also covers a value outside the enum.
std::string_view tab_key(app::AdminTab tab)
{
    switch (tab) {
    case app::AdminTab::Rooms:
        return "rooms";
    case app::AdminTab::Users:
        return "users";
    case app::AdminTab::ActiveUsers:
        break;
    }
    return "active-users";
}

// Draws the bar and returns Dashboard in the frame where the back button is clicked. It has no
// sign-out button, so the narrow layout can only give Stay or Dashboard.
Leave narrow_header(Ui& ui)
{
    auto const& p = theme::active_palette();
    Leave leave = Leave::Stay;
    Frame::none()
        .with_fill(p.bar)
        .with_stroke({ 1, p.border })
        .with_inner_margin({ 8, 8, 0, 0 })
        .show(ui, [&](Ui& bar) {
            bar.set_min_width(bar.available_width());
            bar.allocate_ui_with_layout({ bar.available_width(), 52 }, Layout::left_to_right(Align::Center), [&](Ui& row) {
                if (icons::round_icon_button(row, Icon::Back, 36, p.text_secondary).on_hover_text("Back").clicked)
                    leave = Leave::Dashboard;
                label(row, "Admin Panel", TextFormat::simple(16, theme::weight::bold, p.text));
            });
        });
    return leave;
}

// The segments are built in the order of tab_looks, so a clicked index leads back to its tab
// through the same array. The selected index is the enum's number instead, so the order of
// tab_looks must match the values of AdminTab, or the wrong segment is lit.
void narrow_tabs(app::App& app, Ui& ui)
{
    std::array<kit::SegmentItem, tab_looks.size()> items;
    for (std::size_t i = 0; i < tab_looks.size(); ++i)
        items[i] = kit::SegmentItem { std::string(tab_looks[i].narrow_label), 0, tab_looks[i].icon };
    Frame::none().with_inner_margin({ 12, 12, 10, 10 }).show(ui, [&](Ui& strip) {
        strip.set_min_width(strip.available_width());
        auto selected = static_cast<std::size_t>(app.account.admin_tab);
        if (auto clicked = kit::segmented(strip, items, selected, 40, 13)) {
            app.account.admin_tab = tab_looks[*clicked].tab;
            strip.ctx().request_repaint();
        }
    });
}

// The tabs come before the body because a click there changes the tab that admin_tables reads.
// side_offset stays at its default of 0, as the narrow body does not scroll sideways.
Leave narrow_layout(app::App& app, Ui& ui)
{
    Leave leave = narrow_header(ui);
    narrow_tabs(app, ui);
    BodyOptions body;
    body.narrow = Narrow::Yes;
    body.margin = { 12, 12, 4, 20 };
    admin_tables(app, ui, body);
    return leave;
}

void sidebar_title(app::App& app, Ui& ui)
{
    auto const& p = theme::active_palette();
    Frame::none().with_inner_margin({ 8, 8, 0, 0 }).show(ui, [&](Ui& title) {
        title.set_item_spacing_y(0);
        label(title, "Admin Panel", TextFormat::simple(17, theme::weight::bold, p.accent_text));
        title.add_space(3);
        // Without a signed-in account the name is empty, and the label is still added.
        std::string_view name = app.account.me ? std::string_view(app.account.me->name) : std::string_view();
        label(title, name, TextFormat::simple(12.5f, theme::weight::regular, p.text_muted));
    });
}

// Paints the background first, then places two child areas over it: the title and tabs from the
// top, the leave buttons measured up from the bottom edge. The two do not push each other, so a
// longer tab list would need its height checked against the buttons.
Leave sidebar(app::App& app, Ui& ui, Rect area)
{
    auto const& p = theme::active_palette();
    float L = area.left();
    float T = area.top();
    float B = area.bottom();
    auto& painter = ui.painter();
    painter.rect_filled(Rect::from_min_max({ L, T }, { L + sidebar_width, B }), 0, p.card);
    // Half a unit inside the edge, so a line of width 1 covers 239 to 240 from the left and stays
    // within the sidebar.
    painter.vline(L + sidebar_width - 0.5f, T, B, Stroke { 1, p.border });

    Ui content = ui.child(Rect::from_min_max({ L + 12, T }, { L + 228, B }), Layout::top_down(), Id::make("admin-sidebar"));
    content.set_item_spacing_y(0);
    content.add_space(22);
    sidebar_title(app, content);
    content.add_space(18);
    kit::divider(content);
    content.add_space(12);
    for (auto const& look : tab_looks) {
        // Items below already show a new choice made above them.
        if (nav_item(content, look, app.account.admin_tab == look.tab)) {
            app.account.admin_tab = look.tab;
            // Items above the clicked one were already painted with the old choice, so another
            // frame is needed to clear their highlight.
            content.ctx().request_repaint();
        }
        content.add_space(4);
    }

    Leave leave = Leave::Stay;
    painter.hline(L, L + sidebar_width, B - 124, Stroke { 1, p.border });
    // The area is 92 high, from B - 108 to B - 16. Two buttons of 38 with a gap of 8 take 84 of
    // it, so a third button would not fit without moving this area and the line above it.
    Ui buttons = ui.child(Rect::from_min_max({ L + 16, B - 108 }, { L + 224, B - 16 }), Layout::top_down(), Id::make("admin-leave"));
    buttons.set_item_spacing_y(8);
    float width = buttons.available_width();
    if (kit::secondary_button(buttons, Icon::Back, "Dashboard", 38, kit::Width::Fixed, width, p.text).clicked)
        leave = Leave::Dashboard;
    if (kit::secondary_button(buttons, kit::no_icon, "Sign out", 38, kit::Width::Fixed, width, p.text).clicked)
        leave = Leave::SignOut;
    return leave;
}

// The sidebar runs first because the tab it may change goes into the scroll id below and decides
// which body is drawn.
Leave wide_layout(app::App& app, Ui& ui)
{
    Rect area = ui.max_rect();
    Leave leave = sidebar(app, ui, area);
    Rect main = Rect::from_min_max({ area.left() + sidebar_width, area.top() }, area.max);
    Ui body_ui = ui.child(main, Layout::top_down(), Id::make("admin-main"));
    body_ui.set_item_spacing_y(0);
    // The tab is part of the id, so each tab keeps its own sideways position.
    Id side = Id::make("admin-side", static_cast<std::uint8_t>(app.account.admin_tab));
    BodyOptions body;
    body.margin = { 34, 34, 28, 28 };
    body.side_offset = side_scroll_offset(body_ui, side, main);
    auto out = admin_tables(app, body_ui, body);
    // Drawn after the body because content_width comes out of admin_tables; the offset used above
    // was read before that width was known.
    side_scroll_bar(body_ui, side, main, out.content_width);
    // The sidebar and the main area were placed in child areas at fixed rectangles, so the parent
    // is told here that the whole area is taken.
    ui.allocate_rect(area, Sense::hover());
    return leave;
}

}

// Space and interaction are claimed before the visibility test, so a clipped item keeps its place
// and its id; only the painting is skipped. The caller changes the tab, not this function.
bool nav_item(Ui& ui, TabLook const& look, bool selected)
{
    auto const& p = theme::active_palette();
    Rect rect = ui.allocate_space({ ui.available_width(), 42 });
    Response response = ui.interact(rect, Id::make("admin-nav", tab_key(look.tab)), Sense::click_only());
    response.on_hover_cursor(Cursor::PointingHand).test_id(fmt::format("admin-nav-{}", tab_key(look.tab)));
    if (ui.is_rect_visible(rect)) {
        auto& painter = ui.painter();
        if (selected) {
            painter.rect_filled(rect, 12, p.accent_soft);
            Rect strip = Rect::from_min_size(rect.min, { 3, rect.height() });
            // The same rounded rectangle is painted again through a clip 3 wide, so the accent
            // strip follows the item's rounded left corners. A plain rectangle of that width would
            // stick out of them.
            painter.with_clip_rect(painter.clip_rect().intersect(strip)).rect_filled(rect, 12, p.border_focus);
        } else if (response.hovered) {
            painter.rect_filled(rect, 12, p.control);
        }
        Color colour = selected ? p.text : p.text_secondary;
        std::uint16_t weight = selected ? theme::weight::semibold : theme::weight::medium;
        icons::paint_icon(painter, Rect::from_center_size({ rect.left() + 22, rect.center().y }, { 16, 16 }), look.icon,
            colour);
        auto text = kit::text_galley(ui.ctx(), look.wide_label, 14.5f, weight, colour);
        painter.galley({ rect.left() + 40, rect.center().y - text->size().y / 2 }, text);
    }
    return response.clicked;
}

// The confirmation comes after either layout so that it lies on top and can show an action parked
// by the body in this frame. Leaving waits until both are drawn, so the account state is not
// changed under code that is still reading it.
void admin_panel(app::App& app, Ui& ui)
{
    ui.set_item_spacing_y(0);
    Leave leave = app.narrow ? narrow_layout(app, ui) : wide_layout(app, ui);
    admin_confirmation(app, ui);
    if (leave == Leave::Stay)
        return;
    // Both ways out close the panel; signing out does so before the session ends.
    app.account.admin_open = false;
    if (leave == Leave::SignOut)
        app.sign_out();
    ui.ctx().request_repaint();
}

}
