/*
 * Turns an arc into points by interpolating its angle; the degree version converts the two angles
 * and leaves the work to the radian one.
 */
#include "ui/kit/arc_points.h"

#include <cmath>
#include <numbers>

namespace ui::icons {

void append_arc_points_radians(std::vector<Vec2>& out, Arc const& arc, int first, int last)
{
    // A zero step count would divide by zero; it stands for one step.
    int steps = arc.steps == 0 ? 1 : arc.steps;
    // Both ends count: 0 to 4 appends five points, and a last below first appends none.
    for (int i = first; i <= last; ++i) {
        float a = arc.start + static_cast<float>(i) * (arc.end - arc.start) / static_cast<float>(steps);
        out.push_back({ arc.center.x + arc.radius * std::cos(a), arc.center.y + arc.radius * std::sin(a) });
    }
}

void append_arc_points_degrees(std::vector<Vec2>& out, Arc const& arc, int first, int last)
{
    constexpr float to_radians = std::numbers::pi_v<float> / 180;
    // A copy is converted, so the caller's arc keeps its degrees.
    Arc radians = arc;
    radians.start = arc.start * to_radians;
    radians.end = arc.end * to_radians;
    append_arc_points_radians(out, radians, first, last);
}

}
