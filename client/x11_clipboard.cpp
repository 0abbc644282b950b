#include "client/x11_clipboard.h"
#include "ui/shell/x11_connection.h"

#include "ui/shell/x11_error_trap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fmt/format.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>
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

    // Every failure of a read that was under way says what the user tried.
    constexpr std::string_view unreadable = "The picture on the clipboard could not be read: ";

    std::string failure(std::string_view why)
    {
        return std::string(unreadable).append(why);
    }

    constexpr char const* too_large = "The picture on the clipboard is too large to attach.";

    // The whole text for a reason found while reading.
    std::string said(std::string const& why)
    {
        return why == too_large ? why : failure(why);
    }

    std::string refused_request(std::optional<ui::shell::X11Error> const& error)
    {
        return fmt::format("the X server refused a request ({}).", error ? ui::shell::describe(*error) : "no detail");
    }

    struct Connection {
        std::unique_ptr<Display, DisplayCloser> display;
        // Declared after the display: it goes first, while the display is open.
        std::optional<ui::shell::X11ErrorTrap> trap;
        Window window { 0 };
        // The owner's window: once it is gone, no answer will come.
        Window owner { 0 };
        Atom property { 0 };
        Atom incr { 0 };
        // The error that ended the last wait.
        std::optional<ui::shell::X11Error> error;
    };

    enum class Wait { arrived, timed_out, owner_gone, x_error };

    // The next event of `type` for our window. Stops early when the owner's
    // window is destroyed or a request of ours failed.
    Wait wait_for(Connection& c, int type, XEvent& event, Clock::time_point deadline)
    {
        Display* d = c.display.get();
        while (true) {
            while (XPending(d) > 0) {
                if ((c.error = c.trap->take()))
                    return Wait::x_error;
                XNextEvent(d, &event);
                if (event.type == DestroyNotify && event.xdestroywindow.window == c.owner)
                    return Wait::owner_gone;
                if (event.type != type)
                    continue;
                if (type == SelectionNotify && event.xselection.requestor == c.window)
                    return Wait::arrived;
                if (type == PropertyNotify && event.xproperty.window == c.window && event.xproperty.atom == c.property
                    && event.xproperty.state == PropertyNewValue)
                    return Wait::arrived;
            }
            if ((c.error = c.trap->take()))
                return Wait::x_error;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return Wait::timed_out;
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
            return util::unexpected(refused_request(c.trap->take()));
        if (after > 0)
            return util::unexpected(std::string(too_large));
        Property p { type, format, {}, items };
        // Format 32 items come as longs, whatever their width on the wire.
        std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
        if (data)
            p.bytes.assign(reinterpret_cast<char const*>(data), items * unit);
        return p;
    }

    // How a conversion ended: the property, or why there is none.
    struct Conversion {
        enum class Outcome { converted, refused, no_answer, owner_gone, failed };
        Outcome outcome { Outcome::converted };
        Property property;
        // With `failed`: the reason, ready to follow "could not be read: ".
        std::string why;
    };
    using Outcome = Conversion::Outcome;

    Conversion ended(Wait wait, Connection& c)
    {
        if (wait == Wait::owner_gone)
            return { Outcome::owner_gone, {}, {} };
        if (wait == Wait::x_error)
            return { Outcome::failed, {}, refused_request(c.error) };
        return { Outcome::no_answer, {}, {} };
    }

    // Asks the owner to convert the selection to `target`, taking the answer
    // whole or in INCR chunks.
    Conversion convert(Connection& c, Atom selection, Atom target, X11ClipboardOptions const& options)
    {
        Display* d = c.display.get();
        XConvertSelection(d, selection, target, c.property, c.window, CurrentTime);
        XFlush(d);
        XEvent event;
        if (auto wait = wait_for(c, SelectionNotify, event, Clock::now() + options.timeout); wait != Wait::arrived)
            return ended(wait, c);
        if (event.xselection.property == None)
            return { Outcome::refused, {}, {} };
        auto first = take_property(c, options.max_bytes);
        if (!first)
            return { Outcome::failed, {}, std::move(first.error()) };
        if (first->type != c.incr)
            return { Outcome::converted, std::move(*first), {} };

        // Taken in chunks: each new value of the property is the next one,
        // an empty one ends it. Deleting the property asks for the next.
        Property whole;
        while (true) {
            if (auto wait = wait_for(c, PropertyNotify, event, Clock::now() + options.timeout); wait != Wait::arrived) {
                auto stopped = ended(wait, c);
                if (stopped.outcome == Outcome::no_answer)
                    stopped = { Outcome::failed, {}, "the program that copied it stopped sending it." };
                return stopped;
            }
            auto chunk = take_property(c, options.max_bytes);
            if (!chunk)
                return { Outcome::failed, {}, std::move(chunk.error()) };
            if (chunk->bytes.empty())
                return { Outcome::converted, std::move(whole), {} };
            whole.type = chunk->type;
            whole.format = chunk->format;
            // The owner is left to notice on its own that we stopped taking
            // chunks; it may write once more to our window, which is gone.
            if (whole.bytes.size() + chunk->bytes.size() > options.max_bytes)
                return { Outcome::failed, {}, too_large };
            whole.bytes += chunk->bytes;
        }
    }

    std::vector<std::string> atom_names(Display* d, ui::shell::X11ErrorTrap& trap, Property const& list)
    {
        std::vector<std::string> names;
        if (list.format != 32)
            return names;
        auto const* atoms = reinterpret_cast<long const*>(list.bytes.data());
        for (unsigned long i = 0; i < list.items; ++i) {
            // An atom the server does not know is left out; its error is
            // taken so that it does not end a later wait.
            char* name = XGetAtomName(d, static_cast<Atom>(atoms[i]));
            if (!name) {
                trap.take();
                continue;
            }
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
    c.display.reset(ui::shell::open_x11_display());
    if (!c.display)
        return std::nullopt;
    Display* d = c.display.get();
    c.trap.emplace(d);
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    c.owner = XGetSelectionOwner(d, clipboard);
    if (c.owner == None)
        return std::nullopt;
    // Told when the owner's window goes, so that a program that ends
    // half-way through is not waited for.
    XSelectInput(d, c.owner, StructureNotifyMask);
    if (c.trap->sync_and_take())
        return std::nullopt;
    c.window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, c.window, PropertyChangeMask);
    c.property = XInternAtom(d, "MORAVINE_CLIPBOARD", False);
    c.incr = XInternAtom(d, "INCR", False);

    // Without a readable list of targets nothing says a picture is there.
    auto targets = convert(c, clipboard, XInternAtom(d, "TARGETS", False), options);
    if (targets.outcome == Outcome::failed)
        return util::unexpected(said(targets.why));
    if (targets.outcome != Outcome::converted)
        return std::nullopt;
    auto offered = atom_names(d, *c.trap, targets.property);
    auto best = preferred_picture_target(offered);
    if (!best)
        return std::nullopt;

    // The owner offered a picture: from here on, not getting it is said.
    Atom wanted = XInternAtom(d, std::string(*best).c_str(), False);
    auto picture = convert(c, clipboard, wanted, options);
    switch (picture.outcome) {
    case Outcome::converted:
        break;
    case Outcome::refused:
        return util::unexpected(failure("the program that copied it would not hand it over."));
    case Outcome::no_answer:
        return util::unexpected(failure("the program that copied it did not answer."));
    case Outcome::owner_gone:
        return util::unexpected(failure("the program that copied it closed before handing it over."));
    case Outcome::failed:
        return util::unexpected(said(picture.why));
    }
    auto& property = picture.property;
    if (property.bytes.empty())
        return std::nullopt;
    if (property.format != 8 || property.type != wanted) {
        char* name = property.type == None ? nullptr : XGetAtomName(d, property.type);
        std::string type = name ? name : "unknown";
        if (name)
            XFree(name);
        c.trap->take();
        return util::unexpected(failure(fmt::format("it came as {} rather than {}.", type, *best)));
    }
    return std::optional<ClipboardBytes>(ClipboardBytes { std::string(*best), std::move(property.bytes) });
}

}
