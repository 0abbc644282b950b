#pragma once

// The desktop's light or dark preference, read from the settings portal
// (org.freedesktop.portal.Settings, "org.freedesktop.appearance"
// "color-scheme") and followed through its SettingChanged signal on a
// thread of its own, "moravine-scheme". The "system" theme shows what this
// reports; without a portal it reports nothing and the theme stays dark.

#include "desktop/repaint.h"
#include "util/expected.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace desktop {

// The portal's values.
enum class ColorScheme : std::uint8_t {
    NoPreference = 0,
    Dark = 1,
    Light = 2,
};

// The value of a "color-scheme" setting as the portal sends it (a uint32);
// none for anything else.
std::optional<ColorScheme> color_scheme_from_value(std::uint32_t value);

class ColorSchemeWatcher {
public:
    virtual ~ColorSchemeWatcher() = default;
    // The last value the portal reported; none while it has reported none
    // (no portal, or an older one without the setting). Any thread.
    virtual std::optional<ColorScheme> current() const = 0;
};

// Connects to the session bus and listens for changes of the setting; its
// thread then reads the current value. `changed` runs on that thread after
// each change (the first value read counts as one). An error only when
// there is no session bus at all.
util::Expected<std::unique_ptr<ColorSchemeWatcher>, std::string> watch_color_scheme(RepaintRequest changed);

}
