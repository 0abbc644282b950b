#pragma once

// Points along an arc, for marks built from arcs (the browser sign-in
// button's mark is one).

#include "ui/core/geometry.h"

#include <vector>

namespace ui::icons {

struct Arc {
    Vec2 center;
    float radius { 0 };
    float start { 0 };
    float end { 0 };
    // The arc is cut into this many equal steps.
    int steps { 1 };
};

// Appends, for each i of first..=last in order, the point at the angle
// start + i × (end − start) / steps.
void append_arc_points_radians(std::vector<Vec2>& out, Arc const& arc, int first, int last);
// The same with the angles in degrees.
void append_arc_points_degrees(std::vector<Vec2>& out, Arc const& arc, int first, int last);

}
