#pragma once

// The program's window in the desktop portal's form, so that a portal
// dialog can sit on top of it: "x11:" and the window id in hex, or empty
// where the window is not an X11 one (the portal then shows a free dialog).

#include <string>

namespace client {

// Call on the UI thread.
std::string portal_parent_window();

}
