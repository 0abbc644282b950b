#pragma once

// Opening a connection of our own to the X server named by DISPLAY. A busy
// server accepts new connections slowly, and while its queue is full an
// attempt fails at once with EAGAIN; a server that is starting over after its
// last client left resets new connections. Both are worth a few more tries.

#include <chrono>

struct _XDisplay;

namespace ui::shell {

// Null at once without DISPLAY; null after `patience` when no connection
// could be made.
_XDisplay* open_x11_display(std::chrono::milliseconds patience = std::chrono::milliseconds(1500));

}
