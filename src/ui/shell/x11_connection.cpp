#include "ui/shell/x11_connection.h"

#include <X11/Xlib.h>

#include <cerrno>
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
        errno = 0;
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        bool busy = errno == EAGAIN || errno == EINTR || errno == ECONNRESET;
        if (!busy || std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}
