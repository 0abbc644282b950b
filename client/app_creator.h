#pragma once

// The application creator the window shell calls once, on the main thread,
// after the window and its renderer exist: it builds the App's services over
// the window and this system, and the App with them.

#include "client/window_start.h"
#include "desktop/services.h"
#include "desktop/socket.h"

#include <optional>

namespace client {

// `listener` is the single-instance listener claimed at start, if any; the
// creator hands it to the App's desktop services (once: a second call of the
// creator finds it gone).
AppFactory app_creator(desktop::DesktopServices services, std::optional<desktop::Fd> listener);

}
