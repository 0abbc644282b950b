#pragma once

// X errors kept for the code that caused them. Xlib hands every X error of
// every connection to one process-wide handler, and its default handler ends
// the process: a window that another program destroyed a moment ago would
// end ours. While a trap is set on a connection, that connection's errors
// are kept in the trap instead; errors of other connections still go to the
// handler that was there before (SDL's, or Xlib's own).

#include <memory>
#include <optional>
#include <string>

struct _XDisplay;

namespace ui::shell {

struct X11Error {
    unsigned char code { 0 };
    // The major opcode of the request that failed.
    unsigned char request { 0 };
    unsigned long serial { 0 };
    // Xlib's text for the code, e.g. "BadWindow (invalid Window parameter)".
    std::string text;
};

class X11ErrorTrap {
public:
    // Traps the connection's errors until the trap is gone; one trap per
    // connection at a time, gone before the connection closes (it waits for
    // the answers to the requests made while it was set).
    explicit X11ErrorTrap(_XDisplay* display);
    ~X11ErrorTrap();
    X11ErrorTrap(X11ErrorTrap const&) = delete;
    X11ErrorTrap& operator=(X11ErrorTrap const&) = delete;

    // The first error that arrived since the last take(), if any. Errors
    // arrive when Xlib reads from the server; sync() waits for the answers
    // to every request made so far.
    std::optional<X11Error> take();
    std::optional<X11Error> sync_and_take();

private:
    _XDisplay* m_display;
};

// "BadWindow (invalid Window parameter) from request 18".
std::string describe(X11Error const& error);

}
