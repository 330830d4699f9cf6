#!/usr/bin/python3
"""Reads the data view of the running program over AT-SPI, as a screen reader would.

read_data_view.py PROGRAM BOARD: starts the virtual board sending a file of known bytes, starts
PROGRAM with Qt's accessibility on, then, through AT-SPI alone: types the board's device into
the COM port field, clicks Connect, clicks Receive until every byte has come, and checks the
data view: its role and interfaces, its text against the hex dump of the bytes, the insertion
events a listener received, the caret, and where a few characters are drawn.

Run it inside a session bus and on an X display (dbus-run-session, x11/on-display.sh). Every
wait polls for the thing it needs under a deadline that only a hang reaches. Exits 0 when all
checks hold; otherwise prints what differed and exits 1.
"""
import os
import subprocess
import sys
import tempfile

import pyatspi

from session import (button, check, field_at, find, main_window, report, start, stop, wait_for,
                     window_place)

SENT = bytes((i * 37 + 11) & 0xFF for i in range(100))  # three whole lines and four bytes more
DIGITS_PER_GROUP = 8
DIGITS_PER_LINE = 64
GROUP_SEPARATOR = "   "


def hex_dump(data):
    """The data view's lines for one read, as the program renders them."""
    lines, line, in_group, in_line = [], "", 0, 0
    for digit in data.hex().upper():
        line += digit
        in_group += 1
        if in_group == DIGITS_PER_GROUP:
            line += GROUP_SEPARATOR
            in_group = 0
        in_line += 1
        if in_line == DIGITS_PER_LINE:
            lines.append(line)
            line, in_line = "", 0
    lines.append(line)
    return lines


def main():
    program, board_program = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        sent_file = os.path.join(folder, "sent.bin")
        with open(sent_file, "wb") as f:
            f.write(SENT)
        board = subprocess.Popen([board_program, "--send-file", sent_file, "--wait-open"],
                                 stdout=subprocess.PIPE, text=True)
        device = board.stdout.readline().strip()
        start(program)
        try:
            run(device)
        finally:
            stop()
            board.terminate()
            board.wait()
    return report("AT-SPI read the data view: %d characters, caret and extents as drawn"
                  % len(expected_text))


inserted = []


def on_insert(event):
    inserted.append((event.source, event.detail1, event.any_data))


expected_text = ""


