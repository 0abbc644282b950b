#include "ui/core/text/utf8.h"

#include "util/utf8.h"

namespace ui::utf8 {

char32_t decode(std::string_view text, size_t& pos)
{
    // The text model gives every malformed byte a position of its own, so a
    // faulty sequence consumes only its first byte here, not the whole
    // maximal invalid subsequence that the general decoder measures.
    auto sequence = util::read_utf8_sequence(text.substr(pos));
    if (sequence.fault != util::Utf8Fault::None) {
        ++pos;
        return replacement;
    }
    pos += sequence.length;
    return sequence.code_point;
}

void append(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = replacement;
    util::append_utf8(out, c);
}

std::string encode(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        append(out, c);
    return out;
}

std::u32string decode_all(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        out.push_back(decode(text, pos));
    return out;
}

size_t count(std::string_view text)
{
    size_t n = 0;
    for (size_t pos = 0; pos < text.size(); ++n)
        decode(text, pos);
    return n;
}

size_t byte_offset(std::string_view text, size_t char_index)
{
    size_t pos = 0;
    for (size_t i = 0; i < char_index && pos < text.size(); ++i)
        decode(text, pos);
    return pos;
}

}
