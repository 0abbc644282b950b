// The dialog contents whose views are not written yet. Their `*_built`
// flags are false, so the host never calls these.

#include "views/dialogs/dialog_slots.h"

namespace ui {

DialogStep media_viewer(app::App&, Ui&, float) { return DialogStep::Open; }
DialogStep attach_dialog(app::App&, Ui&, float) { return DialogStep::Open; }

}
