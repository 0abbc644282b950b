#pragma once

// The desktop facilities the App talks to, bundled so that the program hands
// it the freedesktop implementations and the App's tests hand it fakes
// (FakeLauncherEntries, FakeLinkOpener, MemorySecretBackend, FakeNotifier,
// and a tray factory of their own). The single
// instance guard, the browser sign-in listener and Config need no such seam:
// they are plain loopback sockets and files, and take ports and paths.

#include "desktop/launcher_entries.h"
#include "desktop/link_opener.h"
#include "desktop/notifier.h"
#include "desktop/secret_backend.h"
#include "desktop/secret_storage.h"
#include "desktop/tray_icon.h"

#include <functional>

#include <memory>

namespace desktop {

struct DesktopServices {
    std::unique_ptr<LauncherEntries> launcher;
    std::unique_ptr<LinkOpener> links;
    std::shared_ptr<SecretBackend> secrets;
    std::shared_ptr<Notifier> notifications;
    // Builds the tray icon; an error means the program runs without one.
    std::function<util::Expected<std::unique_ptr<TrayIcon>, std::string>(TrayOptions)> tray;
};

// The implementations for this system: desktop entry files under the XDG
// folders, xdg-open, the Secret Service (or memory, when asked), the
// notification server and a StatusNotifierItem.
DesktopServices system_services(SecretStorage secrets = SecretStorage::keyring);

}
