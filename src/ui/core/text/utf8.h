#pragma once

// UTF-8 decoding and encoding that never loses a scalar value and never
// reads past the end: a malformed or truncated sequence decodes as U+FFFD
// and consumes one byte, so scanning always advances.

#include <cstddef>
#include <string>
#include <string_view>

namespace ui::utf8 {

inline constexpr char32_t replacement = 0xFFFD;

// Decodes the scalar at byte `pos` and advances `pos` past it.
char32_t decode(std::string_view text, size_t& pos);
void append(std::string& out, char32_t c);
std::string encode(std::u32string_view text);
std::u32string decode_all(std::string_view text);
// Number of scalars, counting each malformed byte as one.
size_t count(std::string_view text);
// Byte offset of the scalar with the given index (the text's size when the
// index is at or past the end).
size_t byte_offset(std::string_view text, size_t char_index);
// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool is_valid(std::string_view text);

}
