// Empty places of the message body for the views that do not exist yet
// (see message_extras.h).

#include "views/chat/message_extras.h"

namespace chat {

void link_preview_card(app::App&, ui::Ui&, app::TimelineMessage const&, MessageContext const&, float) { }

void attachments(app::App&, ui::Ui&, app::TimelineMessage const&, float) { }

}
