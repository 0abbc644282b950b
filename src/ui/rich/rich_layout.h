#pragma once

// Lays a message's runs out as one wrapped text: links and mentions as
// coloured text, emoji as transparent placeholders that reserve the space
// their pictures are painted on.

#include "ui/core/color.h"
#include "ui/core/geometry.h"
#include "ui/core/text/galley.h"
#include "ui/rich/run.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ui {
class Ui;
}

namespace rich {

struct RichStyle {
    float size { 15 };
    ui::Color text_colour;
    ui::Color link_colour;
    // Text and pill of mentions of other people; mentions of the user are
    // white on the accent colour whatever the style.
    ui::Color mention_colour;
    ui::Color mention_fill;

    // The two looks of message bubbles, from the active palette.
    static RichStyle other_bubble();
    static RichStyle own_bubble();
};

// A link, mention or emoji and the characters it covers in the galley.
struct RichSpan {
    Run run;
    uint32_t first { 0 };
    uint32_t end { 0 };
};

struct RichLayout {
    std::vector<RichSpan> spans;
    std::shared_ptr<ui::Galley const> galley;
    float emoji_size { 0 };
};

// `edited`, when present, is the colour of a small " (edited)" suffix.
RichLayout layout_runs(ui::Ui& ui, Runs const& runs, RichStyle const& style, float wrap_width,
    std::optional<ui::Color> edited = std::nullopt);

// One rectangle per visual row covered by the characters first..end, moved
// by `origin`.
std::vector<ui::Rect> span_rects(ui::Galley const& galley, ui::Vec2 origin, uint32_t first, uint32_t end);

}
