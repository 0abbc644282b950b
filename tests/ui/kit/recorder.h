/*
 * Runs a draw callback and returns copies of the shapes it appended to the painter's current
 * layer, split by type. Order is kept within a type but not between types, so a test can tell
 * which rect came first, not whether a rect lies under a text.
 */
#pragma once

// Collects the shapes one draw call adds to the root layer, sorted by kind,
// so that tests can check what a widget painted and in which colours.

#include "ui/core/context.h"
#include "ui/core/paint/shapes.h"
#include "ui/core/ui.h"
#include "ui/kit/kit_paint.h"

#include <string>
#include <vector>

namespace ui::testkit {


struct PaintedText {
    std::string text;
    ui::Vec2 pos;
    ui::Vec2 size;
    ui::Color color;
};

struct Recorded {
    std::vector<ui::RectShape> rects;
    std::vector<ui::CircleShape> circles;
    std::vector<PaintedText> texts;
    std::vector<ui::MeshShape> meshes;
    size_t paths { 0 };

    // Returns the first exact match, or null. The pointer leads into texts, so it must not be used
    // after this Recorded is assigned again.
    PaintedText const* find_text(std::string const& text) const
    {
        for (auto const& t : texts) {
            if (t.text == text)
                return &t;
        }
        return nullptr;
    }
};

// The width of a one-line text as the kit measures it.
inline float text_width(Context& ctx, std::string_view text, float size, uint16_t weight)
{
    return kit::text_galley(ctx, text, size, weight, Color::white())->size().x;
}

template<typename F>
Recorded record(ui::Ui& ui, F&& draw)
{
    auto& layer = ui.ctx().layer_shapes(ui.painter().layer());
    // An index marks where the new shapes begin; it still holds when drawing makes the list grow.
    size_t first = layer.shapes.size();
    draw();
    Recorded out;
    for (size_t i = first; i < layer.shapes.size(); ++i) {
        auto const& kind = layer.shapes[i].kind;
        if (auto const* r = std::get_if<ui::RectShape>(&kind))
            out.rects.push_back(*r);
        else if (auto const* c = std::get_if<ui::CircleShape>(&kind))
            out.circles.push_back(*c);
        else if (auto const* m = std::get_if<ui::MeshShape>(&kind))
            out.meshes.push_back(*m);
        else if (auto const* t = std::get_if<ui::TextShape>(&kind)) {
            // An override colour wins, then the first section's colour, then white for a text
            // without sections. Later sections' colours are not reported.
            ui::Color color = t->override_color.value_or(t->galley->job().sections.empty()
                    ? ui::Color::white()
                    : t->galley->job().sections.front().format.color);
            out.texts.push_back({ t->galley->text(), t->pos, t->galley->size(), color });
        } else if (std::holds_alternative<ui::PathShape>(kind))
            ++out.paths;
    }
    return out;
}

}
