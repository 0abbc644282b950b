/*
 * Prints points, rectangles and colours in gtest failure messages. Argument-dependent lookup finds
 * the overloads, so they must stay in the namespace of their types.
 */
#pragma once

// Readable failure messages for the core's geometry types.

#include "ui/core/color.h"
#include "ui/core/geometry.h"

#include <ostream>

namespace ui {

inline void PrintTo(Vec2 v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ")";
}

inline void PrintTo(Rect const& r, std::ostream* os)
{
    *os << "[(" << r.min.x << ", " << r.min.y << ") - (" << r.max.x << ", " << r.max.y << ")]";
}

// Without the casts, byte-sized channels would stream as characters.
inline void PrintTo(Color c, std::ostream* os)
{
    *os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

}
