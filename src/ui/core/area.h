#pragma once

// Areas float above the panels at a fixed position, each on its own layer
// (so later areas and areas raised by a click lie above earlier ones). Areas
// drawn while a modal's content is drawn belong to the modal layers, above
// that modal.

#include "ui/core/frame.h"

#include <optional>

namespace ui {

class Area {
public:
    explicit Area(Id id)
        : m_id(id)
    {
    }

    Area& fixed_pos(Vec2 pos)
    {
        m_pos = pos;
        return *this;
    }
    // Which point of the area lies at the position (its size is last frame's).
    Area& pivot(Align2 pivot)
    {
        m_pivot = pivot;
        return *this;
    }
    Area& order(Order order)
    {
        m_order = order;
        return *this;
    }
    // A fixed size (the content is laid out in it); otherwise as large as the
    // content, up to the screen.
    Area& fixed_size(Vec2 size)
    {
        m_size = size;
        return *this;
    }
    // Whether the area takes the pointer (an input-transparent area lets
    // clicks through to what is beneath).
    Area& interactable(bool yes)
    {
        m_interactable = yes;
        return *this;
    }
    Area& frame(Frame f)
    {
        m_frame = f;
        return *this;
    }
    // Stays within the screen.
    Area& constrain(bool yes)
    {
        m_constrain = yes;
        return *this;
    }

    LayerId layer(Context& ctx) const;
    // The size an area had when it was last shown.
    static std::optional<Vec2> last_size(Context& ctx, Id id);

    struct Prepared {
        Ui content;
        LayerId layer;
        ShapeSlot shadow_slot;
        ShapeSlot body_slot;
        Rect frame_rect_hint;
        // The area's size is not known yet and its position depends on it:
        // this frame only measures, invisibly, and the next one shows it.
        bool sizing_pass { false };
    };
    Prepared begin(Context& ctx) const;
    // Registers the area's rectangle for input and returns its response.
    Response end(Context& ctx, Prepared& prepared) const;

    template<typename F>
    Response show(Context& ctx, F&& draw) const
    {
        Prepared p = begin(ctx);
        draw(p.content);
        return end(ctx, p);
    }

private:
    Id m_id;
    std::optional<Vec2> m_pos;
    Align2 m_pivot { Align2::LeftTop };
    Order m_order { Order::Foreground };
    std::optional<Vec2> m_size;
    bool m_interactable { true };
    bool m_constrain { false };
    std::optional<Frame> m_frame;
};

}
