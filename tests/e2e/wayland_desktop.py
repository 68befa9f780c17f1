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
#   allow-typing      (GNOME) answers the RemoteDesktop portal's consent dialog as a user
#                     would, over the accessibility bus: ticks "Allow remote interaction" and
#                     presses Share (the portal asks at every start: RemoteDesktop version 1)
#   free-group NAME   (KDE) drops the shortcuts of group NAME no program holds now (nothing
#                     when there is no such group)
# The desktop is told by VESK_TEST_WAYLAND (kde or gnome).
import os
import sys
import tempfile
import time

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
            "if (w) imports.ui.main.activateWindow(w); !!w" % pid)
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


def allow_typing():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    def walk(node, depth=0):
        if node is None or depth > 40:
            return
        yield node
        for i in range(node.get_child_count()):
            yield from walk(node.get_child_at_index(i), depth + 1)

    def act(node, names):
        actions = [Atspi.Action.get_action_name(node, i)
                   for i in range(Atspi.Action.get_n_actions(node))]
        for name in names:
            if name in actions:
                return Atspi.Action.do_action(node, actions.index(name))
        raise RuntimeError("no action %s among %s" % (names, actions))

    for _ in range(100):
        desktop_node = Atspi.get_desktop(0)
        for i in range(desktop_node.get_child_count()):
            app = desktop_node.get_child_at_index(i)
            if app is None or app.get_name() != "xdg-desktop-portal-gnome":
                continue
            nodes = list(walk(app))
            box = next((n for n in nodes if n.get_role_name() == "check box"
                        and n.get_name() == "Allow remote interaction"), None)
            share = next((n for n in nodes if n.get_role_name() == "push button"
                          and "Share" in n.get_name()), None)
            if box is None or share is None:
                continue
            if not box.get_state_set().contains(Atspi.StateType.CHECKED):
                act(box, ["toggle", "activate", "click", "Toggle", "Press"])
            # The dialog takes the tick in before Share reads it.
            time.sleep(0.2)
            act(share, ["click", "activate", "Press", "press"])
            return
        time.sleep(0.1)
    raise RuntimeError("no consent dialog of the RemoteDesktop portal")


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
        elif words[0] == "allow-typing":
            allow_typing()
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
