/*
 * Converts program arguments and desktop entry text between memory and file form, in both
 * directions, without touching the disk. Writing an Exec value quotes arguments and doubles
 * percent signs, then applies the string escapes; reading undoes these in reverse, so the string
 * escapes come off first. The entry reader checks groups and keys throughout the text but keeps
 * just the main group's values, still escaped, for the caller to decode. Each function stops at
 * the first error and returns it as text.
 */
#include "desktop/desktop_entry.h"

#include "desktop/text.h"

#include <set>
#include <utility>

namespace desktop {

namespace {

// Characters that force an Exec argument into double quotes.
bool is_reserved(char c)
{
    switch (c) {
    case ' ': case '\t': case '\n': case '"': case '\'': case '\\': case '>': case '<': case '~':
    case '|': case '&': case ';': case '$': case '*': case '?': case '#': case '(': case ')': case '`':
        return true;
    default:
        return false;
    }
}

bool is_key_character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

}

std::string escape_string_value(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case ' ':
            // Inner spaces stay plain: " a b " becomes "\sa b\s". A text of one space is both
            // first and last and becomes "\s".
            out += (i == 0 || i + 1 == text.size()) ? "\\s" : " ";
            break;
        default: out += c;
        }
    }
    return out;
}

util::Expected<std::string, std::string> unescape_string_value(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the escaped character, and catches a backslash with nothing after it before
        // the switch reads past the end.
        if (++i == text.size())
            return util::unexpected(std::string("value ends with a lone backslash"));
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 's': out += ' '; break;
        // Lists use an escaped separator; it is kept for the list reader.
        case ';': out += "\\;"; break;
        default: return util::unexpected(std::string("unknown escape \\") + text[i]);
        }
    }
    return out;
}

util::Expected<std::string, std::string> exec_value(std::vector<std::string> const& arguments)
{
    if (arguments.empty())
        return util::unexpected(std::string("no program to run"));
    std::string line;
    for (auto const& argument : arguments) {
        if (!is_valid_utf8(argument))
            return util::unexpected(std::string("path is not valid UTF-8"));
        // Read as unsigned, since the bytes of a multi-byte UTF-8 character could otherwise be
        // negative and count as below 0x20.
        for (unsigned char c : argument) {
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
                return util::unexpected(std::string("path contains a control character"));
        }
        if (!line.empty())
            line += ' ';
        // An empty argument must be written as a pair of quotes, or it would vanish between the
        // separating spaces.
        bool quote = argument.empty();
        for (char c : argument)
            quote = quote || is_reserved(c);
        if (quote)
            line += '"';
        // The argument `$5 50%` becomes `"\$5 50%%"` here, and `"\\$5 50%%"` once the string
        // escapes are applied. The four characters that take a backslash are all reserved, so an
        // argument holding one is already being quoted.
        for (char c : argument) {
            if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
                line += '\\';
            if (c == '%')
                line += '%';
            line += c;
        }
        if (quote)
            line += '"';
    }
    // The string escapes come on top of the quoting: a reader removes them
    // first, so a backslash inside quotes ends up written as four.
    return escape_string_value(line);
}

