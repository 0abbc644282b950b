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

class CountingApp final : public shell::Application {
public:
    CountingApp(std::atomic<int>& frames, std::atomic<bool>& quit)
        : m_frames(frames)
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
        ++m_frames;
        label(root, "Nothing moves here");
    }

private:
    std::atomic<int>& m_frames;
    std::atomic<bool>& m_quit;
};

}

TEST(IdleWindow, DrawsNoFramesWhileNothingHappens)
{
    std::atomic<int> frames { 0 };
    std::atomic<bool> quit { false };
    int idle_frames = -1, delayed_frames = -1, woken_frames = -1;
    double idle_cpu = -1;
    std::thread watcher;

    shell::WindowOptions options;
    options.inner_size = { 400, 300 };
    options.vsync = false;
    auto run = shell::run_native("idle", options, [&](shell::CreationContext& creation) {
        auto signal = creation.repaint;
        watcher = std::thread([&, signal] {
            // Start-up frames (font baking, first layout) settle first.
            std::this_thread::sleep_for(700ms);
            int before = frames;
            double cpu_before = cpu_seconds();
            std::this_thread::sleep_for(1500ms);
            idle_frames = frames - before;
            idle_cpu = cpu_seconds() - cpu_before;

            before = frames;
            signal->request_repaint_after(0.2);
            std::this_thread::sleep_for(100ms);
            bool early = frames != before;
            std::this_thread::sleep_for(400ms);
            delayed_frames = early ? -2 : frames - before;

            before = frames;
            signal->request_repaint();
            std::this_thread::sleep_for(300ms);
            woken_frames = frames - before;

            quit = true;
            signal->request_repaint();
        });
        return std::make_unique<CountingApp>(frames, quit);
    });
    if (watcher.joinable())
        watcher.join();
    ASSERT_TRUE(run) << run.error().message;
    std::printf("idle: %d frames and %.1f ms of CPU time in 1.5 s\n", idle_frames, idle_cpu * 1000);
    EXPECT_EQ(idle_frames, 0);
    EXPECT_GE(delayed_frames, 1);
    EXPECT_GE(woken_frames, 1);
}
