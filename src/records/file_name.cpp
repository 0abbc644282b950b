#include "records/file_name.h"

#include "util/utf8.h"

#include <cstddef>
#include <cstdint>

namespace records {

namespace {

// Most file systems refuse longer names than this many bytes.
constexpr std::size_t max_name_bytes = 255;
// An extension up to this long (dot included) survives shortening, so that a
// shortened name still opens with the right program.
constexpr std::size_t max_kept_extension = 32;

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

// The last component of a path that is not empty, so that "dir/" names "dir".
std::string_view last_component(std::string_view name)
{
    while (!name.empty() && is_separator(name.back()))
        name.remove_suffix(1);
    for (std::size_t i = name.size(); i > 0; --i) {
        if (is_separator(name[i - 1]))
            return name.substr(i);
    }
    return name;
}

// The length of the UTF-8 sequence that starts at `text[at]`, or 0 when the
// bytes there are not a valid sequence.
std::size_t sequence_length(std::string_view text, std::size_t at)
{
    auto sequence = util::read_utf8_sequence(text.substr(at));
    return sequence.fault == util::Utf8Fault::None ? sequence.length : 0;
}

// C0 controls, DEL and the C1 controls U+0080 to U+009F.
bool is_control(std::string_view sequence)
{
    auto lead = static_cast<std::uint8_t>(sequence[0]);
    if (sequence.size() == 1)
        return lead < 0x20 || lead == 0x7F;
    return sequence.size() == 2 && lead == 0xC2 && static_cast<std::uint8_t>(sequence[1]) < 0xA0;
}

// Keeps whole characters only: control characters go, and so do bytes that
// are not valid UTF-8, since they would show as garbage in every dialog.
std::string printable_characters(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        std::size_t length = sequence_length(name, at);
        if (length == 0) {
            ++at;
            continue;
        }
        std::string_view sequence = name.substr(at, length);
        if (!is_control(sequence))
            out.append(sequence);
        at += length;
    }
    return out;
}

std::string_view trim_blanks(std::string_view name)
{
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return name;
}

// The longest prefix of at most `limit` bytes that ends on a character
// boundary. The text is valid UTF-8 here, so a boundary is any byte that is
// not a continuation byte.
std::string_view cut_at_boundary(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string shorten(std::string_view name)
{
    if (name.size() <= max_name_bytes)
        return std::string(name);
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && name.size() - dot <= max_kept_extension) {
        std::string_view extension = name.substr(dot);
        std::string out(cut_at_boundary(name.substr(0, dot), max_name_bytes - extension.size()));
        out.append(extension);
        return out;
    }
    // The cut may land just after a blank, which would then end the name.
    return std::string(trim_blanks(cut_at_boundary(name, max_name_bytes)));
}

}

std::string safe_file_name(std::string_view name)
{
    std::string printable = printable_characters(last_component(name));
    std::string result = shorten(trim_blanks(printable));
    if (result.empty() || result == "." || result == "..")
        return std::string(fallback_file_name);
    return result;
}

}
