#include "desktop/libsecret_backend.h"

#include <libsecret/secret.h>

#include <memory>

namespace desktop {

namespace {

SecretSchema const token_schema = {
    "Moravine.App.SessionToken",
    // Lookups match by the two attributes alone, so the entry is found
    // whatever schema name another tool stored it under.
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
        { "user", SECRET_SCHEMA_ATTRIBUTE_STRING },
        { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
    },
};

constexpr char const* service_name = "Moravine";
constexpr char const* user_name = "session-token";

// The state one asynchronous call reports into. It lives on the heap and is
// owned by the completion callback, so a call abandoned after its time-out
// (whose callback might still come later) never writes into freed memory.
struct Completion {
    bool done { false };
    GAsyncResult* result { nullptr };
};

void on_complete(GObject*, GAsyncResult* result, gpointer data)
{
    auto* completion = static_cast<std::shared_ptr<Completion>*>(data);
    (*completion)->result = G_ASYNC_RESULT(g_object_ref(result));
    (*completion)->done = true;
    delete completion;
}

// Runs one asynchronous libsecret call on a private main context of this
// thread: the call is started by `start`, cancelled when the time-out passes,
// and its result handed to `finish`. Without any answer even after the
// cancel, the call is abandoned with a time-out error.
template<typename Start, typename Finish>
auto run_call(std::chrono::milliseconds timeout, Start start, Finish finish) -> decltype(finish(nullptr, nullptr))
{
    using Result = decltype(finish(nullptr, nullptr));
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();

    auto completion = std::make_shared<Completion>();
    start(cancellable, on_complete, new std::shared_ptr<Completion>(completion));

    // A steady tick makes the loop below wake up to look at the clock.
    GSource* tick = g_timeout_source_new(50);
    g_source_set_callback(tick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    g_source_attach(tick, context);

    auto const deadline = g_get_monotonic_time() + timeout.count() * 1000;
    auto const give_up = deadline + 1000 * 1000;
    bool cancelled = false;
    while (!completion->done) {
        auto now = g_get_monotonic_time();
        if (!cancelled && now >= deadline) {
            g_cancellable_cancel(cancellable);
            cancelled = true;
        }
        if (now >= give_up)
            break;
        g_main_context_iteration(context, TRUE);
    }
    g_source_destroy(tick);
    g_source_unref(tick);

    Result result = util::unexpected(std::string("the keyring did not answer in time"));
    if (completion->done) {
        GError* error = nullptr;
        result = finish(completion->result, &error);
        if (error) {
            std::string text = cancelled ? std::string("the keyring did not answer in time") : std::string(error->message);
            result = util::unexpected(text);
            g_error_free(error);
        }
        g_object_unref(completion->result);
    }
    g_object_unref(cancellable);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return result;
}

}

util::Expected<std::optional<std::string>, std::string> LibsecretBackend::load()
{
    return run_call(
        m_timeout,
        [](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
            secret_password_lookup(&token_schema, cancellable, callback, data,
                "service", service_name, "user", user_name, nullptr);
        },
        [](GAsyncResult* result, GError** error) -> util::Expected<std::optional<std::string>, std::string> {
            if (!result)
                return std::optional<std::string>();
            gchar* password = secret_password_lookup_finish(result, error);
            if (!password)
                return std::optional<std::string>();
            std::string secret(password);
            secret_password_free(password);
            return std::optional<std::string>(std::move(secret));
        });
}

util::Expected<void, std::string> LibsecretBackend::store(std::string const& secret)
{
    // The keyring takes the secret as a C string, which would cut it short.
    if (secret.find('\0') != std::string::npos)
        return util::unexpected(std::string("the token contains a NUL character"));
    return run_call(
        m_timeout,
        [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
            secret_password_store(&token_schema, SECRET_COLLECTION_DEFAULT, "Moravine session token", secret.c_str(),
                cancellable, callback, data, "service", service_name, "user", user_name, nullptr);
        },
        [](GAsyncResult* result, GError** error) -> util::Expected<void, std::string> {
            if (!result || !secret_password_store_finish(result, error))
                return util::unexpected(std::string("the keyring refused the token"));
            return {};
        });
}

util::Expected<void, std::string> LibsecretBackend::erase()
{
    return run_call(
        m_timeout,
        [](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
            secret_password_clear(&token_schema, cancellable, callback, data,
                "service", service_name, "user", user_name, nullptr);
        },
        [](GAsyncResult* result, GError** error) -> util::Expected<void, std::string> {
            // False without an error means nothing was stored.
            if (result)
                secret_password_clear_finish(result, error);
            return {};
        });
}

}
