#pragma once

// The text editor widget. It edits a UTF-8 string in place and keeps every
// Unicode scalar (ImGui's own InputText in this build has 16-bit characters
// and would turn emoji into U+FFFD). Single- or multi-line, wrapping, hint,
// password masking, character limit, IME composition, clipboard, undo;
// cursor positions are characters and can be read and set per field id.

#include "ui/core/text/galley.h"
#include "ui/core/text_edit/text_buffer.h"
#include "ui/core/ui.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

struct TextEditOutput {
    Response response;
    std::shared_ptr<Galley const> galley;
    // Top-left of the galley on screen.
    Vec2 galley_pos;
    CursorRange cursor;
    // Enter was pressed while the field had the focus in this frame (a
    // single-line field then gives the focus up unless told to keep it).
    bool enter_pressed { false };
};

class TextEdit {
public:
    static TextEdit singleline(std::string& text) { return TextEdit(text, false); }
    static TextEdit multiline(std::string& text) { return TextEdit(text, true); }

    TextEdit& id(Id id)
    {
        m_id = id;
        return *this;
    }
    TextEdit& hint_text(std::string_view hint)
    {
        m_hint = hint;
        return *this;
    }
    TextEdit& password(bool yes)
    {
        m_password = yes;
        return *this;
    }
    TextEdit& char_limit(uint32_t limit)
    {
        m_char_limit = limit;
        return *this;
    }
    TextEdit& desired_width(float w)
    {
        m_width = w;
        return *this;
    }
    // Rows a multi-line field shows at least; it grows with its lines up to
    // max_rows and scrolls inside beyond.
    TextEdit& desired_rows(uint32_t rows)
    {
        m_rows = rows;
        return *this;
    }
    TextEdit& max_rows(uint32_t rows)
    {
        m_max_rows = rows;
        return *this;
    }
    // Draws its own background and border; a frameless field has no margin.
    TextEdit& frame(bool yes)
    {
        m_frame = yes;
        return *this;
    }
    TextEdit& margin(Vec2 m)
    {
        m_margin = m;
        return *this;
    }
    TextEdit& format(TextFormat const& f)
    {
        m_format = f;
        return *this;
    }
    TextEdit& text_color(Color c)
    {
        m_text_color = c;
        return *this;
    }
    TextEdit& hint_color(Color c)
    {
        m_hint_color = c;
        return *this;
    }
    // Single-line fields only: Enter leaves the focus in the field.
    TextEdit& keep_focus_on_enter(bool yes)
    {
        m_keep_focus_on_enter = yes;
        return *this;
    }
    TextEdit& interactive(bool yes)
    {
        m_interactive = yes;
        return *this;
    }

    TextEditOutput show(Ui& ui);

    // The cursor of a field, in characters, or nothing before it was shown.
    static std::optional<CursorRange> cursor(Context& ctx, Id id);
    static void set_cursor(Context& ctx, Id id, CursorRange range);

private:
    TextEdit(std::string& text, bool multiline)
        : m_text(text)
        , m_multiline(multiline)
    {
    }

    std::string& m_text;
    bool m_multiline;
    Id m_id;
    std::string m_hint;
    bool m_password { false };
    uint32_t m_char_limit { UINT32_MAX };
    std::optional<float> m_width;
    uint32_t m_rows { 1 };
    uint32_t m_max_rows { 12 };
    bool m_frame { true };
    std::optional<Vec2> m_margin;
    std::optional<TextFormat> m_format;
    std::optional<Color> m_text_color;
    std::optional<Color> m_hint_color;
    bool m_keep_focus_on_enter { false };
    bool m_interactive { true };
};

}
