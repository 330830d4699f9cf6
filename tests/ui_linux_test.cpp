// The data view as assistive technology reads it on Linux: the real Memo1 of the main window, on
// Qt's offscreen platform, through the interface Qt hands to its AT-SPI bridge
// (QAccessible::queryAccessibleInterface), with the bytes coming from a board on a
// pseudo-terminal through Receive. Also the input method's pre-edit text drawn at the caret.
//
// The offscreen platform has no accessibility bus to switch Qt's accessibility on; the tests
// that read events switch it on as the bus would and take the events in place of the bridge.
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Forms.h"
#include "LinkState.h"
#include "Serial.h"
#include "StdCtrls.h"
#include "Unit1.h"
#include "internal/Peer.h"
#include "support/HangGuard.h"
#include "support/LinkReset.h"
#include "support/MainWindow.h"
#include "support/PtyBoard.h"
#include "support/WaitUntil.h"
#include "testing/Input.h"
#include "testing/ModalScript.h"

namespace quillon {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One event of the data view or a field, as the bridge would take it.
struct Told {
  // The type decides which of the other fields mean something: an insertion, a removal or an
  // update fills position and text, a caret move the position alone, a selection position and end.
  // Where an event has no end, it stays -1, so it can't be taken for offset 0.
  QAccessible::Event type;
  int position;  // the change's offset, the caret's, or the selection's start
  QString text;  // the text inserted or removed, or put in place of the text removed
  int end = -1;  // the selection's end
};

// Qt's accessibility switched on, and the events of one object (the data view, a field)
// recorded, while it lives; every other object's events only by type.
class Listening {
 public:
  // Qt's update handler is a plain function pointer with no room for a context, so what Record
  // needs is kept in static members. Two Listening objects alive at once would share them: the
  // second would take over view_ and clear what the first had gathered. view_ is set and the lists
  // emptied before the handler goes in, so no event is judged against an earlier test's object.
  explicit Listening(QObject* view) {
    view_ = view;
    Forget();
    // Qt drops accessibility updates while accessibility is inactive, before it looks for a
    // handler. Without this line the handler would be installed and record nothing.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    previous_ = QAccessible::installUpdateHandler(&Record);
  }
  // The handler goes back to what the constructor found, then accessibility is switched off,
  // whatever it was before. The recorded events stay in the static lists until the next
  // constructor's Forget clears them.
  ~Listening() {
    QAccessible::installUpdateHandler(previous_);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
  }
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;

  // The text events, in order; the caret's and the selection's only when asked for.
  std::vector<Told> Changes() const {
    // TextUpdated is not among these types, so a replacement told as a single update would leave
    // this list empty. The field tests, whose widget may tell either form, ask Of for insertions
    // and updates together.
    return Of({QAccessible::TextInserted, QAccessible::TextRemoved});
  }
  // Returns copies in the order the events came, so a result taken before Forget stays usable
  // after it. An empty list means that no such event came from the object listened to.
  std::vector<Told> Of(std::initializer_list<QAccessible::Event> types) const {
    std::vector<Told> chosen;
    for (const Told& told : told_) {
      if (std::find(types.begin(), types.end(), told.type) != types.end()) chosen.push_back(told);
    }
    return chosen;
  }
  // Drops what was recorded while the handler stays installed. A test calls it between two steps
  // to count the events of the second alone, as after the End key and before the next Receive.
  void Forget() {
    told_.clear();
    others_.clear();
  }
  // The types of the events that objects other than the one listened to told.
  std::vector<std::pair<QObject*, QAccessible::Event>> Others() const { return others_; }

 private:
  // Runs inside Qt's own update call. The event belongs to the caller, so its values are copied
  // out here and the event itself is not kept. Events of other objects are stored as a bare
  // pointer and a type; the pointer serves to be compared, not to be followed.
  static void Record(QAccessibleEvent* event) {
    if (event->object() != view_) {
      others_.emplace_back(event->object(), event->type());
      return;
    }
    switch (event->type()) {
      case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        told_.push_back({event->type(), inserted->changePosition(), inserted->textInserted()});
        break;
      }
      case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        told_.push_back({event->type(), removed->changePosition(), removed->textRemoved()});
        break;
      }
      // An update carries both the text removed and the text put in its place; only the latter is
      // kept. For a field, that may be the whole new content rather than the typed character.
      case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        told_.push_back({event->type(), updated->changePosition(), updated->textInserted()});
        break;
      }
      case QAccessible::TextCaretMoved:
        told_.push_back(
            {event->type(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), {}});
        break;
      case QAccessible::TextSelectionChanged: {
        const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        told_.push_back(
            {event->type(), selection->selectionStart(), {}, selection->selectionEnd()});
        break;
      }
      // Other types told by the object listened to, focus or state changes for instance, are
      // dropped here and do not reach Others either, which holds foreign objects only.
      default:
        break;
    }
  }

  static inline QObject* view_ = nullptr;
  static inline std::vector<Told> told_;
  static inline std::vector<std::pair<QObject*, QAccessible::Event>> others_;
  QAccessible::UpdateHandler previous_ = nullptr;
};

// Memo1 is filled the way a user fills it: SetUp enters the pseudo-terminal's name in Edit4 and
// clicks Button4, then Receive has the board send bytes and clicks Button5. The tests then compare
// three views of one text: the lines of Memo1, the accessible text interface and, where drawing
// matters, the pixels of the viewport. The link state is reset both before and after each test, so
// that one test's port does not carry over into the next.
class DataViewAccessibilityTest : public test::PtyBoard {
 protected:
  void SetUp() override {
    test::ResetLinkState();
    form_->Show();
    Form().Edit4->SetText(PortName());
    Form().Button4->Click();
    // A dialog requested while connecting means the port did not open as wanted. The message after
    // the assertion is evaluated only when it fails, that is when the list has an entry, so back()
    // is not called on an empty list.
    ASSERT_TRUE(script_.Requests().empty()) << script_.Requests().back().text;
  }
  void TearDown() override { test::ResetLinkState(); }

  TForm1& Form() { return *form_; }
  QWidget* View() { return Form().Memo1->Peer().Widget(); }
  // The cast relies on Memo1's widget being a scroll area. Text is drawn on the viewport, whose
  // origin need not be the widget's own, so drawing and character positions are measured from
  // here.
  QWidget* Viewport() { return static_cast<QAbstractScrollArea*>(View())->viewport(); }
  QAccessibleInterface* Accessible() { return QAccessible::queryAccessibleInterface(View()); }
  QAccessibleTextInterface* Text() { return Accessible()->textInterface(); }

