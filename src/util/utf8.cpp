/*
 * Checks, repairs and writes UTF-8. The two readers walk the bytes by the lengths
 * read_utf8_sequence returns, and utf8_lossy writes its replacement character through append_utf8.
 */
#include "util/utf8.h"

namespace util {

bool is_valid_utf8(std::string_view bytes)
{
    // The bytes are not empty here, so each sequence, faulty or not, is at least one byte long and
    // the loop ends.
    while (!bytes.empty()) {
        auto sequence = read_utf8_sequence(bytes);
        if (sequence.fault != Utf8Fault::None)
            return false;
        bytes.remove_prefix(sequence.length);
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes)
{
    std::string out;
    // Only a first guess: U+FFFD takes three bytes and may replace a single one, so the output can
    // outgrow it.
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        auto sequence = read_utf8_sequence(bytes);
        if (sequence.fault == Utf8Fault::None)
            out.append(bytes.substr(0, sequence.length));
        else
            append_utf8(out, U'\uFFFD');
        bytes.remove_prefix(sequence.length);
    }
    return out;
}

void append_utf8(std::string& out, char32_t code_point)
{
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}
