#pragma once

// Painter layers. Layers are drawn by order, and within one order by the
// time they were first shown (a layer shown later lies above the ones
// already there). Input goes to the topmost layer under the pointer.

#include "ui/core/id.h"

#include <cstdint>

namespace ui {

enum class Order : uint8_t {
    // The window backdrop; never takes input.
    Background,
    // Panels and the central area.
    Middle,
    // Areas floating above the panels: popups, pickers, toolbars.
    Foreground,
    // Modal dialogs with their backdrops, and anything opened from them.
    Modal,
    // Painted overlays above everything interactive: toasts, drop hints.
    Overlay,
    Tooltip,
    Debug,
};

struct LayerId {
    Order order { Order::Middle };
    Id id;

    static LayerId background() { return { Order::Background, Id::make("background") }; }
    static LayerId main() { return { Order::Middle, Id::make("main") }; }
    static LayerId debug() { return { Order::Debug, Id::make("debug") }; }
    bool operator==(LayerId const&) const = default;
};

struct LayerIdHash {
    size_t operator()(LayerId const& l) const { return static_cast<size_t>(l.id.value() * 31 + static_cast<uint64_t>(l.order)); }
};

}
