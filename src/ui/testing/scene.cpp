/*
 * Opens a real window through the shell, draws a scene for a set number of frames and captures the
 * last one as pixels plus named rectangles. SceneApp counts frames in ui(), reads the pixels in
 * post_rendering() once the count is reached, and asks for one more frame in which logic() closes
 * the window. run_scene() owns the result that SceneApp fills by reference, and writes the
 * optional files after the loop has ended.
 */
#include "ui/testing/scene.h"

#include "ui/core/image/image_decode.h"
#include "ui/shell/shell.h"

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace ui::testkit {

std::optional<Rect> RectDump::find(std::string const& name) const
{
    auto it = m_rects.find(name);
    if (it == m_rects.end())
        return std::nullopt;
    return it->second;
}

// One line for each rectangle, as in "send 10.00 20.00 110.50 44.00". parse() splits at blanks, so
// a name must not contain any.
std::string RectDump::text() const
{
    std::string out;
    for (auto const& [name, r] : m_rects)
        out += fmt::format("{} {:.2f} {:.2f} {:.2f} {:.2f}\n", name, r.min.x, r.min.y, r.max.x, r.max.y);
    return out;
}

RectDump RectDump::parse(std::string_view text)
{
    RectDump dump;
    std::istringstream in { std::string(text) };
    std::string name;
    Rect r;
    // Stops at the first incomplete or non-numeric entry and keeps those read before it.
    while (in >> name >> r.min.x >> r.min.y >> r.max.x >> r.max.y)
        dump.add(name, r);
    return dump;
}

namespace {

// Holds references only: options, draw function and result must outlive the shell's loop, as they
// do in run_scene().
class SceneApp final : public shell::Application {
public:
    SceneApp(SceneOptions const& options, SceneDraw const& draw, SceneResult& result)
        : m_options(options)
        , m_draw(draw)
        , m_result(result)
    {
    }

    void ui(Context& ctx, Ui& root) override
    {
        // Starts afresh so that the dump describes this frame alone.
        m_rects = {};
        m_draw(ctx, root, m_rects);
        ++m_frame;
        // The shell sleeps when nothing happens, so the frames still due must be requested. With 3
        // frames, the first and second ask for another and the third is captured.
        if (m_frame < m_options.frames)
            ctx.request_repaint();
    }

    void post_rendering(Context& ctx, shell::RenderedFrame& frame) override
    {
        if (m_frame < m_options.frames)
            return;
        m_result.image = frame.read_pixels();
        m_result.rects = m_rects;
        m_result.pixels_per_point = ctx.pixels_per_point();
        m_result.frames = m_frame;
        // The frame's output has been handed over already: the next frame
        // closes the window.
        m_done = true;
        ctx.repaint_signal()->request_repaint();
    }

    void logic(Context& ctx) override
    {
        if (m_done)
            ctx.send_viewport_cmd(ViewportCommand::close());
    }

private:
    SceneOptions const& m_options;
    SceneDraw const& m_draw;
    SceneResult& m_result;
    RectDump m_rects;
    int m_frame { 0 };
    bool m_done { false };
};

}

util::Expected<SceneResult, std::string> run_scene(SceneOptions const& options, SceneDraw const& draw)
{
    SceneResult result;
    shell::WindowOptions window;
    window.title = "scene";
    window.inner_size = options.size;
    window.min_inner_size = { 100, 100 };
    window.vsync = false;
    auto run = shell::run_native("scene", window, [&](shell::CreationContext&) { return std::make_unique<SceneApp>(options, draw, result); });
    if (!run)
        return util::unexpected(run.error().message);
    // The loop can end without an error before the last frame, for instance when the window is
    // closed early.
    if (result.image.is_empty())
        return util::unexpected(std::string("the scene ended before a frame was captured"));
    if (!options.png_path.empty() && !write_png(options.png_path, result.image))
        return util::unexpected(fmt::format("could not write {}", options.png_path));
    if (!options.rects_path.empty()) {
        std::ofstream out(options.rects_path);
        out << result.rects.text();
        // A failed open also leaves the stream in a failed state, so one check covers both steps.
        if (!out)
            return util::unexpected(fmt::format("could not write {}", options.rects_path));
    }
    return result;
}

}
