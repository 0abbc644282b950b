/*
 * Opens a private session bus connection in two steps, finding the bus address and then connecting
 * to it, and turns a GError from either step into plain text.
 */
#include "desktop/session_bus.h"

#include <fmt/format.h>

namespace desktop {

std::string gerror_text(GError* error)
{
    // The message is copied before the error that owns it is freed.
    std::string text = error ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return text;
}

util::Expected<GDBusConnection*, std::string> open_private_session_bus()
{
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address)
        return util::unexpected(fmt::format("no session bus: {}", gerror_text(error)));
    // The message-bus flag makes GIO register with the bus (its Hello call), without which the bus
    // would not route messages for this connection.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
            | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!bus)
        return util::unexpected(fmt::format("no session bus: {}", gerror_text(error)));
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

}
