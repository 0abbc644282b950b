/*
 * Builds the bundle of real desktop implementations; the secret backend is the one part chosen at
 * run time.
 */
#include "desktop/services.h"

#include "desktop/glib_types.h"
#include "desktop/libnotify_notifier.h"
#include "desktop/libsecret_backend.h"
#include "desktop/memory_secret_backend.h"

namespace desktop {

DesktopServices system_services(SecretStorage secrets)
{
    register_glib_types();
    std::shared_ptr<SecretBackend> backend;
    if (secrets == SecretStorage::memory)
        backend = std::make_shared<MemorySecretBackend>();
    else
        backend = std::make_shared<LibsecretBackend>();
    // The values follow the member order of DesktopServices: launcher, links, secrets,
    // notifications, tray. The last is a function, so no icon exists yet.
    return {
        std::make_unique<XdgLauncherEntries>(),
        std::make_unique<XdgLinkOpener>(),
        std::move(backend),
        std::make_shared<LibnotifyNotifier>(std::string(application_id)),
        &create_tray_icon,
    };
}

}
