"""What the AT-SPI clients of the test suite share: the program started with Qt's accessibility
on, waits that poll for what they need under a deadline that only a hang reaches, and finding
objects in the tree.

Each client runs inside a session bus (dbus-run-session) and on an X display (x11/on-display.sh)
of its own.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

HANG_DEADLINE = 30.0  # seconds; only a hang reaches it

# A call to the program waits for its answer up to the deadline: a busy machine answers late, a
# hang never. (libatspi's own limit is under a second.)
Atspi.set_timeout(int(HANG_DEADLINE * 1000), int(HANG_DEADLINE * 1000))

failures = []
program = None  # the program under test, once started


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, file=sys.stderr)
    return condition


def start(path, *args):
    """Starts the program on the X display with its accessibility on."""
    global program
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([path, *args], env=env)
    return program


def stop():
    if program is not None and program.poll() is None:
        program.terminate()
        program.wait()


def serve_events():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, probe, deadline=HANG_DEADLINE):
    """Polls probe (serving AT-SPI events between polls) until it returns a true value."""
    end = time.monotonic() + deadline
    while True:
        if program is not None and program.poll() is not None:
            raise SystemExit("the program ended (%d) before %s" % (program.returncode, what))
        serve_events()
        try:
            value = probe()
        except Exception:  # the tree is still being built: ask again
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise SystemExit("gave up waiting for " + what)
        time.sleep(0.01)


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(root, predicate):
    return next((node for node in descendants(root) if predicate(node)), None)


def window_place(node):
    """Where node stands in its parent, the window's client area: the form's coordinates."""
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    parent = node.parent.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (extents.x - parent.x, extents.y - parent.y)


def find_app(desktop):
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower().startswith("quillon"):
            return app
    return None


def main_window():
    """Waits for the program on the accessibility bus and returns its application and frame."""
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for("the program on the accessibility bus", lambda: find_app(desktop))
    frame = wait_for("the main window",
                     lambda: find(app, lambda n: n.getRole() == pyatspi.ROLE_FRAME))
    return app, frame


def field_at(frame, place):
    """The text object at place in the main window's client area."""
    return find(frame, lambda n: n.getRole() == pyatspi.ROLE_TEXT and window_place(n) == place)


def button(root, caption):
    return find(root, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == caption)


def report(success_line):
    if failures:
        print("%d check(s) failed" % len(failures), file=sys.stderr)
        return 1
    print(success_line)
    return 0
