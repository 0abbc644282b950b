// The window draws frames only when something happens: after start-up it
// sleeps, a delayed repaint from another thread wakes it once, and an
// immediate one does too.

#include "ui/core/widgets.h"
#include "ui/shell/shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

using namespace ui;
using namespace std::chrono_literals;

namespace {

double cpu_seconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

using Clock = std::chrono::steady_clock;

class CountingApp final : public shell::Application {
public:
    CountingApp(std::atomic<int>& frames, std::atomic<Clock::rep>& last_frame, std::atomic<bool>& quit)
        : m_frames(frames)
        , m_last_frame(last_frame)
        , m_quit(quit)
    {
    }
    void logic(Context& ctx) override
    {
        if (m_quit)
            ctx.send_viewport_cmd(ViewportCommand::close());
    }
    void ui(Context&, Ui& root) override
    {
        m_last_frame = Clock::now().time_since_epoch().count();
        ++m_frames;
        label(root, "Nothing moves here");
    }

private:
    std::atomic<int>& m_frames;
    std::atomic<Clock::rep>& m_last_frame;
    std::atomic<bool>& m_quit;
};

// True once `done` holds; a loaded machine may take long to draw a frame.
template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit = 30s)
{
    auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

}

TEST(IdleWindow, DrawsNoFramesWhileNothingHappens)
{
    std::atomic<int> frames { 0 };
    std::atomic<Clock::rep> last_frame { 0 };
    std::atomic<bool> quit { false };
    bool settled = false, delayed_drawn = false, woken = false;
    int idle_frames = -1;
    double idle_cpu = -1;
    Clock::duration delay_seen {};
    std::thread watcher;

    shell::WindowOptions options;
    options.inner_size = { 400, 300 };
    options.vsync = false;
    auto run = shell::run_native("idle", options, [&](shell::CreationContext& creation) {
        auto signal = creation.repaint;
        watcher = std::thread([&, signal] {
            auto since_last_frame = [&] { return Clock::now() - Clock::time_point(Clock::duration(last_frame.load())); };
            // Start-up frames (font baking, first layout, the window being
            // shown) settle first: half a second without one.
            settled = wait_until([&] { return frames > 0 && since_last_frame() > 500ms; });
            int before = frames;
            double cpu_before = cpu_seconds();
            std::this_thread::sleep_for(1500ms);
            idle_frames = frames - before;
            idle_cpu = cpu_seconds() - cpu_before;

            // A delayed repaint draws a frame, and never before its time; a
            // loaded machine can only make it later.
            before = frames;
            auto asked = Clock::now();
            signal->request_repaint_after(0.2);
            delayed_drawn = wait_until([&] { return frames != before; });
            delay_seen = Clock::time_point(Clock::duration(last_frame.load())) - asked;

            before = frames;
            signal->request_repaint();
            woken = wait_until([&] { return frames != before; });

            quit = true;
            signal->request_repaint();
        });
        return std::make_unique<CountingApp>(frames, last_frame, quit);
    });
    if (watcher.joinable())
        watcher.join();
    ASSERT_TRUE(run) << run.error().message;
    ASSERT_TRUE(settled) << "the window never stopped drawing after start-up";
    std::printf("idle: %d frames and %.1f ms of CPU time in 1.5 s\n", idle_frames, idle_cpu * 1000);
    EXPECT_EQ(idle_frames, 0);
    EXPECT_TRUE(delayed_drawn);
    EXPECT_GE(delay_seen, 200ms);
    EXPECT_TRUE(woken);
}
