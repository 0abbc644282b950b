#include "log/log.h"
#include "placeholder_app.h"
#include "window_start.h"

#include <cstdio>

int main()
{
    logging::init_from_environment();
    logging::logger(logging::app).info("Moravine {} starting", MORAVINE_VERSION);

    // Desktop integration before the window: claim the single instance
    // (a second copy asks the first to show its window and returns 0 here)
    // and register the application id and the start-menu shortcut. Both
    // are wired in once the desktop module is part of the build.

    auto options = client::native_options();
    auto result = client::run_gui(std::move(options), [](ui::shell::CreationContext&) {
        // The application core replaces this placeholder view.
        return std::make_unique<client::PlaceholderApp>();
    });
    if (!result) {
        std::fprintf(stderr, "Error: %s\n", result.error().message.c_str());
        return 1;
    }
    return 0;
}
