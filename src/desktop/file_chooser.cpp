/*
 * Turns each file dialog into a portal method call plus a signal subscription, and matches the two
 * by a numeric id. show() moves the work to the dialog thread, where begin() files a Request in
 * m_requests, subscribes to its Response signal and only then makes the call. on_called() either
 * ends the request with an error or moves the subscription to another path; on_response() turns
 * the signal into paths. Both end in finish(), which removes the entry before running the caller's
 * callback. The map has no lock, so begin(), subscribe() and finish() must stay on that thread.
 */
#include "desktop/file_chooser.h"

#include "desktop/bus_thread.h"
#include "desktop/session_bus.h"
#include "log/log.h"

#include <fmt/format.h>
#include <gio/gio.h>

#include <cstdint>
#include <map>
#include <string_view>

namespace desktop {

namespace {

constexpr char const* portal_name = "org.freedesktop.portal.Desktop";
constexpr char const* portal_path = "/org/freedesktop/portal/desktop";
constexpr char const* chooser_interface = "org.freedesktop.portal.FileChooser";
constexpr char const* request_interface = "org.freedesktop.portal.Request";

constexpr std::string_view no_dialog_text = "No file dialog is available on this desktop.";

// The D-Bus errors that mean nobody serves file dialogs here, as opposed to
// a dialog that went wrong.
bool means_no_portal(GError const* error)
{
    // Outside the D-Bus error domain only a closed connection counts as "no portal"; a null error
    // does not, so it is reported as a failed dialog.
    if (!error || error->domain != G_DBUS_ERROR)
        return error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CLOSED;
    switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_UNKNOWN_METHOD:
    case G_DBUS_ERROR_UNKNOWN_INTERFACE:
    case G_DBUS_ERROR_UNKNOWN_OBJECT:
    case G_DBUS_ERROR_DISCONNECTED:
        return true;
    default:
        return false;
    }
}

// Logs the message before anything alters it, since the strip below removes the remote error's
// name from the text. The error must also be classified before it is freed.
std::string outcome_text(GError* error)
{
    logging::logger(logging::win).warn("file dialog: {}", error ? error->message : "unknown error");
    if (means_no_portal(error)) {
        if (error)
            g_error_free(error);
        return std::string(no_dialog_text);
    }
    if (error)
        g_dbus_error_strip_remote_error(error);
    return fmt::format("The file dialog failed: {}", gerror_text(error));
}

// Returns a floating variant, which the container it is added to takes over. g_variant_new()
// consumes the builder, so the builder needs no clearing. The 0 before each pattern marks it as a
// glob rather than a MIME type.
GVariant* filter_variant(FileTypeFilter const& filter)
{
    GVariantBuilder globs;
    g_variant_builder_init(&globs, G_VARIANT_TYPE("a(us)"));
    for (auto const& glob : filter_globs(filter))
        g_variant_builder_add(&globs, "(us)", 0u, glob.c_str());
    return g_variant_new("(sa(us))", filter.name.c_str(), &globs);
}

// Builds the a{sv} argument of the call. The token must be the one given to portal_request_path(),
// or the early subscription would listen on the wrong path.
GVariant* options_variant(FileDialogOptions const& options, std::string const& token)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&builder, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&builder, "{sv}", "modal", g_variant_new_boolean(TRUE));
    if (options.kind == FileDialogKind::OpenMany)
        g_variant_builder_add(&builder, "{sv}", "multiple", g_variant_new_boolean(TRUE));
    if (options.filter) {
        GVariantBuilder filters;
        g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
        g_variant_builder_add_value(&filters, filter_variant(*options.filter));
        g_variant_builder_add(&builder, "{sv}", "filters", g_variant_builder_end(&filters));
        // The filter is built a second time because the list above has already taken the first
        // floating variant. The portal expects the current filter to equal one in the list.
        g_variant_builder_add(&builder, "{sv}", "current_filter", filter_variant(*options.filter));
    }
    if (options.kind == FileDialogKind::Save && !options.default_name.empty())
        g_variant_builder_add(&builder, "{sv}", "current_name", g_variant_new_string(options.default_name.c_str()));
    return g_variant_builder_end(&builder);
}

// Gives an empty list when "uris" is missing. Items without a local path are logged and skipped,
// so three chosen items of which one is remote give two paths.
std::vector<std::filesystem::path> chosen_paths(GVariant* results)
{
    std::vector<std::filesystem::path> paths;
    GVariant* uris = g_variant_lookup_value(results, "uris", G_VARIANT_TYPE_STRING_ARRAY);
    if (!uris)
        return paths;
    gsize count = 0;
    gchar const** items = g_variant_get_strv(uris, &count);
    for (gsize i = 0; i < count; ++i) {
        if (auto path = path_of_file_uri(items[i]))
            paths.push_back(std::move(*path));
        else
            logging::logger(logging::win).warn("file dialog: a chosen item is not a local file");
    }
    // Only the array is freed: its strings belong to `uris`, which therefore has to outlive the
    // loop.
    g_free(items);
    g_variant_unref(uris);
    return paths;
}

