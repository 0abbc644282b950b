/*
 * Owns the X11 CLIPBOARD selection from a thread with its own display connection and serves the
 * offered data, sending large data in chunks by the INCR protocol. start() returns once the thread
 * has reported whether it got the selection; loop() then handles events until the destructor sets
 * m_stop. answer() replies to a request, and next_chunk() continues a transfer when the requestor
 * deletes the property; both work on the transfer list that loop() holds. The counters and the
 * stop flag are atomic because other threads use them.
 */
#include "support/x11_selection_owner.h"
#include "ui/shell/x11_connection.h"

#include "ui/shell/x11_error_trap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <atomic>
#include <future>
#include <map>
#include <optional>
#include <thread>

namespace test_support {

namespace {

    // One INCR transfer under way: the next chunk goes out when the
    // requestor deletes the property.
    struct Transfer {
        Window requestor;
        Atom property;
        Atom type;
        // Points into m_offers, which must stay unchanged while the thread runs.
        std::string const* bytes;
        std::size_t sent { 0 };
        bool finished { false };
    };

    struct Atoms {
        Atom clipboard;
        Atom targets;
        Atom incr;
    };

    class Owner final : public X11SelectionOwner {
    public:
        Owner(std::vector<SelectionOffer> offers, SelectionOwnerOptions options)
            : m_offers(std::move(offers))
            , m_options(options)
        {
        }
        ~Owner() override
        {
            // The thread reads m_offers, so it has to be joined before the members are destroyed.
            // A thread that ended early is still joinable and takes the same way.
            m_stop = true;
            if (m_thread.joinable())
                m_thread.join();
        }
        int answered() const override { return m_answered; }
        int errors() const override { return m_errors; }

        // Waits for loop() to report. The result is false when the display does not open or the
        // server names another window as the owner.
        bool run()
        {
            std::promise<bool> owned;
            auto ready = owned.get_future();
            m_thread = std::thread([this, &owned] { loop(owned); });
            return ready.get();
        }

    private:
        // On `die` loop() closes the connection at once, with no reply sent.
        enum class Next { go_on, die };

        void loop(std::promise<bool>& owned)
        {
            Display* d = ui::shell::open_x11_display();
            if (!d) {
                owned.set_value(false);
                return;
            }
            // A requestor may be gone before its answer arrives: the error
            // that brings stays with this connection.
            std::optional<ui::shell::X11ErrorTrap> trap(std::in_place, d);
            // This window is never mapped; it exists only to own the selection.
            m_window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
            Atoms atoms { XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "TARGETS", False),
                XInternAtom(d, "INCR", False) };
            XSetSelectionOwner(d, atoms.clipboard, m_window, CurrentTime);
            XSync(d, False);
            // XSetSelectionOwner() does not report whether it worked, so the server is asked who
            // the owner is.
            owned.set_value(XGetSelectionOwner(d, atoms.clipboard) == m_window);

            // When two offers name the same target, the later one wins.
            std::map<Atom, std::string const*> offered;
            for (auto const& offer : m_offers)
                offered[XInternAtom(d, offer.target.c_str(), False)] = &offer.bytes;
            std::vector<Transfer> transfers;

            while (!m_stop) {
                // Xlib may already hold events in its own queue, which poll() on the socket cannot
                // see, so the queue is emptied before waiting.
                while (XPending(d) > 0) {
                    XEvent event;
                    XNextEvent(d, &event);
                    // The requestor written to while handling this event.
                    Window touched = 0;
                    if (event.type == SelectionRequest) {
                        touched = event.xselectionrequest.requestor;
                        if (answer(d, event.xselectionrequest, atoms, offered, transfers) == Next::die) {
                            // What the server sees of a program that crashed.
                            trap.reset();
                            XCloseDisplay(d);
                            return;
                        }
                    } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
                        touched = event.xproperty.window;
                        next_chunk(d, event.xproperty, transfers);
                    }
                    // Checked after each event, so that an error can be put down to the one
                    // requestor in `touched`. All its transfers are dropped.
                    if (trap->sync_and_take()) {
                        // The requestor's window is gone: it gave up.
                        ++m_errors;
                        std::erase_if(transfers, [&](Transfer const& t) { return t.requestor == touched; });
                    }
                }
                // The 10 ms limit lets the loop notice m_stop even when no event arrives.
                pollfd fd { ConnectionNumber(d), POLLIN, 0 };
                poll(&fd, 1, 10);
            }
            // m_window is 0 when next_chunk() has already destroyed it.
            if (m_window)
                XDestroyWindow(d, m_window);
            // The trap was made for this display, so it goes before the display is closed.
            trap.reset();
            XCloseDisplay(d);
        }

