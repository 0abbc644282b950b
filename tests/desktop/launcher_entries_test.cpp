/*
 * Checks the menu and autostart entries that let the desktop start the program, using real files
 * in a temporary folder. Each test builds a Layout, hands its paths to XdgLauncherEntries and then
 * examines what was written: by starting it through GIO, by running the desktop-file validator, by
 * parsing it again or by comparing text. The last two tests call the escaping and Exec functions
 * directly, without touching the disk. A recording program has to be installed before an entry is
 * launched, because its output file is what proves which path was started.
 */
#include "desktop/atomic_file.h"
#include "desktop/desktop_entry.h"
#include "desktop/launcher_entries.h"

#include "test_helpers.h"

#include <gio/gdesktopappinfo.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>

namespace desktop {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

// Folder names that each break a naive Exec line in a different way.
std::vector<std::string> const hostile_folders = {
    "plain",
    "with space",
    "quote\"inside",
    "single'quote",
    "dollar$HOME",
    "back`tick`",
    "back\\slash",
    "two\\\\slashes",
    "percent%u%%",
    "semi;colon&amp|pipe",
    "redirect>out<in",
    "hash#tilde~star*question?",
    "(parens)",
    "tab\there",
    "new\nline",
    " leading and trailing ",
    "ünïcödé😀",
};

// A small installation of its own for each test. Only the folder for the executable is created:
// the config and data folders are left missing, so writing an entry has to make them, and the
// executable does not exist until install_recording_program() is called.
struct Layout {
    TempDir dir;
    LauncherPaths paths;

    explicit Layout(std::string const& folder = "bin")
    {
        auto bin = dir.path() / "install" / folder;
        std::filesystem::create_directories(bin);
        paths = { dir.path() / "config", dir.path() / "data", bin / "moravine" };
    }

