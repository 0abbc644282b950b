#pragma once

// Notifications through the session's org.freedesktop.Notifications server,
// by libnotify. One process-wide thread runs the library's main context: it
// sends the notifications (the calls block) and hears their clicks, the
// "default" action.

#include "desktop/notifier.h"

#include <string>

namespace desktop {

class LibnotifyNotifier final : public Notifier {
public:
    // `desktop_entry` names the program's menu entry (without ".desktop"),
    // which servers use for the icon and for grouping.
    explicit LibnotifyNotifier(std::string desktop_entry);

    void show(Notification notification, std::function<void()> on_activated) override;

private:
    std::string m_desktop_entry;
};

}
