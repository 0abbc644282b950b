/*
 * Builds the window options, with the embedded icon decoded into them, and runs the shell's GUI
 * loop with the caller's application factory.
 */
#include "window_start.h"

#include "log/log.h"
#include "ui/core/image/image_decode.h"
#include "ui/core/texture_cache.h"

namespace embedded {
std::span<unsigned char const> window_icon(std::size_t index);
}

namespace client {

ui::ImageData decode_icon(std::span<unsigned char const> bytes)
{
    auto image = ui::decode_image(bytes);
    if (!image) {
        // A damaged icon only costs the icon.
        logging::logger(logging::win).warn("window icon: {}", image.error());
        return {};
    }
    // Dereferencing gives an lvalue, so without the move the picture would be copied.
    return std::move(*image);
}

ui::shell::WindowOptions native_options()
{
    ui::shell::WindowOptions options;
    options.title = "Moravine";
    options.app_id = "Moravine";
    options.inner_size = { 1180, 780 };
    options.min_inner_size = { 560, 460 };
    options.icon = decode_icon(embedded::window_icon(0));
    // Captures nothing, so it stays valid after this function returns.
    options.on_gpu_adapter = [](ui::shell::GpuAdapterInfo const& gpu) {
        logging::logger("moravine_core").info("GPU: {} ({}, {})", gpu.name, gpu.backend, gpu.device_type);
    };
    return options;
}

util::Expected<void, ui::shell::ShellError> run_gui(ui::shell::WindowOptions options, AppFactory factory)
{
    // The factory is captured by reference and lives only as long as this call, so the creator
    // must not run after run_native returns.
    return ui::shell::run_native("Moravine", std::move(options), [&](ui::shell::CreationContext& creation) {
        return factory(creation);
    });
}

}
