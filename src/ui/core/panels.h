#pragma once

// Panels take strips off a region in the order they are added: top and
// bottom panels across its width, side panels over the height that is left,
// and the central panel gets the rest. A panel without an exact size is as
// large as its content was in the previous frame (and asks for one more
// frame when that changed).

#include "ui/core/frame.h"

#include <optional>
#include <string_view>

namespace ui {

enum class PanelSide : uint8_t {
    Top,
    Bottom,
    Left,
    Right,
};

class Panel {
public:
    static Panel top(std::string_view id) { return Panel(PanelSide::Top, Id::make(id)); }
    static Panel bottom(std::string_view id) { return Panel(PanelSide::Bottom, Id::make(id)); }
    static Panel left(std::string_view id) { return Panel(PanelSide::Left, Id::make(id)); }
    static Panel right(std::string_view id) { return Panel(PanelSide::Right, Id::make(id)); }

    Panel& exact_size(float size)
    {
        m_exact = size;
        return *this;
    }
    Panel& min_size(float size)
    {
        m_min = size;
        return *this;
    }
    Panel& frame(Frame f)
    {
        m_frame = f;
        return *this;
    }
    Id id() const { return m_id; }

    struct Prepared {
        Ui content;
        Rect rect;
        ShapeSlot shadow_slot;
        ShapeSlot body_slot;
    };
    Prepared begin(Ui& ui) const;
    Response end(Ui& ui, Prepared& prepared) const;

    template<typename F>
    Response show_inside(Ui& ui, F&& draw) const
    {
        Prepared p = begin(ui);
        draw(p.content);
        return end(ui, p);
    }

private:
    Panel(PanelSide side, Id id)
        : m_side(side)
        , m_id(id)
    {
    }

    PanelSide m_side;
    Id m_id;
    std::optional<float> m_exact;
    float m_min { 0 };
    std::optional<Frame> m_frame;
};

// The rest of a region after its panels.
class CentralPanel {
public:
    CentralPanel& frame(Frame f)
    {
        m_frame = f;
        return *this;
    }

    template<typename F>
    Response show_inside(Ui& ui, F&& draw) const
    {
        Rect rect = ui.available_rect();
        Frame frame = m_frame.value_or(Frame::central_panel(ui.style()));
        frame.paint(ui.painter(), rect);
        Ui content = ui.child(rect.shrink_margin(frame.inner_margin), Layout::top_down(), Id::make("central-panel"));
        content.set_clip_rect(ui.clip_rect().intersect(rect));
        draw(content);
        return ui.allocate_rect(rect, Sense::hover());
    }

private:
    std::optional<Frame> m_frame;
};

}
