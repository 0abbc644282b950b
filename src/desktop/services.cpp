#include "desktop/services.h"

#include "desktop/glib_types.h"
#include "desktop/libnotify_notifier.h"
#include "desktop/libsecret_backend.h"

namespace desktop {

DesktopServices system_services()
{
    register_glib_types();
    return {
        std::make_unique<XdgLauncherEntries>(),
        std::make_unique<XdgLinkOpener>(),
        std::make_shared<LibsecretBackend>(),
        std::make_shared<LibnotifyNotifier>(std::string(application_id)),
        &create_tray_icon,
    };
}

}