  // The board sends bytes and Receive takes them, as a click on the button does.
  void Receive(const Bytes& bytes) {
    // A fatal assertion leaves only the function it stands in. The macro passes a failure in
    // BoardSends on to this function, and callers wrap Receive in the same macro for the same
    // reason; otherwise a test would go on without its bytes.
    ASSERT_NO_FATAL_FAILURE(BoardSends(bytes));
    Form().Button5->Click();
    // The count shown must match the whole batch. A read that took part of the bytes would fail
    // here rather than as a puzzling difference in the lines later.
    ASSERT_EQ(Form().Edit2->Text(), std::to_string(bytes.size()) + kBytesReadSuffix);
  }

  // The lines of Memo1 as the program keeps them, and where each starts in the whole text,
  // counted afresh.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < Form().Memo1->Lines->Count(); ++i) {
      lines.push_back(Form().Memo1->Lines->Strings(i));
    }
    return lines;
  }
  int StartOfLine(int line) {
    int start = 0;
    for (int i = 0; i < line; ++i)
      start += static_cast<int>(Lines()[static_cast<size_t>(i)].size()) + 1;
    return start;
  }

  // A character's rectangle in the viewport's coordinates.
  QRect CharacterRectInView(int offset) {
    // The interface answers in screen coordinates; taking away the viewport's place on the screen
    // makes the rectangle comparable with pixels of a grabbed viewport.
    const QRect rect = Text()->characterRect(offset);
    return rect.translated(-Viewport()->mapToGlobal(QPoint(0, 0)));
  }

  test::MainWindow window_;
  // Initialized from window_, so window_ must stay declared before it: members are initialized in
  // the order of their declaration.
  TForm1* form_ = window_.Form();
  vcl::testing::ModalScript script_;
};

// The values wrap at a byte's range: a count starting at 7 reaches 0xFF and goes on with 0x00 at
// index 249. Long batches therefore repeat every 256 bytes.
Bytes Counting(int count, int first = 0) {
  Bytes bytes;
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(first + i));
  return bytes;
}

// ---- what the view is ----

TEST_F(DataViewAccessibilityTest, IsAnEditableMultiLineTextWithTheTextInterfacesAtTheViewsPlace) {
  QAccessibleInterface* accessible = Accessible();
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  EXPECT_NE(accessible->textInterface(), nullptr);
  EXPECT_NE(accessible->editableTextInterface(), nullptr);
  const QAccessible::State state = accessible->state();
  EXPECT_TRUE(state.multiLine);
  EXPECT_TRUE(state.editable);
  EXPECT_TRUE(state.focusable);
  // The rectangle is that of the whole widget on the screen, frame included, not of the viewport
  // the characters are measured in.
  EXPECT_EQ(accessible->rect(), QRect(View()->mapToGlobal(QPoint(0, 0)), View()->size()));
  EXPECT_EQ(View()->geometry(), QRect(26, 106, 479, 456)) << "Memo1's designed place";
}

// ---- the text ----

TEST_F(DataViewAccessibilityTest, ReadsTheReceivedLinesAndFindsThemByOffset) {
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(100)));
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(5, 0xF0)));
  const std::string whole = Form().Memo1->Text();
  EXPECT_EQ(Text()->characterCount(), static_cast<int>(whole.size()));
  EXPECT_EQ(Text()->text(0, Text()->characterCount()).toStdString(), whole);

  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 6u) << whole;  // the empty first line, four of 100 bytes, one of 5
  for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
    const int start = StartOfLine(line);
    const std::string& text = lines[static_cast<size_t>(line)];
    const int length = static_cast<int>(text.size());
    // The first character, the last, and the line break: each is in the paragraph.
    for (const int offset : {start, start + std::max(0, length - 1), start + length}) {
      int from = -1;
      int to = -1;
      EXPECT_EQ(
          Text()->textAtOffset(offset, QAccessible::ParagraphBoundary, &from, &to).toStdString(),
          text + "\n")
          << "line " << line << ", offset " << offset;
      EXPECT_EQ(from, start);
      EXPECT_EQ(to, start + length + 1);
    }
    int from = -1;
    int to = -1;
    if (line > 0) {
      EXPECT_EQ(
          Text()->textBeforeOffset(start, QAccessible::ParagraphBoundary, &from, &to).toStdString(),
          lines[static_cast<size_t>(line) - 1] + "\n");
      EXPECT_EQ(from, StartOfLine(line - 1));
    }
    if (line + 1 < static_cast<int>(lines.size())) {
      EXPECT_EQ(
          Text()->textAfterOffset(start, QAccessible::ParagraphBoundary, &from, &to).toStdString(),
          lines[static_cast<size_t>(line) + 1] + "\n");
      EXPECT_EQ(from, StartOfLine(line + 1));
    }
  }

  // A reader's line is a row of the view. A full line of eight groups (88 characters) is wider
  // than the view, which shows seven on its first row and the eighth, with the line break, on
  // its second; the short lines take a row each.
  struct Row {
    int start;
    int end;
  };
  // Each group takes 8 digits and 3 blanks, 11 characters. Seven groups make 77, so the first full
  // line's first row is 1 to 78, and the eighth group with its line break, 12, ends at 90. The
  // line of the remaining 4 bytes is 11 characters and a break, 268 to 280; the last, of 5 bytes,
  // is 8 + 3 + 2 and a break, 280 to 294.
  const Row rows[] = {{0, 1},     {1, 78},    {78, 90},   {90, 167}, {167, 179},
                      {179, 256}, {256, 268}, {268, 280}, {280, 294}};
  ASSERT_EQ(Text()->characterCount(), 294);
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row row = rows[i];
    const std::string text =
        whole.substr(static_cast<size_t>(row.start), static_cast<size_t>(row.end - row.start));
    // The end is exclusive, so end - 1 is the row's last offset: the last blank on a row that
    // wraps, the line break on the others. It must still belong to this row and not to the next
    // one.
    for (const int offset : {row.start, row.end - 1}) {
      int from = -1;
      int to = -1;
      EXPECT_EQ(Text()->textAtOffset(offset, QAccessible::LineBoundary, &from, &to).toStdString(),
                text)
          << "offset " << offset;
      EXPECT_EQ(from, row.start);
      EXPECT_EQ(to, row.end);
    }
    // The first row has nothing before it and the last nothing after it, so those two questions
    // are left out. Here the offsets alone are compared; the text was checked above.
    int from = -1;
    int to = -1;
    if (i > 0) {
      Text()->textBeforeOffset(row.start, QAccessible::LineBoundary, &from, &to);
      EXPECT_EQ(from, rows[i - 1].start) << "before row " << i;
      EXPECT_EQ(to, rows[i - 1].end);
    }
    if (i + 1 < std::size(rows)) {
      Text()->textAfterOffset(row.start, QAccessible::LineBoundary, &from, &to);
      EXPECT_EQ(from, rows[i + 1].start) << "after row " << i;
      EXPECT_EQ(to, rows[i + 1].end);
    }
  }

  // Within the second received line ("20212223   2425..."): characters and words, each word
  // with the blanks after it.
  const int start = StartOfLine(2);
  const std::string line = lines[2];
  struct Case {
    QAccessible::TextBoundaryType boundary;
    int column;
    std::string before;
    std::string at;
    std::string after;
  };
  // Columns 3 and 9 lie in the same word: the first among its digits, the second among the three
  // blanks at 8 to 10, which belong to the group before them. The unit before that word is the
  // previous line's break, a word of its own, as is this line's break at column 88. The last group
  // before it is the 11 characters from 77.
  const Case cases[] = {
      {QAccessible::CharBoundary, 0, "\n", line.substr(0, 1), line.substr(1, 1)},
      {QAccessible::CharBoundary, 9, line.substr(8, 1), line.substr(9, 1), line.substr(10, 1)},
      {QAccessible::WordBoundary, 3, "\n", line.substr(0, 11), line.substr(11, 11)},
      {QAccessible::WordBoundary, 9, "\n", line.substr(0, 11), line.substr(11, 11)},
      // A full line ends with a group and its blanks, then its line break.
      {QAccessible::WordBoundary, static_cast<int>(line.size()), line.substr(77, 11), "\n",
       lines[3].substr(0, 11)},
  };
  for (const Case& c : cases) {
    int from = -1;
    int to = -1;
    EXPECT_EQ(Text()->textAtOffset(start + c.column, c.boundary, &from, &to).toStdString(), c.at)
        << "column " << c.column;
    // The offsets told must be usable as they are: reading the text between them has to give the
    // same unit once more.
    EXPECT_EQ(Text()->text(from, to).toStdString(), c.at);
    EXPECT_EQ(Text()->textBeforeOffset(start + c.column, c.boundary, &from, &to).toStdString(),
              c.before)
        << "column " << c.column;
    EXPECT_EQ(Text()->textAfterOffset(start + c.column, c.boundary, &from, &to).toStdString(),
              c.after)
        << "column " << c.column;
  }
}

