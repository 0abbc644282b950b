// The program's entry: logging, the single-instance claim, the menu entry,
// then the window with the App until the window is really closed.

#include "client/app_creator.h"
#include "client/window_start.h"
#include "desktop/services.h"
#include "desktop/single_instance.h"
#include "log/log.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Background threads (network, picture decoder, listeners) are never
// joined: they end with the process. Leaving through the usual exit would
// destroy the process-wide objects they may still use, the loggers among
// them, so the process ends here once the output is flushed.
[[noreturn]] void end_process(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}

int main()
{
    logging::init_from_environment();
    logging::logger(logging::app).info("Moravine {} starting", MORAVINE_VERSION);

    // A second copy only asks the running one to show its window: no
    // window, no menu entry and no settings are touched here.
    auto claim = desktop::claim_instance();
    if (claim.role == desktop::InstanceRole::Secondary)
        return 0;

    auto services = desktop::system_services(desktop::secret_storage_from_environment());
    services.launcher->register_app();

    auto result = client::run_gui(client::native_options(), client::app_creator(std::move(services), std::move(claim.listener)));
    if (!result) {
        std::fprintf(stderr, "Error: %s\n", result.error().message.c_str());
        end_process(1);
    }
    end_process(0);
}
