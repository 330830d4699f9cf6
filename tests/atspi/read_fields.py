#!/usr/bin/python3
"""Reads the program's one-line fields over AT-SPI as a screen reader would, and asks every text
the program shows for its units and attribute runs.

read_fields.py PROGRAM: starts PROGRAM with Qt's accessibility on, then, through AT-SPI alone:
- the fields of the main window: the names their labels give them; the COM port field, for a
  table of port names set into it: its text, the word at its start and at its end and the word
  before the end (as a reader moving by words asks), and the attribute run at every offset,
  which spans the text (a reader takes the end of the last run for the end of the text); and
  for a few texts, the units at, before and after every offset against written tables;
- every text object of the main window, of the open dialog and of a message box: the text at,
  before and after every offset by every boundary, and the attribute run at every offset. Each
  answer must come (a call that hangs ends at the deadline and fails) and agree with the text.

Run it inside a session bus and on an X display (dbus-run-session, x11/on-display.sh). Exits 0
when all checks hold; otherwise prints what differed and exits 1.
"""
import sys

import pyatspi

from session import button, check, descendants, field_at, main_window, report, start, stop, \
    wait_for

BOUNDARIES = (pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START,
              pyatspi.TEXT_BOUNDARY_WORD_END, pyatspi.TEXT_BOUNDARY_SENTENCE_START,
              pyatspi.TEXT_BOUNDARY_SENTENCE_END, pyatspi.TEXT_BOUNDARY_LINE_START,
              pyatspi.TEXT_BOUNDARY_LINE_END)

# name, the word at offset 0, the word before the end: (text, start, end). A word is a run of
# word characters or of punctuation, with the blanks after it.
LONG_PORT = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
PORT_NAMES = (
    ("/dev/ttyUSB0", ("/", 0, 1), ("ttyUSB0", 5, 12)),
    ("/dev/pts/5", ("/", 0, 1), ("5", 9, 10)),
    ("COM7", ("COM7", 0, 4), ("COM7", 0, 4)),
    ("C:\\ports\\COM12", ("C", 0, 1), ("COM12", 9, 14)),
    ("12 34  56", ("12 ", 0, 3), ("56", 7, 9)),
    ("", ("", 0, 0), ("", 0, 0)),
    # Longer than the field shows.
    (LONG_PORT, ("/", 0, 1), ("port0", len(LONG_PORT) - 5, len(LONG_PORT))),
)
# The units at, before and after every offset of a few texts, written out as (start, end):
# before the first unit and after the last one a reader gets an empty unit at that end; at the
# end of the text, the unit before is the last one. A line and a sentence are the whole text.
CHAR = pyatspi.TEXT_BOUNDARY_CHAR
WORD = pyatspi.TEXT_BOUNDARY_WORD_START
SENTENCE = pyatspi.TEXT_BOUNDARY_SENTENCE_START
LINE = pyatspi.TEXT_BOUNDARY_LINE_START
UNIT_TABLES = (
    ("COM7", CHAR, (((0, 1), (0, 0), (1, 2)), ((1, 2), (0, 1), (2, 3)), ((2, 3), (1, 2), (3, 4)),
                    ((3, 4), (2, 3), (4, 4)), ((4, 4), (3, 4), (4, 4)))),
    ("COM7", WORD, (((0, 4), (0, 0), (4, 4)),) * 4 + (((4, 4), (0, 4), (4, 4)),)),
    ("COM7", LINE, (((0, 4), (0, 0), (4, 4)),) * 5),
    ("/dev/pts/5", WORD, (((0, 1), (0, 0), (1, 4)),
                          ((1, 4), (0, 1), (4, 5)), ((1, 4), (0, 1), (4, 5)),
                          ((1, 4), (0, 1), (4, 5)),
                          ((4, 5), (1, 4), (5, 8)),
                          ((5, 8), (4, 5), (8, 9)), ((5, 8), (4, 5), (8, 9)),
                          ((5, 8), (4, 5), (8, 9)),
                          ((8, 9), (5, 8), (9, 10)),
                          ((9, 10), (8, 9), (10, 10)),
                          ((10, 10), (9, 10), (10, 10)))),
    ("12 34  56", WORD, (((0, 3), (0, 0), (3, 7)),) * 3 +
                        (((3, 7), (0, 3), (7, 9)),) * 4 +
                        (((7, 9), (3, 7), (9, 9)),) * 2 +
                        (((9, 9), (7, 9), (9, 9)),)),
    ("12 34  56", CHAR, (((0, 1), (0, 0), (1, 2)), ((1, 2), (0, 1), (2, 3)),
                         ((2, 3), (1, 2), (3, 4)), ((3, 4), (2, 3), (4, 5)),
                         ((4, 5), (3, 4), (5, 6)), ((5, 6), (4, 5), (6, 7)),
                         ((6, 7), (5, 6), (7, 8)), ((7, 8), (6, 7), (8, 9)),
                         ((8, 9), (7, 8), (9, 9)), ((9, 9), (8, 9), (9, 9)))),
    ("12 34  56", SENTENCE, (((0, 9), (0, 0), (9, 9)),) * 10),
    ("", WORD, (((0, 0), (0, 0), (0, 0)),)),
)
# The fields of the main window by their place, and the name each one's label gives it.
FIELDS = (((68, 21), "asm file"), ((68, 48), "bin file"), ((68, 75), "COM port"), ((0, 568), ""))
NO_PORT = "/dev/quillon-no-such-port"

