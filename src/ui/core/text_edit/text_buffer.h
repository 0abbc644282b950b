#pragma once

// The editing model of the text editor: a text of Unicode scalars with a
// cursor and a selection anchor, and the operations keys perform on it.
// Positions count characters (scalars), never bytes or UTF-16 units, so no
// edit can split a character.

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

struct CursorRange {
    // The cursor moves; the anchor is where the selection started. Equal
    // when nothing is selected.
    uint32_t cursor { 0 };
    uint32_t anchor { 0 };

    static constexpr CursorRange at(uint32_t i) { return { i, i }; }
    constexpr bool has_selection() const { return cursor != anchor; }
    constexpr uint32_t min() const { return cursor < anchor ? cursor : anchor; }
    constexpr uint32_t max() const { return cursor < anchor ? anchor : cursor; }
    constexpr bool operator==(CursorRange const&) const = default;
};

enum class Movement : uint8_t {
    Character,
    Word,
    // To the start or end of the whole text.
    Text,
};

enum class Selecting : uint8_t {
    No,
    Yes,
};

class TextBuffer {
public:
    TextBuffer() = default;
    explicit TextBuffer(std::string_view utf8, CursorRange range = {});

    std::u32string const& chars() const { return m_chars; }
    std::string utf8() const;
    uint32_t size() const { return static_cast<uint32_t>(m_chars.size()); }
    CursorRange range() const { return m_range; }
    void set_range(CursorRange range);
    std::u32string selected() const;

    // Replaces the selection with text; returns false when nothing changed.
    // With a limit, only as many characters are inserted as fit.
    bool insert(std::u32string_view text, uint32_t char_limit = UINT32_MAX);
    bool delete_backward(Movement movement);
    bool delete_forward(Movement movement);
    void move_left(Movement movement, Selecting selecting);
    void move_right(Movement movement, Selecting selecting);
    // Moves to a position (for rows, clicks and Home/End), extending the
    // selection when selecting.
    void move_to(uint32_t position, Selecting selecting);
    void select_all() { m_range = { size(), 0 }; }
    // Selects the word (or run of spaces or punctuation) around a position.
    void select_word_at(uint32_t position);

    uint32_t word_start_before(uint32_t position) const;
    uint32_t word_end_after(uint32_t position) const;

private:
    std::u32string m_chars;
    CursorRange m_range;
};

// Single-line fields take no line breaks: they become spaces, and carriage
// returns and other control characters are dropped.
std::u32string sanitize_input(std::u32string_view text, bool multiline);

}