// ---- where the characters stand ----

TEST_F(DataViewAccessibilityTest, CharacterRectanglesStandOnTheRowsTheViewDraws) {
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(200)));
  // Lets events still pending after the Receive be handled before the picture is taken, so that
  // the pixels and the rectangles asked for below describe the same state.
  Application->ProcessMessages();
  const QImage drawn = Viewport()->grab().toImage();
  // Middle grey is the limit: darker pixels count as ink, while the pale edges of smoothed glyphs
  // count as background.
  const auto ink = [&](int x, int y) { return qGray(drawn.pixel(x, y)) < 128; };

  const std::vector<std::string> lines = Lines();
  std::vector<QRect> firsts;  // the rectangle of each line's first character
  for (int line = 1; line + 1 < static_cast<int>(lines.size()); ++line) {
    const int start = StartOfLine(line);
    const QRect first = CharacterRectInView(start);
    ASSERT_FALSE(first.isEmpty()) << "line " << line;
    if (!firsts.empty()) {
      // The line before takes its rows, each as high as a character.
      EXPECT_EQ(first.top() - firsts.back().top(),
                firsts.back().height() * Form().Memo1->LineRowCount(line - 1))
          << "line " << line;
      EXPECT_EQ(first.left(), firsts.back().left());
    }
    firsts.push_back(first);
    // Each character of the first group and the blank after it stands right after the one
    // before it, and every point of its cell, the right half too, is its own offset.
    for (int column = 0; column < 10; ++column) {
      const QRect rect = CharacterRectInView(start + column);
      if (column > 0) {
        // QRect's right() is the last pixel inside, left + width - 1, so the neighbour begins at
        // right() + 1. One pixel of tolerance allows for rounding of positions that fall between
        // pixels.
        EXPECT_NEAR(rect.left(), CharacterRectInView(start + column - 1).right() + 1, 1);
      }
      EXPECT_EQ(rect.top(), first.top());
      // Both corners lie inside the cell, since QRect's right and bottom are inclusive. Testing
      // bottomRight catches a mapping that rounds to the nearest caret place, which would answer
      // with the next character's offset.
      for (const QPoint point : {rect.topLeft(), rect.center(), rect.bottomRight()}) {
        EXPECT_EQ(Text()->offsetAtPoint(Viewport()->mapToGlobal(point)), start + column)
            << "line " << line << ", column " << column << ", at " << point.x() << "," << point.y();
      }
    }
    // The digit is drawn inside its rectangle.
    int inked = 0;
    for (int y = first.top(); y <= first.bottom(); ++y) {
      for (int x = first.left(); x <= first.right(); ++x) inked += ink(x, y) ? 1 : 0;
    }
    EXPECT_GT(inked, 0) << "nothing drawn in the rectangle of line " << line;
  }
  // And the ink of the first column lies within the rows of those lines, nowhere between them.
  std::vector<QRect> rows;
  for (size_t line = 0; line < firsts.size(); ++line) {
    for (int row = 0; row < Form().Memo1->LineRowCount(static_cast<int>(line) + 1); ++row) {
      rows.push_back(firsts[line].translated(0, row * firsts[line].height()));
    }
  }
  // Pixel rows that belong to a line are skipped; the others must be free of ink below the top of
  // the first full line. What stands above that top is not judged.
  for (int y = 0; y < firsts.back().bottom(); ++y) {
    const bool onARow = std::any_of(
        rows.begin(), rows.end(), [y](const QRect& r) { return y >= r.top() && y <= r.bottom(); });
    if (onARow) continue;
    for (int x = firsts.front().left(); x <= firsts.front().right(); ++x) {
      EXPECT_FALSE(ink(x, y) && y > firsts.front().top()) << "ink at " << x << "," << y;
    }
  }
  // A point outside the view has no offset.
  EXPECT_EQ(Text()->offsetAtPoint(View()->mapToGlobal(QPoint(-5, -5))), -1);
}

// ---- caret, selection, edits ----

TEST_F(DataViewAccessibilityTest, TheCaretIsWhereTypingGoes) {
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(5, 1)));
  EXPECT_EQ(Text()->cursorPosition(), Text()->characterCount()) << "after the received lines";
  const int start = StartOfLine(1);
  // Offset 3 lies between the two digits of the second byte, \"02\". The position is set through
  // the interface and the key goes to the control, so the Z lands there only if both work on one
  // caret.
  Text()->setCursorPosition(start + 3);
  EXPECT_EQ(Text()->cursorPosition(), start + 3);
  vcl::testing::TypeText(*Form().Memo1, "Z");
  EXPECT_EQ(Form().Memo1->Lines->Strings(1), "010Z20304   05");
  EXPECT_EQ(Text()->cursorPosition(), start + 4);
}

