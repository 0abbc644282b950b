#pragma once

// What the window shell needs to open the window.

#include "ui/core/geometry.h"
#include "ui/core/render_backend.h"

#include <functional>
#include <string>

namespace ui::shell {

// What the renderer reports about the graphics device it opened: the
// device's name, the graphics interface and the kind of device.
struct GpuAdapterInfo {
    std::string name;
    std::string backend;
    std::string device_type;
};

struct WindowOptions {
    // Both default to the application name given to the shell.
    std::string title;
    std::string app_id;
    // Logical points.
    Vec2 inner_size { 1180, 780 };
    Vec2 min_inner_size { 560, 460 };
    // The window icon; an empty picture leaves the system's default.
    ImageData icon;
    bool vsync { true };
    // Called once the renderer has opened its device, before the
    // application is created.
    std::function<void(GpuAdapterInfo const&)> on_gpu_adapter;
};

}
