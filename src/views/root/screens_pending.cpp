// The screens whose views are not written yet: each draws nothing. A view
// that lands removes its definition from here (see screens.h).

#include "views/root/screens.h"

namespace ui {

void dialogs(app::App&, Ui&) { }
void details_side_panel(app::App&, Ui&) { }
void details_page(app::App&, Ui&) { }

namespace admin {
void admin_panel(app::App&, Ui&) { }
}

}

namespace chat {
void chat_view(app::App&, ui::Ui&) { }
}
