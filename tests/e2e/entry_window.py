#!/usr/bin/python3
# A GTK window holding one text entry, the target of the end-to-end dictation tests.
# Usage: entry_window.py TITLE OUT
# Prints "ready XID" (the window's X id) once shown, and writes the entry's text to OUT at start
# and after every change (through a temporary file, so a reader never sees half of it).
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GdkX11, GLib, Gtk  # noqa: E402,F401  (GdkX11 gives get_xid)

title, out = sys.argv[1], sys.argv[2]

window = Gtk.Window(title=title)
window.set_default_size(600, 80)
entry = Gtk.Entry()
window.add(entry)


def save(*_):
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(entry.get_text())
    os.replace(out + ".tmp", out)


def announce():
    window.present()
    entry.grab_focus()
    # present() asks the X server for the focus; the request must have been handled before the
    # test hears "ready" and moves the focus itself, or it would steal the focus back later.
    window.get_display().sync()
    print("ready", window.get_window().get_xid(), flush=True)
    return False


entry.connect("changed", save)
window.connect("destroy", Gtk.main_quit)
window.show_all()
save()
GLib.timeout_add(300, announce)
Gtk.main()
