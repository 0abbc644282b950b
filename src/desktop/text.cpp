#include "desktop/text.h"

#include <cstddef>

namespace desktop {

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void append_utf8(std::string& out, char32_t value)
{
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

// Decodes one character at the start of the bytes. Returns the number of
// bytes used; on an invalid sequence the value is U+FFFD and the count is
// the length of the maximal invalid subsequence (at least one).
std::size_t decode_one(std::string_view bytes, char32_t& value, bool& valid)
{
    auto c = static_cast<unsigned char>(bytes[0]);
    valid = true;
    if (c < 0x80) {
        value = c;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        value = c & 0x0F;
        // No overlong forms and no surrogates.
        if (c == 0xE0)
            low = 0xA0;
        if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        value = c & 0x07;
        if (c == 0xF0)
            low = 0x90;
        if (c == 0xF4)
            high = 0x8F;
    }
    if (length == 0) {
        valid = false;
        value = 0xFFFD;
        return 1;
    }
    std::size_t k = 1;
    for (; k < length && k < bytes.size(); ++k) {
        auto next = static_cast<unsigned char>(bytes[k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            break;
        value = (value << 6) | (next & 0x3F);
    }
    if (k != length) {
        valid = false;
        value = 0xFFFD;
    }
    return k;
}

}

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
    return a.size() == b.size() && starts_with_ignoring_ascii_case(a, b);
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    }
    return true;
}

bool is_valid_utf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        char32_t value;
        bool valid;
        auto used = decode_one(bytes, value, valid);
        if (!valid)
            return false;
        bytes.remove_prefix(used);
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t value;
        bool valid;
        auto used = decode_one(bytes, value, valid);
        append_utf8(out, value);
        bytes.remove_prefix(used);
    }
    return out;
}

}
