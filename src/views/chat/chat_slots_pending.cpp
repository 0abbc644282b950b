// The parts of the conversation whose views are not written yet: each draws
// nothing. A view that lands removes its definition from here.

#include "views/chat/chat_slots.h"

namespace chat {

void message_list(app::App&, ui::Ui&, InRoom) { }

}
