#pragma once

// Files dragged over the window, before they are dropped. SDL2 reports only
// the drop; on X11 the drag protocol's enter and leave messages tell that a
// drag of files is over the window (their names arrive only with the drop).
// Elsewhere nothing is reported.

#include <SDL.h>

#include <memory>

namespace ui::shell {

class FileDragWatcher {
public:
    FileDragWatcher();
    ~FileDragWatcher();

    // Starts watching the window's X11 messages, when it is on X11.
    void attach(SDL_Window* window);
    // Looks at an event; true when the drag state changed.
    bool handle(SDL_Event const& e);
    bool files_over_window() const { return m_hovering; }
    // The drop ended the drag.
    void dropped() { m_hovering = false; }

private:
    struct Atoms;
    std::unique_ptr<Atoms> m_atoms;
    bool m_hovering { false };
};

}
