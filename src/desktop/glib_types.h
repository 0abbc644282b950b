#pragma once

namespace desktop {

// Registers the GLib object types the desktop services use from several
// threads at once (the keyring worker, the tray, the notification thread).
// GLib's lazy type registration can deadlock when two threads register
// related D-Bus types for the first time together, so this runs once on the
// starting thread before any of those threads exist. Calling it again is
// cheap.
void register_glib_types();

}
