#include "client/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <vector>

namespace client {

namespace {

    // The formats the picture decoder reads, best first: PNG keeps the
    // pixels as they were copied.
    constexpr std::array<std::string_view, 5> picture_targets {
        "image/png", "image/webp", "image/jpeg", "image/bmp", "image/x-bmp",
    };

    using Clock = std::chrono::steady_clock;

    struct DisplayCloser {
        void operator()(Display* d) const { XCloseDisplay(d); }
    };

    struct Connection {
        std::unique_ptr<Display, DisplayCloser> display;
        Window window { 0 };
        Atom property { 0 };
        Atom incr { 0 };
    };

    // The next event of `type` for our window, or false when the deadline
    // passes first.
    bool wait_for(Connection& c, int type, XEvent& event, Clock::time_point deadline)
    {
        Display* d = c.display.get();
        while (true) {
            while (XPending(d) > 0) {
                XNextEvent(d, &event);
                if (event.type != type)
                    continue;
                if (type == SelectionNotify && event.xselection.requestor == c.window)
                    return true;
                if (type == PropertyNotify && event.xproperty.window == c.window && event.xproperty.atom == c.property
                    && event.xproperty.state == PropertyNewValue)
                    return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd fd { ConnectionNumber(d), POLLIN, 0 };
            poll(&fd, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        }
    }

    struct Property {
        Atom type { None };
        int format { 0 };
        std::string bytes;
        // The number of items (atoms for format 32).
        unsigned long items { 0 };
    };

    // Reads and deletes our window's property; an error when it holds more
    // than `max_bytes`.
    util::Expected<Property, std::string> take_property(Connection& c, std::size_t max_bytes)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        long length = static_cast<long>(std::min<std::size_t>(max_bytes / 4 + 1, LONG_MAX / 4));
        int status = XGetWindowProperty(c.display.get(), c.window, c.property, 0, length, True, AnyPropertyType, &type,
            &format, &items, &after, &data);
        std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
        if (status != Success)
            return util::unexpected(std::string("The clipboard could not be read."));
        if (after > 0)
            return util::unexpected(std::string("The picture on the clipboard is too large to attach."));
        Property p { type, format, {}, items };
        // Format 32 items come as longs, whatever their width on the wire.
        std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
        if (data)
            p.bytes.assign(reinterpret_cast<char const*>(data), items * unit);
        return p;
    }

    // Asks the owner to convert the selection to `target`; none when it
    // refuses or does not answer in time.
    util::Expected<std::optional<Property>, std::string> convert(Connection& c, Atom selection, Atom target,
        X11ClipboardOptions const& options)
    {
        Display* d = c.display.get();
        XConvertSelection(d, selection, target, c.property, c.window, CurrentTime);
        XFlush(d);
        XEvent event;
        if (!wait_for(c, SelectionNotify, event, Clock::now() + options.timeout) || event.xselection.property == None)
            return std::nullopt;
        auto first = take_property(c, options.max_bytes);
        if (!first)
            return util::unexpected(std::move(first.error()));
        if (first->type != c.incr)
            return std::optional<Property>(std::move(*first));

        // Taken in chunks: each new value of the property is the next one,
        // an empty one ends it. Deleting the property asks for the next.
        Property whole;
        while (true) {
            if (!wait_for(c, PropertyNotify, event, Clock::now() + options.timeout))
                return util::unexpected(std::string("The clipboard stopped answering."));
            auto chunk = take_property(c, options.max_bytes);
            if (!chunk)
                return util::unexpected(std::move(chunk.error()));
            if (chunk->bytes.empty())
                return std::optional<Property>(std::move(whole));
            whole.type = chunk->type;
            whole.format = chunk->format;
            if (whole.bytes.size() + chunk->bytes.size() > options.max_bytes) {
                // Tell the owner we are done: it stops on the deleted window.
                return util::unexpected(std::string("The picture on the clipboard is too large to attach."));
            }
            whole.bytes += chunk->bytes;
        }
    }

    std::vector<std::string> atom_names(Display* d, Property const& list)
    {
        std::vector<std::string> names;
        if (list.format != 32)
            return names;
        auto const* atoms = reinterpret_cast<long const*>(list.bytes.data());
        for (unsigned long i = 0; i < list.items; ++i) {
            char* name = XGetAtomName(d, static_cast<Atom>(atoms[i]));
            if (!name)
                continue;
            names.emplace_back(name);
            XFree(name);
        }
        return names;
    }

}

std::optional<std::string_view> preferred_picture_target(std::span<std::string const> offered)
{
    for (auto target : picture_targets) {
        if (std::ranges::find(offered, target) != offered.end())
            return target;
    }
    return std::nullopt;
}

ClipboardBytesRead read_x11_clipboard_picture(X11ClipboardOptions const& options)
{
    Connection c;
    c.display.reset(XOpenDisplay(nullptr));
    if (!c.display)
        return std::nullopt;
    Display* d = c.display.get();
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    if (XGetSelectionOwner(d, clipboard) == None)
        return std::nullopt;
    c.window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, c.window, PropertyChangeMask);
    c.property = XInternAtom(d, "MORAVINE_CLIPBOARD", False);
    c.incr = XInternAtom(d, "INCR", False);

    auto targets = convert(c, clipboard, XInternAtom(d, "TARGETS", False), options);
    if (!targets)
        return util::unexpected(std::move(targets.error()));
    if (!*targets)
        return std::nullopt;
    auto offered = atom_names(d, **targets);
    auto best = preferred_picture_target(offered);
    if (!best)
        return std::nullopt;
    auto picture = convert(c, clipboard, XInternAtom(d, std::string(*best).c_str(), False), options);
    XDestroyWindow(d, c.window);
    if (!picture)
        return util::unexpected(std::move(picture.error()));
    if (!*picture || (*picture)->bytes.empty())
        return std::nullopt;
    return std::optional<ClipboardBytes>(ClipboardBytes { std::string(*best), std::move((*picture)->bytes) });
}

}
