#pragma once

// Opening a connection of our own to the X server named by DISPLAY. A busy
// server accepts new connections slowly, and while its queue is full an
// attempt fails at once with EAGAIN; a server that is starting over after its
// last client left resets new connections. Both are worth a few more tries,
// unlike a server that is not there.

#include <chrono>

struct _XDisplay;

namespace ui::shell {

// Null without DISPLAY, without a server, or when the server stays busy for
// `patience`.
_XDisplay* open_x11_display(std::chrono::milliseconds patience = std::chrono::milliseconds(2000));

}
