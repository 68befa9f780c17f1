#!/usr/bin/python3
# Drives a headless KDE Plasma or GNOME Shell (scripts/test-session --kde or --gnome) the way a
# user at its keyboard would, for the end-to-end tests. Reads one command a line from standard
# input and answers each with one line ("ok", or "error WHY"):
#   focus PID         gives the window of process PID the focus (KDE: a KWin script loaded over
#                     D-Bus; GNOME: the shell's Eval, opened by the test extension)
#   press KEYSYM      presses / lets go of a key (X key symbol, decimal), as the keyboard would:
#   release KEYSYM    KDE through the RemoteDesktop portal, which also fires global shortcuts;
#                     GNOME through Mutter's own remote desktop interface (no consent dialog)
#   old-group TOKEN   (KDE) binds Pause to "hold" in a GlobalShortcuts session made with
#                     TOKEN, then closes it, as a run of an earlier Vesk left it
#   free-group NAME   (KDE) drops the shortcuts of group NAME no program holds now (nothing
#                     when there is no such group)
# The desktop is told by VESK_TEST_WAYLAND (kde or gnome).
import os
import sys
import tempfile

from gi.repository import Gio, GLib

desktop = os.environ.get("VESK_TEST_WAYLAND", "")
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
tokens = iter(range(1, 1 << 30))


def call(name, path, interface, method, args, reply=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 10000, None)


def portal_request(interface, method, args_before, options):
    """Calls a portal method that answers through a Request; returns (response, results)."""
    token = "vesktest%d_%d" % (os.getpid(), next(tokens))
    sender = bus.get_unique_name()[1:].replace(".", "_")
    path = "%s/request/%s/%s" % (PORTAL_PATH, sender, token)
    answer = {}
    loop = GLib.MainLoop()

    def on_response(_c, _s, _p, _i, _n, parameters):
        answer["response"], answer["results"] = parameters.unpack()
        loop.quit()

    sub = bus.signal_subscribe(PORTAL, "org.freedesktop.portal.Request", "Response", path, None,
                               Gio.DBusSignalFlags.NO_MATCH_RULE, on_response)
    bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "AddMatch", GLib.Variant("(s)", ("type='signal',path='%s'" % path,)), None,
                  Gio.DBusCallFlags.NONE, 5000, None)
    options = dict(options)
    options["handle_token"] = GLib.Variant("s", token)
    arguments = GLib.Variant.new_tuple(*args_before, GLib.Variant("a{sv}", options))
    bus.call_sync(PORTAL, PORTAL_PATH, interface, method, arguments, None,
                  Gio.DBusCallFlags.NONE, 10000, None)
    GLib.timeout_add_seconds(20, loop.quit)
    loop.run()
    bus.signal_unsubscribe(sub)
    if "response" not in answer:
        raise RuntimeError("no answer to " + method)
    return answer["response"], answer["results"]


class KdeKeyboard:
    """A RemoteDesktop portal session with the keyboard, started once."""

    def __init__(self):
        iface = "org.freedesktop.portal.RemoteDesktop"
        response, results = portal_request(
            iface, "CreateSession", [],
            {"session_handle_token": GLib.Variant("s", "vesktest%d" % os.getpid())})
        if response != 0:
            raise RuntimeError("CreateSession answered %d" % response)
        self.session = results["session_handle"]
        response, _ = portal_request(iface, "SelectDevices",
                                     [GLib.Variant("o", self.session)],
                                     {"types": GLib.Variant("u", 1)})
        if response != 0:
            raise RuntimeError("SelectDevices answered %d" % response)
        response, _ = portal_request(iface, "Start",
                                     [GLib.Variant("o", self.session), GLib.Variant("s", "")], {})
        if response != 0:
            raise RuntimeError("Start answered %d" % response)

    def key(self, keysym, down):
        call(PORTAL, PORTAL_PATH, "org.freedesktop.portal.RemoteDesktop",
             "NotifyKeyboardKeysym", GLib.Variant("(oa{sv}iu)", (self.session, {}, keysym,
                                                                 1 if down else 0)))


class GnomeKeyboard:
    """A session of Mutter's remote desktop interface, which asks nobody."""

    NAME = "org.gnome.Mutter.RemoteDesktop"

    def __init__(self):
        (self.session,) = call(self.NAME, "/org/gnome/Mutter/RemoteDesktop", self.NAME,
                               "CreateSession", None, "(o)").unpack()
        call(self.NAME, self.session, self.NAME + ".Session", "Start", None)

    def key(self, keysym, down):
        call(self.NAME, self.session, self.NAME + ".Session", "NotifyKeyboardKeysym",
             GLib.Variant("(ub)", (keysym, down)))


def focus_kde(pid):
    script = tempfile.NamedTemporaryFile("w", suffix=".js", delete=False)
    script.write("for (const c of workspace.clientList()) {\n"
                 "    if (c.pid === %d) { workspace.activeClient = c; }\n}\n" % pid)
    script.close()
    name = "vesktest-focus-%d" % next(tokens)
    try:
        call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
             GLib.Variant("(ss)", (script.name, name)))
        call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "start", None)
        call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
             GLib.Variant("(s)", (name,)))
    finally:
        os.unlink(script.name)


def focus_gnome(pid):
    code = ("const w = global.get_window_actors().map(a => a.meta_window)"
            ".find(w => w.get_pid() === %d);"
            "if (w) w.activate(global.get_current_time()); !!w" % pid)
    ok, result = call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                      GLib.Variant("(s)", (code,)), "(bs)").unpack()
    if not ok or result != "true":
        raise RuntimeError("no window of process %d (%s)" % (pid, result))


def old_group(token):
    iface = "org.freedesktop.portal.GlobalShortcuts"
    shortcuts = [("hold", {"description": GLib.Variant("s", "Dictate while held"),
                           "preferred_trigger": GLib.Variant("s", "Pause")})]
    response, results = portal_request(
        iface, "CreateSession", [],
        {"session_handle_token": GLib.Variant("s", token),
         "shortcuts": GLib.Variant("a(sa{sv})", shortcuts)})
    if response != 0:
        raise RuntimeError("CreateSession answered %d" % response)
    session = results["session_handle"]
    response, _ = portal_request(iface, "BindShortcuts",
                                 [GLib.Variant("o", session),
                                  GLib.Variant("a(sa{sv})", shortcuts), GLib.Variant("s", "")],
                                 {})
    if response != 0:
        raise RuntimeError("BindShortcuts answered %d" % response)
    call(PORTAL, session, "org.freedesktop.portal.Session", "Close", None)


keyboard = None
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    try:
        if words[0] == "focus":
            (focus_kde if desktop == "kde" else focus_gnome)(int(words[1]))
        elif words[0] in ("press", "release"):
            if keyboard is None:
                keyboard = KdeKeyboard() if desktop == "kde" else GnomeKeyboard()
            keyboard.key(int(words[1]), words[0] == "press")
        elif words[0] == "old-group":
            old_group(words[1])
        elif words[0] == "free-group":
            (groups,) = call("org.kde.kglobalaccel", "/kglobalaccel", "org.kde.KGlobalAccel",
                             "allComponents", None, "(ao)").unpack()
            if "/component/" + words[1] in groups:
                call("org.kde.kglobalaccel", "/component/" + words[1],
                     "org.kde.kglobalaccel.Component", "cleanUp", None)
        else:
            raise RuntimeError("unknown command " + words[0])
        print("ok", flush=True)
    except Exception as error:  # the test reads why
        print("error " + str(error).replace("\n", " "), flush=True)
