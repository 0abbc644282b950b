#pragma once

// The UTF-8 view of the text model: text is a sequence of scalars, and a
// malformed or truncated sequence decodes as U+FFFD and consumes one byte,
// so scanning always advances and every bad byte is one character a cursor
// can step over. What counts as valid is decided by util/utf8.h; checking a
// whole text is util::is_valid_utf8.

#include <cstddef>
#include <string>
#include <string_view>

namespace ui::utf8 {

inline constexpr char32_t replacement = 0xFFFD;

// Decodes the scalar at byte `pos` and advances `pos` past it.
char32_t decode(std::string_view text, size_t& pos);
// Appends the encoding of a scalar; a surrogate or a value beyond U+10FFFF
// is written as U+FFFD.
void append(std::string& out, char32_t c);
std::string encode(std::u32string_view text);
std::u32string decode_all(std::string_view text);
// Number of scalars, counting each malformed byte as one.
size_t count(std::string_view text);
// Byte offset of the scalar with the given index (the text's size when the
// index is at or past the end).
size_t byte_offset(std::string_view text, size_t char_index);

}
