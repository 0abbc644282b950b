#pragma once

// UTF-8 in its strict form, as every reader here wants it: no overlong
// forms, no surrogates and nothing above U+10FFFF. One decoder of a single
// sequence serves checking, lossy decoding and the JSON reader's string scan,
// so they can never disagree on what counts as valid.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace util {

enum class Utf8Fault : std::uint8_t {
    None,
    // The first byte cannot start a sequence.
    BadLead,
    // A later byte does not continue the sequence the first byte began.
    BadContinuation,
    // The bytes end inside the sequence.
    Truncated,
};

struct Utf8Sequence {
    // The bytes the sequence takes. On a fault this is the maximal invalid
    // subsequence: the first byte and every byte after it that still fit (at
    // least one byte, unless there were none), which is what a lossy decoder
    // replaces by one U+FFFD.
    std::size_t length { 0 };
    Utf8Fault fault { Utf8Fault::None };
    // The scalar value, when there is no fault.
    char32_t code_point { 0 };
};

// Reads the sequence at the start of the bytes.
constexpr Utf8Sequence read_utf8_sequence(std::string_view bytes)
{
    if (bytes.empty())
        return { 0, Utf8Fault::Truncated, 0 };
    auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return { 1, Utf8Fault::None, lead };
    std::size_t length = 0;
    char32_t value = 0;
    // The allowed range of the second byte: narrower after the leads whose
    // shortest or longest forms would be overlong, surrogates or too large.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return { 1, Utf8Fault::BadLead, 0 };
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size())
            return { i, Utf8Fault::Truncated, 0 };
        auto next = static_cast<unsigned char>(bytes[i]);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return { i, Utf8Fault::BadContinuation, 0 };
        value = (value << 6) | (next & 0x3F);
    }
    return { length, Utf8Fault::None, value };
}

bool is_valid_utf8(std::string_view bytes);

// Replaces every maximal invalid subsequence by U+FFFD and keeps the rest.
std::string utf8_lossy(std::string_view bytes);

// Appends the encoding of a scalar value; the caller makes sure it is one.
void append_utf8(std::string& out, char32_t code_point);

}
