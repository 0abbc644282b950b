#include "ui/shell/x11_error_trap.h"

#include <X11/Xlib.h>

#include <fmt/format.h>

#include <cassert>
#include <map>
#include <mutex>

namespace ui::shell {

namespace {

    struct Registry {
        std::mutex mutex;
        // The trapped connections and the first error each has not taken yet.
        std::map<Display*, std::optional<X11Error>> trapped;
        XErrorHandler previous { nullptr };
        bool installed { false };
    };

    Registry& registry()
    {
        static Registry r;
        return r;
    }

    int on_error(Display* display, XErrorEvent* event)
    {
        XErrorHandler previous = nullptr;
        {
            auto& r = registry();
            std::lock_guard lock(r.mutex);
            if (auto it = r.trapped.find(display); it != r.trapped.end()) {
                // Only the code is kept here: a handler may not talk to the
                // server, and the text is looked up when the error is taken.
                if (!it->second)
                    it->second = X11Error { event->error_code, event->request_code, event->serial, {} };
                return 0;
            }
            previous = r.previous;
        }
        return previous ? previous(display, event) : 0;
    }

    std::optional<X11Error> taken(Display* display)
    {
        std::optional<X11Error> error;
        {
            auto& r = registry();
            std::lock_guard lock(r.mutex);
            auto it = r.trapped.find(display);
            if (it == r.trapped.end())
                return std::nullopt;
            error.swap(it->second);
        }
        if (error) {
            char text[256] = {};
            XGetErrorText(display, error->code, text, sizeof text);
            error->text = text;
        }
        return error;
    }

}

X11ErrorTrap::X11ErrorTrap(_XDisplay* display)
    : m_display(display)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.installed) {
        // Installed once and left in place: whoever set a handler after us
        // (SDL does) hands us the errors it does not want, and a handler
        // taken out later could cut that chain.
        r.previous = XSetErrorHandler(on_error);
        r.installed = true;
    }
    [[maybe_unused]] bool inserted = r.trapped.emplace(display, std::nullopt).second;
    assert(inserted && "one trap per connection");
}

X11ErrorTrap::~X11ErrorTrap()
{
    // Answers to the requests made while trapped are still on their way.
    XSync(m_display, False);
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.trapped.erase(m_display);
}

std::optional<X11Error> X11ErrorTrap::take()
{
    return taken(m_display);
}

std::optional<X11Error> X11ErrorTrap::sync_and_take()
{
    XSync(m_display, False);
    return taken(m_display);
}

std::string describe(X11Error const& error)
{
    std::string text = error.text.empty() ? fmt::format("X error {}", error.code) : error.text;
    return fmt::format("{} from request {}", text, error.request);
}

}
