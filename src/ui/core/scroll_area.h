#pragma once

// Vertical scroll areas. The offset, the content height and the viewport
// height are kept per area id; the mouse wheel over the area and dragging
// its floating bar move the offset, an imposed offset replaces it for the
// frame, and scroll requests from the content (Ui::scroll_to_rect) move it
// once the content is known, so that they show in the next frame.

#include "ui/core/ui.h"

#include <optional>
#include <string_view>

namespace ui {

struct ScrollAreaOutput {
    Id id;
    // The offset after this frame's wheel, drag and scroll requests.
    float offset { 0 };
    float content_height { 0 };
    float viewport_height { 0 };
    // The area's viewport on screen.
    Rect inner_rect;
    // The part of the content that is visible, in content coordinates
    // (screen coordinates of this frame's drawing).
    Rect visible_rect;
};

class ScrollArea {
public:
    static ScrollArea vertical() { return {}; }

    ScrollArea& id_salt(std::string_view salt)
    {
        m_salt = Id::make(salt);
        return *this;
    }
    ScrollArea& id(Id id)
    {
        m_id = id;
        return *this;
    }
    // Imposes an offset for this frame.
    ScrollArea& vertical_scroll_offset(float offset)
    {
        m_offset = offset;
        return *this;
    }
    ScrollArea& max_height(float h)
    {
        m_max_height = h;
        return *this;
    }
    // Shrinks to the content's height when it is shorter than the room.
    ScrollArea& auto_shrink(bool yes)
    {
        m_auto_shrink = yes;
        return *this;
    }

    // The content's height when it is known before drawing (a virtual
    // list): it bounds this frame's offset instead of the last frame's
    // measured height.
    ScrollArea& content_height(float h)
    {
        m_content_height = h;
        return *this;
    }

    struct Prepared {
        Ui content;
        Id id;
        Rect viewport;
        float offset { 0 };
        // Set before end() by content that places itself rather than
        // allocating: the height it spans.
        std::optional<float> content_height;
    };
    Prepared begin(Ui& ui) const;
    ScrollAreaOutput end(Ui& ui, Prepared& prepared) const;

    template<typename F>
    ScrollAreaOutput show(Ui& ui, F&& draw) const
    {
        Prepared p = begin(ui);
        draw(p.content);
        return end(ui, p);
    }

private:
    Id m_id;
    Id m_salt;
    std::optional<float> m_offset;
    std::optional<float> m_max_height;
    std::optional<float> m_content_height;
    bool m_auto_shrink { false };
};

}