def run(device):
    global expected_text
    _, frame = main_window()
    check(frame.name == "Quillon v0.1", "window caption: %r" % frame.name)

    memo = wait_for("the data view", lambda: find(
        frame, lambda n: n.getRole() == pyatspi.ROLE_TEXT and
        n.getState().contains(pyatspi.STATE_MULTI_LINE)))
    port = wait_for("the COM port field", lambda: field_at(frame, (68, 75)))
    status = wait_for("the status line", lambda: field_at(frame, (0, 568)))
    connect = wait_for("Connect", lambda: button(frame, "Connect"))
    receive = wait_for("Receive", lambda: button(frame, "Receive"))

    # The data view: role "text" with Text and EditableText, at Memo1's place.
    interfaces = memo.get_interfaces()
    check(memo.getRoleName() == "text", "role name %r" % memo.getRoleName())
    check("Text" in interfaces and "EditableText" in interfaces, "interfaces %r" % interfaces)
    check(window_place(memo) == (26, 106), "data view at %r" % (window_place(memo),))
    memo_text = memo.queryText()

    port.queryEditableText().setTextContents(device)
    connect.queryAction().doAction(0)
    wait_for("Receive enabled", lambda: receive.getState().contains(pyatspi.STATE_ENABLED))

    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    before = memo_text.characterCount
    expected_text = memo_text.getText(0, -1)
    received = 0
    reads = 0
    while received < len(SENT):
        # Qt presses a button after a short animation: the status line, emptied first, says
        # when the Receive has run.
        status.queryEditableText().setTextContents("")
        receive.queryAction().doAction(0)
        shown = wait_for("a status after Receive", lambda: status.queryText().getText(0, -1))
        reads += 1
        if shown.endswith(" bytes read") and shown.split()[0].isdigit():
            count = int(shown.split()[0])
            expected_text += "".join(line + "\n" for line in hex_dump(SENT[received:received + count]))
            received += count
        check(received <= len(SENT), "more bytes read than sent: %d" % received)
        if received > len(SENT):
            break
    # The lines the view holds, read through AT-SPI, are the dump of what the board sent.
    got = wait_for("the received lines in the view",
                   lambda: memo_text.getText(0, -1) if memo_text.characterCount == len(expected_text) else None)
    check(got == expected_text, "view text %r, expected %r" % (got, expected_text))
    print("%d bytes in %d Receive clicks" % (received, reads))

    # Each Receive's lines came to the listener as one insertion at the end.
    wait_for("insertion events", lambda: sum(len(e[2]) for e in inserted if e[0] == memo) >=
             len(expected_text) - before)
    memo_inserts = [(offset, text) for source, offset, text in inserted if source == memo]
    check(memo_inserts and memo_inserts[0][0] == before, "first insertion at %r" % (memo_inserts[:1],))
    check("".join(text for _, text in memo_inserts) == expected_text[before:],
          "inserted texts %r" % memo_inserts)
    check(all(text.endswith("\n") for _, text in memo_inserts), "an insertion split a read")

    # The caret stands after the last line.
    check(memo_text.caretOffset == memo_text.characterCount,
          "caret at %d of %d" % (memo_text.caretOffset, memo_text.characterCount))

    # Characters of the first received line: their cells follow each other on one row, the
    # next line's row is below, and each cell's middle is its own offset.
    view = memo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    first = before
    cells = [memo_text.getCharacterExtents(first + column, pyatspi.DESKTOP_COORDS) for column in range(9)]
    first_line = hex_dump(SENT)[0]
    # The line's last character that is not a blank: the line's last row, wherever it wraps.
    last = memo_text.getCharacterExtents(first + len(first_line.rstrip()) - 1, pyatspi.DESKTOP_COORDS)
    below = memo_text.getCharacterExtents(first + len(first_line) + 1, pyatspi.DESKTOP_COORDS)
    x, y, width, height = cells[0]
    print("first received character: x=%d y=%d width=%d height=%d; data view at %d,%d %dx%d"
          % (x, y, width, height, view.x, view.y, view.width, view.height))
    check(width > 0 and height > 0, "an empty cell %r" % (cells[0],))
    check(view.x <= x and x + width <= view.x + view.width and
          view.y <= y and y + height <= view.y + view.height, "cell %r outside the view" % (cells[0],))
    for previous, cell in zip(cells, cells[1:]):
        check(abs(cell[0] - (previous[0] + previous[2])) <= 1 and cell[1] == previous[1],
              "cell %r does not follow %r" % (cell, previous))
    check(below[1] == last[1] + height and below[0] == x,
          "next line's first cell %r after the line's last %r" % (below, last))
    for column, cell in enumerate(cells):
        middle = memo_text.getOffsetAtPoint(cell[0] + cell[2] // 2, cell[1] + cell[3] // 2,
                                            pyatspi.DESKTOP_COORDS)
        check(middle == first + column, "offset at the middle of column %d: %d" % (column, middle))

    # A word is a group with the blanks after it. A reader's line is a row: the first received
    # line, 88 characters, is one line when the view is wide enough for it, else its rows are
    # lines, each starting where the one before it ends and drawn a row lower, the line break on
    # the last.
    word = tuple(memo_text.getTextAtOffset(first + 3, pyatspi.TEXT_BOUNDARY_WORD_START))
    check(word == (first_line[:11], first, first + 11), "the word at %d: %r" % (first + 3, word))
    line_end = first + len(first_line) + 1
    row_start, row_top = first, y
    while row_start < line_end:
        row, start, end = memo_text.getTextAtOffset(row_start, pyatspi.TEXT_BOUNDARY_LINE_START)
        check(start == row_start and row_start < end <= line_end,
              "the line at %d: %r (%d, %d)" % (row_start, row, start, end))
        if not (start == row_start and row_start < end <= line_end):
            break
        top = memo_text.getCharacterExtents(start, pyatspi.DESKTOP_COORDS)[1]
        check(top == row_top, "the line at %d drawn at y=%d, not %d" % (start, top, row_top))
        check(row == expected_text[start:end], "the line at %d: %r" % (start, row))
        row_start, row_top = end, row_top + height
    rows = (row_top - y) // height
    print("the first received line takes %d row(s)" % rows)


if __name__ == "__main__":
    sys.exit(main())