TEST_F(DataViewAccessibilityTest, SelectionsAreReadAndSetAsTheViewHoldsThem) {
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(40)));
  EXPECT_EQ(Text()->selectionCount(), 0);
  const int start = StartOfLine(1) + 2;
  const int end = StartOfLine(2) + 4;  // across a line break
  Text()->setSelection(0, start, end);
  ASSERT_EQ(Text()->selectionCount(), 1);
  int from = -1;
  int to = -1;
  Text()->selection(0, &from, &to);
  EXPECT_EQ(from, start);
  EXPECT_EQ(to, end);
  // The view copies what the interface selected.
  vcl::testing::PressKey(*Form().Memo1, vcl::testing::Key::Copy);
  EXPECT_EQ(QApplication::clipboard()->text(), Text()->text(start, end));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            Lines()[1].substr(2) + "\n" + Lines()[2].substr(0, 4));

  // Selecting backwards keeps the caret at its start.
  Text()->setSelection(0, end, start);
  EXPECT_EQ(Text()->cursorPosition(), start);
  Text()->removeSelection(0);
  EXPECT_EQ(Text()->selectionCount(), 0);
  EXPECT_EQ(Text()->cursorPosition(), start);
}

TEST_F(DataViewAccessibilityTest, EditsThroughTheInterfaceAreTypedEditsThatUndoTakesBack) {
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(5, 1)));
  QAccessibleEditableTextInterface* editable = Accessible()->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  const int start = StartOfLine(1);
  // The cases share one starting text, and their offsets are those of \"01020304   05\": 8 is the
  // end of the first group, 11 to 13 the last byte. They hold for every case because the undo
  // after each edit restores the line. A replacement must come back with a single undo, not in two
  // halves.
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::string line;
  };
  const Case cases[] = {
      {"insert", [&] { editable->insertText(start + 8, QStringLiteral(" note")); },
       "01020304 note   05"},
      {"delete", [&] { editable->deleteText(start, start + 4); }, "0304   05"},
      {"replace", [&] { editable->replaceText(start + 11, start + 13, QStringLiteral("FF")); },
       "01020304   FF"},
  };
  for (const Case& c : cases) {
    c.edit();
    EXPECT_EQ(Form().Memo1->Lines->Strings(1), c.line) << c.name;
    vcl::testing::PressKey(*Form().Memo1, vcl::testing::Key::Undo);
    EXPECT_EQ(Form().Memo1->Lines->Strings(1), "01020304   05") << c.name << ", undone";
  }
}

// ---- events ----

TEST_F(DataViewAccessibilityTest, AReceiveTellsItsLinesAsOneInsertionAndMovesTheCaret) {
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(5, 1)));
  const int before = Text()->characterCount();
  // Created after the first Receive, so the events of those lines are not counted. before is the
  // end of the text at this point, where the one insertion has to start.
  Listening listening(View());
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(4096, 7)));  // 129 lines

  const std::vector<Told> changes = listening.Changes();
  ASSERT_EQ(changes.size(), 1u) << "one event for the tick's lines";
  EXPECT_EQ(changes[0].type, QAccessible::TextInserted);
  EXPECT_EQ(changes[0].position, before);
  std::string expected;
  const std::vector<std::string> lines = Lines();
  for (size_t line = 2; line < lines.size(); ++line) expected += lines[line] + "\n";
  EXPECT_EQ(changes[0].text.toStdString(), expected);
  EXPECT_EQ(Text()->text(before, Text()->characterCount()).toStdString(), expected);

  const std::vector<Told> carets = listening.Of({QAccessible::TextCaretMoved});
  ASSERT_FALSE(carets.empty());
  // More than one caret event is allowed; the last must name the end of the text, since that is
  // where a reader takes the caret to be.
  EXPECT_EQ(carets.back().position, Text()->characterCount());
}

// The caret and a selection the user set stay through a Receive, which tells its lines and
// nothing of the caret; a caret at the very end goes on with the lines, and that move is told.
TEST_F(DataViewAccessibilityTest, AReceiveTellsTheCaretOnlyWhenItMoved) {
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(4096)));
  vcl::testing::DragMouse(*Form().Memo1, 40, 20, 120, 60);
  int start = -1;
  int end = -1;
  Text()->selection(0, &start, &end);
  // The drag has to select something. With an empty selection, the checks below would hold without
  // showing that a selection survives a Receive.
  ASSERT_LT(start, end);
  const QString selected = Text()->text(start, end);
  const int before = Text()->characterCount();
  Listening listening(View());
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(4096, 3)));
  ASSERT_EQ(listening.Changes().size(), 1u);
  EXPECT_EQ(listening.Changes()[0].position, before);
  EXPECT_TRUE(
      listening.Of({QAccessible::TextCaretMoved, QAccessible::TextSelectionChanged}).empty());
  int keptStart = -1;
  int keptEnd = -1;
  Text()->selection(0, &keptStart, &keptEnd);
  EXPECT_EQ(std::make_pair(keptStart, keptEnd), std::make_pair(start, end));
  EXPECT_EQ(Text()->text(keptStart, keptEnd), selected);

  // Moves the caret to the very end, the one place from which it follows new lines. The key's own
  // events are then forgotten, so the single caret event expected below is that of the Receive.
  vcl::testing::PressKey(*Form().Memo1, vcl::testing::Key::TextEnd);
  listening.Forget();
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(32)));
  const std::vector<Told> carets = listening.Of({QAccessible::TextCaretMoved});
  ASSERT_EQ(carets.size(), 1u);
  EXPECT_EQ(carets[0].position, Text()->characterCount());
  // There is no selection before or after this Receive, so a caret move alone must not be told as
  // a change of selection.
  EXPECT_TRUE(listening.Of({QAccessible::TextSelectionChanged}).empty());
}

