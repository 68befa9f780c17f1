#!/usr/bin/python3
# A StatusNotifierWatcher and host on the session bus, so that Qt shows its tray item over D-Bus.
# Usage: tray_host.py [--on-enter] [LABEL...]
# Prints "watching" once it owns the watcher's name. When an item registers it opens the item's
# menu as a panel does (AboutToShow, then GetLayout) and prints it as one JSON line
# "menu [...]" of {"label", "enabled", "checked", "separator"}; then it clicks each LABEL in turn
# ("clicked LABEL"), prints the menu again, and exits. With --on-enter the clicks wait for a
# line on standard input.
import json
import sys

from gi.repository import Gio, GLib

WATCHER = """<node><interface name="org.kde.StatusNotifierWatcher">
<method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
<method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
<property name="RegisteredStatusNotifierItems" type="as" access="read"/>
<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
<property name="ProtocolVersion" type="i" access="read"/>
<signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
<signal name="StatusNotifierHostRegistered"/>
</interface></node>"""

on_enter = sys.argv[1:2] == ["--on-enter"]
clicks = sys.argv[2:] if on_enter else sys.argv[1:]
items = []
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
loop = GLib.MainLoop()


def call(service, path, interface, method, args):
    return bus.call_sync(service, path, interface, method, args, None, 0, 30000, None).unpack()


def read_menu(service, menu):
    call(service, menu, "com.canonical.dbusmenu", "AboutToShow", GLib.Variant("(i)", (0,)))
    _, (_, _, children) = call(service, menu, "com.canonical.dbusmenu", "GetLayout",
                               GLib.Variant("(iias)", (0, -1, [])))
    entries = []
    for item_id, props, _ in children:
        if not props.get("visible", True):
            continue
        entries.append({"id": item_id, "label": props.get("label", ""),
                        "enabled": props.get("enabled", True),
                        "checked": props.get("toggle-state", 0) == 1,
                        "separator": props.get("type") == "separator"})
    return entries


def show(entries):
    print("menu", json.dumps([{k: v for k, v in e.items() if k != "id"} for e in entries],
                             ensure_ascii=False), flush=True)


def open_item(service, path):
    try:
        props = call(service, path, "org.freedesktop.DBus.Properties", "GetAll",
                     GLib.Variant("(s)", ("org.kde.StatusNotifierItem",)))[0]
        menu = props.get("Menu", "/MenuBar")
        print("tooltip", json.dumps(props.get("ToolTip", ("", [], "", ""))[2:],
                                    ensure_ascii=False), flush=True)
        entries = read_menu(service, menu)
        show(entries)
    except GLib.Error as error:
        print("error", error.message, flush=True)
        loop.quit()
        return False
    if on_enter:
        GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP,
                          lambda *_: (sys.stdin.readline(), click(service, menu, entries))[1])
    else:
        click(service, menu, entries)
    return False


def click(service, menu, entries):
    try:
        for label in clicks:
            match = [e for e in entries if e["label"] == label]
            if not match:
                print("missing", label, flush=True)
                continue
            call(service, menu, "com.canonical.dbusmenu", "Event",
                 GLib.Variant("(isvu)", (match[0]["id"], "clicked", GLib.Variant("s", ""), 0)))
            print("clicked", label, flush=True)
        show(read_menu(service, menu))
    except GLib.Error as error:
        print("error", error.message, flush=True)
    loop.quit()
    return False


def on_call(conn, sender, path, interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        arg = params.unpack()[0]
        service, item_path = (sender, arg) if arg.startswith("/") else (arg, "/StatusNotifierItem")
        items.append(service + item_path)
        conn.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                         "StatusNotifierItemRegistered", GLib.Variant("(s)", (service + item_path,)))
        GLib.idle_add(open_item, service, item_path)
    invocation.return_value(None)


def on_get(conn, sender, path, interface, prop):
    return {"RegisteredStatusNotifierItems": GLib.Variant("as", items),
            "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
            "ProtocolVersion": GLib.Variant("i", 0)}[prop]


node = Gio.DBusNodeInfo.new_for_xml(WATCHER)
bus.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_get, None)
Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: print("watching", flush=True),
                               lambda *_: (print("name taken", flush=True), loop.quit()))
GLib.timeout_add_seconds(60, loop.quit)
loop.run()
