#pragma once

// What the tray icon asks of the App, and how the queue of those requests is
// read once per frame. The icon's threads only ever send; the UI thread
// polls.

#include "desktop/channel.h"

#include <optional>

namespace desktop {

enum class TrayAction {
    Show,
    Quit,
};

// Takes actions without waiting until the queue is empty or a Quit turns
// up. Quit wins at once and leaves what stands behind it queued; any number
// of Show requests (a click arrives as a press and a release) fold into one.
std::optional<TrayAction> poll_tray_actions(Receiver<TrayAction>& actions);

}