class PortalFileChooser final : public FileChooser {
public:
    ~PortalFileChooser() override { shut_down(); }

    // Must succeed before show() is used, as show() needs the bus thread's context. The
    // cancellable is created before the thread starts; if the bus does not open it stays null,
    // which shut_down() allows for.
    util::Expected<void, std::string> start()
    {
        if (auto opened = m_bus.open(); !opened)
            return opened;
        m_cancel = g_cancellable_new();
        return m_bus.start("moravine-dialogs", "dialog");
    }

    // The context owns the job and deletes it after begin() has moved the contents out. Called
    // from a `done` callback, this already runs on the dialog thread, so begin() then runs
    // directly instead of being queued.
    void show(FileDialogOptions options, FileDialogDone done) override
    {
        auto* job = new Job { this, std::move(options), std::move(done) };
        g_main_context_invoke_full(
            m_bus.context(), G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* job = static_cast<Job*>(data);
                job->self->begin(std::move(job->options), std::move(job->done));
                return G_SOURCE_REMOVE;
            },
            job, [](gpointer data) { delete static_cast<Job*>(data); });
    }

private:
    struct Job {
        PortalFileChooser* self;
        FileDialogOptions options;
        FileDialogDone done;
    };

    // One dialog waiting for the portal, known on the dialog thread only.
    struct Request {
        FileDialogDone done;
        std::string path;
        guint subscription { 0 };
    };

    // Carries an id rather than a pointer to the Request, so a late reply for a finished dialog
    // finds no map entry instead of a dangling address. The call and each subscription get a tag
    // of their own, because they are freed at different times.
    struct CallTag {
        PortalFileChooser* self;
        std::uint64_t id;
    };

    // The id makes the token unique within this chooser: the first dialog on connection ":1.42"
    // uses "moravine1" and listens on ".../request/1_42/moravine1".
    void begin(FileDialogOptions options, FileDialogDone done)
    {
        std::uint64_t id = ++m_last_id;
        std::string token = fmt::format("moravine{}", id);
        char const* unique = g_dbus_connection_get_unique_name(m_bus.bus());
        auto& request = m_requests[id];
        request.done = std::move(done);
        // Subscribed before the call, so that a quick answer is not missed.
        if (unique)
            subscribe(id, portal_request_path(unique, token));

        bool save = options.kind == FileDialogKind::Save;
        // The reply to this call is only the request's handle, so the call's time-out does not
        // limit how long the user may take. The "@" in the format inserts the finished options
        // variant as it is.
        g_dbus_connection_call(m_bus.bus(), portal_name, portal_path, chooser_interface, save ? "SaveFile" : "OpenFile",
            g_variant_new("(ss@a{sv})", options.parent_window.c_str(), options.title.c_str(),
                options_variant(options, token)),
            G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, m_cancel, &PortalFileChooser::on_called,
            new CallTag { this, id });
    }

    // Replaces an earlier subscription, so a request has at most one. The id must already be in
    // m_requests, since operator[] would otherwise create an empty entry.
    void subscribe(std::uint64_t id, std::string path)
    {
        auto& request = m_requests[id];
        if (request.subscription)
            g_dbus_connection_signal_unsubscribe(m_bus.bus(), request.subscription);
        request.path = std::move(path);
        request.subscription = g_dbus_connection_signal_subscribe(m_bus.bus(), portal_name, request_interface, "Response",
            request.path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            &PortalFileChooser::on_response, new CallTag { this, id },
            [](gpointer tag) { delete static_cast<CallTag*>(tag); });
    }

    // A successful reply does not finish the request; the outcome comes with the Response signal.
    // The tag belongs to this one call, so it is deleted once its fields are copied.
    static void on_called(GObject*, GAsyncResult* result, gpointer data)
    {
        auto* tag = static_cast<CallTag*>(data);
        auto* self = tag->self;
        auto id = tag->id;
        delete tag;
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(self->m_bus.bus(), result, &error);
        if (!reply) {
            // Cancelling happens only in shut_down(), where waiting callbacks are dropped, so
            // nothing is reported.
            if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                g_error_free(error);
                return;
            }
            self->finish(id, util::unexpected(outcome_text(error)));
            return;
        }
        char const* handle = nullptr;
        g_variant_get(reply, "(&o)", &handle);
        // The request may be gone by now if its Response came before this reply. `handle` points
        // into `reply`; subscribe() takes it as a std::string, so it is copied before the unref.
        auto found = self->m_requests.find(id);
        // An older portal answers on a path of its own choosing.
        if (found != self->m_requests.end() && found->second.path != handle)
            self->subscribe(id, handle);
        g_variant_unref(reply);
    }

    static void on_response(GDBusConnection*, char const*, char const*, char const*, char const*,
        GVariant* parameters, gpointer data)
    {
        auto* tag = static_cast<CallTag*>(data);
        // A signal of another shape is ignored and the request goes on waiting.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
            return;
        guint32 code = 0;
        GVariant* results = nullptr;
        g_variant_get(parameters, "(u@a{sv})", &code, &results);
        // 0 is a choice; 1 (cancelled) and 2 (ended otherwise) both give nothing.
        std::vector<std::filesystem::path> paths;
        if (code == 0)
            paths = chosen_paths(results);
        g_variant_unref(results);
        // The id is passed by value, so finish() can still use it once the tag is freed.
        tag->self->finish(tag->id, std::move(paths));
    }

    // Ends a request at most once: a second outcome for the same id finds no entry and is dropped.
    // The callback is moved out and the entry erased first, so `done` may open another dialog
    // without meeting the old entry.
    void finish(std::uint64_t id, FileDialogOutcome outcome)
    {
        auto found = m_requests.find(id);
        if (found == m_requests.end())
            return;
        auto done = std::move(found->second.done);
        guint subscription = found->second.subscription;
        m_requests.erase(found);
        // The tag of this very signal handler is freed here, so nothing of
        // it is read afterwards.
        if (subscription)
            g_dbus_connection_signal_unsubscribe(m_bus.bus(), subscription);
        if (done)
            done(std::move(outcome));
    }

    // Cancels outstanding calls first, then stops the bus thread with a cleanup that drops the
    // subscriptions and the waiting callbacks without calling them. The cancellable is released
    // last, when no call can be started with it any more.
    void shut_down()
    {
        if (m_cancel)
            g_cancellable_cancel(m_cancel);
        m_bus.stop([this] {
            for (auto& [id, request] : m_requests) {
                if (request.subscription)
                    g_dbus_connection_signal_unsubscribe(m_bus.bus(), request.subscription);
            }
            m_requests.clear();
        });
        if (m_cancel)
            g_object_unref(m_cancel);
    }

    BusThread m_bus;
    GCancellable* m_cancel { nullptr };
    std::map<std::uint64_t, Request> m_requests;
    std::uint64_t m_last_id { 0 };
};

}

