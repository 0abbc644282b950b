#pragma once

// A notifier that keeps what it was asked to show, for the App's and the
// adapters' tests; `activate` plays the user's click.

#include "desktop/notifier.h"

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace desktop {

class FakeNotifier final : public Notifier {
public:
    struct Shown {
        Notification notification;
        std::function<void()> on_activated;
    };

    void show(Notification notification, std::function<void()> on_activated) override
    {
        std::lock_guard lock(m_mutex);
        m_shown.push_back({ std::move(notification), std::move(on_activated) });
    }

    std::vector<Notification> shown() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<Notification> out;
        for (auto const& each : m_shown)
            out.push_back(each.notification);
        return out;
    }

    // Clicks the notification shown as the index-th one; a second click on
    // the same one does nothing, as the server closes it on the first.
    void activate(std::size_t index)
    {
        std::function<void()> callback;
        {
            std::lock_guard lock(m_mutex);
            if (index >= m_shown.size())
                return;
            callback = std::exchange(m_shown[index].on_activated, nullptr);
        }
        if (callback)
            callback();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Shown> m_shown;
};

}
