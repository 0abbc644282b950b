#pragma once

// Editing one's own message in place: the edit box in the bubble's place,
// saved with Enter or "Save", cancelled with Escape or "Cancel".

#include "views/chat/message_view.h"

#include <string>

namespace chat {

enum class EditOutcome : std::uint8_t {
    None,
    Save,
    Cancel,
};

// The field and its buttons for `text`; takes the keyboard focus once when
// `focus_pending` is set (and clears it).
EditOutcome message_edit_box(ui::Ui& ui, float width, ui::Id field_id, std::string& text, bool& focus_pending);

// The edit box in the bubble of the message being edited; applies a save or
// a cancel to the App.
BubbleResult message_edit_bubble(app::App& app, ui::Ui& ui, app::TimelineMessage const& message, GroupPlace place,
    float max_width);

}
