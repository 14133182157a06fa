#!/usr/bin/env python3
"""What a screen reader sees of a running program, through the accessibility bus (AT-SPI).

Usage: atspi_probe.py PID
       atspi_probe.py PID ROLE NAME REQUEST [ARGUMENT...]
The first form prints the accessible tree of the program whose process id is PID, one object a line,
indented by depth:
    role|name|text|states
where text is the object's Text interface content (empty without one), line breaks as \\n, and states
lists "focused", "showing", "checked", "selected" when set. Exits 1 when no such program is on the bus.

The second form acts on the first object on screen with that role and name, as assistive software does
(voice control, automated checks), and prints its text afterwards:
    set TEXT                 EditableText.SetTextContents
    insert OFFSET TEXT       EditableText.InsertText
    delete START END         EditableText.DeleteText
    do ACTION                the Action interface's action of that name ("Press", "Toggle")
    focus                    Component.GrabFocus
Exits 1 when there is no such program or object, 2 when the object does not offer the interface or the
action, 3 when the program answers that the request failed.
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


def find(node, role, name):
    """The first object under node, node included, that is showing with this role and name."""
    try:
        if (node.get_role_name() == role and (node.get_name() or "") == name
                and node.get_state_set().contains(Atspi.StateType.SHOWING)):
            return node
        count = min(node.get_child_count(), MAX_CHILDREN)
    except gi.repository.GLib.Error:
        return None
    for index in range(count):
        child = node.get_child_at_index(index)
        found = find(child, role, name) if child is not None else None
        if found is not None:
            return found
    return None


def edit(node, request, arguments):
    editable = node.get_editable_text_iface()
    if editable is None:
        print("%s offers no editable text" % node.get_name(), file=sys.stderr)
        return 2
    if request == "set":
        done = Atspi.EditableText.set_text_contents(editable, arguments[0])
    elif request == "insert":
        text = arguments[1]
        done = Atspi.EditableText.insert_text(editable, int(arguments[0]), text, len(text))
    else:
        done = Atspi.EditableText.delete_text(editable, int(arguments[0]), int(arguments[1]))
    return 0 if done else 3


def act(node, action_name):
    action = node.get_action_iface()
    names = []
    for index in range(Atspi.Action.get_n_actions(action) if action is not None else 0):
        names.append(Atspi.Action.get_action_name(action, index))
        if names[-1].lower() == action_name.lower():
            return 0 if Atspi.Action.do_action(action, index) else 3
    print("%s has no action %s, only %s" % (node.get_name(), action_name, names), file=sys.stderr)
    return 2


def request_on(app, role, name, request, arguments):
    node = find(app, role, name)
    if node is None:
        print("no %s named %s on screen" % (role, name), file=sys.stderr)
        return 1
    if request in ("set", "insert", "delete"):
        status = edit(node, request, arguments)
    elif request == "do":
        status = act(node, arguments[0])
    elif request == "focus":
        component = node.get_component_iface()
        status = 2 if component is None else (0 if Atspi.Component.grab_focus(component) else 3)
    else:
        print("unknown request %s" % request, file=sys.stderr)
        return 2
    print(text_of(node))
    return status


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_process_id() == pid:
            if len(sys.argv) > 2:
                return request_on(app, sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
            out = []
            walk(app, 0, out)
            print("\n".join(out))
            return 0
    print("no program %d on the accessibility bus" % pid, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
