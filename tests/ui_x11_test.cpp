// The X11 conventions of the data view, on a real X server (Xvfb, see x11/on-display.sh), since
// only there has Qt a primary selection: what the user selects with the keyboard or the mouse
// becomes the primary selection, apart from the clipboard, and a middle-click pastes it where
// it is released.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <string>

#include "Forms.h"
#include "StdCtrls.h"
#include "Unit1.h"
#include "internal/Peer.h"
#include "support/MainWindow.h"

namespace quillon {
namespace {

constexpr char kLine[] = "01020304   05060708   09";

class PrimarySelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_->Show();
    Form().AppendDataLine(kLine);
    Application->ProcessMessages();
    ASSERT_TRUE(QApplication::clipboard()->supportsSelection()) << "no primary selection here";
    QApplication::clipboard()->setText(QStringLiteral("the clipboard"));
  }

  TForm1& Form() { return *form_; }
  QWidget* View() { return Form().Memo1->Peer().Widget(); }
  QWidget* Viewport() { return static_cast<QAbstractScrollArea*>(View())->viewport(); }
  QAccessibleTextInterface* Text() {
    return QAccessible::queryAccessibleInterface(View())->textInterface();
  }
  // The middle of the left edge of the cell of column of line 1, in the viewport.
  QPoint At(int column) {
    const int offset = 1 + column;  // line 0 is the empty first line
    const QRect rect = Text()->characterRect(offset).translated(-Viewport()->mapToGlobal(QPoint()));
    return {rect.left() + 1, rect.center().y()};
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, Viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &event);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(View(), &press);
  }

  test::MainWindow window_;
  TForm1* form_ = window_.Form();
};

TEST_F(PrimarySelectionTest, SelectingWithTheKeyboardOrTheMouseSetsItAndLeavesTheClipboard) {
  struct Case {
    const char* name;
    std::function<void()> select;
    std::string selected;
  };
  const Case cases[] = {
      {"Shift+End from the line's start",
       [&] {
         Text()->setCursorPosition(1);
         Key(Qt::Key_End, Qt::ShiftModifier);
       },
       kLine},
      {"a drag over the first group",
       [&] {
         Mouse(QEvent::MouseButtonPress, At(0), Qt::LeftButton, Qt::LeftButton);
         Mouse(QEvent::MouseMove, At(8), Qt::NoButton, Qt::LeftButton);
         Mouse(QEvent::MouseButtonRelease, At(8), Qt::LeftButton, Qt::NoButton);
       },
       "01020304"},
      {"a drag backwards over the second group",
       [&] {
         Mouse(QEvent::MouseButtonPress, At(19), Qt::LeftButton, Qt::LeftButton);
         Mouse(QEvent::MouseMove, At(11), Qt::NoButton, Qt::LeftButton);
         Mouse(QEvent::MouseButtonRelease, At(11), Qt::LeftButton, Qt::NoButton);
       },
       "05060708"},
  };
  for (const Case& c : cases) {
    c.select();
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection).toStdString(), c.selected)
        << c.name;
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the clipboard")) << c.name;
  }
}

TEST_F(PrimarySelectionTest, AMiddleClickPastesItWhereTheButtonComesUp) {
  QApplication::clipboard()->setText(QStringLiteral("NOTE"), QClipboard::Selection);
  Mouse(QEvent::MouseButtonPress, At(8), Qt::MiddleButton, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonRelease, At(8), Qt::MiddleButton, Qt::NoButton);
  EXPECT_EQ(Form().Memo1->Lines->Strings(1), "01020304NOTE   05060708   09");
  EXPECT_EQ(Text()->cursorPosition(), 1 + 12) << "the caret after the pasted text";
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the clipboard"));
}

}  // namespace
}  // namespace quillon
