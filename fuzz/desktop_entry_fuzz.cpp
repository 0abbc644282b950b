// Feeds arbitrary bytes to the desktop-entry reader, to the string-value
// escapes and, split at NUL bytes, to the Exec quoting. What the writers
// produce must read back exactly, also after passing through a whole file,
// and what the reader accepts must survive being written out again.

#include "desktop/desktop_entry.h"
#include "desktop/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Reads a one-group file holding one key back to the key's raw value.
std::string const* raw_in_file(std::string const& file, desktop::DesktopEntry& entry, std::string_view key)
{
    auto parsed = desktop::parse_desktop_entry(file);
    check(parsed.has_value());
    entry = std::move(*parsed);
    return entry.raw(key);
}

void check_entry(desktop::DesktopEntry const& entry)
{
    // Written out again with CRLF line ends (so that a value ending in a
    // carriage return keeps it), the group reads back the same.
    std::string file = "[Desktop Entry]\r\n";
    for (auto const& [key, value] : entry.values) {
        check(!key.empty() && value.find('\n') == std::string::npos && desktop::trim_blanks(value).size() == value.size());
        file += key + "=" + value + "\r\n";
    }
    auto again = desktop::parse_desktop_entry(file);
    check(again.has_value() && again->values == entry.values);
}

void check_string_value(std::string_view text)
{
    auto escaped = desktop::escape_string_value(text);
    auto back = desktop::unescape_string_value(escaped);
    check(back.has_value() && *back == text);
    if (!desktop::is_valid_utf8(text))
        return;
    desktop::DesktopEntry entry;
    auto const* raw = raw_in_file("[Desktop Entry]\nName=" + escaped + "\n", entry, "Name");
    check(raw != nullptr && *raw == escaped);
}

bool may_be_argument(std::string_view argument)
{
    for (unsigned char c : argument) {
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
            return false;
    }
    return desktop::is_valid_utf8(argument);
}

void check_exec(std::vector<std::string> const& arguments)
{
    auto value = desktop::exec_value(arguments);
    if (!value) {
        check(!value.error().empty());
        bool all_allowed = !arguments.empty();
        for (auto const& argument : arguments)
            all_allowed = all_allowed && may_be_argument(argument);
        check(!all_allowed);
        return;
    }
    auto back = desktop::parse_exec_value(*value);
    check(back.has_value() && *back == arguments);
    desktop::DesktopEntry entry;
    auto const* raw = raw_in_file("[Desktop Entry]\nExec=" + *value + "\n", entry, "Exec");
    check(raw != nullptr && *raw == *value);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);

    auto entry = desktop::parse_desktop_entry(text);
    if (entry)
        check_entry(*entry);
    else
        check(!entry.error().empty());

    check_string_value(text);

    std::vector<std::string> arguments;
    for (std::size_t start = 0; start <= text.size();) {
        auto end = std::min(text.find('\0', start), text.size());
        arguments.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    check_exec(arguments);

    // Whatever arguments the reader finds are written back to the same.
    if (auto parsed = desktop::parse_exec_value(text)) {
        check(!parsed->empty());
        if (auto rewritten = desktop::exec_value(*parsed)) {
            auto again = desktop::parse_exec_value(*rewritten);
            check(again.has_value() && *again == *parsed);
        }
    } else {
        check(!parsed.error().empty());
    }
    return 0;
}