TEST_F(DataViewAccessibilityTest, EraseDataTellsTheRemovalBeforeTheNewLines) {
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(40)));
  const QString old = Text()->text(0, Text()->characterCount());
  // With this box checked, a Receive replaces the content instead of adding to it. The text is
  // saved beforehand because the removal event must carry all of it.
  Form().CheckBox1->SetChecked(true);
  Listening listening(View());
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(3, 0xA0)));

  const std::vector<Told> changes = listening.Changes();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].type, QAccessible::TextRemoved);
  EXPECT_EQ(changes[0].position, 0);
  EXPECT_EQ(changes[0].text, old);
  EXPECT_EQ(changes[1].type, QAccessible::TextInserted);
  // The insertion at 0 is right only once the removal has been applied. Told the other way round,
  // a reader would delete the new line with the old text. The empty first line is gone as well, so
  // the content is the received line and its break.
  EXPECT_EQ(changes[1].position, 0);
  EXPECT_EQ(changes[1].text.toStdString(), "A0A1A2\n");
  EXPECT_EQ(Text()->text(0, Text()->characterCount()).toStdString(), "A0A1A2\n");
}

TEST_F(DataViewAccessibilityTest, TheUsersEditsTellWhatWentAndWhatCame) {
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(5, 1)));
  const int start = StartOfLine(1);
  // Selected before listening starts, so that the selection events recorded below come from the
  // typing. The key replaces four characters with one: a removal of \"0102\" and an insertion of
  // \"x\" at the same offset, with the caret one further.
  Text()->setSelection(0, start, start + 4);
  Listening listening(View());
  vcl::testing::TypeText(*Form().Memo1, "x");
  const std::vector<Told> changes = listening.Changes();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].type, QAccessible::TextRemoved);
  EXPECT_EQ(changes[0].position, start);
  EXPECT_EQ(changes[0].text.toStdString(), "0102");
  EXPECT_EQ(changes[1].type, QAccessible::TextInserted);
  EXPECT_EQ(changes[1].position, start);
  EXPECT_EQ(changes[1].text.toStdString(), "x");
  const std::vector<Told> moves = listening.Of({QAccessible::TextCaretMoved});
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().position, start + 1);
  const std::vector<Told> selections = listening.Of({QAccessible::TextSelectionChanged});
  ASSERT_FALSE(selections.empty()) << "the selection went";
  // A selection whose start equals its end is empty: the last event tells the reader that nothing
  // is selected any more.
  EXPECT_EQ(selections.back().position, selections.back().end);
}

// ---- the one-line fields ----

class FieldAccessibilityTest : public ::testing::Test {
 protected:
  // The fields need neither a board nor a port, so the window is merely shown. Offsets, units and
  // edits are asked through each field's accessible interface and checked against the QLineEdit
  // behind it; the cast in Widget relies on every field being one.
  void SetUp() override { form_->Show(); }

  TForm1& Form() { return *form_; }
  std::vector<TEdit*> Fields() { return {Form().Edit1, Form().Edit2, Form().Edit3, Form().Edit4}; }
  static QLineEdit* Widget(TEdit& field) { return static_cast<QLineEdit*>(field.Peer().Widget()); }
  static QAccessibleInterface* Accessible(TEdit& field) {
    return QAccessible::queryAccessibleInterface(Widget(field));
  }
  static QAccessibleTextInterface* Text(TEdit& field) { return Accessible(field)->textInterface(); }

  test::MainWindow window_;
  TForm1* form_ = window_.Form();
  vcl::testing::ModalScript script_;
};

TEST_F(FieldAccessibilityTest, EveryFieldIsAnEditableTextNamedByTheLabelOnItsRow) {
  const std::map<TEdit*, std::string> names = {{Form().Edit1, "asm file"},
                                               {Form().Edit2, ""},
                                               {Form().Edit3, "bin file"},
                                               {Form().Edit4, "COM port"}};
  for (const auto& [field, name] : names) {
    SCOPED_TRACE(field->Name());
    QAccessibleInterface* accessible = Accessible(*field);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_NE(accessible->textInterface(), nullptr);
    EXPECT_NE(accessible->editableTextInterface(), nullptr);
    const QAccessible::State state = accessible->state();
    EXPECT_TRUE(state.editable);
    EXPECT_TRUE(state.focusable);
    EXPECT_FALSE(state.multiLine);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), name);
    EXPECT_EQ(accessible->text(QAccessible::Value).toStdString(), field->Text());
    std::vector<std::string> labels;
    for (const auto& [label, relation] : accessible->relations(QAccessible::Label)) {
      labels.push_back(label->text(QAccessible::Name).toStdString());
    }
    // A field without a name must have no label relation at all, not one leading to an empty
    // label; Edit2 is that case.
    EXPECT_EQ(labels, name.empty() ? std::vector<std::string>{} : std::vector<std::string>{name});
    EXPECT_EQ(accessible->rect(),
              QRect(Widget(*field)->mapToGlobal(QPoint(0, 0)), Widget(*field)->size()));
  }
}

// A text with the words a reader moves by.
struct FieldText {
  const char* name;
  std::string text;
  // Left empty, the list is not compared. The words found must still join up to the whole text,
  // which is all that is asked of the long path.
  std::vector<std::string> words;  // the units by word, each with the blanks after it
};

// Must be defined before kFieldTexts, which copies it: objects of one source file are initialized
// in the order they are defined.
const std::string kLongPath =
    "/home/developer/firmware/releases/2024/board-rev-c/images/bootloader-with-a-long-name"
    "/build/output/final/firmware_image_for_the_mips_board_0001.bin";

// Letters and digits run together as a word, and so do neighbouring marks: \":\\\" is one unit,
// while a single slash or dot stands alone. Blanks join the word before them, so \"12 34  56\"
// splits into \"12 \", \"34  \" and \"56\".
const FieldText kFieldTexts[] = {
    {"Empty", "", {}},
    {"OneWord", "COM7", {"COM7"}},
    {"PosixPath", "/dev/ttyUSB0", {"/", "dev", "/", "ttyUSB0"}},
    {"PseudoTerminal", "/dev/pts/5", {"/", "dev", "/", "pts", "/", "5"}},
    {"WindowsPath", "C:\\asm\\main.asm", {"C", ":\\", "asm", "\\", "main", ".", "asm"}},
    {"DigitsAndSpaces", "12 34  56", {"12 ", "34  ", "56"}},
    {"LongerThanTheField", kLongPath, {}},
};

// The unit at offset by boundary, and the units before and after it, as the reader gets them.
struct Units {
  QString at, before, after;
  // Starting at -1 makes a call that never writes its offsets visible, since 0 would be a right
  // answer in many places.
  int atStart = -1, atEnd = -1, beforeStart = -1, beforeEnd = -1, afterStart = -1, afterEnd = -1;
};

Units AskAt(QAccessibleTextInterface* text, int offset, QAccessible::TextBoundaryType boundary) {
  Units units;
  units.at = text->textAtOffset(offset, boundary, &units.atStart, &units.atEnd);
  units.before = text->textBeforeOffset(offset, boundary, &units.beforeStart, &units.beforeEnd);
  units.after = text->textAfterOffset(offset, boundary, &units.afterStart, &units.afterEnd);
  return units;
}

