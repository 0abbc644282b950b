/*
 * Trims and compares text without copying it, folding case for ASCII letters only.
 */
#include "desktop/text.h"

#include "util/ascii.h"

#include <cstddef>

namespace desktop {

// Strips spaces and tabs but leaves line breaks. The result points into the caller's buffer and
// must not outlive it.
std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    // With equal lengths, a prefix match covers the whole text.
    return a.size() == b.size() && starts_with_ignoring_ascii_case(a, b);
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix)
{
    // Also keeps text[i] in range below.
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (util::ascii_lower(text[i]) != util::ascii_lower(prefix[i]))
            return false;
    }
    return true;
}

}
