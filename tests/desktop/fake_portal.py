# The settings portal for the colour-scheme tests: org.freedesktop.portal.Settings
# with the one setting org.freedesktop.appearance color-scheme, and a call of its
# own that plays the user switching the desktop's preference (the new value is
# stored, then SettingChanged goes out).
# MORAVINE_FAKE_SCHEME: the starting value (default 1, dark).
# MORAVINE_FAKE_PORTAL_VERSION=1: an older portal without ReadOne.
#
# It also serves org.freedesktop.portal.FileChooser: every OpenFile and
# SaveFile call is written as one JSON line to MORAVINE_FAKE_LOG, and the
# dialog then does what MORAVINE_FAKE_CHOOSER says (or what SetChooser set):
#   answer  the paths of MORAVINE_FAKE_CHOOSER_PATHS (one per line) as file URIs
#   cancel  response 1;  ended  response 2
#   fail    the call itself fails with a portal error
#   silent  the Request is made but never answered
#   other   a Request on a path other than the one the token asks for
import json
import os
import urllib.parse

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IFACE = "org.freedesktop.portal.Settings"
TEST_IFACE = "org.moravine.FakePortal"
NAMESPACE = "org.freedesktop.appearance"
KEY = "color-scheme"


CHOOSER_IFACE = "org.freedesktop.portal.FileChooser"
REQUEST_IFACE = "org.freedesktop.portal.Request"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST_IFACE, signature="ua{sv}")
    def Response(self, code, results):
        pass


class Chooser(dbus.service.Object):
    """The file dialogs; the portal object below serves them beside the settings."""

    def _init_chooser(self, bus):
        self.bus = bus
        self.mode = os.environ.get("MORAVINE_FAKE_CHOOSER", "answer")
        paths = os.environ.get("MORAVINE_FAKE_CHOOSER_PATHS", "")
        self.paths = [p for p in paths.split("\n") if p]
        self.requests = []
        self.count = 0

    def _log(self, record):
        log = os.environ.get("MORAVINE_FAKE_LOG")
        if log:
            with open(log, "a") as out:
                out.write(json.dumps(record) + "\n")

    def _dialog(self, method, parent, title, options, sender):
        self.count += 1
        plain = {}
        for key, value in options.items():
            if key == "filters" or key == "current_filter":
                plain[key] = json.loads(json.dumps(value))
            elif isinstance(value, dbus.Boolean):
                plain[key] = bool(value)
            else:
                plain[key] = str(value)
        self._log({"method": method, "parent": str(parent), "title": str(title), "options": plain})
        if self.mode == "fail":
            raise dbus.exceptions.DBusException("the dialog broke", name="org.freedesktop.portal.Error.Failed")
        token = str(options.get("handle_token", "t%d" % self.count))
        name = sender[1:].replace(".", "_")
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (name, token)
        if self.mode == "other":
            path = "/org/freedesktop/portal/desktop/request/%s/elsewhere%d" % (name, self.count)
        request = Request(self.bus, path)
        self.requests.append(request)
        if self.mode != "silent":
            GLib.timeout_add(50 if self.mode != "other" else 200, self._answer, request)
        return dbus.ObjectPath(path)

    def _answer(self, request):
        if self.mode == "cancel":
            request.Response(dbus.UInt32(1), dbus.Dictionary({}, signature="sv"))
        elif self.mode == "ended":
            request.Response(dbus.UInt32(2), dbus.Dictionary({}, signature="sv"))
        else:
            uris = ["file://" + urllib.parse.quote(p) if p.startswith("/") else p for p in self.paths]
            request.Response(dbus.UInt32(0), dbus.Dictionary(
                {"uris": dbus.Array(uris, signature="s")}, signature="sv"))
        return False

    @dbus.service.method(CHOOSER_IFACE, in_signature="ssa{sv}", out_signature="o", sender_keyword="sender")
    def OpenFile(self, parent, title, options, sender=None):
        return self._dialog("OpenFile", parent, title, options, sender)

    @dbus.service.method(CHOOSER_IFACE, in_signature="ssa{sv}", out_signature="o", sender_keyword="sender")
    def SaveFile(self, parent, title, options, sender=None):
        return self._dialog("SaveFile", parent, title, options, sender)

    @dbus.service.method(TEST_IFACE, in_signature="sas", out_signature="")
    def SetChooser(self, mode, paths):
        self.mode = str(mode)
        self.paths = [str(p) for p in paths]


class Portal(Chooser):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self._init_chooser(bus)
        self.scheme = int(os.environ.get("MORAVINE_FAKE_SCHEME", "1"))
        self.version = int(os.environ.get("MORAVINE_FAKE_PORTAL_VERSION", "2"))

    def _unknown(self, namespace, key):
        raise dbus.exceptions.DBusException(f"{namespace} {key} not found",
                                            name="org.freedesktop.portal.Error.NotFound")

    @dbus.service.method(IFACE, in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        if self.version < 2:
            raise dbus.exceptions.DBusException("no such method", name="org.freedesktop.DBus.Error.UnknownMethod")
        if (namespace, key) != (NAMESPACE, KEY):
            self._unknown(namespace, key)
        return dbus.UInt32(self.scheme)

    @dbus.service.method(IFACE, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        if (namespace, key) != (NAMESPACE, KEY):
            self._unknown(namespace, key)
        # The old form: the value boxed once more.
        return dbus.UInt32(self.scheme, variant_level=1)

    @dbus.service.signal(IFACE, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass

    @dbus.service.method(TEST_IFACE, in_signature="u", out_signature="")
    def Switch(self, scheme):
        self.scheme = int(scheme)
        self.SettingChanged(NAMESPACE, KEY, dbus.UInt32(self.scheme, variant_level=1))

    @dbus.service.method(TEST_IFACE, in_signature="ssv", out_signature="")
    def Emit(self, namespace, key, value):
        self.SettingChanged(namespace, key, value)


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
portal = Portal(bus)
name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
GLib.MainLoop().run()