TEST_F(FieldAccessibilityTest, EveryFieldAnswersEveryQueryAtEveryOffsetAtOnce) {
  constexpr QAccessible::TextBoundaryType kBoundaries[] = {
      QAccessible::CharBoundary, QAccessible::WordBoundary,      QAccessible::SentenceBoundary,
      QAccessible::LineBoundary, QAccessible::ParagraphBoundary, QAccessible::NoBoundary};
  for (TEdit* field : Fields()) {
    for (const FieldText& row : kFieldTexts) {
      SCOPED_TRACE(field->Name() + ": " + row.name);
      field->SetText(row.text);
      QAccessibleTextInterface* text = Text(*field);
      const QString whole = QString::fromStdString(row.text);
      const int count = static_cast<int>(whole.size());
      ASSERT_EQ(text->characterCount(), count);
      EXPECT_EQ(text->text(0, count), whole);
      std::vector<std::string> words;
      // The offset equal to the length is asked too: a caret can stand there although it holds no
      // character.
      for (int offset = 0; offset <= count; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        // Made anew for each offset, so its time covers these queries alone and its message names
        // the field, the text and the offset being asked.
        const test::HangGuard guard(
            field->Name() + ", " + row.name + ": a query at offset " + std::to_string(offset),
            test::kHangDeadline);
        int start = -1;
        int end = -1;
        EXPECT_EQ(text->attributes(offset, &start, &end), QString());
        EXPECT_EQ(std::pair(start, end), std::pair(0, count)) << "one run spans the text";
        for (const QAccessible::TextBoundaryType boundary : kBoundaries) {
          SCOPED_TRACE("boundary " + std::to_string(boundary));
          const Units units = AskAt(text, offset, boundary);
          EXPECT_EQ(units.at, whole.mid(units.atStart, units.atEnd - units.atStart));
          EXPECT_EQ(units.before,
                    whole.mid(units.beforeStart, units.beforeEnd - units.beforeStart));
          EXPECT_EQ(units.after, whole.mid(units.afterStart, units.afterEnd - units.afterStart));
          const bool wholeText =
              boundary == QAccessible::SentenceBoundary || boundary == QAccessible::LineBoundary ||
              boundary == QAccessible::ParagraphBoundary || boundary == QAccessible::NoBoundary;
          // This case has to come before the one for the end of the text: a unit that is the whole
          // text holds the end offset too, while a character or a word there is empty.
          if (wholeText) {
            EXPECT_EQ(std::pair(units.atStart, units.atEnd), std::pair(0, count));
          } else if (offset == count) {
            EXPECT_EQ(std::pair(units.atStart, units.atEnd), std::pair(count, count));
          } else {
            EXPECT_TRUE(units.atStart <= offset && offset < units.atEnd);
          }
          if (boundary == QAccessible::CharBoundary && offset < count) {
            EXPECT_EQ(units.at, whole.mid(offset, 1));
          }
          // A word is taken only at its own first offset, so each is collected once although every
          // offset inside it answers with it. In \"12 34  56\" that happens at 0, 3 and 7.
          if (boundary == QAccessible::WordBoundary && units.atStart == offset && offset < count) {
            words.push_back(units.at.toStdString());
          }
        }
      }
      if (!row.words.empty()) {
        EXPECT_EQ(words, row.words);
      }
      std::string joined;
      for (const std::string& word : words) joined += word;
      EXPECT_EQ(joined, row.text) << "the words follow each other over the whole text";
    }
  }
}

// The units at, before and after every offset of a few texts, written out as start and end of
// each: before the first unit and after the last one, a reader gets an empty unit at that end;
// at the end of the text, the unit before is the last one.
struct UnitTable {
  const char* name;
  std::string text;
  QAccessible::TextBoundaryType boundary;
  // For offsets 0 to the text's length: at start, at end, before start, before end, after
  // start, after end.
  std::vector<std::array<int, 6>> atEveryOffset;
};

// In \"12 34  56\" at offset 4, by word, the row reads 3, 7, 0, 3, 7, 9: \"34  \" at the offset,
// \"12 \" before it, \"56\" after it. A line or a sentence still holds the end offset, so there
// the unit before is the empty one at 0, not the last unit: offset 4 of \"COM7\" by line gives 0,
// 4, 0, 0, 4, 4.
const UnitTable kUnitTables[] = {
    {"characters of a word",
     "COM7",
     QAccessible::CharBoundary,
     {{0, 1, 0, 0, 1, 2},
      {1, 2, 0, 1, 2, 3},
      {2, 3, 1, 2, 3, 4},
      {3, 4, 2, 3, 4, 4},
      {4, 4, 3, 4, 4, 4}}},
    {"one word",
     "COM7",
     QAccessible::WordBoundary,
     {{0, 4, 0, 0, 4, 4},
      {0, 4, 0, 0, 4, 4},
      {0, 4, 0, 0, 4, 4},
      {0, 4, 0, 0, 4, 4},
      {4, 4, 0, 4, 4, 4}}},
    {"a line is the whole text",
     "COM7",
     QAccessible::LineBoundary,
     {{0, 4, 0, 0, 4, 4},
      {0, 4, 0, 0, 4, 4},
      {0, 4, 0, 0, 4, 4},
      {0, 4, 0, 0, 4, 4},
      {0, 4, 0, 0, 4, 4}}},
    {"words and marks of a path",
     "/dev/pts/5",
     QAccessible::WordBoundary,
     {{0, 1, 0, 0, 1, 4},
      {1, 4, 0, 1, 4, 5},
      {1, 4, 0, 1, 4, 5},
      {1, 4, 0, 1, 4, 5},
      {4, 5, 1, 4, 5, 8},
      {5, 8, 4, 5, 8, 9},
      {5, 8, 4, 5, 8, 9},
      {5, 8, 4, 5, 8, 9},
      {8, 9, 5, 8, 9, 10},
      {9, 10, 8, 9, 10, 10},
      {10, 10, 9, 10, 10, 10}}},
    {"words with the blanks after them",
     "12 34  56",
     QAccessible::WordBoundary,
     {{0, 3, 0, 0, 3, 7},
      {0, 3, 0, 0, 3, 7},
      {0, 3, 0, 0, 3, 7},
      {3, 7, 0, 3, 7, 9},
      {3, 7, 0, 3, 7, 9},
      {3, 7, 0, 3, 7, 9},
      {3, 7, 0, 3, 7, 9},
      {7, 9, 3, 7, 9, 9},
      {7, 9, 3, 7, 9, 9},
      {9, 9, 7, 9, 9, 9}}},
    {"characters with blanks",
     "12 34  56",
     QAccessible::CharBoundary,
     {{0, 1, 0, 0, 1, 2},
      {1, 2, 0, 1, 2, 3},
      {2, 3, 1, 2, 3, 4},
      {3, 4, 2, 3, 4, 5},
      {4, 5, 3, 4, 5, 6},
      {5, 6, 4, 5, 6, 7},
      {6, 7, 5, 6, 7, 8},
      {7, 8, 6, 7, 8, 9},
      {8, 9, 7, 8, 9, 9},
      {9, 9, 8, 9, 9, 9}}},
    {"a sentence is the whole text",
     "12 34  56",
     QAccessible::SentenceBoundary,
     {{0, 9, 0, 0, 9, 9},
      {0, 9, 0, 0, 9, 9},
      {0, 9, 0, 0, 9, 9},
      {0, 9, 0, 0, 9, 9},
      {0, 9, 0, 0, 9, 9},
      {0, 9, 0, 0, 9, 9},
      {0, 9, 0, 0, 9, 9},
      {0, 9, 0, 0, 9, 9},
      {0, 9, 0, 0, 9, 9},
      {0, 9, 0, 0, 9, 9}}},
    {"nothing in an empty text", "", QAccessible::WordBoundary, {{0, 0, 0, 0, 0, 0}}},
};

