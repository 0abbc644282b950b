#include "desktop/services.h"

#include "desktop/libsecret_backend.h"

namespace desktop {

DesktopServices system_services()
{
    return {
        std::make_unique<XdgLauncherEntries>(),
        std::make_unique<XdgLinkOpener>(),
        std::make_shared<LibsecretBackend>(),
    };
}

}
