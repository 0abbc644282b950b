#pragma once

// The few widgets the core itself provides: labels from text or galleys,
// images and a spinner. The widget kit builds everything else on these and
// on allocate-and-sense.

#include "ui/core/text/galley.h"
#include "ui/core/ui.h"

#include <memory>
#include <optional>
#include <string_view>

namespace ui {

struct LabelOptions {
    // Wraps at the available width.
    bool wrap { false };
    uint32_t max_rows { std::numeric_limits<uint32_t>::max() };
    Sense sense { Sense::hover() };
    // The id for sensing; an automatic one when null.
    Id id;
};

// A label in a format; its space is the laid-out text's size.
Response label(Ui& ui, std::string_view text, TextFormat const& format, LabelOptions options = {});
// A label in the Body style and the visuals' text colour.
Response label(Ui& ui, std::string_view text);
Response label_wrapped(Ui& ui, std::string_view text, TextFormat const& format);
// Allocates a galley's size and paints it at the allocated top-left.
Response galley_label(Ui& ui, std::shared_ptr<Galley const> galley, Sense sense = Sense::hover(), std::optional<Color> override_color = std::nullopt);

Response image(Ui& ui, TextureId texture, Vec2 size, Rect uv = { { 0, 0 }, { 1, 1 } }, Color tint = Color::white(), CornerRadii radii = {});

// A spinning arc; keeps asking for frames while it is visible.
Response spinner(Ui& ui, float size, Color color);
void paint_spinner(Painter& painter, Rect rect, Color color, double time);

}
