#pragma once

// ASCII-only character helpers for the texts of protocols and file formats
// (schemes, host names, header values, hexadecimal escapes, key files and
// filter strings). These must not depend on the locale, and bytes outside
// ASCII pass through unchanged.

#include <cstddef>
#include <string>
#include <string_view>

namespace util {

constexpr char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ascii_lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

constexpr bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (ascii_lower(text[i]) != ascii_lower(prefix[i]))
            return false;
    }
    return true;
}

constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && starts_with_ignoring_ascii_case(a, b);
}

// Strips spaces and tabs at both ends. The formats read here count only
// these two as blanks inside a line, so line breaks and other control bytes
// stay where they are for the caller to judge.
constexpr std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The value of a hexadecimal digit of either case, or -1 for any other byte.
constexpr int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}
