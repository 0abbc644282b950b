/*
 * Draws a searchable list of people and reports at most one choice per frame through `result`. The
 * search field is drawn first, so the matches are worked out from the text as it stands after this
 * frame's typing. A click on a row or Enter in a search sets `result`, and a set `result` closes
 * the popup. An empty key stands for "Nobody" throughout, which is different from a `result` that
 * holds nothing.
 */
#include "views/tasks/assignee_picker.h"

#include "app/text.h"
#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/scroll_area.h"
#include "ui/core/widgets.h"
#include "ui/kit/avatar.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/sections.h"
#include "ui/kit/text_field.h"
#include "ui/kit/wordmark.h"
#include "views/root/gui_texture.h"

#include <fmt/format.h>

namespace tasks {

using namespace ui;
using icons::Icon;

// The pointers lead into viewer.people, so they hold only while that container is left unchanged.
// The match may be anywhere in the name: "an" finds both "Anna" and "Jan".
std::vector<Person const*> picker_matches(TaskViewer const& viewer, std::string_view search)
{
    auto query = app::lower_case(app::trim(search));
    std::vector<Person const*> matches;
    for (auto const& person : viewer.people) {
        if (query.empty() || app::lower_case(person.second).find(query) != std::string::npos)
            matches.push_back(&person);
    }
    return matches;
}

void person_avatar(Painter& painter, Rect rect, TaskViewer const& viewer, std::string_view key, std::string_view name)
{
    // Three things lead to the initials instead: no entry for the key, an entry without a picture,
    // and a picture that has no texture.
    auto found = viewer.photos.find(std::string(key));
    if (found != viewer.photos.end() && found->second) {
        if (auto texture = texture_id(*found->second)) {
            kit::paint_round_image(painter, rect, *texture, static_cast<int>(found->second->width()),
                static_cast<int>(found->second->height()));
            return;
        }
    }
    kit::initials_avatar(painter, rect, key, name);
}

bool person_row(Ui& ui, TaskViewer const& viewer, std::string_view key, std::string_view name, bool selected)
{
    auto const& p = theme::active_palette();
    auto [rect, response] = ui.allocate_exact_size({ ui.available_width(), 36 }, Sense::click_only());
    if (response.hovered)
        response.on_hover_cursor(Cursor::PointingHand);
    // The space is already allocated and the click already read, so a row outside the view still
    // counts towards the scroll height.
    if (!ui.is_rect_visible(rect))
        return response.clicked;
    auto& painter = ui.painter();
    if (response.hovered)
        painter.rect_filled(rect, 8, p.control_hover);
    Rect avatar = Rect::from_min_size({ rect.min.x + 9, rect.center().y - 11 }, { 22, 22 });
    if (!key.empty()) {
        person_avatar(painter, avatar, viewer, key, name);
    } else {
        painter.circle_filled(avatar.center(), 11, p.accent_soft);
        icons::paint_icon(painter, Rect::from_center_size(avatar.center(), { 10, 10 }), Icon::X, p.accent_text);
    }
    uint16_t weight = selected ? 700 : 500;
    // 75 is the 41 before the name plus 34 kept free at the right for the check mark. A row 300
    // wide leaves 225 for the name; one under 75 is held at 0 instead of going negative.
    auto shown = kit::elide(ui.ctx(), name, 13.5f, weight, std::max(rect.width() - 75, 0.0f));
    auto galley = kit::text_galley(ui.ctx(), shown, 13.5f, weight, p.text);
    painter.galley({ rect.min.x + 41, rect.center().y - galley->size().y / 2 }, galley);
    if (selected)
        icons::paint_icon(painter, Rect::from_center_size({ rect.max.x - 16, rect.center().y }, { 15, 15 }), Icon::Check, p.accent_text);
    return response.clicked;
}

void assignee_picker(Ui& ui, records::TaskItem const& item, std::string& search, TaskViewer const& viewer,
    std::string_view assigned, std::optional<std::string>& result)
{
    auto const& p = theme::active_palette();
    ui.set_item_spacing_y(0);
    Frame::none().with_inner_margin(Margin { 8, 8, 8, 6 }).show(ui, [&](Ui& top) {
        Id id = Id::make("assign-search", item.id);
        auto field = kit::text_field(top, id, search, "Find a person\u2026", { .icon = Icon::Search, .height = 34, .corner_radius = 8 });
        // Puts the cursor in the search field when the popup opens, but takes focus from no other
        // widget. A measuring pass is left out because it should have no side effects.
        field.test_id(fmt::format("assign-search-{}", item.id));
        if (!field.has_focus && top.ctx().focused_id().is_null() && !top.ctx().is_measuring())
            top.ctx().request_focus(id);
    });
    kit::divider(ui);
    auto query_blank = app::trim(search).empty();
    auto matches = picker_matches(viewer, search);
    ScrollArea::vertical().id(Id::make("assign-list", item.id)).max_height(260).auto_shrink(true).show(ui, [&](Ui& area) {
        Frame::none().with_inner_margin(Margin::same(5)).show(area, [&](Ui& list) {
            list.set_item_spacing_y(1);
            list.set_min_width(list.available_width());
            // "Nobody" is offered only while the search is blank. Choosing it stores an empty
            // string, which makes `result` set and so closes the popup.
            if (query_blank && person_row(list, viewer, "", "Nobody", assigned.empty()))
                result = std::string();
            for (auto const* person : matches) {
                if (person_row(list, viewer, person->first, person->second, person->first == assigned))
                    result = person->first;
            }
            if (matches.empty() && !query_blank) {
                list.add_space(8);
                list.vertical_centered([&](Ui& c) { label(c, "Nobody here by that name.", TextFormat::simple(13, 400, p.text_muted)); });
                list.add_space(8);
            }
        });
    });
    // Enter takes the first match, but not for a blank search, where it would assign whoever heads
    // the list. A row clicked in the same frame wins over it.
    if (ui.input().key_pressed(Key::Enter) && !result && !query_blank && !matches.empty())
        result = matches.front()->first;
    // Tests only whether `result` is set, so a value already there on entry closes the popup as
    // well.
    if (result) {
        ui.close_menu();
        ui.ctx().request_repaint();
    }
}

}
