#pragma once

#include <string_view>

namespace app {

// The theme names the client knows; any other stored name falls back to
// "system", which follows the operating system's dark or light setting.
inline bool is_theme_name(std::string_view name)
{
    return name == "system" || name == "midnight" || name == "light" || name == "graphite" || name == "paper";
}

}
