#pragma once

// The settings record as the App reads and writes it. Loading and saving
// belong to the desktop layer (DesktopServices); the App keeps one copy and
// hands it back to be saved after each change.

#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct Config {
    std::string base_url;
    std::string last_email;
    bool close_to_tray { true };
    bool start_with_system { false };
    std::string theme { "system" };
    std::vector<std::string> recent_emoji;
    std::int64_t email_reminder_snoozed_until { 0 };

    friend bool operator==(Config const&, Config const&) = default;
};

}
