#pragma once

// Where per-user files live on a freedesktop system. A relative value in an
// XDG variable is invalid by the base-directory rules and is ignored, falling
// back to the folder under HOME; without HOME there is no folder at all and
// the callers skip their file.

#include <filesystem>
#include <optional>

namespace desktop {

// ${XDG_CONFIG_HOME:-$HOME/.config}
std::optional<std::filesystem::path> xdg_config_home();

// ${XDG_DATA_HOME:-$HOME/.local/share}
std::optional<std::filesystem::path> xdg_data_home();

// The full path of the running executable.
std::optional<std::filesystem::path> executable_path();

}
