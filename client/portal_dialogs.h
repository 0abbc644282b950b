#pragma once

// The App's file dialogs over the portal's chooser: the request in the
// portal's terms, the reply sent on the App's queue from the dialog thread,
// and a wake-up of the window after it. Without a chooser the reply says at
// once that no file dialog is available.

#include "app/desktop_services.h"
#include "desktop/file_chooser.h"
#include "desktop/repaint.h"

#include <cstdint>
#include <string>

namespace client {

desktop::FileDialogOptions portal_dialog_options(app::FileDialogRequest request, std::string parent_window);

void show_portal_dialog(desktop::FileChooser* chooser, desktop::FileDialogOptions options, std::uint64_t id,
    net::Sender<app::FileDialogReply> replies, desktop::RepaintRequest repaint);

}
