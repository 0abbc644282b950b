/*
 * Edits a text held as an array of code points, with a cursor and an anchor that are kept within
 * its length. Deletions first turn the affected stretch into a selection and then insert nothing
 * over it, so changes to the characters after construction all go through insert. Word movement
 * and word selection rest on one classification of characters into spaces, punctuation and words.
 * Outside text is expected to be cleaned by sanitize_input beforehand, as insert does no
 * filtering.
 */
#include "ui/core/text_edit/text_buffer.h"

#include "ui/core/text/utf8.h"

#include <algorithm>

namespace ui {

namespace {

enum class CharClass : uint8_t {
    Space,
    Punctuation,
    Word,
};

// Beyond ASCII whatever is not a listed space counts as a word character, punctuation included.
// U+00A0 is a space here, although layout does not break rows at it.
CharClass classify(char32_t c)
{
    if (c == ' ' || c == '\t' || c == '\n' || c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0xA0)
        return CharClass::Space;
    if (c < 0x80 && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'))
        return CharClass::Punctuation;
    return CharClass::Word;
}

}

TextBuffer::TextBuffer(std::string_view utf8, CursorRange range)
    : m_chars(utf8::decode_all(utf8))
{
    set_range(range);
}

std::string TextBuffer::utf8() const
{
    // Malformed bytes were decoded to U+FFFD, so they come back as its encoding and not as the
    // original bytes.
    return utf8::encode(m_chars);
}

void TextBuffer::set_range(CursorRange range)
{
    m_range = { std::min(range.cursor, size()), std::min(range.anchor, size()) };
}

std::u32string TextBuffer::selected() const
{
    return m_chars.substr(m_range.min(), m_range.max() - m_range.min());
}

bool TextBuffer::insert(std::u32string_view text, uint32_t char_limit)
{
    uint32_t removed = m_range.max() - m_range.min();
    // The selection is going away, so its characters do not count against the limit. With 10
    // characters, 3 of them selected, and a limit of 9, 7 remain and 2 fit. If the rest already
    // fills the limit, nothing fits, but the selection is still removed.
    uint64_t room = char_limit == UINT32_MAX ? UINT64_MAX : (char_limit > size() - removed ? char_limit - (size() - removed) : 0);
    std::u32string_view piece = text.substr(0, static_cast<size_t>(std::min<uint64_t>(room, text.size())));
    if (removed == 0 && piece.empty())
        return false;
    uint32_t at = m_range.min();
    m_chars.replace(at, removed, piece);
    m_range = CursorRange::at(at + static_cast<uint32_t>(piece.size()));
    return true;
}

uint32_t TextBuffer::word_start_before(uint32_t position) const
{
    // Spaces next to the position are skipped first, then one run of a single class. In "foo bar
    // " position 9 goes back to 7 and then to 4.
    uint32_t i = std::min(position, size());
    while (i > 0 && classify(m_chars[i - 1]) == CharClass::Space)
        --i;
    if (i == 0)
        return 0;
    CharClass kind = classify(m_chars[i - 1]);
    while (i > 0 && classify(m_chars[i - 1]) == kind)
        --i;
    return i;
}

uint32_t TextBuffer::word_end_after(uint32_t position) const
{
    // Stops at the end of the word, not at the start of the next: in "foo bar" position 3 leads to
    // 7.
    uint32_t i = std::min(position, size());
    while (i < size() && classify(m_chars[i]) == CharClass::Space)
        ++i;
    if (i == size())
        return i;
    CharClass kind = classify(m_chars[i]);
    while (i < size() && classify(m_chars[i]) == kind)
        ++i;
    return i;
}

bool TextBuffer::delete_backward(Movement movement)
{
    // An existing selection is deleted as it is, whatever the movement.
    if (!m_range.has_selection()) {
        uint32_t c = m_range.cursor;
        if (c == 0)
            return false;
        uint32_t from = movement == Movement::Word ? word_start_before(c) : movement == Movement::Text ? 0 : c - 1;
        m_range = { from, c };
    }
    return insert({});
}

bool TextBuffer::delete_forward(Movement movement)
{
    if (!m_range.has_selection()) {
        uint32_t c = m_range.cursor;
        if (c >= size())
            return false;
        uint32_t to = movement == Movement::Word ? word_end_after(c) : movement == Movement::Text ? size() : c + 1;
        m_range = { c, to };
    }
    return insert({});
}

void TextBuffer::move_left(Movement movement, Selecting selecting)
{
    uint32_t c = m_range.cursor;
    // A plain arrow key only collapses the selection to its near edge. Word and Text movements
    // start from the cursor even when there is a selection.
    if (selecting == Selecting::No && m_range.has_selection() && movement == Movement::Character) {
        m_range = CursorRange::at(m_range.min());
        return;
    }
    uint32_t to = movement == Movement::Word ? word_start_before(c) : movement == Movement::Text ? 0 : (c > 0 ? c - 1 : 0);
    move_to(to, selecting);
}

void TextBuffer::move_right(Movement movement, Selecting selecting)
{
    uint32_t c = m_range.cursor;
    if (selecting == Selecting::No && m_range.has_selection() && movement == Movement::Character) {
        m_range = CursorRange::at(m_range.max());
        return;
    }
    uint32_t to = movement == Movement::Word ? word_end_after(c) : movement == Movement::Text ? size() : std::min(c + 1, size());
    move_to(to, selecting);
}

void TextBuffer::move_to(uint32_t position, Selecting selecting)
{
    position = std::min(position, size());
    if (selecting == Selecting::Yes)
        m_range.cursor = position;
    else
        m_range = CursorRange::at(position);
}

void TextBuffer::select_word_at(uint32_t position)
{
    position = std::min(position, size());
    if (size() == 0) {
        m_range = {};
        return;
    }
    // At the end of the text the character before is used, which exists because the empty text has
    // returned above. Elsewhere it is the one after the position, so 3 in "foo bar" selects the
    // space.
    uint32_t probe = position < size() ? position : position - 1;
    CharClass kind = classify(m_chars[probe]);
    uint32_t start = probe, end = probe + 1;
    while (start > 0 && classify(m_chars[start - 1]) == kind)
        --start;
    while (end < size() && classify(m_chars[end]) == kind)
        ++end;
    // The cursor goes to the end and the anchor to the start, so extending the selection
    // afterwards moves its end.
    m_range = { end, start };
}

std::u32string sanitize_input(std::u32string_view text, bool multiline)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == '\r') {
            // A CR LF pair is one line break; a lone CR is one too.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            c = '\n';
        }
        if (c == '\n') {
            out.push_back(multiline ? U'\n' : U' ');
            continue;
        }
        if (c == '\t') {
            out.push_back(multiline ? U'\t' : U' ');
            continue;
        }
        // Line feeds and tabs have been dealt with by now, so this drops only the other control
        // characters of ASCII.
        if (c < 0x20 || c == 0x7F)
            continue;
        out.push_back(c);
    }
    return out;
}

}
