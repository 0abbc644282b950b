#pragma once

// The App keeps screen rectangles in its own plain type, since it knows
// nothing of the UI; views convert at the boundary, here only.

#include "app/view_state.h"
#include "ui/core/geometry.h"

namespace ui {

inline Rect to_ui_rect(app::Rect r)
{
    return Rect::from_min_max({ r.min_x, r.min_y }, { r.max_x, r.max_y });
}

inline app::Rect to_app_rect(Rect r)
{
    return { r.min.x, r.min.y, r.max.x, r.max.y };
}

}
