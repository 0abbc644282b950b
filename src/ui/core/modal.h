#pragma once

// Modal layers: a backdrop over the whole window that swallows the pointer,
// and a frame centred above it holding the content. Modals stack in the
// order they were opened; only the topmost takes input, and Escape closes
// only the topmost (one press, one modal).

#include "ui/core/frame.h"

namespace ui {

struct ModalResponse {
    Response backdrop;
    Response frame;
    // A primary click on the backdrop (outside the frame).
    bool backdrop_clicked { false };
    // The content asked to close the modal it is in.
    bool close_requested { false };
    // Escape was pressed while this modal was the topmost one and no popup
    // was open; the press has been consumed.
    bool escape_pressed { false };
    // Tested in this order by owners that follow the usual closing rules.
    bool should_close() const { return backdrop_clicked || close_requested || escape_pressed; }
};

class Modal {
public:
    explicit Modal(Id id)
        : m_id(id)
    {
    }
    Modal& backdrop(Color color)
    {
        m_backdrop = color;
        return *this;
    }
    Modal& frame(Frame f)
    {
        m_frame = f;
        return *this;
    }
    // The width of the content inside the frame's inner margin; the content
    // decides when absent.
    Modal& content_width(float w)
    {
        m_width = w;
        return *this;
    }

    struct Prepared {
        Ui content;
        LayerId layer;
        Response backdrop;
        Response frame;
        ShapeSlot shadow_slot;
        ShapeSlot body_slot;
        bool sizing_pass { false };
    };
    Prepared begin(Context& ctx) const;
    ModalResponse end(Context& ctx, Prepared& prepared) const;

    template<typename F>
    ModalResponse show(Context& ctx, F&& draw) const
    {
        Prepared p = begin(ctx);
        draw(p.content);
        return end(ctx, p);
    }

private:
    Id m_id;
    Color m_backdrop { Color::black_alpha(150) };
    Frame m_frame;
    std::optional<float> m_width;
};

}
