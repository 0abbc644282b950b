#pragma once

// The files of a message under its text: pictures as thumbnail tiles that
// open the media viewer, every other file as a row with its name, its size
// and a save button.

#include "app/app.h"
#include "app/timeline.h"
#include "records/records.h"
#include "ui/core/geometry.h"
#include "ui/core/ui.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chat {

enum class FileKind : std::uint8_t {
    Picture,
    Video,
    Other,
};

// By the MIME type's case-sensitive prefix: "image/" and "video/".
FileKind file_kind(std::string_view mime);

// The second line of a file row.
std::string file_row_detail(records::FileRef const& file);

enum class Several : std::uint8_t {
    No,
    Yes,
};

// The size a picture is laid out from: the decoded thumbnail's pixels, else
// the file's own dimensions when both are known and positive, else 300 × 225.
ui::Vec2 tile_natural_size(records::FileRef const& file, std::optional<ui::Vec2> thumbnail);

// The tile: the natural size fitted into 300 × 240 (150 × 120 among several
// files, never wider than the column), never enlarged.
ui::Vec2 tile_size(ui::Vec2 natural, float column_width, Several several);

inline constexpr float file_row_width_max = 320;
inline constexpr float file_row_height = 56;

void attachments(app::App& app, ui::Ui& ui, app::TimelineMessage const& message, float width);
void attachment_grid(app::App& app, ui::Ui& ui, app::TimelineMessage const& message);

// The widget ids tests find: "attachment-{id}" (a tile or a row) and
// "save-file-{id}".
std::string attachment_test_id(std::int32_t file_id);

}
