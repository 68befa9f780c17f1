#!/usr/bin/python3
# Drives one control of a running application through the accessibility bus, as a screen reader
# user's tools do, and prints what it then reads back.
# Usage: atspi_control.py PID ROLE NAME [ITEM]
#   ROLE "check box" (or "radio button"): runs its "Toggle" action (else "Press"); prints
#     "checked" or "unchecked", and "insensitive" for a control that cannot be used.
#   ROLE "push button": runs its "Press" action; prints "pressed".
#   ROLE "combo box": chooses the entry named ITEM, through the Selection interface where the
#     combo box (or its list) offers one, else the entry's own "Press" action; prints
#     "chosen ITEM".
#   ROLE "state": prints the states of the control named NAME (any role).
# The control is looked for among the showing objects of the application with process PID;
# exits with 1 and says what it found when there is no such control.
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Older names this version still needs; their deprecation notes are noise here.
warnings.filterwarnings("ignore", category=DeprecationWarning)

pid, role, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
item = sys.argv[4] if len(sys.argv) > 4 else None


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def find(root, wanted_role, wanted_name):
    seen = []
    for node in walk(root):
        role_name = node.get_role_name()
        if node.get_name() == wanted_name and (wanted_role is None or role_name == wanted_role):
            if showing(node):
                return node, seen
        if node.get_name():
            seen.append(f"{role_name}: {node.get_name()}")
    return None, seen


def run_action(node, preferred):
    if "Action" not in node.get_interfaces():
        return False
    # Through the interface (Accessible.get_name would shadow it); its older name where the newer
    # one is missing.
    action_name = getattr(Atspi.Action, "get_name", None) or Atspi.Action.get_action_name
    names = [action_name(node, i) for i in range(Atspi.Action.get_n_actions(node))]
    for wanted in preferred:
        if wanted in names:
            return Atspi.Action.do_action(node, names.index(wanted))
    return False


def choose(combo, wanted):
    for node in walk(combo):
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is None or child.get_name() != wanted:
                continue
            if "Selection" in node.get_interfaces():
                return Atspi.Selection.select_child(node, i)
            return run_action(child, ["Press", "press", "click"])
    return False


app = None
for _ in range(50):  # an application that has just started registers within moments
    app = application()
    if app is not None:
        break
    time.sleep(0.1)
if app is None:
    print(f"no application with process {pid} on the accessibility bus")
    sys.exit(1)

wanted_role = {"check box": "check box", "radio button": "radio button",
               "push button": "push button",
               "combo box": "combo box", "state": None}[role]
node, seen = find(app, wanted_role, name)
if node is None:
    print(f"no showing {role} named {name!r}; named objects: " + " | ".join(seen))
    sys.exit(1)

states = node.get_state_set()
if role == "state":
    print(" ".join(Atspi.StateType(s).value_nick for s in states.get_states()))
    sys.exit(0)
if not states.contains(Atspi.StateType.SENSITIVE) or not states.contains(Atspi.StateType.ENABLED):
    print("insensitive")
    sys.exit(0)
if role in ("check box", "radio button"):
    before = states.contains(Atspi.StateType.CHECKED)
    if not run_action(node, ["Toggle", "Press", "press", "toggle"]):
        print("no toggle action")
        sys.exit(1)
    for _ in range(50):  # the new state arrives with the application's next answer
        if node.get_state_set().contains(Atspi.StateType.CHECKED) != before:
            break
        time.sleep(0.05)
    print("checked" if node.get_state_set().contains(Atspi.StateType.CHECKED) else "unchecked")
elif role == "push button":
    print("pressed" if run_action(node, ["Press", "press", "click"]) else "no press action")
else:
    if not choose(node, item):
        print(f"could not choose {item!r}")
        sys.exit(1)
    print(f"chosen {item}")
