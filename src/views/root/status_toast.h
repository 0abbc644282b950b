#pragma once

// The status toast: the App's transient message, painted in a box above
// the bottom of the window until its time is up.

#include "app/app.h"
#include "ui/core/context.h"

namespace ui {

inline constexpr double toast_repaint_seconds = 0.2;

struct ToastLayout {
    Rect box;
    Rect icon;
    // Top-left of the text.
    Vec2 text_pos;
};

// Where the box, its icon and its text go for a text of `text_size` in the
// screen rectangle.
ToastLayout toast_layout(Rect screen, Vec2 text_size);
// The width the toast's text wraps at.
inline float toast_wrap_width(Rect screen) { return std::min(screen.width() - 120, 420.0f); }

// Clears an expired toast; otherwise paints it on the "toast" layer and asks
// for a frame 200 ms later so that it goes on time.
void status_toast(app::App& app, Context& ctx);

}
