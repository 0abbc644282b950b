// The dialog contents whose views are not written yet. Their `*_built`
// flags are false, so the host never calls these.

#include "views/dialogs/dialog_slots.h"

namespace ui {

DialogStep media_viewer(app::App&, Ui&, float) { return DialogStep::Open; }
DialogStep attach_dialog(app::App&, Ui&, float) { return DialogStep::Open; }
DialogStep contact_requests_dialog(app::App&, Ui&, float) { return DialogStep::Open; }
DialogStep room_password_dialog(app::App&, Ui&, float) { return DialogStep::Open; }
DialogStep new_room_dialog(app::App&, Ui&, float) { return DialogStep::Open; }
DialogStep invite_dialog(app::App&, Ui&, float) { return DialogStep::Open; }
DialogStep rename_room_dialog(app::App&, Ui&, float) { return DialogStep::Open; }
DialogStep clear_room_dialog(app::App&, Ui&, float) { return DialogStep::Open; }
void profile_card(app::App&, Context&) { }

}
