// What only the Linux build of the widget layer promises: text that keeps every byte, NUL
// included (a Win32 window text ends at NUL), the Win32-shaped MessageBoxA of our own, which
// refuses a set of buttons it does not know (on Windows the box is user32's), the data view's
// rows counted again from Qt's event loop after a resize, and Qt's keys translated into the data
// view's key map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cstdint>
#include <ostream>
#include <string>

#include "FormLayout.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Win32User.h"
#include "internal/MemoView.h"
#include "internal/Peer.h"
#include "support/CaseName.h"
#include "support/WaitUntil.h"
#include "testing/ModalScript.h"

namespace {

using quillon::test::kHangDeadline;

TEST(EditTest, TextWithANulByteComesBackUnchanged) {
  TEdit edit(nullptr);
  const std::string text("\x80\x81\xFE\xFF\x00z", 6);
  edit.SetText(text);
  EXPECT_EQ(edit.Text(), text);
}

TEST(MessageBoxTest, UnknownButtonsShowNothingAndReturnZero) {
  vcl::testing::ModalScript script;
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", 0x0000000Fu), 0);
  EXPECT_TRUE(script.Requests().empty());
}

// The questions after a resize are answered at once from the rows counted before it; the event
// loop counts them again, and then they are those of the text laid out afresh.
TEST(MemoRowsTest, AResizeCountsTheRowsAgainFromTheEventLoop) {
  TForm form(nullptr);
  TMemo* memo = nullptr;
  vcl::CreateControls(form, {{memo, "Memo", vcl::ControlKind::Memo, 8, 8, 200, 100, "", 0, true}});
  form.Show();
  auto* view = dynamic_cast<vcl::internal::MemoView*>(memo->Peer().Widget());
  ASSERT_NE(view, nullptr);
  // More lines than a resize counts again at once, each a few words that wrap.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "one two three four five six seven eight nine ten\n";
  memo->SetText(text);
  vcl::internal::MemoLayout& layout = view->Layout();
  const int64_t before = layout.RowCount();
  view->resize(view->width() * 2, view->height());
  EXPECT_TRUE(layout.HasStaleRows());
  EXPECT_EQ(layout.RowCount(), before) << "the rows counted before, until counted again";
  EXPECT_TRUE(
      vcl::testing::ServeEventsUntil([&] { return !layout.HasStaleRows(); }, kHangDeadline));
  const int64_t counted = layout.RowCount();
  EXPECT_LT(counted, before) << "fewer rows in a wider view";
  memo->SetText(text);
  EXPECT_EQ(layout.RowCount(), counted) << "the rows counted afresh";
}

struct QtKeyCase {
  std::string name;
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* text;           // what the key types
  int anchorFrom, caretFrom;  // offsets in the text before
  std::string after;
  int anchorAfter, caretAfter;
};
void PrintTo(const QtKeyCase& c, std::ostream* os) { *os << c.name; }

class QtKeyTest : public ::testing::TestWithParam<QtKeyCase> {};

// A key pressed on the view of "ab, cd\nxyz": Shift and Ctrl reach the key map, Alt makes a key
// none of the map's, and a key the map does not hold types its text.
TEST_P(QtKeyTest, AKeyOnTheViewIsTheKeyMapsStroke) {
  const QtKeyCase& c = GetParam();
  TForm form(nullptr);
  TMemo* memo = nullptr;
  vcl::CreateControls(form, {{memo, "Memo", vcl::ControlKind::Memo, 8, 8, 200, 100, "", 0, true}});
  form.Show();
  auto* view = dynamic_cast<vcl::internal::MemoView*>(memo->Peer().Widget());
  ASSERT_NE(view, nullptr);
  memo->SetText("ab, cd\nxyz");
  vcl::internal::MemoEditor& editor = view->Editor();
  editor.Select(editor.PlaceOf(c.anchorFrom), editor.PlaceOf(c.caretFrom));
  QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
  QApplication::sendEvent(view, &press);
  EXPECT_EQ(memo->Text(), c.after);
  EXPECT_EQ(editor.OffsetOf(editor.Anchor()), c.anchorAfter);
  EXPECT_EQ(editor.OffsetOf(editor.Caret()), c.caretAfter);
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, QtKeyTest,
    ::testing::Values(
        QtKeyCase{"CtrlRight",       Qt::Key_Right,     kCtrl,      "",     0, 0, "ab, cd\nxyz",   2, 2},
        QtKeyCase{"ShiftEnd",        Qt::Key_End,       kShift,     "",     1, 1, "ab, cd\nxyz",   1, 6},
        QtKeyCase{"CtrlShiftHome",   Qt::Key_Home,      kCtrlShift, "",     9, 9, "ab, cd\nxyz",   9, 0},
        QtKeyCase{"CtrlUpIsUp",      Qt::Key_Up,        kCtrl,      "",     9, 9, "ab, cd\nxyz",   2, 2},
        QtKeyCase{"AltLeftIsNone",   Qt::Key_Left,      kAlt,       "",     2, 2, "ab, cd\nxyz",   2, 2},
        QtKeyCase{"ShiftBackspace",  Qt::Key_Backspace, kShift,     "\b",   2, 2, "a, cd\nxyz",    1, 1},
        QtKeyCase{"CtrlReturn",      Qt::Key_Return,    kCtrl,      "\r",   3, 3, "ab,\n cd\nxyz", 4, 4},
        QtKeyCase{"KeypadEnter",     Qt::Key_Enter,     Qt::KeypadModifier, "\r", 3, 3, "ab,\n cd\nxyz", 4, 4},
        QtKeyCase{"ShiftDeleteCuts", Qt::Key_Delete,    kShift,     "",     0, 4, "cd\nxyz",       0, 0},
        QtKeyCase{"CtrlA",           Qt::Key_A,         kCtrl,      "\x01", 2, 2, "ab, cd\nxyz",   0, 10},
        QtKeyCase{"ALetterTypes",    Qt::Key_A,         kNone,      "a",    2, 2, "aba, cd\nxyz",  3, 3},
        QtKeyCase{"ShiftTypesItsText", Qt::Key_A,       kShift,     "A",    0, 2, "A, cd\nxyz",    1, 1}),
    quillon::test::CaseName());
// clang-format on

}  // namespace
