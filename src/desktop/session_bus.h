#pragma once

// A connection of its own to the session bus, for the desktop threads that
// run their own GLib context (the tray, the colour-scheme watcher): closing
// it ends everything that was registered on it, and losing it never ends
// the program.

#include "util/expected.h"

#include <gio/gio.h>

#include <string>

namespace desktop {

// The error's message; frees the error.
std::string gerror_text(GError* error);

// The caller owns the connection (g_object_unref after closing it).
util::Expected<GDBusConnection*, std::string> open_private_session_bus();

}
