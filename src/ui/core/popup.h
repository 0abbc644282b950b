#pragma once

// Popups: areas that are open while their id says so. The button that owns
// a popup toggles it; while it is open, Escape or a press outside both the
// popup and its button's rectangle closes it.

#include "ui/core/area.h"

#include <optional>

namespace ui {

struct PopupOptions {
    // Distance below the anchor, and whether the right edges line up (the
    // left edges otherwise).
    float gap { 6 };
    bool align_right { true };
    std::optional<float> width;
    std::optional<Frame> frame;
};

class Popup {
public:
    Popup(Id id, Rect anchor, PopupOptions options = {})
        : m_id(id)
        , m_anchor(anchor)
        , m_options(options)
    {
    }

    struct Prepared {
        Area area;
        Area::Prepared inner;
    };
    std::optional<Prepared> begin(Context& ctx) const;
    Response end(Context& ctx, Prepared& prepared) const;

    // Draws the popup when it is open; returns its response then.
    template<typename F>
    std::optional<Response> show(Context& ctx, F&& draw) const
    {
        auto p = begin(ctx);
        if (!p)
            return std::nullopt;
        draw(p->inner.content);
        return end(ctx, *p);
    }

private:
    Id m_id;
    Rect m_anchor;
    PopupOptions m_options;
};

}
