#include "ui/shell/x11_connection.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <thread>

namespace ui::shell {

_XDisplay* open_x11_display(std::chrono::milliseconds patience)
{
    char const* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        // Xlib tries more than one socket and leaves errno to the last
        // one, so a busy server cannot be told from one that is not there:
        // both are given the same few tries.
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}