texts_read = []


def set_text(field, text):
    field.queryEditableText().setTextContents(text)
    wait_for("%r in the field" % text, lambda: field.queryText().getText(0, -1) == text)


def read_every_offset(node, where):
    """Asks node, at every offset, for the text around it by every boundary and for its
    attribute run. A one-line text has one run that spans it."""
    text = node.queryText()
    whole = text.getText(0, -1)
    count = text.characterCount
    one_line = not node.getState().contains(pyatspi.STATE_MULTI_LINE)
    label = "%s %s %r" % (where, node.getRoleName(), node.name)
    texts_read.append(label)
    check(len(whole) == count, "%s: %d characters, text %r" % (label, count, whole))
    for offset in range(count + 1):
        for boundary in BOUNDARIES:
            for kind, ask in (("at", text.getTextAtOffset), ("before", text.getTextBeforeOffset),
                              ("after", text.getTextAfterOffset)):
                got, first, end = ask(offset, boundary)
                what = "%s: text %s %d by %s: %r (%d, %d)" % (label, kind, offset, boundary, got,
                                                            first, end)
                check(0 <= first <= end <= count and got == whole[first:end], what)
                if kind == "at":
                    check(first <= offset <= end, what)
                elif kind == "before":
                    check(end <= offset, what)
                else:
                    check(first >= offset, what)
        _, first, end = text.getAttributeRun(offset, False)
        what = "%s: attribute run at %d: (%d, %d) of %d" % (label, offset, first, end, count)
        if one_line:
            check((first, end) == (0, count), what)
        else:
            check(first <= offset and (offset < end or offset == end == count), what)


def read_texts_of(root, where):
    for node in [root] + list(descendants(root)):
        if "Text" in node.get_interfaces():
            read_every_offset(node, where)


def dialog_of(app):
    """The program's modal window: a message box or the open dialog."""
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT,
                                                     pyatspi.ROLE_FILE_CHOOSER) \
                and child.getState().contains(pyatspi.STATE_SHOWING):
            return child
    return None


