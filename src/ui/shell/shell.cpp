/*
 * Runs an application in one native window: it starts SDL, an OpenGL 3.2 core context and the
 * ImGui renderer, lets the creator build the application, then loops until closed. A round sleeps
 * if no frame is wanted, folds the queued events into one RawInput, runs the application between
 * begin_frame and end_frame, draws if the picture changed, and carries out the frame's platform
 * requests. Two flags steer it: want_frame asks for a frame, input_pending lets that frame skip
 * the minimum interval. Teardown relies on the order in which the locals are declared.
 */
#include "ui/shell/shell.h"

#include "log/log.h"
#include "ui/core/paint/frame_digest.h"
#include "ui/shell/gl_backend.h"
#include "ui/shell/repaint_signal.h"
#include "ui/shell/sdl_input.h"
#include "ui/shell/x11_drag.h"

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ui::shell {

namespace {

// Frames asked for by the UI itself (animations) come at most this often;
// input is answered at once.
constexpr double min_frame_interval = 1.0 / 60;

// Counts from the first call, on a clock that never jumps back. The loop and the repaint signal
// both use it, so their deadlines can be compared directly.
double now_seconds()
{
    static auto const start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

util::unexpected<ShellError> fail(std::string what)
{
    // SDL_GetError holds the latest error only, so it is read here before further SDL calls can
    // replace it.
    std::string message = fmt::format("{}: {}", what, SDL_GetError());
    logging::logger(logging::ui).error("{}", message);
    return util::unexpected(ShellError { std::move(message) });
}

std::string device_type_of(std::string_view renderer)
{
    // These are names of software rasterisers as they appear inside the renderer string; the match
    // is case-sensitive, so "llvmpipe (LLVM ...)" gives "Cpu".
    for (auto software : { "llvmpipe", "softpipe", "swrast", "SwiftShader" }) {
        if (renderer.find(software) != std::string_view::npos)
            return "Cpu";
    }
    return "Other";
}

// Creates each system cursor on first use and keeps it until destruction. It must be destroyed
// before SDL_Quit, which holds in run_native because it is declared after the Window.
class SdlCursors {
public:
    ~SdlCursors()
    {
        for (auto* c : m_cursors) {
            if (c)
                SDL_FreeCursor(c);
        }
    }
    void set(Cursor cursor)
    {
        if (cursor == m_current)
            return;
        // The shape is recorded before creation is tried. If SDL cannot create it, the old cursor
        // stays on screen and the next attempt comes only after a change to another shape.
        m_current = cursor;
        auto index = static_cast<size_t>(cursor);
        if (!m_cursors[index])
            m_cursors[index] = SDL_CreateSystemCursor(system_cursor(cursor));
        if (m_cursors[index])
            SDL_SetCursor(m_cursors[index]);
    }

private:
    static SDL_SystemCursor system_cursor(Cursor c)
    {
        switch (c) {
        case Cursor::PointingHand:
            return SDL_SYSTEM_CURSOR_HAND;
        case Cursor::Text:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case Cursor::Grab:
        case Cursor::Grabbing:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case Cursor::ResizeHorizontal:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case Cursor::ResizeVertical:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case Cursor::NotAllowed:
            return SDL_SYSTEM_CURSOR_NO;
        case Cursor::Wait:
            return SDL_SYSTEM_CURSOR_WAIT;
        case Cursor::Default:
            break;
        }
        return SDL_SYSTEM_CURSOR_ARROW;
    }

    // One slot for each of the nine Cursor values, indexed by the enumerator's number; a new
    // enumerator needs a larger array.
    std::array<SDL_Cursor*, 9> m_cursors {};
    Cursor m_current { Cursor::Default };
};

// A frame that paints what the screen already shows is not rasterised;
// reading its pixels rasterises it first.
class GlRenderedFrame final : public RenderedFrame {
public:
    GlRenderedFrame(int w, int h, std::function<void()> ensure_rendered)
        : m_w(w)
        , m_h(h)
        , m_ensure_rendered(std::move(ensure_rendered))
    {
    }
    ImageData read_pixels() override
    {
        // The pixels are read from the back buffer, so the frame must be drawn there first. The
        // callback does nothing if that has already happened.
        m_ensure_rendered();
        return read_back_buffer(m_w, m_h);
    }

private:
    int m_w;
    int m_h;
    std::function<void()> m_ensure_rendered;
};

// Window events after which the screen no longer holds the last frame.
bool loses_contents(SDL_Event const& e, uint32_t window_id)
{
    if (e.type != SDL_WINDOWEVENT || e.window.windowID != window_id)
        return false;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        return true;
    default:
        return false;
    }
}

// Owns SDL, the window and the GL context for the duration of the loop.
struct Window {
    SDL_Window* window { nullptr };
    SDL_GLContext gl { nullptr };
    bool sdl { false };

    // Releases in reverse order of creation, and only what was reached, so run_native can return
    // early from a failed step without cleaning up by hand.
    ~Window()
    {
        if (gl)
            SDL_GL_DeleteContext(gl);
        if (window)
            SDL_DestroyWindow(window);
        if (sdl)
            SDL_Quit();
    }
};

// A value the user has already set in the environment wins over the default.
void set_env_default(char const* name, std::string const& value)
{
    if (!std::getenv(name))
        setenv(name, value.c_str(), 0);
}

}

util::Expected<void, ShellError> run_native(std::string_view app_name, WindowOptions options, AppCreator const& creator)
{
    if (options.title.empty())
        options.title = app_name;
    if (options.app_id.empty())
        options.app_id = app_name;

    // The application id becomes the window class on X11 and the app id on
    // Wayland, which desktop entries and the shortcut match on.
    set_env_default("SDL_VIDEO_X11_WMCLASS", options.app_id);
    set_env_default("SDL_VIDEO_WAYLAND_WMCLASS", options.app_id);
    // The hints are set before SDL_Init so that they are in place when the video driver starts and
    // the window is created.
    SDL_SetHint(SDL_HINT_APP_NAME, std::string(app_name).c_str());
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // Long compositions then arrive as SDL_TEXTEDITING_EXT instead of being split, which
    // translate_event handles and frees.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The click that gives the window the focus also reaches the UI as a click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

    // Declared before the context, renderer and application, and therefore destroyed after them,
    // while they may still need GL.
    Window w;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail("no display to open the window on");
    w.sdl = true;
    // SDL falls back to its invisible drivers when there is no display; a
    // window nobody can see is only wanted when asked for by name.
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    char const* requested = std::getenv("SDL_VIDEODRIVER");
    // With SDL_VIDEODRIVER=dummy the dummy driver is accepted; the same driver reached without
    // that setting is an error.
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        std::string message = "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY leads to one)";
        logging::logger(logging::ui).error("{}", message);
        return util::unexpected(ShellError { std::move(message) });
    }

    // The attributes shape the window's pixel format and the context, so they must be set before
    // SDL_CreateWindow. No depth or stencil buffer is requested.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    auto width = static_cast<int>(std::lround(options.inner_size.x));
    auto height = static_cast<int>(std::lround(options.inner_size.y));
    w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window)
        return fail("the window could not be created");
    SDL_SetWindowMinimumSize(w.window, static_cast<int>(std::lround(options.min_inner_size.x)), static_cast<int>(std::lround(options.min_inner_size.y)));
    if (!options.icon.is_empty()) {
        // The surface borrows the pixels of options.icon, with rows of width * 4 bytes. SDL keeps
        // its own copy for the window, so the surface can be freed right after.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(options.icon.rgba.data(), options.icon.width, options.icon.height, 32,
            options.icon.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (icon) {
            SDL_SetWindowIcon(w.window, icon);
            SDL_FreeSurface(icon);
        }
    }
    w.gl = SDL_GL_CreateContext(w.window);
    if (!w.gl)
        return fail("no OpenGL 3.2 renderer is available");
    SDL_GL_MakeCurrent(w.window, w.gl);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    // Text input is switched on only while a text field has the focus.
    SDL_StopTextInput();

    GpuAdapterInfo gpu;
    auto gl_string = [](GLenum name) {
        // glGetString may return null, from which a std::string must not be built.
        auto const* s = reinterpret_cast<char const*>(glGetString(name));
        return std::string(s ? s : "unknown");
    };
    gpu.name = gl_string(GL_RENDERER);
    gpu.backend = "OpenGL " + gl_string(GL_VERSION);
    gpu.device_type = device_type_of(gpu.name);
    if (options.on_gpu_adapter)
        options.on_gpu_adapter(gpu);

    auto backend = std::make_unique<GlBackend>();
    // The context takes ownership of the backend; this plain pointer stays for set_ready and
    // texture_generation and is valid only while the context keeps the backend.
    GlBackend* gl_backend = backend.get();
    Context ctx(std::move(backend));
    ctx.make_current();
    // The renderer must shut down while the context and GL still exist.
    struct Renderer {
        Context& ctx;
        bool running { false };
        ~Renderer()
        {
            if (running) {
                ctx.make_current();
                ImGui_ImplOpenGL3_Shutdown();
            }
        }
    } renderer { ctx };
    // GLSL 1.50 is the shading language version that belongs to OpenGL 3.2.
    if (!ImGui_ImplOpenGL3_Init("#version 150"))
        return fail("the OpenGL renderer could not start");
    // Set only after a successful start, so that the destructor does not shut down a renderer that
    // never ran.
    renderer.running = true;
    ctx.prepare_fonts();
    if (!ImGui_ImplOpenGL3_CreateDeviceObjects())
        return fail("the OpenGL renderer could not create its objects");
    gl_backend->set_ready(true);

    uint32_t wake_event = SDL_RegisterEvents(1);
    if (wake_event == static_cast<uint32_t>(-1))
        return fail("no SDL event type is left for repaint requests");
    auto signal = std::make_shared<SdlRepaintSignal>(wake_event, &now_seconds);
    ctx.set_repaint_signal(signal);

    CreationContext creation { ctx, signal, gpu };
    // The application is created last, when context, renderer and repaint signal already work, so
    // its constructor may use them.
    std::unique_ptr<Application> app = creator(creation);
    if (!app)
        return util::unexpected(ShellError { "the application could not be created" });

    uint32_t window_id = SDL_GetWindowID(w.window);
    FileDragWatcher drag;
    drag.attach(w.window);
    WindowState window;
    SdlCursors cursors;
    std::vector<Event> events;
    std::vector<DroppedFile> dropped;
    // Both flags start as true, so the first frame is drawn at once instead of waiting for an
    // event.
    bool want_frame = true;
    bool input_pending = true;
    double ui_deadline = std::numeric_limits<double>::infinity();
    double last_frame = -1e9;
    bool text_input = false;
    bool running = true;
    PresentGate screen;

    auto handle = [&](SDL_Event const& e) {
        if (loses_contents(e, window_id)) {
            // Forgetting the last presented digest forces the next frame to be drawn even if it is
            // identical.
            screen.invalidate();
            want_frame = true;
        }
        // Wake events do not count as input, so the frame interval still applies to them. The
        // deadline_added code needs no action: ending the sleep is enough for the next round to
        // compute a new one.
        if (e.type == wake_event) {
            if (e.user.code == SdlRepaintSignal::repaint_now)
                want_frame = true;
            return;
        }
        if (drag.handle(e)) {
            want_frame = true;
            input_pending = true;
            return;
        }
        if (translate_event(e, window_id, events, dropped, window)) {
            want_frame = true;
            input_pending = true;
        }
        if (e.type == SDL_DROPFILE || e.type == SDL_DROPCOMPLETE)
            drag.dropped();
    };

    while (running) {
        // Sleep until an event or the earliest deadline; never spin.
        double now = now_seconds();
        if (signal->take_due(now) || ui_deadline <= now) {
            want_frame = true;
            ui_deadline = std::numeric_limits<double>::infinity();
        }
        // A frame the UI asked for itself waits for the frame interval;
        // input or a wake-up during the wait ends it early.
        if (want_frame && !input_pending && now - last_frame < min_frame_interval) {
            // With the last frame at 10.000 s and now at 10.005 s, the deadline becomes about
            // 10.0167 s, and the loop sleeps for the rest instead of drawing.
            ui_deadline = std::min(ui_deadline, last_frame + min_frame_interval);
            want_frame = false;
        }
        if (!want_frame) {
            double deadline = std::min(ui_deadline, signal->next_deadline());
            SDL_Event e;
            int got;
            if (std::isinf(deadline)) {
                got = SDL_WaitEvent(&e);
            } else {
                double wait = std::max(0.0, deadline - now_seconds());
                // Rounded up to whole milliseconds: 11.7 ms becomes 12. Rounding down would end
                // the sleep before the deadline and cause extra rounds with nothing due.
                got = SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(wait * 1000)));
            }
            if (got)
                handle(e);
        }
        // Empties the queue before drawing, so that a burst of events such as mouse motion is
        // answered by one frame.
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle(e);
        now = now_seconds();
        // Deadlines may have passed during the sleep, so they are checked again with the fresh
        // time.
        if (signal->take_due(now) || ui_deadline <= now) {
            want_frame = true;
            ui_deadline = std::numeric_limits<double>::infinity();
        }
        if (!want_frame)
            continue;
        want_frame = false;
        input_pending = false;
        last_frame = now;

        int win_w = 0, win_h = 0, fb_w = 0, fb_h = 0;
        SDL_GetWindowSize(w.window, &win_w, &win_h);
        SDL_GL_GetDrawableSize(w.window, &fb_w, &fb_h);
        RawInput input;
        input.screen_rect = Rect::from_min_size({ 0, 0 }, { static_cast<float>(win_w), static_cast<float>(win_h) });
        // A drawable of 2560 pixels over a window of 1280 units gives 2.0; a window of zero width
        // falls back to 1 to avoid dividing by zero.
        input.pixels_per_point = win_w > 0 ? static_cast<float>(fb_w) / static_cast<float>(win_w) : 1.0f;
        input.time = now;
        input.events = std::move(events);
        // A moved-from vector has unspecified contents, so it is cleared before it collects events
        // for the next frame.
        events.clear();
        input.modifiers = modifiers_from_sdl(SDL_GetModState());
        input.dropped_files = std::move(dropped);
        dropped.clear();
        // The names of dragged files are known only once they are dropped:
        // one unnamed entry says that files are over the window.
        if (drag.files_over_window())
            input.hovered_files.push_back({});
        input.focused = window.focused;
        input.minimized = window.minimized;
        input.visible = window.visible;
        input.close_requested = window.close_requested;
        // A close request is reported to a single frame; once cancelled, it does not come back
        // until the user asks again.
        window.close_requested = false;

        ctx.begin_frame(std::move(input));
        app->logic(ctx);
        {
            // The block ends the root Ui's life before end_frame gathers the output.
            Ui root = Ui::root(ctx);
            app->ui(ctx, root);
        }
        FrameOutput out = ctx.end_frame();

        // A frame that paints what is on screen already is neither uploaded,
        // rasterised nor swapped.
        FrameDigest digest = digest_frame(out, { fb_w, fb_h, gl_backend->texture_generation() });
        bool rendered = false;
        // Draws at most once a frame, whether the gate asks for it or the application reads the
        // pixels in post_rendering. It refers to this round's locals and must not outlive them.
        auto render = [&] {
            if (rendered)
                return;
            rendered = true;
            glViewport(0, 0, fb_w, fb_h);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            ImDrawData data;
            data.Valid = true;
            data.CmdLists = out.draw_lists.data();
            data.CmdListsCount = static_cast<int>(out.draw_lists.size());
            for (auto* list : out.draw_lists) {
                data.TotalVtxCount += list->VtxBuffer.Size;
                data.TotalIdxCount += list->IdxBuffer.Size;
            }
            data.DisplayPos = { out.screen_rect.min.x, out.screen_rect.min.y };
            data.DisplaySize = { out.screen_rect.width(), out.screen_rect.height() };
            data.FramebufferScale = { out.pixels_per_point, out.pixels_per_point };
            ImGui_ImplOpenGL3_RenderDrawData(&data);
        };
        if (screen.changes_screen(digest))
            render();
        GlRenderedFrame frame_pixels(fb_w, fb_h, render);
        app->post_rendering(ctx, frame_pixels);
        // A frame drawn only for read_pixels is swapped too. The digest is recorded after the
        // swap, so later frames are compared with what was really shown.
        if (rendered) {
            SDL_GL_SwapWindow(w.window);
            screen.presented(digest);
        }

        // What the frame asked of the platform.
        cursors.set(out.platform.cursor);
        if (out.platform.copied_text)
            SDL_SetClipboardText(out.platform.copied_text->c_str());
        if (out.platform.text_input_rect) {
            // Text input is switched only when the state changes, while the rectangle is passed on
            // each frame so that the input method's window follows the caret.
            if (!text_input) {
                SDL_StartTextInput();
                text_input = true;
            }
            Rect r = *out.platform.text_input_rect;
            // Truncation could leave a thin caret with no size: a width of 0.5 becomes 0 and is
            // raised to 1.
            SDL_Rect rect { static_cast<int>(r.min.x), static_cast<int>(r.min.y), std::max(1, static_cast<int>(r.width())), std::max(1, static_cast<int>(r.height())) };
            SDL_SetTextInputRect(&rect);
        } else if (text_input) {
            SDL_StopTextInput();
            text_input = false;
        }
        bool close_requested = ctx.input().close_requested();
        bool cancel_close = false;
        for (auto const& command : out.viewport_commands) {
            switch (command.kind) {
            case ViewportCommand::Kind::Close:
                running = false;
                break;
            case ViewportCommand::Kind::CancelClose:
                cancel_close = true;
                break;
            case ViewportCommand::Kind::Visible:
                if (command.flag)
                    SDL_ShowWindow(w.window);
                else
                    SDL_HideWindow(w.window);
                // Updated at once, so the next frame's input is right even before SDL's own shown
                // or hidden event arrives.
                window.visible = command.flag;
                break;
            case ViewportCommand::Kind::Minimized:
                if (command.flag)
                    SDL_MinimizeWindow(w.window);
                else
                    SDL_RestoreWindow(w.window);
                break;
            case ViewportCommand::Kind::Focus:
                // A hidden or minimised window is first shown and restored, since raising alone
                // would not bring it into view.
                SDL_ShowWindow(w.window);
                SDL_RestoreWindow(w.window);
                SDL_RaiseWindow(w.window);
                break;
            case ViewportCommand::Kind::RequestUserAttention:
                SDL_FlashWindow(w.window, command.attention == Attention::Critical ? SDL_FLASH_UNTIL_FOCUSED : SDL_FLASH_BRIEFLY);
                break;
            case ViewportCommand::Kind::Title:
                SDL_SetWindowTitle(w.window, command.title.c_str());
                break;
            }
        }
        // Decided after the whole command list, so CancelClose works wherever it stands. It
        // answers only the user's request; an explicit Close command ends the loop regardless.
        if (close_requested && !cancel_close)
            running = false;
        // Zero asks for another frame, still held to the minimum interval; 0.5 sets a deadline
        // half a second from now unless an earlier one stands; infinity asks for nothing.
        if (out.repaint_after <= 0)
            want_frame = true;
        else if (!std::isinf(out.repaint_after))
            ui_deadline = std::min(ui_deadline, now_seconds() + out.repaint_after);
    }
    // The application is told and then destroyed while the context, the renderer and the window
    // still exist.
    app->on_exit();
    app.reset();
    return {};
}

}
