/*
 * Asks SDL for the X11 id of the window whose GL context is current on the calling thread.
 */
#include "client/parent_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fmt/format.h>

namespace client {

std::string portal_parent_window()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window)
        return {};
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return fmt::format("x11:{:x}", static_cast<unsigned long>(info.info.x11.window));
#else
    return {};
#endif
}

}
