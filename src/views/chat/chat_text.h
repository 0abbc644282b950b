#pragma once

// Two small helpers of the chat view: cutting a text to a number of
// characters for excerpts, and the points of a rounded corner for outlines
// drawn by hand.

#include "ui/core/geometry.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace chat {

// More than `n` characters (Unicode scalars) become the first `n` and "…";
// `n` or fewer come back unchanged. Never splits a character.
std::string truncate_ellipsis(std::string_view text, std::size_t n);

// Appends the 7 points of a quarter circle of radius `r` around `centre`,
// from `start` (radians) in steps of 15 degrees to `start` + π/2.
void push_arc_points(float r, ui::Vec2 centre, float start, std::vector<ui::Vec2>& points);

}
