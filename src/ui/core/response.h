#pragma once

// What a widget learns about the pointer and keyboard for the space it
// allocated: the result of "allocate and sense".

#include "ui/core/geometry.h"
#include "ui/core/id.h"
#include "ui/core/input.h"
#include "ui/core/layer.h"

#include <string_view>

namespace ui {

class Context;

struct Sense {
    bool click { false };
    bool drag { false };
    // Takes keyboard focus with Tab, and is activated by Enter or Space
    // while focused.
    bool focusable { false };

    static constexpr Sense hover() { return {}; }
    static constexpr Sense click_only() { return { true, false, true }; }
    static constexpr Sense drag_only() { return { false, true, false }; }
    static constexpr Sense click_and_drag() { return { true, true, true }; }
    constexpr bool interactive() const { return click || drag; }
    constexpr bool operator==(Sense const&) const = default;
};

enum class Cursor : uint8_t {
    Default,
    PointingHand,
    Text,
    Grab,
    Grabbing,
    ResizeHorizontal,
    ResizeVertical,
    NotAllowed,
    Wait,
};

class Response {
public:
    Id id;
    Rect rect;
    LayerId layer;
    Sense sense;
    bool enabled { true };

    // The pointer is over the rectangle and nothing above it or active
    // elsewhere takes it.
    bool hovered { false };
    // The pointer is over the rectangle (on the topmost layer), whatever
    // else happens.
    bool contains_pointer { false };
    // A primary click released on the widget, or the keyboard activation of
    // the focused widget.
    bool clicked { false };
    bool secondary_clicked { false };
    bool middle_clicked { false };
    bool double_clicked { false };
    // A pointer button went down on the widget in this frame.
    bool pressed { false };
    // A pointer button that went down on the widget is still down.
    bool is_pointer_button_down_on { false };
    bool drag_started { false };
    bool dragged { false };
    bool drag_stopped { false };
    Vec2 drag_delta;
    // The pointer went down on the widget and has moved far enough (or
    // stayed long enough) that it is no longer a click.
    bool decidedly_dragged { false };
    bool has_focus { false };
    bool gained_focus { false };
    bool lost_focus { false };
    // A value the widget edits changed in this frame.
    bool changed { false };
    Context* ctx { nullptr };

    // Shows a tooltip while hovered (after a short rest of the pointer).
    Response& on_hover_text(std::string_view text);
    // Names the widget for tests: a stable test id, or a label for a widget
    // whose name is not painted. A hover text counts as a label.
    Response& test_id(std::string_view name);
    Response& labelled(std::string_view label);
    // Sets the pointer's cursor icon while hovered.
    Response& on_hover_cursor(Cursor cursor);
    void request_focus() const;
    void surrender_focus() const;
    // A press anywhere outside this widget in this frame.
    bool clicked_elsewhere() const;
    Response& mark_changed()
    {
        changed = true;
        return *this;
    }
    // The union of two responses: either's events, both rectangles.
    Response unite(Response const& other) const;
    Response operator|(Response const& other) const { return unite(other); }
};

}
