#pragma once

// The tray icon's picture: the program's own icon, shrunk to the 64 × 64
// pixels panels show at most, so that the item's property stays small.

#include "desktop/tray_icon.h"
#include "ui/core/render_backend.h"

namespace client {

// Averages whole blocks of pixels when the side is a multiple of `side`;
// any other picture is kept as it is. An empty picture stays empty.
desktop::TrayPicture shrink_tray_picture(ui::ImageData const& image, int side = 64);

// The embedded window icon as the tray's picture.
desktop::TrayPicture tray_picture();

}
