/*
 * Case mapping, substring search, trimming and counting for UTF-8 text. Text is decoded scalar by
 * scalar through next_scalar, with ICU supplying the white-space property and the case maps. Case
 * mapping and search first look for a byte of 0x80 or above and handle pure ASCII without ICU.
 * Ill-formed input is tolerated: it is neither white space nor an error.
 */
#include "app/text.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace app {

namespace {

// Decodes the scalar at `offset` and moves past it. An invalid sequence
// yields a negative value and moves by one byte.
UChar32 next_scalar(std::string_view text, std::size_t& offset)
{
    // U8_NEXT reads the first byte without a bounds check, so callers must pass an offset below
    // the text's size.
    auto const* bytes = reinterpret_cast<std::uint8_t const*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    auto index = static_cast<std::int32_t>(offset);
    UChar32 c = 0;
    U8_NEXT(bytes, index, length, c);
    offset = static_cast<std::size_t>(index);
    return c;
}

}

namespace {

enum class Case : std::uint8_t {
    Lower,
    Upper,
};

std::string case_mapped(std::string_view text, Case target)
{
    // Plain ASCII is by far the most common case and needs no case map.
    bool ascii = true;
    for (char c : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass as ASCII without
        // the cast.
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        std::string out(text);
        for (char& c : out) {
            if (target == Case::Lower && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + ('a' - 'A'));
            else if (target == Case::Upper && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - ('a' - 'A'));
        }
        return out;
    }

    // The root locale's full case mapping, with its context rules (a final
    // sigma, for one). Ill-formed bytes pass through unchanged.
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open("", 0, &status);
    if (U_FAILURE(status))
        return std::string(text);
    auto convert = target == Case::Lower ? ucasemap_utf8ToLower : ucasemap_utf8ToUpper;
    // A first guess with room for some growth: 20 bytes of text get 34. Ten U+0390 letters are 20
    // bytes but need 60 in upper case, which takes the second attempt.
    std::string out(text.size() + text.size() / 2 + 4, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Reset for each attempt, because ICU functions return at once when the status already
        // holds a failure. After an overflow `length` is the full size needed, so the second
        // attempt fits exactly; the missing terminator is then a warning, not a failure.
        status = U_ZERO_ERROR;
        std::int32_t length = convert(map, out.data(), static_cast<std::int32_t>(out.size()), text.data(),
            static_cast<std::int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(length));
            continue;
        }
        if (U_FAILURE(status))
            break;
        out.resize(static_cast<std::size_t>(length));
        ucasemap_close(map);
        return out;
    }
    // Reached when the mapping failed; the map is released here too, and the caller gets the text
    // unchanged.
    ucasemap_close(map);
    return std::string(text);
}

}

std::string lower_case(std::string_view text)
{
    return case_mapped(text, Case::Lower);
}

std::string upper_case(std::string_view text)
{
    return case_mapped(text, Case::Upper);
}

// `lowered` must already be in lower case, as just the text is folded: "Hello" contains "hell" but
// not "Hell". The ASCII path compares in place and builds no string.
bool contains_lower_cased(std::string_view text, std::string_view lowered)
{
    bool ascii = true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii)
        return lower_case(text).find(lowered) != std::string::npos;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    return std::search(text.begin(), text.end(), lowered.begin(), lowered.end(),
               [&](char a, char b) { return lower(a) == b; })
        != text.end();
}

// Empty text counts as blank; an ill-formed byte does not.
bool is_blank(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        UChar32 c = next_scalar(text, offset);
        if (c < 0 || !u_isUWhiteSpace(c))
            return false;
    }
    return true;
}

// The result is a view into the caller's buffer and lives no longer than that buffer.
std::string_view trim(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        UChar32 c = next_scalar(text, next);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last scalar.
        std::size_t start = end - 1;
        // Bytes of the form 10xxxxxx continue a scalar. For "a" followed by U+00A0 (C2 A0),
        // `start` goes from 2 to 1, the scalar decodes up to 3, and `end` becomes 1.
        while (start > begin && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80)
            --start;
        std::size_t probe = start;
        UChar32 c = next_scalar(text, probe);
        // The scalar must finish exactly at `end`; otherwise the tail is ill-formed and is kept.
        if (c < 0 || probe != end || !u_isUWhiteSpace(c))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::size_t scalar_count(std::string_view text)
{
    std::size_t count = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        // The decoded value is ignored, so ill-formed sequences count too. A three-byte euro sign
        // counts as one.
        next_scalar(text, offset);
        ++count;
    }
    return count;
}

bool less_ignoring_case(std::string_view a, std::string_view b)
{
    // Compares the lowered bytes, not a language's collation, so "Z" sorts before "é". Texts that
    // differ just in case are equivalent, neither being less.
    return lower_case(a) < lower_case(b);
}

}
