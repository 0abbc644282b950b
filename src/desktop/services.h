#pragma once

// The desktop facilities the App talks to, bundled so that the program hands
// it the freedesktop implementations and the App's tests hand it fakes
// (FakeLauncherEntries, FakeLinkOpener, MemorySecretBackend). The single
// instance guard, the browser sign-in listener and Config need no such seam:
// they are plain loopback sockets and files, and take ports and paths.

#include "desktop/launcher_entries.h"
#include "desktop/link_opener.h"
#include "desktop/secret_backend.h"

#include <memory>

namespace desktop {

struct DesktopServices {
    std::unique_ptr<LauncherEntries> launcher;
    std::unique_ptr<LinkOpener> links;
    std::shared_ptr<SecretBackend> secrets;
};

// The implementations for this system: desktop entry files under the XDG
// folders, xdg-open, and the Secret Service.
DesktopServices system_services();

}
