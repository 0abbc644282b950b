#pragma once

// The Shared files section's list: one row per file shared in the open
// room, with a thumbnail tile for pictures, the name, and who shared it,
// how large it is and when. A click on a row returns the file, which the
// section opens in the media viewer.

#include "app/app.h"
#include "records/attachment.h"
#include "ui/core/geometry.h"
#include "ui/core/ui.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ui {

// The local date of an RFC 3339 time as "%Y. %m. %d."; empty when it does
// not parse.
std::string file_date_text(std::string_view created_at);
// Uploader, size (the chat's file size text) and date, the empty ones left
// out, joined by " · ".
std::string file_details_line(records::RoomFile const& file);
// The texture range that fills a w × h tile with a picture of the given
// pixel size, cropped about its centre and keeping its aspect ratio.
Rect centre_crop_uv(float picture_width, float picture_height, float tile_width, float tile_height);
records::FileRef file_ref_of(records::RoomFile const& file);

inline constexpr float shared_file_row_height = 64;

// Draws the rows in the scroll area "room-files" (at most 420 tall), or the
// empty text; returns the clicked file.
std::optional<records::FileRef> shared_files_list(std::span<records::RoomFile const> files, app::App& app, Ui& ui);

}
