#pragma once

// The drop hint: while files are dragged over the window, where they would
// go (or why they cannot), painted above everything.

#include "app/app.h"
#include "ui/core/context.h"

namespace ui {

struct DropHintLayout {
    // The area the hint covers.
    Rect area;
    Rect card;
    Rect icon;
    // Centre of the title's top edge, and of the "to {}" line's top edge.
    Vec2 title_top;
    Vec2 target_top;
};

// The whole hint inside `area`: `chat_rect` for an accepted target whose
// zone was set this frame, else the screen.
DropHintLayout drop_hint_layout(Rect area);

// Paints the hint on the "drop-hint" layer while files hover over the window.
void drop_hint(app::App& app, Context& ctx);
// The hint itself, whatever hovers.
void paint_drop_hint(app::App& app, Context& ctx);

}
