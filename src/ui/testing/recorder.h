#pragma once

// What was painted, for tests: the shapes one draw call adds to its layer,
// sorted by kind, and the texts a whole frame painted on every layer.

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
    // The clip rectangle it was painted under and its layer.
    ui::Rect clip { ui::Rect::everything() };
    ui::LayerId layer;

    ui::Rect rect() const { return ui::Rect::from_min_size(pos, size); }
    // The part of the text that shows through its clip rectangle.
    ui::Rect visible_rect() const { return rect().intersect(clip); }
};

struct Recorded {
    std::vector<ui::RectShape> rects;
    std::vector<ui::CircleShape> circles;
    std::vector<PaintedText> texts;
    std::vector<ui::MeshShape> meshes;
    size_t paths { 0 };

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

inline PaintedText painted_text(ui::TextShape const& t, ui::Rect clip, ui::LayerId layer)
{
    ui::Color color = t.override_color.value_or(t.galley->job().sections.empty()
            ? ui::Color::white()
            : t.galley->job().sections.front().format.color);
    return { t.galley->text(), t.pos, t.galley->size(), color, clip, layer };
}

template<typename F>
Recorded record(ui::Ui& ui, F&& draw)
{
    auto layer_id = ui.painter().layer();
    auto& layer = ui.ctx().layer_shapes(layer_id);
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
        else if (auto const* t = std::get_if<ui::TextShape>(&kind))
            out.texts.push_back(painted_text(*t, layer.shapes[i].clip, layer_id));
        else if (std::holds_alternative<ui::PathShape>(kind))
            ++out.paths;
    }
    return out;
}

// Every text the last finished frame painted, bottom layer first and in
// painting order within a layer (so the last one at a point lies on top).
inline std::vector<PaintedText> frame_texts(Context const& ctx)
{
    std::vector<PaintedText> out;
    for (auto const& layer_id : ctx.layer_order()) {
        auto const* layer = ctx.find_layer_shapes(layer_id);
        if (!layer)
            continue;
        for (auto const& shape : layer->shapes) {
            // Fully faded text does not show.
            if (auto const* t = std::get_if<ui::TextShape>(&shape.kind); t && t->opacity > 0)
                out.push_back(painted_text(*t, shape.clip, layer_id));
        }
    }
    return out;
}

}
