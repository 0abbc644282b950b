# A keyring that owns the Secret Service name on the session bus but never
# answers a call, like a keyring stuck behind an unlock prompt that nobody
# can see. Used by the keyring tests to prove that every call times out.
from gi.repository import Gio, GLib

connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def swallow_calls(connection, message, incoming):
    if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
        return None
    return message


connection.add_filter(swallow_calls)
Gio.bus_own_name_on_connection(connection, "org.freedesktop.secrets", Gio.BusNameOwnerFlags.NONE, None, None)
GLib.MainLoop().run()
