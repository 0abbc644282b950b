// The parts of the conversation whose views are not written yet: each draws
// nothing. A view that lands removes its definition from here.

#include "views/chat/chat_slots.h"

namespace chat {

void message_list(app::App&, ui::Ui&, InRoom) { }
void composer_panel(app::App&, ui::Ui&) { }
void messaging_blocked_panel(app::App&, ui::Ui&, std::string const&) { }
std::optional<std::string> emoji_picker(app::App&, ui::Ui&, EmojiPickerArgs const&) { return std::nullopt; }

}
