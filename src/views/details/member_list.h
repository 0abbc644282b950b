#pragma once

// The Members section's list: the open room's members, online ones first,
// with avatar, presence, name, role badge and username. A click opens the
// member's profile card; the mute button mutes or unmutes another member.

#include "app/app.h"
#include "app/people_rows.h"
#include "ui/core/context.h"
#include "ui/core/ui.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ui {

struct MemberRows {
    std::vector<app::MemberRow> rows;
    std::size_t online { 0 };
};

// Online rows first, then by name after Unicode lower-casing (a prefix
// first); stable.
void sort_member_rows(std::vector<app::MemberRow>& rows);

// The sorted rows of the open room, kept in the context's memory and built
// again only when what they are made of changed, so that a frame of a
// large room does not sort it again.
MemberRows const& member_rows(app::App const& app, Context& ctx);

// The mute button shows for another member while muted, while the pointer
// is over the row, or always in the narrow layout.
enum class MuteButton : std::uint8_t {
    Hidden,
    Shown,
};
MuteButton mute_button_shows(bool own_row, bool muted, bool row_under_pointer, bool narrow);

inline constexpr float member_row_height = 54;
inline constexpr float member_row_gap = 2;

// Draws the rows in the scroll area "members" at most `max_height` tall.
void member_list(std::span<app::MemberRow const> rows, app::App& app, Ui& ui, float max_height);

}
