// The X11 conventions of the data view, on a real X server (Xvfb, see x11/on-display.sh), since
// only there has Qt a primary selection: what the user selects with the keyboard or the mouse
// becomes the primary selection, apart from the clipboard, and a middle-click pastes it where
// it is released. And a Cut whose text the clipboard did not take, because another client took
// the clipboard after the last event Qt saw, keeps its text.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "Forms.h"
#include "StdCtrls.h"
#include "Unit1.h"
#include "internal/Peer.h"
#include "support/MainWindow.h"
#include "support/WaitUntil.h"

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

// Another client of the display, as a clipboard manager is: it takes the clipboard, and answers
// nobody who asks for it.
class OtherClient {
 public:
  OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) throw std::runtime_error("no X display");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
    if (atom == nullptr) throw std::runtime_error("no CLIPBOARD atom");
    clipboard_ = atom->atom;
    std::free(atom);
  }
  ~OtherClient() { xcb_disconnect(connection_); }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  // Takes the clipboard at a server time later than that of every event sent so far, so later
  // than the last event Qt has seen.
  void TakeClipboard() {
    const xcb_timestamp_t now = ServerTime();
    xcb_timestamp_t later = now;
    while (later <= now) later = ServerTime();
    xcb_set_selection_owner(connection_, window_, clipboard_, later);
    xcb_flush(connection_);
  }
  bool OwnsClipboard() {
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
    const bool owns = reply != nullptr && reply->owner == window_;
    std::free(reply);
    return owns;
  }

 private:
  // The server's time now: an empty append to a property of our window, whose notification
  // carries it.
  xcb_timestamp_t ServerTime() {
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection_);
    for (;;) {
      xcb_generic_event_t* event = xcb_wait_for_event(connection_);
      if (event == nullptr) throw std::runtime_error("the X connection broke");
      const bool notify = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
      const xcb_timestamp_t time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
      std::free(event);
      if (notify) return time;
    }
  }

  xcb_connection_t* connection_;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = 0;
};

// Qt claims the clipboard with the time of the last event it saw; a client that took it later
// keeps it, and Qt's claim fails with only a warning. The Cut then keeps the line, with nothing
// new to undo. Once Qt has seen the other client's claim, its own is later, and a Cut takes the
// line to the clipboard.
TEST_F(PrimarySelectionTest, ACutTheClipboardDidNotTakeKeepsItsText) {
  int changes = 0;
  QObject context;
  QObject::connect(QApplication::clipboard(), &QClipboard::changed, &context,
                   [&](QClipboard::Mode mode) { changes += mode == QClipboard::Clipboard; });
  Text()->setCursorPosition(1);
  Key(Qt::Key_End, Qt::ShiftModifier);
  OtherClient other;
  other.TakeClipboard();
  ASSERT_TRUE(other.OwnsClipboard());

  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Form().Memo1->Lines->Strings(1), kLine);
  EXPECT_TRUE(other.OwnsClipboard()) << "Qt's claim was refused";
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Form().Memo1->Lines->Strings(1), kLine) << "nothing to undo";

  changes = 0;  // Qt's own claim told of a change too
  ASSERT_TRUE(test::WaitUntil([&] {
    Application->ProcessMessages();
    return changes > 0;
  })) << "Qt told of the other client's claim";
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Form().Memo1->Lines->Strings(1), "");
  EXPECT_FALSE(other.OwnsClipboard());
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), kLine);
}

}  // namespace
}  // namespace quillon
