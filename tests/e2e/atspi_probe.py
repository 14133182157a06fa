#!/usr/bin/env python3
"""What a screen reader sees of a running program, through the accessibility bus (AT-SPI).

Usage: atspi_probe.py PID
Prints the accessible tree of the program whose process id is PID, one object a line, indented by depth:
    role|name|text|states
where text is the object's Text interface content (empty without one), line breaks as \\n, and states
lists "focused", "showing", "checked", "selected" when set. Exits 1 when no such program is on the bus.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

WATCHED_STATES = {
    Atspi.StateType.FOCUSED: "focused",
    Atspi.StateType.SHOWING: "showing",
    Atspi.StateType.CHECKED: "checked",
    Atspi.StateType.SELECTED: "selected",
}
MAX_CHILDREN = 200  # a long list's rows beyond these are not needed


def text_of(node):
    text = node.get_text_iface()
    if text is None:
        return ""
    return Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text))


def describe(node):
    states = node.get_state_set()
    shown = [word for state, word in WATCHED_STATES.items() if states.contains(state)]
    fields = [node.get_role_name(), node.get_name() or "", text_of(node), ",".join(shown)]
    return "|".join(field.replace("\\", "\\\\").replace("\n", "\\n").replace("|", "\\p") for field in fields)


def walk(node, depth, out):
    try:
        out.append("  " * depth + describe(node))
        count = min(node.get_child_count(), MAX_CHILDREN)
    except gi.repository.GLib.Error:
        return  # gone while it was read
    for index in range(count):
        child = node.get_child_at_index(index)
        if child is not None:
            walk(child, depth + 1, out)


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_process_id() == pid:
            out = []
            walk(app, 0, out)
            print("\n".join(out))
            return 0
    print("no program %d on the accessibility bus" % pid, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
