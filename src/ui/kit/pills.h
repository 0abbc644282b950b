#pragma once

// The small round markers: the count pill, the unread dot, the "NEW" badge
// and the presence dot of avatars.

#include "ui/core/color.h"
#include "ui/core/geometry.h"
#include "ui/core/response.h"

#include <cstdint>

namespace ui {
class Painter;
class Ui;
}

namespace ui::kit {

// Allocates and paints a pill with the count ("99+" from 100 on) in
// `text_colour` on `fill`.
Response count_pill(Ui& ui, uint64_t count, Color fill, Color text_colour);

// An accent dot with a soft halo 2 wider.
void unread_dot(Painter& painter, Vec2 centre, float radius);

// The "NEW" badge with its right edge at `right`, vertically centred on
// `centre_y`; gives its rectangle so the caller can place things left of it.
Rect new_badge(Painter& painter, float right, float centre_y);

enum class Presence : uint8_t {
    Offline,
    Online,
};

// The presence dot at the bottom-right of an avatar's rectangle, cut out of
// the avatar by a ring in the surface colour.
void presence_dot(Painter& painter, Rect rect, Presence presence);

}
