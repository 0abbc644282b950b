/*
 * Follows the XDND client messages sent to an SDL window and keeps one flag: whether a drag
 * offering text/uri-list is over it. attach() has to come first: it interns the atoms and turns on
 * SDL's raw window-manager events, which handle() then compares with those atoms. Until attach()
 * has found an X11 window the stored display is null and handle() turns events away, as it does in
 * a build without X11.
 */
#include "ui/shell/x11_drag.h"

#include "ui/shell/x11_error_trap.h"

#include <SDL_syswm.h>

#include <cstring>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#    include <X11/Xatom.h>
#    include <X11/Xlib.h>
#endif

namespace ui::shell {

struct FileDragWatcher::Atoms {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display { nullptr };
    Atom enter { 0 };
    Atom leave { 0 };
    Atom drop { 0 };
    Atom type_list { 0 };
    Atom uri_list { 0 };
#endif
};

FileDragWatcher::FileDragWatcher()
    : m_atoms(std::make_unique<Atoms>())
{
}

// Defined here, where Atoms is complete: the unique_ptr cannot delete the type that the header
// only declares.
FileDragWatcher::~FileDragWatcher() = default;

void FileDragWatcher::attach(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads the version to learn the layout of the struct, and the query fails without it.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    auto& a = *m_atoms;
    a.display = info.info.x11.display;
    a.enter = XInternAtom(a.display, "XdndEnter", False);
    a.leave = XInternAtom(a.display, "XdndLeave", False);
    a.drop = XInternAtom(a.display, "XdndDrop", False);
    a.type_list = XInternAtom(a.display, "XdndTypeList", False);
    a.uri_list = XInternAtom(a.display, "text/uri-list", False);
    // SDL keeps these events off by default; without this line no client message would reach
    // handle().
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)window;
#endif
}

bool FileDragWatcher::handle(SDL_Event const& e)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    auto& a = *m_atoms;
    if (e.type != SDL_SYSWMEVENT || !a.display || e.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    XEvent const& x = e.syswm.msg->msg.x11.event;
    if (x.type != ClientMessage)
        return false;
    auto const& m = x.xclient;
    bool before = m_hovering;
    if (static_cast<Atom>(m.message_type) == a.enter) {
        // Up to three offered types come with the message; more are in a
        // property of the source window.
        bool files = false;
        // Bit 0 is set when the source offers more than three types; the inline slots 2 to 4 are
        // then not read.
        if (m.data.l[1] & 1) {
            Atom type;
            int format;
            unsigned long count = 0, rest = 0;
            unsigned char* data = nullptr;
            // The source window may be gone already: that drag then offers
            // nothing, and the error stays here.
            X11ErrorTrap trap(a.display);
            if (XGetWindowProperty(a.display, static_cast<Window>(m.data.l[0]), a.type_list, 0, 256, False, XA_ATOM, &type, &format, &count, &rest, &data) == Success && data) {
                // Xlib returns items of format 32 as longs, the size of an Atom, so indexing steps
                // correctly on 64-bit systems too.
                auto const* atoms = reinterpret_cast<Atom const*>(data);
                for (unsigned long i = 0; i < count; ++i)
                    files = files || atoms[i] == a.uri_list;
                XFree(data);
            }
        } else {
            for (int i = 2; i <= 4; ++i)
                files = files || static_cast<Atom>(m.data.l[i]) == a.uri_list;
        }
        m_hovering = files;
    } else if (static_cast<Atom>(m.message_type) == a.leave || static_cast<Atom>(m.message_type) == a.drop) {
        m_hovering = false;
    }
    // An enter with files gives true, and so does the leave after it; a drop message arriving
    // after dropped() cleared the flag gives false.
    return before != m_hovering;
#else
    (void)e;
    return false;
#endif
}

}
