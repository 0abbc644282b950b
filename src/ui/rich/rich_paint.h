#pragma once

// Paints laid-out rich text (mention pills, the text, link underlines and
// emoji pictures), the one-line previews of list rows and single emoji.
// Painting only reports what is under the pointer; the caller decides what
// a click does.

#include "ui/core/paint/painter.h"
#include "ui/core/response.h"
#include "ui/core/picture_source.h"
#include "ui/rich/rich_layout.h"

#include <string>
#include <string_view>
#include <variant>

namespace rich {

struct RichTarget {
    struct None {
        bool operator==(None const&) const = default;
    };
    struct Link {
        std::string url;
        bool operator==(Link const&) const = default;
    };
    struct Mention {
        std::string name;
        // The pill under the pointer, for anchoring a profile card.
        ui::Rect pill;
        bool operator==(Mention const&) const = default;
    };

    std::variant<None, Link, Mention> value;
};

// Paints at `origin` (top-left) and reports the link or mention under the
// pointer.
RichTarget paint_rich_text(ui::PictureSource& pictures, ui::Painter& painter, RichLayout const& layout, ui::Vec2 origin,
    RichStyle const& style);

// One line, emoji as pictures, shortened with "…" to `max_width`; a width
// narrower than "…" itself still shows "…".
ui::Response preview_line(ui::PictureSource& pictures, ui::Ui& ui, std::string_view text, float size, ui::Color colour,
    float max_width);

// One emoji in `rect`: its picture when the table knows it, else the text.
void paint_emoji(ui::PictureSource& pictures, ui::Painter& painter, ui::Rect rect, std::string_view text);

// The picture of a table code in `rect`; nothing until it has arrived.
void paint_emoji_image(ui::PictureSource& pictures, ui::Painter& painter, ui::Rect rect, std::string_view code);

// The picture key of a table code.
std::string emoji_picture_key(std::string_view code);

}
