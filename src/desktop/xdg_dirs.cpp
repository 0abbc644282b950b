/*
 * Resolves per-user folders from the environment and the executable's path from procfs. Both
 * folder functions share one helper, and nothing is created or checked for existence.
 */
#include "desktop/xdg_dirs.h"

#include <cstdlib>
#include <system_error>

namespace desktop {

namespace {

std::optional<std::filesystem::path> base_dir(char const* variable, char const* fallback_below_home)
{
    // An empty variable counts as unset: with XDG_CONFIG_HOME="" and HOME=/home/u the result is
    // /home/u/.config.
    if (char const* value = std::getenv(variable); value && *value) {
        std::filesystem::path path(value);
        if (path.is_absolute())
            return path;
    }
    char const* home = std::getenv("HOME");
    if (!home || !*home)
        return std::nullopt;
    std::filesystem::path path(home);
    if (!path.is_absolute())
        return std::nullopt;
    return path / fallback_below_home;
}

}

std::optional<std::filesystem::path> xdg_config_home()
{
    return base_dir("XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> xdg_data_home()
{
    return base_dir("XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> executable_path()
{
    // Passing an error_code turns a failed link read into nullopt instead of a filesystem_error
    // exception.
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty())
        return std::nullopt;
    return path;
}

}
