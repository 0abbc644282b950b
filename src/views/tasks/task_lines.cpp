/*
 * Cleans pasted text into task texts. task_lines cuts the text into lines and passes each to
 * clean_line, which peels off the markers from the front in a fixed order: bullets, check box,
 * numbering. The helpers work on views into the caller's text; a string is made only at the end.
 */
#include "views/tasks/task_lines.h"

#include "app/text.h"

namespace tasks {
namespace {

constexpr std::string_view bullet_sign = "\xE2\x80\xA2"; // U+2022

std::string_view drop_bullets(std::string_view text)
{
    // Removes an unbroken run, so "--* milk" loses all three signs, while in "- * milk" the space
    // ends the run and the star stays.
    for (;;) {
        if (text.starts_with('*') || text.starts_with('-'))
            text.remove_prefix(1);
        else if (text.starts_with(bullet_sign))
            text.remove_prefix(bullet_sign.size());
        else
            return text;
    }
}

std::string_view drop_check_box(std::string_view text)
{
    if (text.starts_with("[ ]"))
        text.remove_prefix(3);
    else if (text.starts_with("[]"))
        text.remove_prefix(2);
    return text;
}

std::string_view drop_numbering(std::string_view text)
{
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    // Digits count as numbering only with a dot or bracket after them: "2) eggs" loses "2)", but
    // "3 eggs" and a lone "12" stay whole.
    if (digits > 0 && digits < text.size() && (text[digits] == '.' || text[digits] == ')'))
        text.remove_prefix(digits + 1);
    return text;
}

// Trim at the start only: the text without the white space that app::trim
// would remove there.
std::string_view trim_start(std::string_view text)
{
    // The distance between the two data pointers is the length of the leading white space, which
    // requires app::trim to return a view into the same text. An empty result is handled first, as
    // its pointer need not lie in there.
    auto const trimmed = app::trim(text);
    if (trimmed.empty())
        return {};
    return text.substr(static_cast<std::size_t>(trimmed.data() - text.data()));
}

}

std::string clean_line(std::string_view line)
{
    auto text = app::trim(line);
    // The space after a bullet has to go before the check box is looked for: "- [ ] Buy milk"
    // becomes "[ ] Buy milk" and then "Buy milk".
    text = trim_start(drop_bullets(text));
    text = drop_numbering(drop_check_box(text));
    return std::string(app::trim(text));
}

std::vector<std::string> task_lines(std::string_view text)
{
    std::vector<std::string> out;
    while (!text.empty()) {
        auto const end = text.find('\n');
        auto line = text.substr(0, end);
        // The last line has no line feed; setting the text to empty ends the loop.
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        if (end != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        if (auto cleaned = clean_line(line); !cleaned.empty())
            out.push_back(std::move(cleaned));
    }
    return out;
}

}
