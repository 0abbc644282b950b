// Files dragged over the window: an X11 client plays the drag source and
// sends the drag protocol's enter and leave messages to the window.

#include "ui/shell/shell.h"
#include "ui/shell/x11_connection.h"

// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace ui;
using namespace std::chrono_literals;

namespace {

Window find_window(Display* display, Window parent, char const* title)
{
    Window root, up;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = find_window(display, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

// A drag protocol message from `source`; with `more_types` the offered types
// are in a property of the source window rather than in the message.
enum class TypeList { in_message, on_source_window };

void send_drag_message(Display* display, Window target, char const* message, Window source, Atom type,
    TypeList list = TypeList::in_message)
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.display = display;
    e.xclient.window = target;
    e.xclient.message_type = XInternAtom(display, message, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(source);
    e.xclient.data.l[1] = (5L << 24) | (list == TypeList::on_source_window ? 1 : 0);
    e.xclient.data.l[2] = static_cast<long>(type);
    XSendEvent(display, target, False, NoEventMask, &e);
    XFlush(display);
}

// True once `done` holds; the window answers on its own time, which under
// load can be long.
template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit = 20s)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class HoverApp final : public shell::Application {
public:
    explicit HoverApp(std::atomic<int>& hovered, std::atomic<bool>& quit)
        : m_hovered(hovered)
        , m_quit(quit)
    {
    }
    void logic(Context& ctx) override
    {
        m_hovered = static_cast<int>(ctx.input().raw().hovered_files.size());
        if (m_quit)
            ctx.send_viewport_cmd(ViewportCommand::close());
    }
    void ui(Context&, Ui&) override { }

private:
    std::atomic<int>& m_hovered;
    std::atomic<bool>& m_quit;
};

}

TEST(FileDrag, FilesOverTheWindowShowAsHoveredFiles)
{
    struct Step {
        char const* name;
        char const* message;
        char const* type;
        TypeList list;
        int hovered;
    };
    // Each step changes what the window shows, so waiting for it proves the
    // window saw that message.
    std::vector<Step> const steps {
        { "files", "XdndEnter", "text/uri-list", TypeList::in_message, 1 },
        { "a drag of text is not a drag of files", "XdndEnter", "text/plain", TypeList::in_message, 0 },
        { "files again", "XdndEnter", "text/uri-list", TypeList::in_message, 1 },
        { "leave", "XdndLeave", "", TypeList::in_message, 0 },
        { "files again", "XdndEnter", "text/uri-list", TypeList::in_message, 1 },
        // More than three types: the list is a property of the source window.
        { "a list of text types on the source window", "XdndEnter", "", TypeList::on_source_window, 0 },
    };
    std::atomic<int> hovered { -1 };
    std::atomic<bool> quit { false };
    std::vector<std::string> missed;
    bool found = false;
    std::thread source;
    shell::WindowOptions options;
    options.title = "drag-target";
    options.inner_size = { 300, 200 };
    auto run = shell::run_native("drag", options, [&](shell::CreationContext& creation) {
        auto signal = creation.repaint;
        source = std::thread([&, signal] {
            Display* display = shell::open_x11_display();
            if (!display) {
                quit = true;
                signal->request_repaint();
                return;
            }
            Window target = 0;
            wait_until([&] { return (target = find_window(display, DefaultRootWindow(display), "drag-target")) != 0; });
            // The window is ready for messages once its first frame ran.
            found = target && wait_until([&] { return hovered == 0; });
            Window source_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
            Atom listed[4] = { XInternAtom(display, "text/plain", False), XInternAtom(display, "UTF8_STRING", False),
                XInternAtom(display, "STRING", False), XInternAtom(display, "TEXT", False) };
            XChangeProperty(display, source_window, XInternAtom(display, "XdndTypeList", False), XA_ATOM, 32,
                PropModeReplace, reinterpret_cast<unsigned char const*>(listed), 4);
            XSync(display, False);
            for (auto const& step : steps) {
                if (!found)
                    break;
                Window from = step.list == TypeList::on_source_window ? source_window : DefaultRootWindow(display);
                Atom type = *step.type ? XInternAtom(display, step.type, False) : 0;
                send_drag_message(display, target, step.message, from, type, step.list);
                if (!wait_until([&] { return hovered == step.hovered; }))
                    missed.push_back(step.name);
            }
            XCloseDisplay(display);
            quit = true;
            signal->request_repaint();
        });
        return std::make_unique<HoverApp>(hovered, quit);
    });
    if (source.joinable())
        source.join();
    ASSERT_TRUE(run) << run.error().message;
    ASSERT_TRUE(found) << "the window did not appear";
    EXPECT_TRUE(missed.empty()) << "not shown: " << ::testing::PrintToString(missed);
}