    // A stand-in executable that writes the path it was started by.
    std::filesystem::path install_recording_program() const
    {
        // The output file lies outside the oddly named folder, so its path can stand in single
        // quotes in the script. The odd name reaches the script only through $0, and printf '%s'
        // writes that unchanged, without acting on percent signs or backslashes.
        auto out = dir.path() / "started";
        std::ofstream(*paths.executable) << "#!/bin/sh\nprintf '%s' \"$0\" > '" << out.string() << "'\n";
        ::chmod(paths.executable->c_str(), 0755);
        return out;
    }
};

// Starts an entry the way the desktop's launcher does and returns the path
// the started program saw, or an error text.
std::string launch_with_gio(std::filesystem::path const& entry, std::filesystem::path const& out)
{
    // Returns null when GIO cannot load the entry or does not accept it. That gets a text of its
    // own, so a failing comparison shows at which stage the launch stopped.
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    if (!info)
        return "<GIO refused the entry>";
    GError* error = nullptr;
    bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
    // The app info can be released before the result is examined, because the error is a separate
    // object, freed below once its message has been copied.
    g_object_unref(info);
    if (!launched) {
        std::string text = std::string("<launch failed: ") + error->message + ">";
        g_error_free(error);
        return text;
    }
    if (!testing::wait_until([&] { return std::filesystem::exists(out); }))
        return "<program never started>";
    // The shell creates the output file before printf fills it, so the file can exist while still
    // empty. The short pause gives the script time to write the path.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto started = read_whole_file(out);
    // Callers launch several entries with the same output file. Left in place, the old file would
    // satisfy the next wait even if the next program never started.
    std::filesystem::remove(out);
    return started ? *started : "<unreadable>";
}

int validate_entry(std::filesystem::path const& entry)
{
    // The path is put in single quotes for the shell, so it must not contain one itself. The odd
    // folder names occur only in the executable's path, not in the config and data folders.
    std::string command = "desktop-file-validate '" + entry.string() + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // system() returns a wait status, not the exit code. A missing validator gives the shell's
    // code 127, and a run that did not exit normally gives -1, so neither can pass for the
    // expected 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LauncherEntries, MenuAndAutostartEntriesStartExactlyThisExecutable)
{
    for (auto const& folder : hostile_folders) {
        // GIO checks that the program exists before it applies the "%%"
        // rule, so it cannot start a path with a percent sign in it however
        // the line is written; our own reader covers that folder.
        bool gio_can_start = folder.find('%') == std::string::npos;
        Layout layout(folder);
        // The program has to be in place before the launches below, as GIO refuses an entry whose
        // executable it cannot find.
        auto out = layout.install_recording_program();
        XdgLauncherEntries entries(layout.paths);
        entries.register_app();
        EXPECT_TRUE(entries.set_autostart(Autostart::Enabled)) << folder;

        auto menu = *layout.paths.menu_entry();
        auto autostart = *layout.paths.autostart_entry();
        if (gio_can_start) {
            // Equality with the full path covers the whole chain: string escapes, quoting and
            // percent doubling all have to be undone exactly. A space left unquoted, for instance,
            // would start a shorter path or nothing.
            EXPECT_EQ(launch_with_gio(menu, out), layout.paths.executable->string()) << folder;
            EXPECT_EQ(launch_with_gio(autostart, out), layout.paths.executable->string()) << folder;
        }

        // Our own reader agrees with the desktop's.
        auto entry = parse_desktop_entry(*read_whole_file(menu));
        ASSERT_TRUE(entry.has_value()) << folder;
        auto exec = parse_exec_value(*entry->raw("Exec"));
        ASSERT_TRUE(exec.has_value()) << folder << ": " << exec.error();
        // The result must be one argument. An unquoted "with space" would come back as two.
        EXPECT_EQ(*exec, std::vector<std::string> { layout.paths.executable->string() }) << folder;
    }
}

TEST(LauncherEntries, WrittenEntriesPassTheValidator)
{
    // The validator rejects line breaks in names outright, so the folder
    // holding one is left out here; it is covered by the launch test above.
    for (auto const& folder : hostile_folders) {
        if (folder.find('\n') != std::string::npos)
            continue;
        Layout layout(folder);
        XdgLauncherEntries entries(layout.paths);
        entries.register_app();
        entries.set_autostart(Autostart::Enabled);
        // The entry's text is added to the message so that a rejected line can be seen in the test
        // output.
        EXPECT_EQ(validate_entry(*layout.paths.menu_entry()), 0) << folder << "\n" << *read_whole_file(*layout.paths.menu_entry());
        EXPECT_EQ(validate_entry(*layout.paths.autostart_entry()), 0) << folder;
    }
}

TEST(LauncherEntries, MenuEntryIsRewrittenAndNamesTheIconOnlyWhenPresent)
{
    Layout layout;
    XdgLauncherEntries entries(layout.paths);
    auto menu = *layout.paths.menu_entry();
    std::filesystem::create_directories(menu.parent_path());
    // An entry from an earlier location is already there. Registering must replace it, or the menu
    // would go on starting /old/place/moravine.
    std::ofstream(menu) << "[Desktop Entry]\nType=Application\nName=Old\nExec=/old/place/moravine\n";

    testing::LogCapture log(logging::win);
    entries.register_app();
    auto text = *read_whole_file(menu);
    EXPECT_THAT(text, HasSubstr("Exec=" + layout.paths.executable->string() + "\n"));
    EXPECT_THAT(text, HasSubstr("StartupWMClass=Moravine\n"));
    // The icon file does not exist yet, and an Icon line that points nowhere must not be written.
    EXPECT_THAT(text, ::testing::Not(HasSubstr("Icon=")));
    EXPECT_THAT(log.text(), HasSubstr("info menu entry created: " + menu.string()));

    auto icon = layout.paths.executable->parent_path() / "Moravine-app.png";
    std::ofstream(icon) << "png";
    // Registering again with the icon now beside the executable adds the line, so its presence is
    // looked up on each call and not remembered from the first.
    entries.register_app();
    EXPECT_THAT(*read_whole_file(menu), HasSubstr("Icon=" + icon.string() + "\n"));
}

TEST(LauncherEntries, UnwritablePathsAreLoggedAndNothingIsWritten)
{
    {
        // A name that no desktop entry can carry.
        Layout layout("bad\x01name");
        testing::LogCapture log(logging::win);
        XdgLauncherEntries(layout.paths).register_app();
        EXPECT_THAT(log.text(), HasSubstr("warning could not create the menu entry: path contains a control character"));
        EXPECT_FALSE(std::filesystem::exists(*layout.paths.menu_entry()));
    }
    {
        // The bytes 0xff and 0xfe never occur in UTF-8, so this folder name cannot be written into
        // a desktop entry, which has to be valid UTF-8.
        Layout layout("bad\xff\xfe");
        testing::LogCapture log(logging::win);
        XdgLauncherEntries(layout.paths).register_app();
        EXPECT_THAT(log.text(), HasSubstr("not valid UTF-8"));
    }
    {
        // The data folder is a regular file, so the entry's folder cannot be made.
        Layout layout;
        std::ofstream(*layout.paths.data_home) << "in the way";
        testing::LogCapture log(logging::win);
        XdgLauncherEntries(layout.paths).register_app();
        EXPECT_THAT(log.text(), HasSubstr("warning could not create the menu entry: create temporary file"));
    }
    {
        // Without the folders or the executable's path nothing happens at all.
        testing::LogCapture log(logging::win);
        XdgLauncherEntries(LauncherPaths {}).register_app();
        EXPECT_EQ(log.text(), "");
    }
}

TEST(LauncherEntries, AutostartFollowsWhatIsOnDisk)
{
    Layout layout;
    XdgLauncherEntries entries(layout.paths);
    EXPECT_FALSE(entries.autostart_enabled());
    EXPECT_TRUE(entries.set_autostart(Autostart::Enabled));
    EXPECT_TRUE(entries.autostart_enabled());
    // The return value is the state after the call, not whether the call worked: switching off
    // gives false because autostart is now off.
    EXPECT_FALSE(entries.set_autostart(Autostart::Disabled));
    EXPECT_FALSE(std::filesystem::exists(*layout.paths.autostart_entry()));
    // Switching off when there is no entry is not an error and gives the same answer.
    EXPECT_FALSE(entries.set_autostart(Autostart::Disabled));

    // Removed by hand: the next read says off.
    entries.set_autostart(Autostart::Enabled);
    std::filesystem::remove(*layout.paths.autostart_entry());
    EXPECT_FALSE(entries.autostart_enabled());
}

TEST(LauncherEntries, FailedAutostartWriteShowsAsOff)
{
    Layout layout;
    // A regular file stands where the config folder should be, so the entry cannot be written. The
    // caller gets "off", which matches the disk and not the request.
    std::ofstream(*layout.paths.config_home) << "in the way";
    XdgLauncherEntries entries(layout.paths);
    EXPECT_FALSE(entries.set_autostart(Autostart::Enabled));

    LauncherPaths no_executable = layout.paths;
    no_executable.executable.reset();
    // A different config folder, free of the blocking file, makes the missing executable the only
    // reason left for this failure.
    no_executable.config_home = layout.dir.path() / "other-config";
    EXPECT_FALSE(XdgLauncherEntries(no_executable).set_autostart(Autostart::Enabled));
}

TEST(LauncherEntries, AutostartCountsOnlyEntriesThatParse)
{
    struct Case {
        char const* name;
        std::string text;
        bool enabled;
    };
    // The first two cases are accepted and show what is tolerated: comments, blank lines, spaces
    // around "=", a carriage return at the line end, and a second Exec in another group, which
    // does not count as repeated. The others mostly differ from a good entry in one point, so a
    // failure names the rule that was broken. "Hidden=true" is well formed, but it turns the entry
    // off.
    Case const cases[] = {
        { "ordinary, with comments, blanks and another group",
            "# made by hand\n\n[Desktop Entry]\nType = Application\nName=Moravine\nName[de]=Moravine\nExec=\"/opt/m o/moravine\"\r\n\n[Desktop Action x]\nExec=other\n",
            true },
        { "hidden=false", "[Desktop Entry]\nType=Application\nExec=moravine\nHidden=false\n", true },
        { "hidden", "[Desktop Entry]\nType=Application\nExec=moravine\nHidden=true\n", false },
        { "empty file", "", false },
        { "only white space", "  \n\n", false },
        { "no group", "Type=Application\nExec=moravine\n", false },
        { "another group first", "[Other]\nA=b\n[Desktop Entry]\nType=Application\nExec=moravine\n", false },
        { "group repeated", "[Desktop Entry]\nType=Application\nExec=moravine\n[Desktop Entry]\nName=x\n", false },
        { "line without equals sign", "[Desktop Entry]\nType=Application\nExec=moravine\njunk\n", false },
        { "key repeated", "[Desktop Entry]\nType=Application\nExec=moravine\nExec=other\n", false },
        { "bad key characters", "[Desktop Entry]\nType=Application\nExec=moravine\nBad_Key=1\n", false },
        { "unclosed header", "[Desktop Entry\nType=Application\nExec=moravine\n", false },
        { "a link, not an application", "[Desktop Entry]\nType=Link\nURL=https://example.test/\nExec=moravine\n", false },
        { "no Exec", "[Desktop Entry]\nType=Application\nName=Moravine\n", false },
        { "empty Exec", "[Desktop Entry]\nType=Application\nExec=\n", false },
        { "unterminated quote", "[Desktop Entry]\nType=Application\nExec=\"/opt/m o/moravine\n", false },
        { "reserved character unquoted", "[Desktop Entry]\nType=Application\nExec=/opt/m;o/moravine\n", false },
        { "unknown string escape", "[Desktop Entry]\nType=Application\nExec=/opt/\\q\n", false },
        { "invalid UTF-8", "[Desktop Entry]\nType=Application\nExec=/opt/\xc3\x28\n", false },
        { "a directory, not a file", "", false },
    };
    for (auto const& c : cases) {
        // A new layout for each case, so no entry is left over from the one before.
        Layout layout;
        auto path = *layout.paths.autostart_entry();
        std::filesystem::create_directories(path.parent_path());
        // This case has the same empty text as "empty file", so it is picked out by its name. The
        // two must agree, or an ordinary empty file would be written instead.
        if (std::string_view(c.name) == "a directory, not a file")
            std::filesystem::create_directories(path);
        else
            std::ofstream(path, std::ios::binary) << c.text;
        EXPECT_EQ(XdgLauncherEntries(layout.paths).autostart_enabled(), c.enabled) << c.name;
    }
}

TEST(DesktopEntryValues, StringEscapesRoundTrip)
{
    struct Case {
        char const* text;
        char const* escaped;
    };
    // Only spaces at the ends become \s; the one inside " both ends " stays as it is. Readers
    // strip white space around a value, so a plain space at either end would be lost.
    Case const cases[] = {
        { "plain", "plain" },
        { "a\\b", "a\\\\b" },
        { "line\nbreak\ttab\rreturn", "line\\nbreak\\ttab\\rreturn" },
        { " both ends ", "\\sboth ends\\s" },
        { "", "" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(escape_string_value(c.text), c.escaped);
        // Unescaping must give back the exact text, so each case checks both directions.
        EXPECT_EQ(unescape_string_value(c.escaped).value(), c.text);
    }
    // A backslash with nothing after it, or before an unknown letter, is refused and not passed
    // through, since the intended text cannot be known.
    EXPECT_FALSE(unescape_string_value("ends\\").has_value());
    EXPECT_FALSE(unescape_string_value("\\x").has_value());
}

TEST(DesktopEntryValues, ExecFieldCodesAndArguments)
{
    EXPECT_EQ(exec_value({ "/usr/bin/moravine" }).value(), std::string("/usr/bin/moravine"));
    // The empty argument is written as a pair of quotes; without them it would vanish when the
    // line is split again.
    EXPECT_EQ(exec_value({ "/a b/c", "" }).value(), std::string("\"/a b/c\" \"\""));
    // One backslash becomes four. Quoting the argument doubles it to two, and the string escape
    // applied to the whole value doubles each of those.
    EXPECT_EQ(exec_value({ "/a\\b" }).value(), std::string("\"/a\\\\\\\\b\""));
    // A single percent sign would start a field code, so it is doubled. That alone does not call
    // for quotes.
    EXPECT_EQ(exec_value({ "/100%" }).value(), std::string("/100%%"));
    // An empty list has no program to start, so there is no valid line to write.
    EXPECT_FALSE(exec_value({}).has_value());

    // Several spaces count as one separator, and the quotes are removed from the argument they
    // enclose.
    EXPECT_EQ(parse_exec_value("moravine  --flag \"a b\"").value(), (std::vector<std::string> { "moravine", "--flag", "a b" }));
    // A field code stands for something the launcher fills in, so it has no fixed argument to
    // return and the line is refused.
    EXPECT_FALSE(parse_exec_value("moravine %U").has_value());
    EXPECT_FALSE(parse_exec_value("\"a\\qb\"").has_value());
    EXPECT_FALSE(parse_exec_value("   ").has_value());
}

}
}