// "png" gives "*.png" and "*.PNG", while "001" has no letters and gives one glob. Mixed forms such
// as "*.Png" are not produced. Only ASCII letters change, so the bytes of UTF-8 characters stay
// intact.
std::vector<std::string> filter_globs(FileTypeFilter const& filter)
{
    std::vector<std::string> globs;
    for (auto const& extension : filter.extensions) {
        std::string lower = extension;
        std::string upper = extension;
        for (auto& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        for (auto& c : upper)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        globs.push_back("*." + lower);
        if (upper != lower)
            globs.push_back("*." + upper);
    }
    return globs;
}

std::optional<std::filesystem::path> path_of_file_uri(std::string const& uri)
{
    if (!uri.starts_with("file://"))
        return std::nullopt;
    gchar* host = nullptr;
    gchar* name = g_filename_from_uri(uri.c_str(), &host, nullptr);
    // A file on another machine is not a path here.
    bool local = !host || std::string_view(host).empty() || std::string_view(host) == "localhost";
    // `local` is worked out above because it reads the host string freed here.
    g_free(host);
    if (!name)
        return std::nullopt;
    std::filesystem::path path(name);
    g_free(name);
    if (!local)
        return std::nullopt;
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

// An object path element may hold only ASCII letters, digits and underscores, hence the dropped
// colon and replaced dots. The result has to match the path the portal derives by the same rule,
// or the first subscription hears nothing.
std::string portal_request_path(std::string const& sender, std::string const& token)
{
    std::string name = sender.starts_with(':') ? sender.substr(1) : sender;
    for (auto& c : name) {
        if (c == '.')
            c = '_';
    }
    return fmt::format("/org/freedesktop/portal/desktop/request/{}/{}", name, token);
}

// When start() fails, the half-started chooser is destroyed on return, and its destructor runs
// shut_down() on whatever had been set up.
util::Expected<std::unique_ptr<FileChooser>, std::string> portal_file_chooser()
{
    auto chooser = std::make_unique<PortalFileChooser>();
    if (auto started = chooser->start(); !started)
        return util::unexpected(started.error());
    return std::unique_ptr<FileChooser>(std::move(chooser));
}

}
