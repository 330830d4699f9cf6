#!/usr/bin/python3
"""What the Orca screen reader says when the COM port field gets the focus: its label, its role
and the whole port name, one longer than the field shows.

orca_port_field.py PROGRAM: starts PROGRAM with Qt's accessibility on and Debian's Orca with
speech on and no synthesizer, its debug output (which holds every utterance, spoken or not)
written to a file. The window is activated as a window manager would (there is none on the
test's display), a port name is set into the field, the focus goes to the asm field and then to
the COM port field, and the utterances that follow are read from Orca's debug output.

Nothing waits by time: the program's focus events are known to go to the bus (a listener of our
own, registered before the program starts, receives them) before Orca starts; Orca says "Screen reader on" once its own listeners are
registered; then each step waits for what it needs under the deadline.

Run it inside a session bus and on an X display (dbus-run-session, x11/on-display.sh).
"""
import os
import re
import subprocess
import sys
import tempfile

import gi
import pyatspi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11  # noqa: E402

from session import check, field_at, main_window, report, start, stop, wait_for  # noqa: E402

# Longer than the field shows: Orca must have it whole from the field, not what is in sight.
PORT = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
# Orca starts slowly on a loaded machine: a deadline of its own, still only a hang reaches it.
ORCA_DEADLINE = 90.0
# Orca's debug output is written in blocks; its customizations file, which Orca runs at start,
# writes it line by line, so that what is said can be read while Orca runs.
CUSTOMIZATIONS = """import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
"""
# "SPEECH OUTPUT: 'text'", then the voice's settings in braces when it has any.
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*)'(\{[^}]*\})?$")

focused = []


def on_focus(event):
    if event.detail1:
        focused.append(event.source)


def utterances(debug_file):
    if not os.path.exists(debug_file):
        return []
    with open(debug_file, errors="replace") as f:
        return [m.group(1) for m in (UTTERANCE.search(line.rstrip("\n")) for line in f) if m]


def x_window(title):
    """The program's X window of that title, to be given the input focus."""
    def find_it():
        tree = subprocess.check_output(["xwininfo", "-root", "-tree"], text=True)
        match = re.search(r'(0x[0-9a-f]+) "%s"' % re.escape(title), tree)
        return int(match.group(1), 16) if match else None

    xid = wait_for("the X window %r" % title, find_it)
    Gdk.init([])
    return GdkX11.X11Window.foreign_new_for_display(Gdk.Display.get_default(), xid)


def focus(window, field, away_from, what):
    """Moves the focus to field, away and back again for as long as the program has not told it:
    the program tells focus changes once its window is mapped and active (the window gets the
    X input focus, as a window manager would give it; there is none on the test's display) and
    it has learned, over the bus and in its own time, that someone listens for them."""
    focused.clear()

    def moved():
        if field in focused:
            return True
        window.focus(0)
        Gdk.Display.get_default().flush()
        away_from.queryComponent().grabFocus()
        field.queryComponent().grabFocus()
        return False

    wait_for(what + " focused", moved)


def run(home):
    _, frame = main_window()
    asm = wait_for("the asm field", lambda: field_at(frame, (68, 21)))
    port = wait_for("the COM port field", lambda: field_at(frame, (68, 75)))
    port.queryEditableText().setTextContents(PORT)
    wait_for("the port name in the field", lambda: port.queryText().getText(0, -1) == PORT)
    box = port.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    first = port.queryText().getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
    last = port.queryText().getCharacterExtents(len(PORT) - 1, pyatspi.DESKTOP_COORDS)
    check(first[0] < box.x or last[0] + last[2] > box.x + box.width,
          "the whole port name is in sight: field %r, first %r, last %r" % (box, first, last))
    window = x_window(frame.name)
    focus(window, asm, port, "the asm field")

    prefs = os.path.join(home, "prefs")
    os.makedirs(prefs)
    with open(os.path.join(prefs, "orca-customizations.py"), "w") as f:
        f.write(CUSTOMIZATIONS)
    debug_file = os.path.join(home, "orca-debug.out")
    # Orca's messages in English, whatever the machine's language.
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_RUNTIME_DIR=home,
               LC_ALL="C.UTF-8", LANGUAGE="")
    with open(os.path.join(home, "orca.log"), "w") as log:
        orca = subprocess.Popen(["orca", "--user-prefs", prefs, "--debug-file", debug_file,
                                 "--enable", "speech"], env=env, stdout=log,
                                stderr=subprocess.STDOUT)
    try:
        wait_for("Orca to start", lambda: "Screen reader on." in utterances(debug_file),
                 ORCA_DEADLINE)
        said_before = len(utterances(debug_file))
        focus(window, port, asm, "the COM port field")
        said = wait_for("Orca to read the COM port field", lambda: [
            u for u in utterances(debug_file)[said_before:] if u.startswith("/dev/serial/")])
        everything = utterances(debug_file)[said_before:]
        check(said[0].rstrip(".") == PORT, "Orca said %r for %r" % (said[0], PORT))
        check(any(u.startswith("COM port") for u in everything),
              "the field's label is not among %r" % everything)
        print("Orca said: %r" % everything)
    finally:
        # Orca's own ending is not under test, and told to end it can stall in its goodbyes on
        # the bus: it is killed. Its preferences and output are in the temporary folder.
        orca.kill()
        orca.wait()


def main():
    # Before the program starts: it asks the registry for the listeners when it starts, and
    # a listener that registers while it does so may stay unknown to it.
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    start(sys.argv[1])
    with tempfile.TemporaryDirectory() as home:
        try:
            run(home)
        finally:
            stop()
    return report("Orca read the whole COM port name")


if __name__ == "__main__":
    sys.exit(main())
