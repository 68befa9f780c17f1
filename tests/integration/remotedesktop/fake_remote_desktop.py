#!/usr/bin/python3
# A stand-in for the desktop's portal service with RemoteDesktop and its Clipboard, for the tests
# of typing and pasting through them (Debian 12's portals offer RemoteDesktop only to KDE
# sessions, with a dialog, and no Clipboard).
# Usage: fake_remote_desktop.py BUS_ADDRESS [--refuse]
#   --refuse  Start answers "cancelled", as when the user closes the desktop's dialog
# Prints "ready" once it owns org.freedesktop.portal.Desktop on that bus. Each Start hands out a
# new restore token ("token-1", "token-2", ...). The test reads what it received through
# org.vesk.test.FakePortal: Calls() lists the portal calls in order, Keys() the key symbols
# pressed ("+0x68") and released ("-0x68"). The desktop's clipboard: Copy(types, contents) is
# another application copying; Paste(type) another application pasting, from the session when it
# owns the clipboard; Pasted() what was pasted so far.
import os
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"

PORTAL_XML = """
<node>
  <interface name="org.freedesktop.portal.RemoteDesktop">
    <method name="CreateSession">
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="SelectDevices">
      <arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
    <method name="Start">
      <arg type="o" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
    <method name="NotifyKeyboardKeysym">
      <arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="i" direction="in"/><arg type="u" direction="in"/>
    </method>
    <property name="version" type="u" access="read"/>
    <property name="AvailableDeviceTypes" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Clipboard">
    <method name="RequestClipboard"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/></method>
    <method name="SetSelection"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/></method>
    <method name="SelectionWrite">
      <arg type="o" direction="in"/><arg type="u" direction="in"/><arg type="h" direction="out"/>
    </method>
    <method name="SelectionWriteDone">
      <arg type="o" direction="in"/><arg type="u" direction="in"/><arg type="b" direction="in"/>
    </method>
    <method name="SelectionRead">
      <arg type="o" direction="in"/><arg type="s" direction="in"/><arg type="h" direction="out"/>
    </method>
    <signal name="SelectionOwnerChanged"><arg type="o"/><arg type="a{sv}"/></signal>
    <signal name="SelectionTransfer"><arg type="o"/><arg type="s"/><arg type="u"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.host.portal.Registry">
    <method name="Register"><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/></method>
  </interface>
  <interface name="org.vesk.test.FakePortal">
    <method name="Calls"><arg type="as" direction="out"/></method>
    <method name="Keys"><arg type="as" direction="out"/></method>
    <method name="Copy"><arg type="as" direction="in"/><arg type="as" direction="in"/></method>
    <method name="Paste"><arg type="s" direction="in"/></method>
    <method name="Pasted"><arg type="as" direction="out"/></method>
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

address = sys.argv[1]
refuse = "--refuse" in sys.argv
calls = []
keys = []
sessions = {}
starts = [0]
# The desktop's clipboard: its formats and bytes while another application owns it, or the
# session that owns it and the formats it offers.
clipboard = {"owner": None, "data": {}, "offered": []}
with_clipboard = set()
transfers = {"serial": 0, "pipes": {}}
pasted = []

bus = Gio.DBusConnection.new_for_address_sync(
    address,
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None,
    None,
)
portal_info = Gio.DBusNodeInfo.new_for_xml(PORTAL_XML)
session_info = Gio.DBusNodeInfo.new_for_xml(SESSION_XML)


def request_path(sender, options):
    return "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), options["handle_token"])


def respond(invocation, sender, options, code, results):
    path = request_path(sender, options)
    invocation.return_value(GLib.Variant("(o)", (path,)))

    # After the method's reply, as the real portal does once its dialog closes.
    def send():
        bus.emit_signal(None, path, "org.freedesktop.portal.Request", "Response",
                        GLib.Variant("(ua{sv})", (code, results)))
        return False

    GLib.idle_add(send)


def owner_changed(session, is_owner, types):
    bus.emit_signal(None, PATH, "org.freedesktop.portal.Clipboard", "SelectionOwnerChanged",
                    GLib.Variant("(oa{sv})", (session, {
                        "mime_types": GLib.Variant("as", types),
                        "session_is_owner": GLib.Variant("b", is_owner)})))


def return_fd(invocation, fd):
    invocation.return_value_with_unix_fd_list(GLib.Variant("(h)", (0,)),
                                              Gio.UnixFDList.new_from_array([fd]))


def on_session_call(connection, sender, path, interface, method, params, invocation):
    calls.append("Close")
    invocation.return_value(None)
    connection.unregister_object(sessions.pop(path))


def on_call(connection, sender, path, interface, method, params, invocation):
    args = params.unpack()
    if method == "Register":
        calls.append("Register " + args[0])
        invocation.return_value(None)
    elif method == "CreateSession":
        calls.append("CreateSession")
        options = args[0]
        session = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"),
                                        options["session_handle_token"])
        sessions[session] = connection.register_object(session, session_info.interfaces[0],
                                                       on_session_call)
        respond(invocation, sender, options, 0, {"session_handle": GLib.Variant("s", session)})
    elif method == "SelectDevices":
        options = args[1]
        calls.append("SelectDevices types=%d persist_mode=%d restore_token=%s" % (
            options.get("types", 0), options.get("persist_mode", 0),
            options.get("restore_token", "")))
        respond(invocation, sender, options, 0, {})
    elif method == "Start":
        calls.append("Start")
        if refuse:
            respond(invocation, sender, args[2], 1, {})
        else:
            starts[0] += 1
            shared = args[0] in with_clipboard
            respond(invocation, sender, args[2], 0,
                    {"devices": GLib.Variant("u", 1),
                     "clipboard_enabled": GLib.Variant("b", shared),
                     "restore_token": GLib.Variant("s", "token-%d" % starts[0])})
            # As GNOME does: a session given the clipboard hears what is on it.
            if shared and clipboard["owner"] is None and clipboard["data"]:
                GLib.idle_add(lambda: owner_changed(args[0], False, list(clipboard["data"])))
    elif method == "RequestClipboard":
        calls.append("RequestClipboard")
        with_clipboard.add(args[0])
        invocation.return_value(None)
    elif method == "SetSelection":
        types = args[1].get("mime_types", [])
        calls.append("SetSelection " + ",".join(types))
        clipboard["owner"], clipboard["offered"] = args[0], types
        invocation.return_value(None)
        owner_changed(args[0], True, types)
    elif method == "SelectionWrite":
        reader, writer = os.pipe()
        transfers["pipes"][args[1]] = reader
        return_fd(invocation, writer)
    elif method == "SelectionWriteDone":
        reader = transfers["pipes"].pop(args[1])
        with os.fdopen(reader, "rb") as pipe:
            data = pipe.read()
        if args[2]:
            pasted.append(data.decode())
        invocation.return_value(None)
    elif method == "SelectionRead":
        reader, writer = os.pipe()
        os.write(writer, clipboard["data"].get(args[1], b""))
        os.close(writer)
        return_fd(invocation, reader)
    elif method == "Copy":
        clipboard["owner"], clipboard["data"] = None, {t: c.encode() for t, c in zip(*args)}
        invocation.return_value(None)
        for session in sessions:
            owner_changed(session, False, args[0])
    elif method == "Paste":
        if clipboard["owner"] is None:
            pasted.append(clipboard["data"].get(args[0], b"").decode())
        elif args[0] in clipboard["offered"]:
            transfers["serial"] += 1
            bus.emit_signal(None, PATH, "org.freedesktop.portal.Clipboard", "SelectionTransfer",
                            GLib.Variant("(osu)", (clipboard["owner"], args[0],
                                                   transfers["serial"])))
        invocation.return_value(None)
    elif method == "Pasted":
        invocation.return_value(GLib.Variant("(as)", (pasted,)))
    elif method == "NotifyKeyboardKeysym":
        if args[0] not in sessions:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.AccessDenied",
                                         "no such session")
            return
        keys.append("%s%#x" % ("+" if args[3] else "-", args[2]))
        invocation.return_value(None)
    elif method == "Calls":
        invocation.return_value(GLib.Variant("(as)", (calls,)))
    elif method == "Keys":
        invocation.return_value(GLib.Variant("(as)", (keys,)))


def on_get(connection, sender, path, interface, name):
    if interface == "org.freedesktop.portal.Clipboard":
        return GLib.Variant("u", 1)
    # Keyboard and pointer, as GNOME and KDE offer.
    return GLib.Variant("u", 2 if name == "version" else 3)


for interface in portal_info.interfaces:
    bus.register_object(PATH, interface, on_call, on_get, None)


def acquired(*_):
    print("ready", flush=True)


Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, acquired, None)
GLib.MainLoop().run()
