#pragma once

// Writing and reading freedesktop desktop entry files (the ".desktop" files
// of the application menu and of autostart). Values of string type carry one
// layer of backslash escapes; the Exec key carries a second layer of quoting
// for its arguments and doubles every percent sign, since a single one would
// start a field code.

#include "util/expected.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// Applies the escapes of a string value: backslash, line feed, tab, carriage
// return, and a leading or trailing space (which readers would otherwise strip).
std::string escape_string_value(std::string_view text);

// The reverse; an unknown escape or a lone trailing backslash is an error.
util::Expected<std::string, std::string> unescape_string_value(std::string_view text);

// Builds the value of an Exec key that runs exactly these arguments: each
// argument is quoted when it holds a reserved character, and the result has
// the string escapes applied already. Arguments must be UTF-8 without control
// characters other than tab, line feed and carriage return.
util::Expected<std::string, std::string> exec_value(std::vector<std::string> const& arguments);

// Splits a raw Exec value (as it stands in the file) back into arguments.
// Field codes other than "%%" are refused, since nothing this program writes
// uses them.
util::Expected<std::vector<std::string>, std::string> parse_exec_value(std::string_view raw);

struct DesktopEntry {
    // The raw (still escaped) values of the "Desktop Entry" group by key;
    // localised keys keep their "[locale]" suffix.
    std::map<std::string, std::string, std::less<>> values;

    std::string const* raw(std::string_view key) const;
};

// Reads a desktop entry file. The first group must be "Desktop Entry"; a
// line that is neither blank, a comment, a group header nor a key-value pair
// makes the file invalid, and so does a key repeated within a group.
util::Expected<DesktopEntry, std::string> parse_desktop_entry(std::string_view text);

}
