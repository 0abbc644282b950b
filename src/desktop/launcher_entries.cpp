/*
 * Builds two desktop entry files from the executable's path and writes them under the XDG data and
 * config folders. register_app() rewrites the menu entry and logs the outcome. set_autostart()
 * writes or removes the autostart file and then answers through autostart_enabled(), which reads
 * the file back, so no state is cached between calls. Missing folders or an unknown executable
 * make the writing steps do nothing.
 */
#include "desktop/launcher_entries.h"

#include "desktop/atomic_file.h"
#include "desktop/desktop_entry.h"
#include "desktop/xdg_dirs.h"
#include "log/log.h"

#include <fmt/format.h>

namespace desktop {

namespace {

// Gives "Moravine.App.desktop" for both entries, which differ only in their folder.
std::string file_name()
{
    return std::string(application_id) + ".desktop";
}

// Icon beside the executable; the menu entry names it only when it exists,
// otherwise the desktop shows its generic icon.
constexpr std::string_view icon_file = "Moravine-app.png";

// Fails only when the executable's path cannot be put into an Exec value. An executable without a
// parent folder, such as plain "moravine", gets neither Path nor Icon. An error while looking for
// the icon counts as no icon.
util::Expected<std::string, std::string> menu_entry_text(std::filesystem::path const& executable)
{
    auto exec = exec_value({ executable.string() });
    if (!exec)
        return exec;
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.4\n"
                       "Name=Moravine\n"
                       "Comment=Moravine\n";
    text += fmt::format("Exec={}\n", *exec);
    auto folder = executable.parent_path();
    if (!folder.empty())
        text += fmt::format("Path={}\n", escape_string_value(folder.string()));
    std::error_code ignored;
    if (auto icon = folder / icon_file; !folder.empty() && std::filesystem::is_regular_file(icon, ignored))
        text += fmt::format("Icon={}\n", escape_string_value(icon.string()));
    text += "Terminal=false\n"
            "Categories=Network;InstantMessaging;\n";
    text += fmt::format("StartupWMClass={}\n", window_class);
    return text;
}

util::Expected<std::string, std::string> autostart_entry_text(std::filesystem::path const& executable)
{
    auto exec = exec_value({ executable.string() });
    if (!exec)
        return exec;
    return fmt::format("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Moravine\n"
                       "Exec={}\n"
                       "Terminal=false\n"
                       "X-GNOME-Autostart-enabled=true\n",
        *exec);
}

}

LauncherPaths LauncherPaths::from_environment()
{
    return { xdg_config_home(), xdg_data_home(), executable_path() };
}

std::optional<std::filesystem::path> LauncherPaths::menu_entry() const
{
    if (!data_home)
        return std::nullopt;
    return *data_home / "applications" / file_name();
}

std::optional<std::filesystem::path> LauncherPaths::autostart_entry() const
{
    if (!config_home)
        return std::nullopt;
    return *config_home / "autostart" / file_name();
}

void XdgLauncherEntries::register_app()
{
    auto path = m_paths.menu_entry();
    if (!path || !m_paths.executable)
        return;
    auto& log = logging::logger(logging::win);
    auto text = menu_entry_text(*m_paths.executable);
    if (!text) {
        log.warn("could not create the menu entry: {}", text.error());
        return;
    }
    if (auto written = write_file_atomically(*path, *text, 0644); !written) {
        log.warn("could not create the menu entry: {}", written.error());
        return;
    }
    log.info("menu entry created: {}", path->string());
}

// Enabling overwrites the whole file, so an earlier "Hidden=true" line disappears with it.
// Disabling when no file exists is no error.
bool XdgLauncherEntries::set_autostart(Autostart choice)
{
    auto path = m_paths.autostart_entry();
    if (path && m_paths.executable) {
        // Failures are not reported here: the answer below shows the truth.
        if (choice == Autostart::Enabled) {
            if (auto text = autostart_entry_text(*m_paths.executable))
                (void)write_file_atomically(*path, *text, 0644);
        } else {
            std::error_code ignored;
            std::filesystem::remove(*path, ignored);
        }
    }
    return autostart_enabled();
}

// A file that is missing, unreadable or malformed counts as disabled. Exec only has to parse; it
// is not compared with the running executable, so an entry naming another location still counts as
// enabled.
bool XdgLauncherEntries::autostart_enabled()
{
    auto path = m_paths.autostart_entry();
    if (!path)
        return false;
    auto bytes = read_whole_file(*path);
    if (!bytes)
        return false;
    auto entry = parse_desktop_entry(*bytes);
    if (!entry)
        return false;
    auto const* type = entry->raw("Type");
    auto const* exec = entry->raw("Exec");
    auto const* hidden = entry->raw("Hidden");
    if (!type || *type != "Application" || !exec || !parse_exec_value(*exec))
        return false;
    // A hidden autostart entry is the desktop's way of saying "deleted".
    return !hidden || *hidden != "true";
}

}