        Next answer(Display* d, XSelectionRequestEvent const& request, Atoms const& atoms,
            std::map<Atom, std::string const*> const& offered, std::vector<Transfer>& transfers)
        {
            // Counted before the answer goes out: the requestor may look at
            // the count as soon as it has its answer.
            ++m_answered;
            auto conduct = m_options.conduct;
            // TARGETS is still answered, so the requestor learns what is on offer and meets the
            // dead owner only when it asks for data.
            if (conduct == OwnerConduct::dies_when_asked && request.target != atoms.targets)
                return Next::die;
            XSelectionEvent reply {};
            reply.type = SelectionNotify;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.time = request.time;
            reply.property = request.property;
            auto it = offered.find(request.target);
            if (request.target == atoms.targets) {
                // Xlib takes format 32 data as an array of long, even where long has 64 bits.
                std::vector<long> list { static_cast<long>(atoms.targets) };
                if (conduct == OwnerConduct::lists_unknown_atoms) {
                    // Far beyond any atom a fresh server has made.
                    list.push_back(0x1fff'fff0);
                    list.push_back(0x1fff'fff1);
                }
                for (auto const& [atom, bytes] : offered)
                    list.push_back(static_cast<long>(atom));
                XChangeProperty(d, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char const*>(list.data()), static_cast<int>(list.size()));
            } else if (it != offered.end() && conduct == OwnerConduct::answers_wrong_type) {
                long numbers[2] = { 1, 2 };
                XChangeProperty(d, request.requestor, request.property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char const*>(numbers), 2);
            } else if (it != offered.end()) {
                auto const& bytes = *it->second;
                // With a chunk of 1000, 1000 bytes go out in one property, while 1001 bytes start
                // an INCR transfer.
                if (bytes.size() <= m_options.chunk) {
                    XChangeProperty(d, request.requestor, request.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()));
                } else {
                    // Property events on another client's window arrive only once they are
                    // selected. This has to happen before the reply goes out, or the first
                    // deletion could be missed.
                    XSelectInput(d, request.requestor, PropertyChangeMask);
                    long size = static_cast<long>(bytes.size());
                    // This property carries only the total size; data follows after the requestor
                    // has deleted it.
                    XChangeProperty(d, request.requestor, request.property, atoms.incr, 32, PropModeReplace,
                        reinterpret_cast<unsigned char const*>(&size), 1);
                    transfers.push_back({ request.requestor, request.property, request.target, &bytes });
                }
            } else {
                // A property of None tells the requestor that the target is refused.
                reply.property = None;
            }
            XEvent event {};
            event.xselection = reply;
            // With an empty event mask the server delivers the event to the client that created
            // the window.
            XSendEvent(d, request.requestor, False, NoEventMask, &event);
            XFlush(d);
            return Next::go_on;
        }

        void next_chunk(Display* d, XPropertyEvent const& deleted, std::vector<Transfer>& transfers)
        {
            for (auto& t : transfers) {
                if (t.finished || t.requestor != deleted.window || t.property != deleted.atom)
                    continue;
                // `sent` above 0 means that at least one chunk is out, so the requestor is left
                // with part of the data.
                if (m_options.conduct == OwnerConduct::destroys_window_mid_transfer && t.sent > 0) {
                    XDestroyWindow(d, m_window);
                    m_window = 0;
                    // Clearing the list invalidates the iterators of the enclosing loop, so the
                    // function has to return from here.
                    transfers.clear();
                    XFlush(d);
                    return;
                }
                // With a chunk of 1000, 2500 bytes go out as 1000, 1000, 500 and 0, one step for
                // each deletion.
                std::size_t n = std::min(m_options.chunk, t.bytes->size() - t.sent);
                XChangeProperty(d, t.requestor, t.property, t.type, 8, PropModeReplace,
                    reinterpret_cast<unsigned char const*>(t.bytes->data() + t.sent), static_cast<int>(n));
                t.sent += n;
                // The empty chunk after the last one ends the transfer.
                t.finished = n == 0;
                XFlush(d);
            }
            // Finished entries are removed only after the loop, since erasing inside it would
            // invalidate its iterators.
            std::erase_if(transfers, [](Transfer const& t) { return t.finished; });
        }

        std::vector<SelectionOffer> m_offers;
        SelectionOwnerOptions m_options;
        Window m_window { 0 };
        std::atomic<bool> m_stop { false };
        std::atomic<int> m_answered { 0 };
        std::atomic<int> m_errors { 0 };
        std::thread m_thread;
    };

}

std::unique_ptr<X11SelectionOwner> X11SelectionOwner::start(std::vector<SelectionOffer> offers,
    SelectionOwnerOptions options)
{
    auto owner = std::make_unique<Owner>(std::move(offers), options);
    // On failure `owner` is destroyed on return, and its destructor joins the thread.
    if (!owner->run())
        return nullptr;
    return owner;
}

}
