#pragma once

// Renders real frames in a window (under Xvfb in tests) and captures the
// last one: the pixels as a PNG and a dump of named rectangles that the
// scene recorded, for layout assertions against the picture.

#include "ui/core/context.h"
#include "ui/core/render_backend.h"
#include "ui/core/ui.h"
#include "util/expected.h"

#include <functional>
#include <map>
#include <string>

namespace ui::testkit {

class RectDump {
public:
    void add(std::string const& name, Rect rect) { m_rects[name] = rect; }
    std::optional<Rect> find(std::string const& name) const;
    std::map<std::string, Rect> const& rects() const { return m_rects; }
    // One line per rectangle: "name x0 y0 x1 y1", sorted by name.
    std::string text() const;
    static RectDump parse(std::string_view text);

private:
    std::map<std::string, Rect> m_rects;
};

struct SceneOptions {
    Vec2 size { 800, 600 };
    // Frames drawn before the capture; the first frames bake the fonts.
    int frames { 6 };
    // Written when not empty.
    std::string png_path;
    std::string rects_path;
};

struct SceneResult {
    ImageData image;
    RectDump rects;
    float pixels_per_point { 1 };
    int frames { 0 };
};

using SceneDraw = std::function<void(Context&, Ui&, RectDump&)>;

util::Expected<SceneResult, std::string> run_scene(SceneOptions const& options, SceneDraw const& draw);

}
