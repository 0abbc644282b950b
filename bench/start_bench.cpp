// Start to first painted frame of the real program: the program is started
// with folders of its own and no session bus, and the time runs until its
// window on the X display shows the first painted pixels (the window is
// black until then). Run under Xvfb; needs the single-instance port free.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <fcntl.h>

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

pid_t start_program(fs::path const& home)
{
    fs::create_directories(home);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto name = entry.substr(0, entry.find('='));
        if (name != "XDG_CONFIG_HOME" && name != "XDG_DATA_HOME" && name != "DBUS_SESSION_BUS_ADDRESS")
            env.push_back(entry);
    }
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "no-bus").string());
    std::vector<char*> envp;
    for (auto& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = MORAVINE_CLIENT_PROGRAM;
    char* argv[] = { program.data(), nullptr };
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::optional<pid_t> pid_of(Display* display, Window window)
{
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
            &type, &format, &items, &after, &data)
            == Success
        && data && items == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

std::optional<Window> window_of(Display* display, pid_t pid)
{
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (pid_of(display, children[i]) == pid)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// A pixel near the corner that the backdrop paints and the empty window
// leaves black.
bool painted(Display* display, Window window)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 4, 4, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool lit = (XGetPixel(image, 0, 0) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return lit;
}

void start_to_first_painted_frame(benchmark::State& state)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    fs::path root = fs::temp_directory_path() / ("moravine-start-bench-" + std::to_string(::getpid()));
    int run = 0;
    for (auto _ : state) {
        fs::path home = root / std::to_string(run++);
        auto begin = Clock::now();
        pid_t pid = start_program(home);
        if (pid <= 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        bool seen = false;
        auto give_up = begin + std::chrono::seconds(20);
        while (Clock::now() < give_up) {
            if (auto window = window_of(display, pid); window && painted(display, *window)) {
                seen = true;
                break;
            }
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        auto elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (!seen) {
            state.SkipWithError("no painted window (is another copy holding the single-instance port?)");
            break;
        }
        state.SetIterationTime(elapsed);
    }
    XCloseDisplay(display);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}

// A warm disk cache: the first start of a series is left out by the
// repetitions' spread, not by the code.
BENCHMARK(start_to_first_painted_frame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
