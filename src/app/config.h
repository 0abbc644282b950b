#pragma once

// The settings record as the App reads and writes it: the desktop layer's
// Config. Loading and saving go through DesktopServices, so that tests keep
// the settings in memory; the App keeps one copy and hands it back to be
// saved after each change.

#include "desktop/config.h"

namespace app {

using Config = desktop::Config;

}
