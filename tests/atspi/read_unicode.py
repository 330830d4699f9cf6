#!/usr/bin/python3
"""Reads a note with characters outside the basic plane over AT-SPI, as a screen reader would.

read_unicode.py PROGRAM: starts PROGRAM with Qt's accessibility on, puts a note into the data
view and into the asm file field through AT-SPI's EditableText, then reads each back: AT-SPI
counts characters as code points, so every offset past a character outside the basic plane
(U+1F642, two UTF-16 units) is one less than Qt's own count, and the text, the caret, the
selection, the units, the attribute runs and the characters' cells all agree on it.

Run it inside a session bus and on an X display (dbus-run-session, x11/on-display.sh). Every
wait polls for the thing it needs under a deadline that only a hang reaches. Exits 0 when all
checks hold; otherwise prints what differed and exits 1.
"""
import sys

import pyatspi

from session import check, field_at, find, main_window, report, start, stop, wait_for

# Twelve characters; the smiling face is the eighth (offset 7), and "end" starts at offset 9.
NOTE = "\u03a3 \u56fa\u4ef6 \u2713 \U0001F642 end"
COUNT = 12
FACE = 7
END_WORD = 9


def read_text(name, node, note, count):
    """Checks one text object that holds note, which has count code points."""
    text = node.queryText()
    check(text.characterCount == count, "%s: %d characters, expected %d"
          % (name, text.characterCount, count))
    check(text.getText(0, -1) == note, "%s: text %r" % (name, text.getText(0, -1)))
    check(text.getText(END_WORD, count) == "end",
          "%s: text from %d: %r" % (name, END_WORD, text.getText(END_WORD, count)))
    check(text.getText(FACE, FACE + 1) == "\U0001F642",
          "%s: character %d: %r" % (name, FACE, text.getText(FACE, FACE + 1)))

    # pyatspi answers a unit as (text, start, end).
    at = tuple(text.getTextAtOffset(FACE, pyatspi.TEXT_BOUNDARY_CHAR))
    check(at == ("\U0001F642", FACE, FACE + 1), "%s: the character at %d: %r" % (name, FACE, at))
    after = tuple(text.getTextAtOffset(FACE + 1, pyatspi.TEXT_BOUNDARY_CHAR))
    check(after == (" ", FACE + 1, FACE + 2), "%s: the character after it: %r" % (name, after))
    before = tuple(text.getTextBeforeOffset(FACE + 1, pyatspi.TEXT_BOUNDARY_CHAR))
    check(before == ("\U0001F642", FACE, FACE + 1),
          "%s: the character before %d: %r" % (name, FACE + 1, before))
    word = tuple(text.getTextAtOffset(END_WORD + 1, pyatspi.TEXT_BOUNDARY_WORD_START))
    check(word == ("end", END_WORD, count), "%s: the word at %d: %r" % (name, END_WORD + 1, word))
    line = tuple(text.getTextAtOffset(count, pyatspi.TEXT_BOUNDARY_LINE_START))
    check(line == (note, 0, count), "%s: the line: %r" % (name, line))

    attributes = text.getAttributeRun(FACE, False)
    check((attributes[1], attributes[2]) == (0, count),
          "%s: attribute run %r" % (name, attributes[1:]))

    text.setCaretOffset(END_WORD)
    check(wait_for("%s: the caret at %d" % (name, END_WORD),
                   lambda: text.caretOffset == END_WORD), "%s: caret" % name)
    text.setSelection(0, FACE, END_WORD)
    selected = wait_for("%s: a selection" % name,
                        lambda: text.getNSelections() == 1 and text.getSelection(0))
    check(tuple(selected) == (FACE, END_WORD), "%s: selection %r" % (name, tuple(selected)))

    # The cells of "end" follow each other, and the middle of each is its own offset.
    cells = [text.getCharacterExtents(END_WORD + i, pyatspi.DESKTOP_COORDS) for i in range(3)]
    for i, cell in enumerate(cells):
        check(cell[2] > 0 and cell[3] > 0, "%s: an empty cell at %d: %r" % (name, END_WORD + i, cell))
        middle = text.getOffsetAtPoint(cell[0] + cell[2] // 2, cell[1] + cell[3] // 2,
                                       pyatspi.DESKTOP_COORDS)
        check(middle == END_WORD + i, "%s: offset at the middle of %d: %d"
              % (name, END_WORD + i, middle))
    for previous, cell in zip(cells, cells[1:]):
        check(abs(cell[0] - (previous[0] + previous[2])) <= 1,
              "%s: cell %r does not follow %r" % (name, cell, previous))


inserted = []


def on_insert(event):
    inserted.append((event.source, event.detail1, event.any_data))


def read_insertion(memo):
    """A text inserted after the note is told at the offset a reader counts."""
    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    memo.queryEditableText().insertText(COUNT, "!", 1)
    told = wait_for("the insertion told", lambda: [(offset, text) for source, offset, text
                                                   in inserted if source == memo])
    check(told == [(COUNT, "!")], "data view: insertion told as %r" % told)
    check(memo.queryText().getText(COUNT - 3, COUNT + 1) == "end!",
          "data view: text after the insertion %r" % memo.queryText().getText(0, -1))


def main():
    start(sys.argv[1])
    try:
        _, frame = main_window()
        memo = wait_for("the data view", lambda: find(
            frame, lambda n: n.getRole() == pyatspi.ROLE_TEXT and
            n.getState().contains(pyatspi.STATE_MULTI_LINE)))
        source = wait_for("the asm file field", lambda: field_at(frame, (68, 21)))
        for name, node in (("data view", memo), ("asm file field", source)):
            node.queryEditableText().setTextContents(NOTE)
            wait_for("%s: the note" % name, lambda: node.queryText().getText(0, -1) == NOTE)
            read_text(name, node, NOTE, COUNT)
        read_insertion(memo)
    finally:
        stop()
    return report("AT-SPI read a note of %d characters in the data view and a field" % COUNT)


if __name__ == "__main__":
    sys.exit(main())
