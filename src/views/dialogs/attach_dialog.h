#pragma once

// The "attach" sheet of the narrow layout: a photo, a video or any file.
// Each choice opens the file dialog and closes the sheet.

#include "app/app.h"
#include "ui/core/ui.h"
#include "views/dialogs/dialog_slots.h"

#include <cstdint>

namespace ui {

enum class AttachChoice : std::uint8_t {
    Photo,
    Video,
    File,
};

// Opens the file dialog of a choice; the chosen files become pending
// attachments when the dialog answers.
void run_attach_choice(app::App& app, AttachChoice choice);

}
