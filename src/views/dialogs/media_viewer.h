#pragma once

// The dialog "media": a card with the file's name, a close and a save
// button and the picture, as large as the window allows without enlarging
// it. The full-size picture replaces the preview once decoded; a spinner
// shows while neither is there. A file that is not a picture shows its
// name, its size and Save, and no picture is asked for.

#include "app/app.h"
#include "records/records.h"
#include "ui/core/geometry.h"
#include "ui/core/ui.h"
#include "views/dialogs/dialog_slots.h"

#include <optional>

namespace ui {

// min(window width − 60, 900).
float media_content_width(float window_width);

// The size the picture is fitted from: the file's own dimensions capped at
// 2048 on the longer side when both are at least 1, else the texture's.
Vec2 media_natural_size(records::FileRef const& file, Vec2 texture);

// The smaller of the two fits (the width available, 72 % of the window's
// height), never above 1; a ratio that is not a number is left out.
float media_scale(Vec2 natural, float available_width, float window_height);

// Files the viewer shows as pictures: MIME type "image/...".
bool is_picture(records::FileRef const& file);

// The header row; true when the X was clicked.
bool media_viewer_header(Ui& ui, records::FileRef const& file, app::App& app);
// The X and Download buttons from the right edge; true when the X was clicked.
bool media_viewer_buttons(Ui& ui, app::App& app, records::FileRef const& file);
void media_picture(Ui& ui, TextureId texture, Vec2 natural, float scale);
void media_spinner(Ui& ui);

}
