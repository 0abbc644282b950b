#pragma once

// Translates SDL events into the core's input events and window state.

#include "ui/core/input.h"

#include <SDL.h>

#include <optional>

namespace ui::shell {

// Points the content scrolls for one notch of a mouse wheel.
inline constexpr float wheel_notch_points = 48.0f;

Key key_from_sdl(SDL_Keycode key);
Modifiers modifiers_from_sdl(Uint16 mod);
std::optional<PointerButton> button_from_sdl(Uint8 button);

// State of the window as the event stream tells it, carried from frame to
// frame.
struct WindowState {
    bool focused { true };
    std::optional<bool> minimized { false };
    bool visible { true };
    bool close_requested { false };
    bool resized { false };
};

// Appends the input events of one SDL event to `events` and updates the
// window state. Returns true when the event is a reason to draw a frame.
bool translate_event(SDL_Event const& e, uint32_t window_id, std::vector<Event>& events, std::vector<DroppedFile>& dropped, WindowState& window);

}
