/*
 * Paints an icon by one of two routes. The brand mark is drawn from shapes, while the others
 * become textures: the pixel size is worked out from the rectangle and the display scale, the
 * document is registered under a key for that size, and the load is polled on each paint.
 */
#include "ui/kit/icon_paint.h"

#include "log/log.h"
#include "ui/core/context.h"
#include "ui/core/paint/painter.h"
#include "ui/core/texture_cache.h"

#include <algorithm>
#include <array>

namespace ui::icons {

namespace {

// The log target of the icon set.
constexpr std::string_view log_target = "moravine_core::icons";

}

void paint_icon(Painter& painter, Rect rect, Icon icon, Color tint)
{
    // The brand mark has no SVG document, so it must leave before the texture route.
    if (icon == Icon::Brand) {
        paint_drawn_icon(painter, rect, icon, tint);
        return;
    }
    auto& ctx = painter.ctx();
    int pixels = raster_size(rect.width(), rect.height(), ctx.pixels_per_point());
    std::string key = texture_key(icon, pixels);
    // The bytes are registered before the load that refers to them by key.
    auto& textures = ctx.textures();
    // Registering a key that is already there does nothing.
    textures.register_bytes(key, svg_text(icon));
    auto poll = textures.load(key, PixelSize { pixels, pixels }, TextureOptions { TextureFilter::Linear });
    switch (poll.state) {
    case TextureState::Ready:
        painter.image(poll.texture, rect, Rect { { 0, 0 }, { 1, 1 } }, tint);
        break;
    case TextureState::Pending:
        // Without another frame the icon could stay blank after its texture is ready, until
        // something else caused a repaint.
        ctx.request_repaint();
        break;
    case TextureState::Failed:
        // Not remembered: the next paint tries again and logs again.
        logging::logger(log_target).warn("icon {}: {}", svg_name(icon), poll.error);
        break;
    }
}

void paint_drawn_icon(Painter& painter, Rect rect, Icon icon, Color tint)
{
    if (icon != Icon::Brand)
        return;
    auto at = [&](float fx, float fy) { return Vec2 { rect.min.x + fx * rect.width(), rect.min.y + fy * rect.height() }; };
    // The speech bubble and its tail.
    float radius = std::min(static_cast<float>(static_cast<int>(0.16f * rect.width())), 255.0f);
    // The radius is cut to a whole number: a width of 32 gives 5.12 and so 5.
    painter.rect_filled(Rect { at(0.06f, 0.10f), at(0.94f, 0.72f) }, radius, tint);
    // The tail's top at 0.66 lies inside the bubble, which ends at 0.72, so no gap opens between
    // them.
    std::array<Vec2, 3> tail { at(0.24f, 0.66f), at(0.46f, 0.66f), at(0.28f, 0.94f) };
    painter.convex_polygon(tail, tint, Stroke::none());
}

}
