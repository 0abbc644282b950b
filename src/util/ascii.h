#pragma once

// ASCII-only character helpers for the texts of protocols and file formats
// (schemes, host names, header values, hexadecimal escapes). These must not
// depend on the locale, and bytes outside ASCII pass through unchanged.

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