util::Expected<std::vector<std::string>, std::string> parse_exec_value(std::string_view raw)
{
    auto line = unescape_string_value(raw);
    if (!line)
        return util::unexpected(line.error());
    std::vector<std::string> arguments;
    std::string current;
    // Tells an empty argument from no argument: a pair of quotes leaves `current` empty but sets
    // this, so the argument is still added.
    bool in_argument = false;
    bool in_quotes = false;
    auto const& text = *line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Tested before the quote state, because percent signs are doubled inside and outside
        // quotes alike.
        if (c == '%') {
            if (i + 1 < text.size() && text[i + 1] == '%') {
                current += '%';
                in_argument = true;
                ++i;
                continue;
            }
            return util::unexpected(std::string("field codes are not expected"));
        }
        if (in_quotes) {
            if (c == '"') {
                in_quotes = false;
            } else if (c == '\\') {
                if (i + 1 == text.size())
                    return util::unexpected(std::string("unfinished escape in a quoted argument"));
                char next = text[++i];
                if (next != '"' && next != '`' && next != '$' && next != '\\')
                    return util::unexpected(std::string("invalid escape in a quoted argument"));
                current += next;
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ') {
            // A run of spaces adds nothing after the first, and the exchange leaves `current`
            // empty for the next argument.
            if (in_argument)
                arguments.push_back(std::exchange(current, {}));
            in_argument = false;
            continue;
        }
        // Quotes may open in the middle of an argument, and closing them does not end it: `a"b
        // c"d` reads as the one argument `ab cd`.
        if (c == '"') {
            in_quotes = true;
            in_argument = true;
            continue;
        }
        // Space and double quote were handled above, so this refuses the other reserved
        // characters, a backslash among them.
        if (is_reserved(c))
            return util::unexpected(std::string("reserved character outside quotes"));
        current += c;
        in_argument = true;
    }
    if (in_quotes)
        return util::unexpected(std::string("unterminated quote"));
    // The last argument has no space after it to push it.
    if (in_argument)
        arguments.push_back(current);
    if (arguments.empty())
        return util::unexpected(std::string("no program to run"));
    return arguments;
}

std::string const* DesktopEntry::raw(std::string_view key) const
{
    // The map's transparent comparison allows a lookup by view without building a string. The
    // returned pointer is into the map and lasts as long as that element.
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

util::Expected<DesktopEntry, std::string> parse_desktop_entry(std::string_view text)
{
    if (!is_valid_utf8(text))
        return util::unexpected(std::string("not valid UTF-8"));
    DesktopEntry entry;
    std::string group;
    bool seen_group = false;
    std::set<std::string> groups;
    // Holds full keys with their locale suffix, so `Name` and `Name[de]` do not count as a repeat.
    std::set<std::string, std::less<>> keys_in_group;
    std::size_t line_number = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        // Drops the line just taken; without a final line feed the rest becomes empty and the loop
        // ends.
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        ++line_number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        auto trimmed = trim_blanks(line);
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        if (trimmed.front() == '[') {
            // The size test refuses `[]`, which would give a group without a name.
            if (trimmed.back() != ']' || trimmed.size() < 3)
                return util::unexpected("line " + std::to_string(line_number) + ": malformed group header");
            group = std::string(trimmed.substr(1, trimmed.size() - 2));
            if (!seen_group && group != "Desktop Entry")
                return util::unexpected(std::string("the first group is not \"Desktop Entry\""));
            if (!groups.insert(group).second)
                return util::unexpected("line " + std::to_string(line_number) + ": group repeated");
            seen_group = true;
            // Keys need to be unique within one group, so the same key may return in the next.
            keys_in_group.clear();
            continue;
        }
        // Splits at the first equals sign, so a value may hold more of them.
        auto equals = trimmed.find('=');
        if (!seen_group || equals == std::string_view::npos)
            return util::unexpected("line " + std::to_string(line_number) + ": not a key-value pair");
        auto key = trim_blanks(trimmed.substr(0, equals));
        auto value = trim_blanks(trimmed.substr(equals + 1));
        // Without a bracket, `find` gives npos and the whole key is the name.
        auto name = key.substr(0, key.find('['));
        if (name.empty())
            return util::unexpected("line " + std::to_string(line_number) + ": empty key");
        for (char c : name) {
            if (!is_key_character(c))
                return util::unexpected("line " + std::to_string(line_number) + ": invalid key");
        }
        // For `Name[de]` the suffix is 8 - 4 = 4 characters and passes; `Name[]` leaves 2 and is
        // refused for its empty locale.
        if (name.size() != key.size() && (key.back() != ']' || key.size() - name.size() < 3))
            return util::unexpected("line " + std::to_string(line_number) + ": invalid locale suffix");
        if (!keys_in_group.emplace(key).second)
            return util::unexpected("line " + std::to_string(line_number) + ": key repeated");
        // Keys of other groups go through the same checks but are not kept.
        if (group == "Desktop Entry")
            entry.values.emplace(std::string(key), std::string(value));
    }
    // Reached by a text that is empty or holds nothing but blank lines and comments.
    if (!seen_group)
        return util::unexpected(std::string("no \"Desktop Entry\" group"));
    return entry;
}

}
