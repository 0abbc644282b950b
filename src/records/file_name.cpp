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

// C0 controls, DEL and the C1 controls U+0080 to U+009F.
bool is_control(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The format characters (general category Cf): invisible, and the bidi
// controls among them reorder what a dialog shows, so that "\u202Egnp.exe"
// reads as "exe.png".
bool is_format_character(char32_t c)
{
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr Range ranges[] = {
        { 0x00AD, 0x00AD }, { 0x0600, 0x0605 }, { 0x061C, 0x061C }, { 0x06DD, 0x06DD }, { 0x070F, 0x070F },
        { 0x0890, 0x0891 }, { 0x08E2, 0x08E2 }, { 0x180E, 0x180E }, { 0x200B, 0x200F }, { 0x202A, 0x202E },
        { 0x2060, 0x2064 }, { 0x2066, 0x206F }, { 0xFEFF, 0xFEFF }, { 0xFFF9, 0xFFFB }, { 0x110BD, 0x110BD },
        { 0x110CD, 0x110CD }, { 0x13430, 0x1343F }, { 0x1BCA0, 0x1BCA3 }, { 0x1D173, 0x1D17A }, { 0xE0001, 0xE0001 },
        { 0xE0020, 0xE007F },
    };
    for (auto const& range : ranges) {
        if (c >= range.first && c <= range.last)
            return true;
    }
    return false;
}

// Keeps whole, visible characters only: control and format characters go,
// and so do bytes that are not valid UTF-8, since they would show as garbage
// in every dialog.
std::string printable_characters(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        auto sequence = util::read_utf8_sequence(name.substr(at));
        if (sequence.fault != util::Utf8Fault::None) {
            ++at;
            continue;
        }
        if (!is_control(sequence.code_point) && !is_format_character(sequence.code_point))
            out.append(name.substr(at, sequence.length));
        at += sequence.length;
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

// A name starting with a dot is hidden in most file managers and may be a
// shell's or a program's settings file; "../../.bashrc" must not come out
// as ".bashrc".
std::string_view drop_leading_dots(std::string_view name)
{
    while (!name.empty() && (name.front() == '.' || name.front() == ' '))
        name.remove_prefix(1);
    return name;
}

std::string safe_file_name(std::string_view name)
{
    std::string printable = printable_characters(last_component(name));
    std::string result = shorten(trim_blanks(drop_leading_dots(printable)));
    if (result.empty())
        return std::string(fallback_file_name);
    return result;
}

}
