#pragma once

// How a background thread asks the GUI to run a frame soon. The window shell
// hands the App a callable that is safe to invoke from any thread; tests hand
// in a counter. An empty function is allowed and does nothing.

#include <functional>

namespace desktop {

using RepaintRequest = std::function<void()>;

inline void request_repaint(RepaintRequest const& repaint)
{
    if (repaint)
        repaint();
}

// Asks the App to make its window visible, un-minimise it and focus it. Sent
// by the single-instance listener, by toast clicks and by an incoming call.
struct ShowWindow { };

}
