#include "support/x11_selection_owner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

namespace test_support {

namespace {

    // One INCR transfer under way: the next chunk goes out when the
    // requestor deletes the property.
    struct Transfer {
        Window requestor;
        Atom property;
        Atom type;
        std::string const* bytes;
        std::size_t sent { 0 };
        bool finished { false };
    };

    class Owner final : public X11SelectionOwner {
    public:
        Owner(std::vector<SelectionOffer> offers, std::size_t chunk)
            : m_offers(std::move(offers))
            , m_chunk(chunk)
        {
        }
        ~Owner() override
        {
            m_stop = true;
            if (m_thread.joinable())
                m_thread.join();
        }
        int answered() const override { return m_answered; }

        bool run()
        {
            std::promise<bool> owned;
            auto ready = owned.get_future();
            m_thread = std::thread([this, &owned] { loop(owned); });
            return ready.get();
        }

    private:
        void loop(std::promise<bool>& owned)
        {
            Display* d = XOpenDisplay(nullptr);
            if (!d) {
                owned.set_value(false);
                return;
            }
            Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
            Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
            Atom targets = XInternAtom(d, "TARGETS", False);
            Atom incr = XInternAtom(d, "INCR", False);
            XSetSelectionOwner(d, clipboard, w, CurrentTime);
            XSync(d, False);
            owned.set_value(XGetSelectionOwner(d, clipboard) == w);

            std::map<Atom, std::string const*> offered;
            for (auto const& offer : m_offers)
                offered[XInternAtom(d, offer.target.c_str(), False)] = &offer.bytes;
            std::vector<Transfer> transfers;

            while (!m_stop) {
                while (XPending(d) > 0) {
                    XEvent event;
                    XNextEvent(d, &event);
                    if (event.type == SelectionRequest)
                        answer(d, event.xselectionrequest, targets, incr, offered, transfers);
                    else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete)
                        next_chunk(d, event.xproperty, transfers);
                }
                pollfd fd { ConnectionNumber(d), POLLIN, 0 };
                poll(&fd, 1, 10);
            }
            XDestroyWindow(d, w);
            XCloseDisplay(d);
        }

        void answer(Display* d, XSelectionRequestEvent const& request, Atom targets, Atom incr,
            std::map<Atom, std::string const*> const& offered, std::vector<Transfer>& transfers)
        {
            XSelectionEvent reply {};
            reply.type = SelectionNotify;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.time = request.time;
            reply.property = request.property;
            if (request.target == targets) {
                std::vector<long> atoms { static_cast<long>(targets) };
                for (auto const& [atom, bytes] : offered)
                    atoms.push_back(static_cast<long>(atom));
                XChangeProperty(d, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char const*>(atoms.data()), static_cast<int>(atoms.size()));
            } else if (auto it = offered.find(request.target); it != offered.end()) {
                auto const& bytes = *it->second;
                if (bytes.size() <= m_chunk) {
                    XChangeProperty(d, request.requestor, request.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()));
                } else {
                    XSelectInput(d, request.requestor, PropertyChangeMask);
                    long size = static_cast<long>(bytes.size());
                    XChangeProperty(d, request.requestor, request.property, incr, 32, PropModeReplace,
                        reinterpret_cast<unsigned char const*>(&size), 1);
                    transfers.push_back({ request.requestor, request.property, request.target, &bytes });
                }
            } else {
                reply.property = None;
            }
            XEvent event {};
            event.xselection = reply;
            XSendEvent(d, request.requestor, False, NoEventMask, &event);
            XFlush(d);
            ++m_answered;
        }

        void next_chunk(Display* d, XPropertyEvent const& deleted, std::vector<Transfer>& transfers)
        {
            for (auto& t : transfers) {
                if (t.finished || t.requestor != deleted.window || t.property != deleted.atom)
                    continue;
                std::size_t n = std::min(m_chunk, t.bytes->size() - t.sent);
                XChangeProperty(d, t.requestor, t.property, t.type, 8, PropModeReplace,
                    reinterpret_cast<unsigned char const*>(t.bytes->data() + t.sent), static_cast<int>(n));
                t.sent += n;
                // The empty chunk after the last one ends the transfer.
                t.finished = n == 0;
                XFlush(d);
            }
            std::erase_if(transfers, [](Transfer const& t) { return t.finished; });
        }

        std::vector<SelectionOffer> m_offers;
        std::size_t m_chunk;
        std::atomic<bool> m_stop { false };
        std::atomic<int> m_answered { 0 };
        std::thread m_thread;
    };

}

std::unique_ptr<X11SelectionOwner> X11SelectionOwner::start(std::vector<SelectionOffer> offers, std::size_t chunk)
{
    auto owner = std::make_unique<Owner>(std::move(offers), chunk);
    if (!owner->run())
        return nullptr;
    return owner;
}

}
