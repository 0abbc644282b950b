// The program itself under Xvfb: it opens one window of the right size with
// the App drawing in it, a second start only asks the running copy to show
// its window and exits 0, and closing the window ends the program with 0.
// Each copy gets folders of its own and no session bus, so nothing of the
// user's desktop is touched.

#include "desktop/socket.h"
#include "ui/core/image/image_decode.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <fcntl.h>

// Last: Xlib defines macros (None, Status, Bool) that the headers above use
// as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool wait_until(std::function<bool()> const& condition, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

std::string read_file(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

class Program {
public:
    // Starts the program with its own folders under `home` and its standard
    // error in `home`/stderr.log.
    Program(fs::path const& home, std::map<std::string, std::optional<std::string>> overrides = {})
        : m_log(home / "stderr.log")
    {
        fs::create_directories(home);
        overrides["XDG_CONFIG_HOME"] = (home / "config").string();
        overrides["XDG_DATA_HOME"] = (home / "data").string();
        overrides["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (home / "no-bus").string();
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            if (!overrides.contains(entry.substr(0, entry.find('='))))
                env.push_back(entry);
        }
        for (auto const& [name, value] : overrides) {
            if (value)
                env.push_back(name + "=" + *value);
        }
        std::vector<char*> envp;
        for (auto& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string program = MORAVINE_CLIENT_PROGRAM;
        char* argv[] = { program.data(), nullptr };
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t pid() const { return m_pid; }
    // The exit code, once the program ended within the time-out.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout)
    {
        wait_until([&] {
            int status = 0;
            if (!m_status && ::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = status;
            return m_status.has_value();
        },
            timeout);
        if (!m_status || !WIFEXITED(*m_status))
            return std::nullopt;
        return WEXITSTATUS(*m_status);
    }
    std::string log() const { return read_file(m_log); }

private:
    fs::path m_log;
    pid_t m_pid { -1 };
    std::optional<int> m_status;
};

class Screen {
public:
    Screen()
        : m_display(XOpenDisplay(nullptr))
    {
        // Windows come and go while they are looked at (the program makes
        // short-lived ones while it starts); a request about one that is
        // gone must fail quietly instead of ending the test program.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Screen()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* display() const { return m_display; }

    // The top-level windows of class "Moravine", with the process that owns
    // each.
    std::vector<std::pair<Window, pid_t>> program_windows()
    {
        std::vector<std::pair<Window, pid_t>> found;
        Window root_return, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root_return, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XClassHint hint {};
            if (!XGetClassHint(m_display, children[i], &hint))
                continue;
            bool ours = hint.res_class && std::string(hint.res_class) == "Moravine";
            if (hint.res_name)
                XFree(hint.res_name);
            if (hint.res_class)
                XFree(hint.res_class);
            if (ours)
                found.emplace_back(children[i], pid_of(children[i]));
        }
        if (children)
            XFree(children);
        return found;
    }

    std::optional<Window> window_of(pid_t pid)
    {
        for (auto [window, owner] : program_windows()) {
            if (owner == pid)
                return window;
        }
        return std::nullopt;
    }

    bool viewable(Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }

    ui::ImageData capture(Window window)
    {
        XWindowAttributes attributes {};
        ui::ImageData image;
        if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.width <= 0 || attributes.height <= 0)
            return image;
        XImage* x = XGetImage(m_display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (!x)
            return image;
        image.width = attributes.width;
        image.height = attributes.height;
        image.rgba.resize(std::size_t(image.width) * image.height * 4);
        for (int y = 0; y < image.height; ++y) {
            for (int x_pos = 0; x_pos < image.width; ++x_pos) {
                unsigned long pixel = XGetPixel(x, x_pos, y);
                auto* out = &image.rgba[(std::size_t(y) * image.width + x_pos) * 4];
                out[0] = static_cast<uint8_t>((pixel & x->red_mask) >> 16);
                out[1] = static_cast<uint8_t>((pixel & x->green_mask) >> 8);
                out[2] = static_cast<uint8_t>(pixel & x->blue_mask);
                out[3] = 255;
            }
        }
        XDestroyImage(x);
        return image;
    }

    // What a window manager sends when the user closes the window.
    void ask_to_close(Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

private:
    pid_t pid_of(Window window)
    {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), 0, 1, False,
                XA_CARDINAL, &type, &format, &items, &after, &data)
                == Success
            && data && items == 1)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display* m_display;
};

std::array<uint8_t, 3> pixel_at(ui::ImageData const& image, int x, int y)
{
    auto const* p = &image.rgba[(std::size_t(y) * image.width + x) * 4];
    return { p[0], p[1], p[2] };
}

class ProgramWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_screen.display())
            GTEST_SKIP() << "no X display";
        // A copy already running elsewhere would make ours the second one.
        if (!desktop::listen_loopback(47821))
            GTEST_SKIP() << "the single-instance port is taken";
        m_root = fs::temp_directory_path() / ("moravine-window-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // Waits until the program's window is shown and the App's drawing in it
    // has settled (the first frames bake the fonts): the picture has the
    // start view's background and stays the same for a moment.
    std::optional<Window> shown_window(Program& program)
    {
        std::optional<Window> window;
        ui::ImageData last;
        wait_until([&] {
            window = m_screen.window_of(program.pid());
            if (!window || !m_screen.viewable(*window))
                return false;
            auto image = m_screen.capture(*window);
            bool settled = !image.is_empty() && pixel_at(image, 4, 4) == background && image.rgba == last.rgba;
            last = std::move(image);
            if (!settled)
                std::this_thread::sleep_for(200ms);
            return settled;
        },
            20s);
        return window;
    }

    static constexpr std::array<uint8_t, 3> background { 16, 18, 32 };
    Screen m_screen;
    fs::path m_root;
};

TEST_F(ProgramWindow, OneWindowAndASecondStartOnlyAsksItToShow)
{
    Program first(m_root / "first");
    auto window = shown_window(first);
    ASSERT_TRUE(window) << first.log();

    XWindowAttributes attributes {};
    XGetWindowAttributes(m_screen.display(), *window, &attributes);
    EXPECT_EQ(attributes.width, 1180);
    EXPECT_EQ(attributes.height, 780);
    XSizeHints hints {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(m_screen.display(), *window, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, 560);
    EXPECT_EQ(hints.min_height, 460);

    // The picture of the start view, kept in the build folder.
    auto image = m_screen.capture(*window);
    fs::path shots = fs::path(MORAVINE_BINARY_DIR) / "client-screenshots";
    fs::create_directories(shots);
    EXPECT_TRUE(ui::write_png((shots / "start-window.png").string(), image));
    // The wordmark is drawn in the middle, on the background.
    int coloured = 0;
    for (int x = image.width / 2 - 80; x < image.width / 2 + 80; ++x) {
        for (int y = 0; y < image.height; ++y)
            coloured += pixel_at(image, x, y) != background;
    }
    EXPECT_GT(coloured, 500);

    EXPECT_TRUE(fs::exists(m_root / "first" / "data" / "applications" / "Moravine.App.desktop"));

    // Hidden (as in the tray), so that the show request can be seen.
    XUnmapWindow(m_screen.display(), *window);
    XFlush(m_screen.display());
    EXPECT_TRUE(wait_until([&] { return !m_screen.viewable(*window); }, 5s));

    Program second(m_root / "second");
    EXPECT_EQ(second.wait_for_exit(10s), 0) << second.log();
    // The second copy wrote no menu entry and opened no window.
    EXPECT_FALSE(fs::exists(m_root / "second" / "data" / "applications"));
    EXPECT_EQ(m_screen.program_windows().size(), 1u);
    EXPECT_TRUE(wait_until([&] { return m_screen.viewable(*window); }, 5s));

    m_screen.ask_to_close(*window);
    EXPECT_EQ(first.wait_for_exit(10s), 0) << first.log();
    auto log = first.log();
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    EXPECT_NE(log.find("GPU: "), std::string::npos) << log;
    EXPECT_NE(log.find("menu entry created: "), std::string::npos) << log;
}

TEST_F(ProgramWindow, TheWarnFilterHidesTheStartLines)
{
    Program program(m_root / "quiet", { { "MORAVINE_LOG", "warn" } });
    auto window = shown_window(program);
    ASSERT_TRUE(window) << program.log();
    m_screen.ask_to_close(*window);
    EXPECT_EQ(program.wait_for_exit(10s), 0);
    auto log = program.log();
    EXPECT_EQ(log.find("GPU: "), std::string::npos) << log;
    EXPECT_EQ(log.find("menu entry created: "), std::string::npos) << log;
}

}