TEST_F(FieldAccessibilityTest, TheUnitsAtBeforeAndAfterEveryOffsetAreThoseOfTheTables) {
  for (TEdit* field : Fields()) {
    for (const UnitTable& table : kUnitTables) {
      SCOPED_TRACE(field->Name() + ": " + table.name);
      field->SetText(table.text);
      QAccessibleTextInterface* text = Text(*field);
      const QString whole = QString::fromStdString(table.text);
      // One row for every offset including the end. A row forgotten in a table would otherwise
      // leave that offset unasked without a failure.
      ASSERT_EQ(table.atEveryOffset.size(), table.text.size() + 1);
      for (size_t offset = 0; offset < table.atEveryOffset.size(); ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        const std::array<int, 6>& expected = table.atEveryOffset[offset];
        const Units units = AskAt(text, static_cast<int>(offset), table.boundary);
        // All six numbers are compared at once, so a failure prints the complete row. The extra
        // parentheses keep the commas inside the braces from being read as separate macro
        // arguments.
        EXPECT_EQ((std::array<int, 6>{units.atStart, units.atEnd, units.beforeStart,
                                      units.beforeEnd, units.afterStart, units.afterEnd}),
                  expected);
        EXPECT_EQ(units.at, whole.mid(expected[0], expected[1] - expected[0]));
        EXPECT_EQ(units.before, whole.mid(expected[2], expected[3] - expected[2]));
        EXPECT_EQ(units.after, whole.mid(expected[4], expected[5] - expected[4]));
      }
    }
  }
}

TEST_F(FieldAccessibilityTest, TheCaretTheSelectionAndEditsAreTheFields) {
  TEdit& field = *Form().Edit4;
  field.SetText("/dev/ttyUSB0");
  QAccessibleTextInterface* text = Text(field);
  text->setCursorPosition(5);
  EXPECT_EQ(Widget(field)->cursorPosition(), 5);
  EXPECT_EQ(text->cursorPosition(), 5);
  EXPECT_EQ(text->selectionCount(), 0);

  text->setSelection(0, 1, 4);
  EXPECT_EQ(Widget(field)->selectedText().toStdString(), "dev");
  EXPECT_EQ(text->selectionCount(), 1);
  int start = -1;
  int end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(1, 4));
  text->removeSelection(0);
  EXPECT_EQ(text->selectionCount(), 0);

  QAccessibleEditableTextInterface* editable = Accessible(field)->editableTextInterface();
  // In \"/dev/ttyUSB0\" the characters 5 up to, not including, 11 are \"ttyUSB\". Each edit works
  // on the result of the one before: the inserted \"x\" shifts everything by one until deleteText
  // takes it away.
  editable->replaceText(5, 11, "ttyACM");
  EXPECT_EQ(field.Text(), "/dev/ttyACM0");
  editable->insertText(0, "x");
  EXPECT_EQ(field.Text(), "x/dev/ttyACM0");
  editable->deleteText(0, 1);
  EXPECT_EQ(field.Text(), "/dev/ttyACM0");
  EXPECT_EQ(text->characterCount(), 12);

  Widget(field)->setReadOnly(true);
  editable->replaceText(0, 12, "COM1");
  EXPECT_EQ(field.Text(), "/dev/ttyACM0") << "a read-only field refuses edits";
  EXPECT_TRUE(Accessible(field)->state().readOnly);
  EXPECT_FALSE(Accessible(field)->state().editable);
  // The widget is made writable again once the refusal and the changed state flags have been seen.
  Widget(field)->setReadOnly(false);
}

// Each character's rectangle is where the field draws it, scrolled or not: Qt's own mapping of a
// point to a caret place, just inside the rectangle's left edge, gives the character's offset.
TEST_F(FieldAccessibilityTest, CharacterRectanglesAreWhereTheFieldDrawsTheText) {
  for (const std::string& shown : {std::string("/dev/ttyUSB0"), kLongPath}) {
    SCOPED_TRACE(shown);
    TEdit& field = *Form().Edit4;
    QLineEdit* widget = Widget(field);
    field.SetText(shown);
    widget->setCursorPosition(static_cast<int>(shown.size()));  // a long text scrolls to its end
    widget->grab();                                             // the field scrolls as it draws
    QAccessibleTextInterface* text = Text(field);
    const QRect inField(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    int seen = 0;
    for (int offset = 0; offset < static_cast<int>(shown.size()); ++offset) {
      const QRect rect = text->characterRect(offset);
      ASSERT_FALSE(rect.isEmpty()) << "offset " << offset;
      if (offset > 0) {
        // Unlike the data view's cells, the field's are held to meet exactly, with no pixel of gap
        // or overlap. This is checked for characters scrolled out of sight as well.
        EXPECT_EQ(rect.left(), text->characterRect(offset - 1).right() + 1) << "offset " << offset;
      }
      // Only characters wholly in sight can be pointed at. The others have a rectangle, but
      // outside the field, where a point gives no answer to compare.
      if (!inField.contains(rect)) continue;
      ++seen;
      const QPoint local = widget->mapFromGlobal(rect.center());
      EXPECT_EQ(text->offsetAtPoint(rect.center()), offset);
      // One pixel inside the left edge, the nearest caret place is the one before the character.
      // At the centre Qt might round to either side, so the centre is used only for offsetAtPoint,
      // which looks for the cell.
      const QPointF justInside(widget->mapFromGlobal(rect.topLeft()).x() + 1, local.y());
      EXPECT_EQ(widget->inputMethodQuery(Qt::ImCursorPosition, justInside).toInt(), offset);
    }
    // Without a minimum, the loop would pass even if every character were skipped as out of sight.
    EXPECT_GT(seen, 5) << "characters in sight";
    EXPECT_TRUE(inField.contains(text->characterRect(static_cast<int>(shown.size()) - 1)))
        << "the last character, where the caret is";
  }
}

TEST_F(FieldAccessibilityTest, TypingTellsTheReaderWhatCameAndWhereTheCaretIs) {
  TEdit& field = *Form().Edit4;
  field.SetText("COM");
  Widget(field)->setCursorPosition(3);
  Listening listening(Widget(field));
  vcl::testing::TypeText(field, "7");
  const std::vector<Told> changes =
      listening.Of({QAccessible::TextInserted, QAccessible::TextUpdated});
  ASSERT_FALSE(changes.empty());
  // The field may tell the key as an insertion of the one character or as an update with its whole
  // new text; the expected string follows the type that came. Both must leave the reader knowing
  // \"COM7\".
  EXPECT_EQ(changes.back().text.toStdString(),
            changes.back().type == QAccessible::TextInserted ? "7" : "COM7");
  const std::vector<Told> moves = listening.Of({QAccessible::TextCaretMoved});
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().position, 4);
  EXPECT_EQ(Text(field)->text(0, -1).toStdString(), "COM7");
}

