#!/usr/bin/python3
# A stand-in for the desktop's portal service with GlobalShortcuts, for the tests of the portal
# key source (no portal of Debian 12 reports both presses and releases).
# Usage: fake_portal.py BUS_ADDRESS [--refuse] [--no-registry]
#   --refuse       BindShortcuts answers "cancelled", as when the user closes the desktop's dialog
#   --no-registry  no host registry, as in portals older than 1.19
# Prints "ready" once it owns org.freedesktop.portal.Desktop on that bus. The test drives it
# through org.vesk.test.FakePortal: Press(id) and Release(id) send Activated and Deactivated for
# the last session, Rebind(id, trigger) sends ShortcutsChanged, Calls() lists the portal calls
# received in order.
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"

PORTAL_XML = """
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/>
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/>
    </signal>
    <signal name="ShortcutsChanged"><arg type="o"/><arg type="a(sa{sv})"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.host.portal.Registry">
    <method name="Register"><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/></method>
  </interface>
  <interface name="org.vesk.test.FakePortal">
    <method name="Press"><arg type="s" direction="in"/></method>
    <method name="Release"><arg type="s" direction="in"/></method>
    <method name="Rebind"><arg type="s" direction="in"/><arg type="s" direction="in"/></method>
    <method name="Calls"><arg type="as" direction="out"/></method>
  </interface>
</node>
"""

SESSION_XML = """
<node>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
    <signal name="Closed"><arg type="a{sv}"/></signal>
  </interface>
</node>
"""

# What the desktop binds for each key asked for: the user picked other keys in its dialog.
BOUND = {"Pause": "F13", "Scroll_Lock": "F14"}

address = sys.argv[1]
refuse = "--refuse" in sys.argv
registry = "--no-registry" not in sys.argv
calls = []
session = {"path": None, "shortcuts": []}
stamp = [0]

bus = Gio.DBusConnection.new_for_address_sync(
    address,
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None,
    None,
)
portal_info = Gio.DBusNodeInfo.new_for_xml(PORTAL_XML)
session_info = Gio.DBusNodeInfo.new_for_xml(SESSION_XML)


def described(shortcuts):
    return ",".join("%s=%s" % (sid, opts.get("preferred_trigger", "")) for sid, opts in shortcuts)


def request_path(sender, options):
    return "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), options["handle_token"])


def respond(path, code, results):
    # After the method's reply, as the real portal does once its dialog closes.
    def send():
        bus.emit_signal(None, path, "org.freedesktop.portal.Request", "Response",
                        GLib.Variant("(ua{sv})", (code, results)))
        return False

    GLib.idle_add(send)


def bound(shortcuts):
    return [(sid, {"description": GLib.Variant("s", opts.get("description", "")),
                   "trigger_description": GLib.Variant("s", BOUND.get(opts.get("preferred_trigger"), ""))})
            for sid, opts in shortcuts]


def on_session_call(connection, sender, path, interface, method, params, invocation):
    calls.append("Close")
    invocation.return_value(None)


def on_call(connection, sender, path, interface, method, params, invocation):
    args = params.unpack()
    if method == "Register":
        calls.append("Register " + args[0])
        invocation.return_value(None)
    elif method == "CreateSession":
        options = args[0]
        shortcuts = options.get("shortcuts", [])
        calls.append("CreateSession " + described(shortcuts))
        session["path"] = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"),
                                                options["session_handle_token"])
        session["shortcuts"] = shortcuts
        connection.register_object(session["path"], session_info.interfaces[0], on_session_call)
        req = request_path(sender, options)
        invocation.return_value(GLib.Variant("(o)", (req,)))
        respond(req, 0, {"session_handle": GLib.Variant("s", session["path"])})
    elif method == "BindShortcuts":
        shortcuts = args[1]
        calls.append("BindShortcuts " + described(shortcuts))
        req = request_path(sender, args[3])
        invocation.return_value(GLib.Variant("(o)", (req,)))
        if refuse:
            respond(req, 1, {})
        else:
            respond(req, 0, {"shortcuts": GLib.Variant("a(sa{sv})", bound(shortcuts))})
    elif method in ("Press", "Release"):
        stamp[0] += 1
        bus.emit_signal(None, PATH, "org.freedesktop.portal.GlobalShortcuts",
                        "Activated" if method == "Press" else "Deactivated",
                        GLib.Variant("(osta{sv})", (session["path"], args[0], stamp[0], {})))
        invocation.return_value(None)
    elif method == "Rebind":
        entries = [(args[0], {"description": GLib.Variant("s", ""),
                              "trigger_description": GLib.Variant("s", args[1])})]
        bus.emit_signal(None, PATH, "org.freedesktop.portal.GlobalShortcuts", "ShortcutsChanged",
                        GLib.Variant("(oa(sa{sv}))", (session["path"], entries)))
        invocation.return_value(None)
    elif method == "Calls":
        invocation.return_value(GLib.Variant("(as)", (calls,)))


def on_get(connection, sender, path, interface, name):
    calls.append("version")
    return GLib.Variant("u", 1)


for interface in portal_info.interfaces:
    if interface.name == "org.freedesktop.host.portal.Registry" and not registry:
        continue
    bus.register_object(PATH, interface, on_call, on_get, None)


def acquired(*_):
    print("ready", flush=True)


Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, acquired, None)
GLib.MainLoop().run()
