#pragma once

// User avatars: the account's photo cropped into a circle when it is
// loaded, a coloured circle with initials otherwise.

#include "ui/core/color.h"
#include "ui/core/geometry.h"
#include "ui/core/paint/shapes.h"
#include "ui/core/picture_source.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class Painter;
}

namespace ui::kit {

// The avatar of the user `key` called `name`: the photo when `photo_url` is
// given and its picture has arrived, the initials otherwise (while the
// photo loads, or when it failed).
void avatar(PictureSource& pictures, Painter& painter, Rect rect, std::string_view key, std::string_view name,
    std::optional<std::string_view> photo_url);

// The circle in one of the ten avatar colours with the name's initials.
void initials_avatar(Painter& painter, Rect rect, std::string_view key, std::string_view name);

// A texture of width × height pixels in the circle inscribed in `rect`,
// centred and cropped to a square.
void paint_round_image(Painter& painter, Rect rect, TextureId texture, int width, int height);

// The index into the avatar colours of a user: a hash over the UTF-16 code
// units of the key, or of the name when there is no key, so the same user
// keeps one colour everywhere.
uint32_t avatar_colour_index(std::string_view key, std::string_view name);

// The WCAG relative luminance of a colour, 0 (black) to 1 (white).
float relative_luminance(Color color);

}
