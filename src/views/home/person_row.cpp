/*
 * Draws one person as a row of fixed height, and the caption that stands above a group of such
 * rows. The row takes its rectangle from the cursor, paints background and avatar, runs the
 * caller's buttons, and gives the text the width they leave. The second line is built as a layout
 * job without painting, so the row can tell whether it is empty before it places the name.
 */
#include "views/home/person_row.h"

#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/avatar.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/sections.h"
#include "ui/kit/wordmark.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

#include <algorithm>

namespace home {

using namespace ui;

namespace {

// The avatar's inset of 8, its width of 38 and a gap of 11, so text starts 57 from the row's left.
// The first two repeat the avatar rectangle in person_row and must change with it.
constexpr float text_start = 8 + 38 + 11;

}

LayoutJob person_second_line(Person const& person, float width)
{
    auto const& p = theme::active_palette();
    LayoutJob job;
    job.wrap_width = width;
    job.max_rows = 1;
    job.break_anywhere = true;
    auto plain = TextFormat::simple(12, theme::weight::regular, p.text_muted);
    // A null pointer and an empty optional both count as having no username.
    bool has_username = person.username && person.username->has_value();
    if (person.badge)
        job.append(person.badge->text, 0, TextFormat::simple(12, theme::weight::semibold, person.badge->colour));
    if (person.badge && has_username)
        job.append(" \u00B7 ", 0, plain);
    if (has_username)
        job.append(fmt::format("@{}", **person.username), 0, plain);
    // Without the caller's flag the job stays empty, which person_row reads as a row with a name
    // alone.
    if (!person.badge && !has_username && person.says_no_username) {
        auto italic = plain;
        italic.italic = true;
        job.append("No username yet", 0, italic);
    }
    return job;
}

bool person_row(app::App& app, Ui& ui, Person const& person, RowButtons buttons)
{
    auto const& p = theme::active_palette();
    Rect rect = Rect::from_min_size(ui.cursor(), { ui.available_width(), person_row_height });
    Response row = ui.interact(rect, ui.make_id("contact-row", person.user_id),
        person.clickable ? Sense::click_only() : Sense::hover());
    // A row out of view skips its painting but still runs its buttons and takes its space.
    bool visible = ui.is_rect_visible(rect);
    if (person.clickable && row.hovered) {
        row.on_hover_cursor(Cursor::PointingHand);
        if (visible)
            ui.painter().rect_filled(rect, 12, p.control_hover);
    }

    float middle = rect.center().y;
    Rect avatar = Rect::from_min_size({ rect.left() + 8, middle - 19 }, { 38, 38 });
    if (visible) {
        AppPictures pictures(app);
        std::optional<std::string_view> photo;
        if (person.photo_url && person.photo_url->has_value())
            photo = **person.photo_url;
        kit::avatar(pictures, ui.painter(), avatar, records::account_user_key(person.user_id), person.name, photo);
        if (person.presence)
            kit::presence_dot(ui.painter(), avatar, *person.presence);
    }

    // The buttons go first: the text takes what they leave.
    Rect button_room = Rect::from_min_max({ rect.left() + text_start, rect.top() }, { rect.right() - 6, rect.bottom() });
    Ui button_row = ui.child(button_room, Layout::right_to_left(Align::Center));
    button_row.set_item_spacing_x(4);
    buttons(button_row);
    // With no buttons the text may run to the end of the room. In a row from 0 to 400 that room is
    // 57 to 394, giving a width of 394 - 8 - 57 = 329; the floor of 40 keeps the width positive in
    // a narrow row.
    float buttons_left = button_row.min_rect().width() > 0 ? button_row.min_rect().left() : button_room.right();
    float width = std::max(buttons_left - 8 - button_room.left(), 40.0f);

    if (visible) {
        auto& painter = ui.painter();
        float x = rect.left() + text_start;
        auto name = kit::text_galley(ui.ctx(),
            kit::elide(ui.ctx(), person.display_name, 14.5f, theme::weight::semibold, width), 14.5f,
            theme::weight::semibold, p.text);
        auto second = person_second_line(person, width);
        // A name without a second line stands level with the avatar.
        float name_middle = second.text.empty() ? middle : middle - 9;
        painter.galley({ x, name_middle - name->size().y / 2 }, name);
        if (!second.text.empty())
            painter.galley({ x, middle + 2 }, ui.ctx().layout(second));
    }
    // Moves the parent's layout past the row, so the next one starts below it.
    ui.allocate_rect(rect, Sense::hover());
    return row.clicked;
}

void section_caption(Ui& ui, std::string_view text, std::uint64_t count)
{
    auto const& p = theme::active_palette();
    ui.add_space(6);
    ui.horizontal([&](Ui& line) {
        line.add_space(8);
        line.set_item_spacing_x(6);
        galley_label(line, line.ctx().layout(kit::section_label(text, 11, p.text_muted)));
        kit::count_pill(line, count, p.control_hover, p.text_secondary);
    });
    ui.add_space(6);
}

}
