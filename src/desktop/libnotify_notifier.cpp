/*
 * Sends notifications from one background thread and runs the caller's callback there when the
 * user clicks. LibnotifyNotifier::show() only packs a Request and posts it to that thread's main
 * context, so it returns without waiting for the server. The thread then starts libnotify if
 * needed, asks the server's capabilities, and builds and shows the notification. After a
 * successful show the object is kept until its "closed" signal, because the click arrives through
 * it.
 */
#include "desktop/libnotify_notifier.h"

#include "log/log.h"
#include "util/handover.h"

#include <glib.h>
#include <libnotify/notify.h>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <mutex>
#include <thread>

namespace desktop {

namespace {

struct Request {
    Notification notification;
    std::function<void()> on_activated;
    std::string desktop_entry;
};

// Lives until the process ends. libnotify keeps one connection to the
// server, bound to the main context that was current when it first spoke;
// a worker that came and went would leave the clicks of later
// notifications undelivered.
class NotificationThread {
public:
    // The first call starts the thread. The object is never deleted, so the detached thread cannot
    // outlive the context and loop it uses.
    static NotificationThread& the()
    {
        static auto* thread = new NotificationThread;
        return *thread;
    }

    // The request belongs to the context from here on and is deleted after run(). handing_over()
    // has to come before the invoke, since the other thread may use and free the request at once;
    // taken_over() in run() is its counterpart.
    void post(std::unique_ptr<Request> request)
    {
        util::handing_over(request.get());
        g_main_context_invoke_full(m_context, G_PRIORITY_DEFAULT, &NotificationThread::run, request.release(),
            [](gpointer data) { delete static_cast<Request*>(data); });
    }

private:
    NotificationThread()
        : m_context(g_main_context_new())
        , m_loop(g_main_loop_new(m_context, FALSE))
    {
        // Started after the context and loop exist. Making the context this thread's default lets
        // libnotify's signals be delivered by this loop.
        std::thread([this] {
            g_main_context_push_thread_default(m_context);
            g_main_loop_run(m_loop);
        }).detach();
    }

    static gboolean run(gpointer data)
    {
        util::taken_over(data);
        the().show(*static_cast<Request*>(data));
        return G_SOURCE_REMOVE;
    }

    // Asked once: whether the server reads markup in bodies and offers
    // actions. Unknown until a server answered.
    struct Capabilities {
        bool body_markup { false };
        bool actions { false };
    };

    // An empty answer is not stored, so the next notification asks again, and until then both
    // flags read as false. Once the server has answered, the result is kept for good.
    Capabilities const& capabilities()
    {
        if (!m_capabilities) {
            GList* list = notify_get_server_caps();
            if (!list)
                return m_unknown;
            Capabilities found;
            for (GList* each = list; each; each = each->next) {
                std::string_view cap = static_cast<char const*>(each->data);
                found.body_markup |= cap == "body-markup";
                found.actions |= cap == "actions";
            }
            g_list_free_full(list, g_free);
            m_capabilities = found;
        }
        return *m_capabilities;
    }

    // Emptying the stored callback makes a repeated action do nothing. The local copy also keeps
    // the function alive while it runs, even if the notification's data is freed meanwhile.
    static void on_action(NotifyNotification*, char*, gpointer data)
    {
        auto& callback = *static_cast<std::function<void()>*>(data);
        if (auto run = std::exchange(callback, nullptr))
            run();
    }

    static void on_closed(NotifyNotification* notification, gpointer)
    {
        g_object_unref(notification);
    }

    // Runs on the notification thread. If libnotify cannot start, this notification is dropped and
    // the next one tries again.
    void show(Request& request)
    {
        if (!notify_is_initted() && !notify_init("Moravine")) {
            logging::logger(logging::notify).warn("could not show a notification: {}", "libnotify did not start");
            return;
        }
        auto const& caps = capabilities();
        // A server that reads markup gets "a < b" as "a &lt; b"; otherwise the body goes out
        // unchanged, as entities could be shown literally.
        std::string body = caps.body_markup ? escape_notification_markup(request.notification.body)
                                            : std::move(request.notification.body);
        NotifyNotification* notification
            = notify_notification_new(request.notification.title.c_str(), body.c_str(), nullptr);
        notify_notification_set_app_name(notification, "Moravine");
        notify_notification_set_hint_string(notification, "desktop-entry", request.desktop_entry.c_str());
        // While the server's capabilities are unknown the action is offered
        // anyway: a server without actions ignores it.
        if (caps.actions || !m_capabilities)
            notify_notification_add_action(notification, "default", "Open", &on_action,
                new std::function<void()>(std::move(request.on_activated)),
                [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        // Connected before the notification is shown, so that an early close still releases it.
        g_signal_connect(notification, "closed", G_CALLBACK(&on_closed), nullptr);

        GError* error = nullptr;
        if (!notify_notification_show(notification, &error)) {
            logging::logger(logging::notify)
                .warn("could not show a notification: {}", error ? error->message : "unknown error");
            if (error)
                g_error_free(error);
            // Nothing was shown, so no "closed" signal is to be expected and the reference is
            // dropped here.
            g_object_unref(notification);
        }
    }

    GMainContext* m_context;
    GMainLoop* m_loop;
    std::optional<Capabilities> m_capabilities;
    Capabilities m_unknown;
};

}

// Each input character is looked at once, so the ampersands it adds are not escaped again: "<b>&"
// becomes "&lt;b&gt;&amp;".
std::string escape_notification_markup(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

LibnotifyNotifier::LibnotifyNotifier(std::string desktop_entry)
    : m_desktop_entry(std::move(desktop_entry))
{
}

// The desktop entry name is copied into the request, which may still be waiting when this notifier
// is gone.
void LibnotifyNotifier::show(Notification notification, std::function<void()> on_activated)
{
    NotificationThread::the().post(
        std::make_unique<Request>(Request { std::move(notification), std::move(on_activated), m_desktop_entry }));
}

}
