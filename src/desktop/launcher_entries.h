#pragma once

// The program's entries in the desktop's application menu and in the
// session's autostart list. The menu entry is rewritten at every start, so
// that moving the program and starting it once repairs it; autostart changes
// only on the user's request, and what is on disk, not config.json, is the
// truth about it.

#include <filesystem>
#include <optional>
#include <string_view>

namespace desktop {

// The id the desktop knows the program by: the menu entry's file name (with
// ".desktop"), the notifications' desktop entry and the autostart file name.
inline constexpr std::string_view application_id = "Moravine.App";

// The window's own application id (its window class), which the menu entry
// names so that the desktop ties the window to the entry.
inline constexpr std::string_view window_class = "Moravine";

enum class Autostart {
    Enabled,
    Disabled,
};

class LauncherEntries {
public:
    virtual ~LauncherEntries() = default;

    // Writes the application-menu entry for the running executable; logs its
    // outcome and never fails.
    virtual void register_app() = 0;

    // Writes or removes the autostart entry, then returns whether autostart is
    // enabled now (which shows a failed write or removal).
    virtual bool set_autostart(Autostart choice) = 0;

    // True when the autostart entry exists and reads as a valid entry that is
    // not hidden.
    virtual bool autostart_enabled() = 0;
};

struct LauncherPaths {
    std::optional<std::filesystem::path> config_home;
    std::optional<std::filesystem::path> data_home;
    std::optional<std::filesystem::path> executable;

    // The XDG folders of the environment and the running executable.
    static LauncherPaths from_environment();

    std::optional<std::filesystem::path> menu_entry() const;
    std::optional<std::filesystem::path> autostart_entry() const;
};

class XdgLauncherEntries final : public LauncherEntries {
public:
    explicit XdgLauncherEntries(LauncherPaths paths = LauncherPaths::from_environment())
        : m_paths(std::move(paths))
    {
    }

    void register_app() override;
    bool set_autostart(Autostart choice) override;
    bool autostart_enabled() override;

private:
    LauncherPaths m_paths;
};

}
