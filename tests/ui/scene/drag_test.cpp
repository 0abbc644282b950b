// Files dragged over the window: an X11 client plays the drag source and
// sends the drag protocol's enter and leave messages to the window.

#include "ui/shell/shell.h"

// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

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

void send_drag_message(Display* display, Window target, char const* message, Atom type)
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.display = display;
    e.xclient.window = target;
    e.xclient.message_type = XInternAtom(display, message, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(DefaultRootWindow(display));
    e.xclient.data.l[1] = 5L << 24;
    e.xclient.data.l[2] = static_cast<long>(type);
    XSendEvent(display, target, False, NoEventMask, &e);
    XFlush(display);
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
    std::atomic<int> hovered { -1 };
    std::atomic<bool> quit { false };
    int during = -1, after = -1, text_only = -1;
    std::thread source;
    shell::WindowOptions options;
    options.title = "drag-target";
    options.inner_size = { 300, 200 };
    auto run = shell::run_native("drag", options, [&](shell::CreationContext& creation) {
        auto signal = creation.repaint;
        source = std::thread([&, signal] {
            Display* display = XOpenDisplay(nullptr);
            if (!display) {
                quit = true;
                signal->request_repaint();
                return;
            }
            Window target = 0;
            for (int i = 0; i < 50 && !target; ++i) {
                std::this_thread::sleep_for(20ms);
                target = find_window(display, DefaultRootWindow(display), "drag-target");
            }
            if (target) {
                std::this_thread::sleep_for(200ms);
                send_drag_message(display, target, "XdndEnter", XInternAtom(display, "text/uri-list", False));
                std::this_thread::sleep_for(300ms);
                during = hovered;
                send_drag_message(display, target, "XdndLeave", 0);
                std::this_thread::sleep_for(300ms);
                after = hovered;
                send_drag_message(display, target, "XdndEnter", XInternAtom(display, "text/plain", False));
                std::this_thread::sleep_for(300ms);
                text_only = hovered;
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
    EXPECT_EQ(during, 1);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(text_only, 0) << "a drag of text is not a drag of files";
}