def read_port_field(port):
    check(port.name == "COM port", "COM port field named %r" % port.name)
    labels = [relation.getTarget(0).name for relation in port.getRelationSet()
              if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY]
    check(labels == ["COM port"], "COM port field labelled by %r" % labels)
    check("EditableText" in port.get_interfaces(), "interfaces %r" % port.get_interfaces())
    states = port.getState()
    check(states.contains(pyatspi.STATE_EDITABLE) and states.contains(pyatspi.STATE_FOCUSABLE)
          and not states.contains(pyatspi.STATE_MULTI_LINE),
          "states %r" % [pyatspi.stateToString(s) for s in states.getStates()])
    text = port.queryText()
    for name, first_word, last_word in PORT_NAMES:
        set_text(port, name)
        count = len(name)
        check(text.characterCount == count, "%r: %d characters" % (name, text.characterCount))
        at_start = tuple(text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_WORD_START))
        check(at_start == first_word, "%r: word at the start %r" % (name, at_start))
        at_end = tuple(text.getTextAtOffset(count, pyatspi.TEXT_BOUNDARY_WORD_START))
        check(at_end == ("", count, count), "%r: word at the end %r" % (name, at_end))
        before_end = tuple(text.getTextBeforeOffset(count, pyatspi.TEXT_BOUNDARY_WORD_START))
        check(before_end == last_word, "%r: word before the end %r" % (name, before_end))
        runs = {tuple(text.getAttributeRun(offset, False)[1:]) for offset in range(count + 1)}
        check(runs == {(0, count)}, "%r: attribute runs %r" % (name, runs))
        read_every_offset(port, "main window, port %r:" % name)


def read_unit_tables(port):
    """Every offset of each text of UNIT_TABLES, asked through the bridge, against the table."""
    text = port.queryText()
    for name, boundary, rows in UNIT_TABLES:
        set_text(port, name)
        check(len(rows) == len(name) + 1, "%r: a row for each offset" % name)
        for offset, expected in enumerate(rows):
            got = []
            for ask in (text.getTextAtOffset, text.getTextBeforeOffset, text.getTextAfterOffset):
                unit, first, end = ask(offset, boundary)
                got.append((first, end))
                check(unit == name[first:end], "%r at %d by %s: %r (%d, %d)" % (
                    name, offset, boundary, unit, first, end))
            check(tuple(got) == expected, "%r at %d by %s: at, before, after %r, not %r" % (
                name, offset, boundary, tuple(got), expected))


def read_open_dialog(app, frame):
    button(frame, "Open").queryAction().doAction(0)
    dialog = wait_for("the open dialog", lambda: dialog_of(app))
    name_field = wait_for("the file name field", lambda: next(
        (n for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_TEXT), None))
    set_text(name_field, "firmware v2/main test.asm")
    read_texts_of(dialog, "open dialog")
    check(any(label.startswith("open dialog") for label in texts_read), "no text in the dialog")
    button(dialog, "Cancel").queryAction().doAction(0)
    wait_for("the open dialog to close", lambda: dialog_of(app) is None)


def read_message_box(app, frame):
    set_text(field_at(frame, (68, 75)), NO_PORT)
    button(frame, "Connect").queryAction().doAction(0)
    box = wait_for("the message box", lambda: dialog_of(app))
    shown = [n.name for n in descendants(box) if n.getRole() == pyatspi.ROLE_LABEL]
    check("Failure to open COM port" in shown, "message box says %r" % shown)
    read_texts_of(box, "message box")
    next(n for n in descendants(box) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON) \
        .queryAction().doAction(0)
    wait_for("the message box to close", lambda: dialog_of(app) is None)


def run():
    app, frame = main_window()
    fields = [wait_for("the field at %r" % (place,), lambda place=place: field_at(frame, place))
              for place, _ in FIELDS]
    for field, (place, name) in zip(fields, FIELDS):
        check(field.name == name, "field at %r named %r" % (place, field.name))
    read_port_field(fields[2])
    read_unit_tables(fields[2])
    read_texts_of(frame, "main window")
    read_open_dialog(app, frame)
    read_message_box(app, frame)
    # Still answering after all of it.
    check(fields[2].queryText().getText(0, -1) == NO_PORT, "the port field after the box")


def main():
    start(sys.argv[1])
    try:
        run()
    finally:
        stop()
    return report("AT-SPI read %d texts at every offset" % len(texts_read))


if __name__ == "__main__":
    sys.exit(main())
