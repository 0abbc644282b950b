/*
 * Builds the core's basic widgets along one path: space is reserved first, which yields the
 * rectangle and the response, painting happens just when that rectangle is visible, and the
 * response goes back to the caller. Labels lay their text out before that, because the galley's
 * size is the space to reserve. The shorter label overloads feed the one that takes options, and
 * the spinner leaves its drawing to paint_spinner.
 */
#include "ui/core/widgets.h"

#include <cmath>
#include <numbers>

namespace ui {

Response label(Ui& ui, std::string_view text, TextFormat const& format, LabelOptions options)
{
    LayoutJob job = LayoutJob::simple(text, format, options.wrap ? ui.available_width() : std::numeric_limits<float>::infinity());
    job.max_rows = options.max_rows;
    std::shared_ptr<Galley const> galley;
    // A row limit needs the full layout job; without one, the simple call gets the same text,
    // format and wrap width, which is infinite for an unwrapped label.
    if (options.max_rows == std::numeric_limits<uint32_t>::max())
        galley = ui.ctx().layout_simple(text, format, job.wrap_width);
    else
        galley = ui.ctx().layout(job);
    auto [rect, response] = ui.allocate_exact_size(galley->size(), options.sense);
    // Sensing again under the caller's id replaces the automatic response, over the same
    // rectangle.
    if (!options.id.is_null())
        response = ui.interact(rect, options.id, options.sense);
    // The galley is moved away here, so its size has to be read before this point.
    if (ui.is_rect_visible(rect))
        ui.painter().galley(rect.min, std::move(galley));
    return response;
}

Response label(Ui& ui, std::string_view text)
{
    return label(ui, text, ui.ctx().text_format(TextStyle::Body));
}

Response label_wrapped(Ui& ui, std::string_view text, TextFormat const& format)
{
    LabelOptions options;
    options.wrap = true;
    return label(ui, text, format, options);
}

Response galley_label(Ui& ui, std::shared_ptr<Galley const> galley, Sense sense, std::optional<Color> override_color)
{
    auto [rect, response] = ui.allocate_exact_size(galley->size(), sense);
    if (ui.is_rect_visible(rect))
        ui.painter().galley(rect.min, std::move(galley), override_color);
    return response;
}

Response image(Ui& ui, TextureId texture, Vec2 size, Rect uv, Color tint, CornerRadii radii)
{
    auto [rect, response] = ui.allocate_exact_size(size, Sense::hover());
    if (ui.is_rect_visible(rect) && !texture.is_none())
        ui.painter().image(texture, rect, uv, tint, radii);
    return response;
}

void paint_spinner(Painter& painter, Rect rect, Color color, double time)
{
    // One point is kept free at the edge: a 20 × 20 rectangle gives a radius of 9, and a shorter
    // side of 2 or less draws nothing.
    float radius = std::min(rect.width(), rect.height()) / 2 - 1;
    if (radius <= 0)
        return;
    Vec2 c = rect.center();
    double start = time * 5.0;
    // The sine moves the arc's length between 0.25π and 1.25π, that is from 45° to 225°, while the
    // start angle keeps advancing.
    double sweep = std::numbers::pi * (0.75 + 0.5 * std::sin(time * 2.0));
    constexpr int n = 24;
    // 24 segments need 25 points, since both ends are included.
    Vec2 points[n + 1];
    for (int i = 0; i <= n; ++i) {
        double a = start + sweep * i / n;
        points[i] = { c.x + radius * static_cast<float>(std::cos(a)), c.y + radius * static_cast<float>(std::sin(a)) };
    }
    // A radius of 9 gives a width of 2.25; below a radius of 6 the minimum of 1.5 applies.
    painter.line(points, { std::max(1.5f, radius / 4), color });
}

Response spinner(Ui& ui, float size, Color color)
{
    auto [rect, response] = ui.allocate_exact_size({ size, size }, Sense::hover());
    if (ui.is_rect_visible(rect)) {
        paint_spinner(ui.painter(), rect, color, ui.ctx().time());
        ui.ctx().request_repaint();
    }
    return response;
}

}
