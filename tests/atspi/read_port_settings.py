"""Properties > Port settings read by an AT-SPI client: the dialog opened from the menu, each
setting's label and value, the text that says when they take effect, and the dialog closed by
its Cancel button, all through the accessibility bus as a screen reader works it.

Usage: read_port_settings.py QUILLON [BAUD]  (BAUD: the program's own rate, 38400 by default)
"""
import sys

import pyatspi
from gi.repository import Atspi, GLib

from session import (HANG_DEADLINE, button, check, descendants, find, main_window, report, start,
                     stop, wait_for)

# The settings in tab order: the name a screen reader says, and the value the program's own
# line shows (the rate is the program's).
SETTINGS = [("Baud rate", None), ("Data bits", "8"), ("Parity", "None"), ("Stop bits", "1"),
            ("Flow control", "None")]
TAKES_EFFECT = "The settings take effect at the next Connect."


def menu_item(root, name):
    """The menu entry of that name, once it offers its action."""
    return find(root, lambda n: n.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU)
                and n.name == name and "Action" in n.get_interfaces())


def dialog_of(app):
    """The Port settings window, while it shows."""
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.name == "Port settings" \
                and child.getState().contains(pyatspi.STATE_SHOWING):
            return child
    return None


def label_of(node):
    """The name of what labels node (AT-SPI's labelled-by relation)."""
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return relation.getTarget(0).name
    return None


def open_port_settings(app, frame):
    properties = wait_for("the Properties menu", lambda: menu_item(frame, "Properties"))
    properties.queryAction().doAction(0)
    item = wait_for("the Port settings item", lambda: menu_item(app, "Port settings"))
    # The item's action returns when the modal dialog it opens has closed, so its answer cannot
    # come while the dialog is read: the request is sent, not waited for, and the dialog itself
    # is what the client waits for.
    Atspi.set_timeout(1, 1)
    try:
        item.queryAction().doAction(0)
    except GLib.GError:
        pass
    finally:
        Atspi.set_timeout(int(HANG_DEADLINE * 1000), int(HANG_DEADLINE * 1000))
    return wait_for("the Port settings dialog", lambda: dialog_of(app))


def run(baud):
    app, frame = main_window()
    dialog = open_port_settings(app, frame)
    combos = wait_for("five settings", lambda: (lambda found: found if len(found) == 5 else None)(
        [n for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_COMBO_BOX]))
    # On Linux Qt's bridge gives a combo box's value as its name and its label as the
    # labelled-by relation, which is what a screen reader (Orca) says it by.
    labels = [label_of(combo) for combo in combos]
    check(labels == [name for name, _ in SETTINGS], "settings labelled %r, in tab order" % labels)
    for combo, (name, value) in zip(combos, SETTINGS):
        expected = baud if value is None else value
        check(combo.name == expected, "%s: value %r, not %r" % (name, combo.name, expected))
        items = [n.name for n in descendants(combo) if n.getRole() == pyatspi.ROLE_LIST_ITEM]
        check(expected in items, "%s: %r among its items %r" % (name, expected, items))
        states = combo.getState()
        check(states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_ENABLED),
              "%s: states %r" % (name, [pyatspi.stateToString(s) for s in states.getStates()]))
    check(combos[0].getState().contains(pyatspi.STATE_FOCUSED), "the rate has the focus")
    labels = [n.name for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_LABEL]
    check(TAKES_EFFECT in labels, "the dialog says %r" % labels)
    for caption in ("OK", "Cancel"):
        check(button(dialog, caption) is not None, "a %s button" % caption)
    cancel = wait_for("the Cancel button's action", lambda: (lambda b: b if b is not None and
                      "Action" in b.get_interfaces() else None)(button(dialog, "Cancel")))
    cancel.queryAction().doAction(0)
    wait_for("the dialog to close", lambda: dialog_of(app) is None)
    check(frame.name == "Quillon v0.1", "caption after Cancel %r" % frame.name)


def main():
    baud = sys.argv[2] if len(sys.argv) > 2 else "38400"
    start(sys.argv[1])
    try:
        run(baud)
    finally:
        stop()
    return report("AT-SPI read the Port settings dialog: five settings by label and value")


if __name__ == "__main__":
    sys.exit(main())
