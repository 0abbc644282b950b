#pragma once

// A frame around content: outer margin, shadow, fill, inside stroke,
// corner radii and inner margin. Its shapes are reserved before the content
// and filled once the content's size is known, so the frame lies beneath it.

#include "ui/core/ui.h"

namespace ui {

struct Frame {
    Margin inner_margin;
    Margin outer_margin;
    CornerRadii rounding;
    Shadow shadow;
    Color fill;
    Stroke stroke;

    static Frame none() { return {}; }
    // The look of popup menus and windows from the active visuals.
    static Frame popup(Style const& style);
    static Frame window(Style const& style);
    static Frame side_panel(Style const& style);
    static Frame central_panel(Style const& style);

    Frame& with_inner_margin(Margin m)
    {
        inner_margin = m;
        return *this;
    }
    Frame& with_fill(Color c)
    {
        fill = c;
        return *this;
    }
    Frame& with_stroke(Stroke s)
    {
        stroke = s;
        return *this;
    }
    Frame& with_rounding(CornerRadii r)
    {
        rounding = r;
        return *this;
    }
    Frame& with_shadow(Shadow s)
    {
        shadow = s;
        return *this;
    }

    // Paints the frame over `rect` (the frame's own rectangle, inside the
    // outer margin).
    void paint(Painter& painter, Rect rect) const;

    struct Prepared {
        Ui content;
        ShapeSlot shadow_slot;
        ShapeSlot body_slot;
    };
    // Reserves the frame's shapes and opens the content region in what is
    // left of `ui` inside the margins.
    Prepared begin(Ui& ui) const;
    // Paints the frame around what the content used and allocates it.
    Response end(Ui& ui, Prepared& prepared) const;
    // Fills reserved slots for a frame whose rectangle is known.
    void fill_slots(Painter& painter, ShapeSlot shadow_slot, ShapeSlot body_slot, Rect rect) const;

    template<typename F>
    Response show(Ui& ui, F&& draw) const
    {
        Prepared p = begin(ui);
        draw(p.content);
        return end(ui, p);
    }
};

}
