#pragma once

// The window shell: an SDL2 window with an OpenGL 3 context, ImGui's OpenGL
// renderer, and an event-driven loop that draws a frame only when something
// happened (input, a repaint request from any thread, a due delayed repaint)
// and otherwise sleeps in SDL_WaitEvent, so an idle window costs no CPU.

#include "ui/core/context.h"
#include "ui/core/ui.h"
#include "ui/shell/window_options.h"
#include "util/expected.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui::shell {

// What a frame's readback offers to an application after the frame was
// rendered and before it is shown.
class RenderedFrame {
public:
    virtual ~RenderedFrame() = default;
    // The rendered pixels, top row first, at the framebuffer's resolution.
    virtual ImageData read_pixels() = 0;
};

// The application the shell drives: logic and then the UI every frame, on
// the main thread.
class Application {
public:
    virtual ~Application() = default;
    virtual void logic(Context&) { }
    virtual void ui(Context& ctx, Ui& root) = 0;
    // After rendering, before the frame is shown (screenshots).
    virtual void post_rendering(Context&, RenderedFrame&) { }
    virtual void on_exit() { }
};

// Handed to the application creator once the window and the renderer exist.
struct CreationContext {
    Context& ctx;
    std::shared_ptr<RepaintSignal> repaint;
    GpuAdapterInfo gpu;
};

using AppCreator = std::function<std::unique_ptr<Application>(CreationContext&)>;

struct ShellError {
    std::string message;
};

// Opens the window and runs the loop until the window is really closed.
// The application name fills the title and the application id when the
// options leave them empty.
util::Expected<void, ShellError> run_native(std::string_view app_name, WindowOptions options, AppCreator const& creator);

}
