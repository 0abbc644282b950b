#pragma once

// The text field and the two buttons of the in-place edit box of an own
// message. The box (in the message bubble) frames them and acts on the
// flags the buttons set.

#include "ui/core/response.h"
#include "ui/core/ui.h"
#include "views/chat/composer.h"

#include <cstdint>
#include <string>

namespace chat {

// An edited message is held to the length the service takes.
inline constexpr auto edit_char_limit = static_cast<std::uint32_t>(message_char_limit);

// A multi-line field bound to `text`, two rows high at rest, as wide as
// the space allows.
ui::Response message_edit_field(std::string& text, ui::Id field_id, ui::Ui& ui);

// "Cancel" and "Save" in a row; each click sets its flag (and only ever
// sets it). Save is offered only while the text is not blank.
void message_edit_buttons(bool& cancel, bool& save, std::string const& text, ui::Ui& ui);

}
