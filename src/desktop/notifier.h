#pragma once

// Desktop notifications: a title, a plain-text body, and a call back when
// the user clicks the notification. The App decides what to say and when;
// this only shows it. The freedesktop implementation talks to the session's
// notification server; FakeNotifier records for tests.

#include <functional>
#include <string>
#include <string_view>

namespace desktop {

struct Notification {
    std::string title;
    // Plain text; it is escaped where the server would read markup.
    std::string body;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Never blocks the caller. A notification that cannot be shown is
    // logged at warning level and otherwise dropped; `on_activated` then
    // never runs. It runs at most once, on another thread.
    virtual void show(Notification, std::function<void()> on_activated) = 0;
};

// The body as a server that reads markup must receive it so that it shows
// the text as written: '&', '<', '>', '"' and '\'' become entities.
std::string escape_notification_markup(std::string_view text);

}
