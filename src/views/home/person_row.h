#pragma once

// The row of one person in My contacts and in Find people: avatar, name,
// a second line with a badge and the username, and round buttons at the
// right edge; and the caption above each section of those lists.

#include "app/app.h"
#include "ui/core/color.h"
#include "ui/core/ui.h"
#include "ui/kit/pills.h"
#include "util/function_ref.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace home {

inline constexpr float person_row_height = 54;

struct PersonBadge {
    std::string_view text;
    ui::Color colour;
};

struct Person {
    std::int32_t user_id { 0 };
    // The account's name: the avatar's initials and colour come from it.
    std::string_view name;
    // What the first line shows (a contact's nickname, say).
    std::string_view display_name;
    std::optional<std::string> const* photo_url { nullptr };
    std::optional<std::string> const* username { nullptr };
    std::optional<PersonBadge> badge;
    std::optional<ui::kit::Presence> presence;
    // Clickable rows light up under the pointer; others only sense it.
    bool clickable { false };
    // A row without badge and username says so, in italics.
    bool says_no_username { false };
};

// The buttons, drawn right to left from the row's right edge.
using RowButtons = util::FunctionRef<void(ui::Ui&)>;

// Draws the row and tells whether the row itself was clicked.
bool person_row(app::App& app, ui::Ui& ui, Person const& person, RowButtons buttons);

// The second line's text layout; empty when it shows nothing.
ui::LayoutJob person_second_line(Person const& person, float width);

// 6 of space, the caption with its count, 6 of space.
void section_caption(ui::Ui& ui, std::string_view text, std::uint64_t count);

}
