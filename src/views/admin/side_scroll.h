#pragma once

// Sideways scrolling of the wide admin body, whose tables have minimum
// widths: the horizontal wheel (or Shift with the wheel) over the area and
// a draggable bar along its bottom move the offset. The offset is kept per
// id, so every tab keeps its own.

#include "ui/core/ui.h"

namespace ui::admin {

// This frame's offset: the last one moved by this frame's sideways wheel
// and clamped to the content width recorded last frame.
float side_scroll_offset(Ui& ui, Id id, Rect viewport);

// Records the content's width and, when it is wider than the viewport,
// paints the bar and lets it be dragged.
void side_scroll_bar(Ui& ui, Id id, Rect viewport, float content_width);

// The largest offset for a content width in a viewport width.
inline float side_scroll_max(float content_width, float viewport_width)
{
    return content_width > viewport_width ? content_width - viewport_width : 0;
}

}