TEST_F(FieldAccessibilityTest, TheSuggestionListIsReadAndTheChosenPortIsTold) {
  TEdit& field = *Form().Edit4;
  field.SetText("COM7");
  field.SetSuggestionProvider([] { return std::vector<std::string>{"/dev/ttyUSB0", "COM3"}; });
  Listening listening(Widget(field));
  // The first Down opens the list, the second highlights its first entry, and Enter takes that
  // entry. Hence \"/dev/ttyUSB0\", first from the provider, replaces \"COM7\".
  vcl::testing::PressKey(field, vcl::testing::Key::Down);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr) << "the list is open";
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(popup);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  std::vector<std::string> entries;
  for (int i = 0; i < list->childCount(); ++i) {
    entries.push_back(list->child(i)->text(QAccessible::Name).toStdString());
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"/dev/ttyUSB0", "COM3"}));

  vcl::testing::PressKey(field, vcl::testing::Key::Down);
  const auto others = listening.Others();
  // The highlight is told by the popup, not by the field, so it is looked for among the foreign
  // objects' events. Any of the three types counts, as each brings a reader to the entry.
  EXPECT_TRUE(std::any_of(others.begin(), others.end(), [&](const auto& told) {
    return told.first == popup &&
           (told.second == QAccessible::Focus || told.second == QAccessible::SelectionAdd ||
            told.second == QAccessible::Selection);
  })) << "the highlighted entry is told";
  vcl::testing::PressKey(field, vcl::testing::Key::Enter);
  EXPECT_EQ(field.Text(), "/dev/ttyUSB0");
  const std::vector<Told> changes =
      listening.Of({QAccessible::TextInserted, QAccessible::TextUpdated});
  ASSERT_FALSE(changes.empty()) << "the field tells its new text";
  EXPECT_EQ(changes.back().text.toStdString(), "/dev/ttyUSB0");
  int start = -1;
  int end = -1;
  Text(field)->attributes(0, &start, &end);
  // The run must span the 12 characters of the chosen port; an answer of 4 would still be the
  // length of the text before.
  EXPECT_EQ(std::pair(start, end), std::pair(0, 12));
}

// ---- the input method's pre-edit text ----

// The longest run of dark pixels on one pixel row between x0 and x1, over the rows of rect.
int LongestDarkRun(const QImage& image, const QRect& rows, int x0, int x1) {
  int longest = 0;
  for (int y = rows.top(); y <= rows.bottom(); ++y) {
    int run = 0;
    for (int x = x0; x <= x1; ++x) {
      run = qGray(image.pixel(x, y)) < 128 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

TEST_F(DataViewAccessibilityTest, PreeditTextIsDrawnUnderlinedAtTheCaretUntilCommitted) {
  ASSERT_NO_FATAL_FAILURE(Receive(Counting(5, 1)));
  const int end = StartOfLine(1) + 13;  // after "01020304   05"
  Text()->setCursorPosition(end);
  // The caret's rectangle comes in the view's coordinates. Taking away the viewport's position in
  // the view puts it in those of the grabbed picture.
  const auto caretRect = [&] {
    return View()->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(-Viewport()->pos());
  };
  const QRect before = caretRect();
  const QString composing = QStringLiteral("xyz");

  // The attribute places the caret after the third composed character; its length of 1 makes it
  // visible, where 0 would hide it.
  QInputMethodEvent preedit(composing, {{QInputMethodEvent::Cursor, 3, 1, {}}});
  QApplication::sendEvent(View(), &preedit);
  Application->ProcessMessages();
  const QRect during = caretRect();
  EXPECT_EQ(Form().Memo1->Lines->Strings(1), "01020304   05") << "not in the text yet";
  EXPECT_GT(during.left(), before.left() + 5) << "the caret stands after the pre-edit text";
  const QImage composed = Viewport()->grab().toImage();
  const QRect row(0, before.top(), Viewport()->width(), before.height());
  const int width = during.left() - before.left();
  // The distance the caret moved is the width of the pre-edit text, and an underline fills it
  // nearly without a gap; 3 pixels are allowed for its ends. Strokes of the letters alone make
  // much shorter runs.
  EXPECT_GE(LongestDarkRun(composed, row, before.left(), during.left() + 1), width - 3)
      << "an underline under the pre-edit text";

  // An event built without arguments has an empty pre-edit text, so it ends the composition while
  // its commit string enters the text.
  QInputMethodEvent commit;
  commit.setCommitString(composing);
  QApplication::sendEvent(View(), &commit);
  Application->ProcessMessages();
  EXPECT_EQ(Form().Memo1->Lines->Strings(1), "01020304   05xyz");
  EXPECT_EQ(Text()->cursorPosition(), end + 3);
  const QImage committed = Viewport()->grab().toImage();
  // Measured over the same rows and columns as before, with the same letters standing there, so
  // the shorter run can come only from the underline having gone.
  EXPECT_LT(LongestDarkRun(committed, row, before.left(), during.left() + 1), width / 2)
      << "the committed text is not underlined";
}

}  // namespace
}  // namespace quillon
