/*
 * Mirrors the desktop's colour preference in one atomic integer, filled by a first blocking read
 * and then by change signals, both handled on the bus thread. Either path unwraps the variant it
 * receives, turns the number into an enum value and hands it to `store`, which asks for a repaint
 * when the number differs from the last one. `current` just loads the integer and makes no bus
 * call. A new watcher is idle until `start` has run, and its destructor stops the thread before
 * the members go.
 */
#include "desktop/color_scheme.h"

#include "desktop/bus_thread.h"
#include "desktop/session_bus.h"
#include "log/log.h"

#include <gio/gio.h>

#include <string_view>

namespace desktop {

namespace {

constexpr char const* portal_name = "org.freedesktop.portal.Desktop";
constexpr char const* portal_path = "/org/freedesktop/portal/desktop";
constexpr char const* settings_interface = "org.freedesktop.portal.Settings";
constexpr char const* appearance = "org.freedesktop.appearance";
constexpr char const* color_scheme_key = "color-scheme";
constexpr int call_timeout_ms = 3000;

std::string error_text(GError* error)
{
    return gerror_text(error);
}

// Unboxes nested variants until a uint32 shows; older portals answer Read
// with a variant inside the variant.
std::optional<ColorScheme> scheme_of(GVariant* value)
{
    // Takes a reference of its own, so the loop can release `value` the same way at each level
    // while the caller's reference stays intact. A plain uint32 skips the loop; a variant holding
    // uint32 1 takes one turn and gives Dark.
    g_variant_ref(value);
    while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    std::optional<ColorScheme> scheme;
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
        scheme = color_scheme_from_value(g_variant_get_uint32(value));
    if (value)
        g_variant_unref(value);
    return scheme;
}

class PortalColorScheme final : public ColorSchemeWatcher {
public:
    explicit PortalColorScheme(RepaintRequest changed)
        : m_changed(std::move(changed))
    {
    }
    ~PortalColorScheme() override { shut_down(); }

    std::optional<ColorScheme> current() const override
    {
        int value = m_value.load();
        if (value < 0)
            return std::nullopt;
        return static_cast<ColorScheme>(value);
    }

    util::Expected<void, std::string> start()
    {
        if (auto opened = m_bus.open(); !opened)
            return opened;
        // Subscribed before the first read, so that a change in between is
        // not lost.
        m_subscription = m_bus.on_context([&] {
            // The namespace is matched as the signal's first argument, so changes in other
            // namespaces do not reach the callback. `this` is passed without ownership, which is
            // why the subscription has to end before the object does.
            return g_dbus_connection_signal_subscribe(m_bus.bus(), nullptr, settings_interface, "SettingChanged",
                portal_path, appearance, G_DBUS_SIGNAL_FLAGS_NONE, &on_setting_changed, this, nullptr);
        });
        // Read on the thread rather than here: a portal that is being
        // started for us must not hold up the first frame.
        return m_bus.start("moravine-scheme", "colour-scheme", [this] { read_current(); });
    }

private:
    void read_current()
    {
        // ReadOne since version 2 of the interface; Read before that.
        for (char const* method : { "ReadOne", "Read" }) {
            GError* error = nullptr;
            // Asking for the reply type "(v)" turns a reply of another shape into an error, so the
            // unpacking below can rely on it.
            GVariant* reply = g_dbus_connection_call_sync(m_bus.bus(), portal_name, portal_path, settings_interface, method,
                g_variant_new("(ss)", appearance, color_scheme_key), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
                call_timeout_ms, nullptr, &error);
            if (!reply) {
                // Falls through to the older method; when both fail, `m_value` stays -1 and
                // `current` reports none.
                logging::logger(logging::ui).debug("no colour scheme from the portal ({}): {}", method, error_text(error));
                continue;
            }
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            auto scheme = scheme_of(value);
            g_variant_unref(value);
            g_variant_unref(reply);
            if (scheme)
                store(*scheme);
            return;
        }
    }

    void store(ColorScheme scheme)
    {
        // The exchange stores and fetches the old number in one step. A first NoPreference goes
        // from -1 to 0 and still asks for a repaint; a second one does not.
        int before = m_value.exchange(static_cast<int>(scheme));
        if (before != static_cast<int>(scheme))
            request_repaint(m_changed);
    }

    static void on_setting_changed(GDBusConnection*, char const*, char const*, char const*, char const*,
        GVariant* parameters, gpointer self)
    {
        // `g_variant_get` needs a value that matches its format, so other signatures are dropped
        // first.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)")))
            return;
        char const* ns = nullptr;
        char const* key = nullptr;
        GVariant* value = nullptr;
        // The two strings are borrowed from `parameters`, but `value` is a new reference that must
        // be released.
        g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
        if (std::string_view(ns) == appearance && std::string_view(key) == color_scheme_key) {
            if (auto scheme = scheme_of(value))
                static_cast<PortalColorScheme*>(self)->store(*scheme);
        }
        g_variant_unref(value);
    }

    void shut_down()
    {
        // The callback runs after the join and before the connection closes, so no signal can be
        // in progress and the bus is still there to unsubscribe from. The id is 0 when `open`
        // failed.
        m_bus.stop([this] {
            if (m_subscription)
                g_dbus_connection_signal_unsubscribe(m_bus.bus(), m_subscription);
        });
    }

    RepaintRequest m_changed;
    // -1 means nothing reported yet; the enum's own values are 0 to 2, so they cannot collide with
    // it.
    std::atomic<int> m_value { -1 };
    guint m_subscription { 0 };
    BusThread m_bus;
};

}

std::optional<ColorScheme> color_scheme_from_value(std::uint32_t value)
{
    // Checked before the cast: 2 gives Light, 3 gives none.
    if (value > 2)
        return std::nullopt;
    return static_cast<ColorScheme>(value);
}

util::Expected<std::unique_ptr<ColorSchemeWatcher>, std::string> watch_color_scheme(RepaintRequest changed)
{
    auto watcher = std::make_unique<PortalColorScheme>(std::move(changed));
    if (auto started = watcher->start(); !started)
        return util::unexpected(started.error());
    return std::unique_ptr<ColorSchemeWatcher>(std::move(watcher));
}

}
