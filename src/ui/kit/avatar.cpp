/*
 * Paints a user's avatar as a photo or as initials on a coloured disc. The photo path asks the
 * picture source for the URL and returns once a picture is there; otherwise control falls through
 * to the initials. Their disc colour comes from a hash of the key or name, and the text colour
 * from the luminance of that disc.
 */
#include "ui/kit/avatar.h"

#include "ui/core/paint/meshes.h"
#include "ui/core/paint/painter.h"
#include "ui/core/text/utf8.h"
#include "ui/kit/initials.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"

#include <cmath>

namespace ui::kit {

void avatar(PictureSource& pictures, Painter& painter, Rect rect, std::string_view key, std::string_view name,
    std::optional<std::string_view> photo_url)
{
    if (photo_url && !photo_url->empty()) {
        std::string url(*photo_url);
        // Requested on each paint before the lookup, so the first paint already starts the photo
        // on its way.
        pictures.request_picture(url);
        if (auto picture = pictures.picture(url)) {
            paint_round_image(painter, rect, picture->texture, picture->width, picture->height);
            return;
        }
    }
    initials_avatar(painter, rect, key, name);
}

uint32_t avatar_colour_index(std::string_view key, std::string_view name)
{
    std::string_view source = key.empty() ? name : key;
    uint32_t hash = 0;
    auto add = [&hash](uint32_t unit) { hash = hash * 31 + unit; };
    // Decoded in place: every avatar of every frame comes through here.
    for (size_t pos = 0; pos < source.size();) {
        char32_t c = utf8::decode(source, pos);
        // Characters beyond 16 bits are hashed as a surrogate pair: U+1F600 leaves 0xF600, which
        // adds 0xD83D and then 0xDE00.
        if (c >= 0x10000) {
            uint32_t v = c - 0x10000;
            add(0xD800 + (v >> 10));
            add(0xDC00 + (v & 0x3FF));
        } else {
            add(c);
        }
    }
    // The unsigned hash wraps on overflow. "ab" gives 97 × 31 + 98 = 3105 and so index 5; with key
    // and name both empty the index is 0.
    return hash % 10;
}

float relative_luminance(Color color)
{
    auto linear = [](uint8_t byte) {
        float c = byte / 255.0f;
        return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(color.r) + 0.7152f * linear(color.g) + 0.0722f * linear(color.b);
}

void initials_avatar(Painter& painter, Rect rect, std::string_view key, std::string_view name)
{
    if (!painter.is_visible())
        return;
    Color fill = theme::AVATAR_COLOURS[avatar_colour_index(key, name)];
    Vec2 centre = rect.center();
    float r = rect.width() / 2;
    painter.circle_filled(centre, r, fill);
    // Half a point inward keeps the stroke of width 1 within the disc's edge.
    painter.circle_stroke(centre, r - 0.5f, Stroke { 1, Color::hex(0x14141414) });
    // Fills brighter than 0.2 get dark text, darker ones white, so the initials stay readable.
    Color text_colour = relative_luminance(fill) > 0.2f ? Color::hex(0x15132EFF) : Color::white();
    auto text = text_galley(painter.ctx(), initials(name), std::round(rect.width() * 0.4f), 700, text_colour);
    painter.galley(centre - text->size() / 2, text);
}

void paint_round_image(Painter& painter, Rect rect, TextureId texture, int width, int height)
{
    painter.mesh(round_image(painter.ctx(), rect, texture, width, height));
}

}
