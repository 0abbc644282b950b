#pragma once

// The framed single-line text field of forms, search boxes and the comment
// box of task lists.

#include "ui/core/id.h"
#include "ui/core/response.h"
#include "ui/kit/kit_paint.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {
class Ui;
}

namespace ui::kit {

struct TextFieldOptions {
    Icon icon { no_icon };
    float height { 40 };
    uint8_t corner_radius { 10 };
    // Masks the characters.
    bool password { false };
    // Enter leaves the keyboard focus in the field, so a caller can submit
    // and the user keep typing.
    bool keep_focus_on_enter { false };
    // The most characters (Unicode scalars) the field takes.
    uint32_t char_limit { UINT32_MAX };
};

// Edits `text` under the widget id `id`, showing `hint` while it is empty;
// returns the editor's response.
Response text_field(Ui& ui, Id id, std::string& text, std::string_view hint, TextFieldOptions const& options);

// The text size of a field of the given height.
inline float text_field_font_size(float height) { return height >= 44 ? 15.0f : 14.0f; }

}
