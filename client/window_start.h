#pragma once

// Window start-up: the window options and the GUI loop with the
// application creator.

#include "ui/shell/shell.h"

#include <functional>
#include <memory>

namespace client {

// 1180 x 780 points, at least 560 x 460, titled "Moravine", with the
// embedded window icon (or none when it cannot be decoded).
ui::shell::WindowOptions native_options();

// Decodes an icon picture to RGBA; the empty picture when that fails.
ui::ImageData decode_icon(std::span<unsigned char const> bytes);

// Makes the application object once the window and renderer exist.
using AppFactory = std::function<std::unique_ptr<ui::shell::Application>(ui::shell::CreationContext&)>;

// Runs the GUI with the application name "Moravine" until the window is
// really closed.
util::Expected<void, ui::shell::ShellError> run_gui(ui::shell::WindowOptions options, AppFactory factory);

}
