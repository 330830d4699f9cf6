#include "testing/Input.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "internal/Peer.h"

// Qt's own entry for a key of the window system, as its test library delivers keys: through
// the window's shortcuts and its focus chain, to the focused widget.
Q_GUI_EXPORT bool qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers modifiers, const QString& text,
                                    bool autorep, ushort count);

namespace vcl::testing {
namespace {

// Where the keyboard's input goes: an open popup has the keyboard to itself; otherwise the
// control's widget, made the focus of its shown, active window first.
QWidget* KeyboardTarget(TWinControl& control) {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  QWidget* widget = control.Peer().Widget();
  QWidget* window = widget->window();
  if (!window->isVisible()) window->show();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  widget->setFocus(Qt::OtherFocusReason);
  return widget;
}

void Send(TWinControl& control, int key, const QString& text,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = KeyboardTarget(control);
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  // The press may have closed a popup; the release goes where the keyboard is now.
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(KeyboardTarget(control), &release);
}

struct QtKey {
  int key;
  QString text;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// A letter with Ctrl: the key of the letter, and the control character it types.
QtKey Ctrl(char letter) {
  return {Qt::Key_A + (letter - 'A'), QString(QChar(letter - 'A' + 1)), Qt::ControlModifier};
}

QtKey KeyOf(Key key) {
  switch (key) {
    case Key::Up:
      return {Qt::Key_Up, {}};
    case Key::Down:
      return {Qt::Key_Down, {}};
    case Key::Left:
      return {Qt::Key_Left, {}};
    case Key::Right:
      return {Qt::Key_Right, {}};
    case Key::Home:
      return {Qt::Key_Home, {}};
    case Key::End:
      return {Qt::Key_End, {}};
    case Key::Enter:
      return {Qt::Key_Return, QStringLiteral("\r")};
    case Key::Escape:
      return {Qt::Key_Escape, QStringLiteral("\x1b")};
    case Key::Backspace:
      return {Qt::Key_Backspace, QStringLiteral("\b")};
    case Key::Delete:
      return {Qt::Key_Delete, QStringLiteral("\x7f")};
    case Key::SelectLeft:
      return {Qt::Key_Left, {}, Qt::ShiftModifier};
    case Key::SelectRight:
      return {Qt::Key_Right, {}, Qt::ShiftModifier};
    case Key::SelectHome:
      return {Qt::Key_Home, {}, Qt::ShiftModifier};
    case Key::SelectEnd:
      return {Qt::Key_End, {}, Qt::ShiftModifier};
    case Key::Copy:
      return Ctrl('C');
    case Key::Cut:
      return Ctrl('X');
    case Key::Paste:
      return Ctrl('V');
    case Key::Undo:
      return Ctrl('Z');
    case Key::TextEnd:
      return {Qt::Key_End, {}, Qt::ControlModifier};
    case Key::Tab:
      return {Qt::Key_Tab, QStringLiteral("\t")};
    case Key::BackTab:
      return {Qt::Key_Backtab, {}, Qt::ShiftModifier};
  }
  return {Qt::Key_unknown, {}};
}

// A mouse event at point of widget, delivered to the child that holds the point (a scroll
// area's viewport), in that child's coordinates, as the window system delivers it.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
  QWidget* target = widget->childAt(point);
  if (target == nullptr) target = widget;
  const QPointF local = target->mapFrom(widget, point);
  const QPointF global = widget->mapToGlobal(QPointF(point));
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

}  // namespace

// A character outside the basic plane comes as one key press whose text is its surrogate
// pair, as the platform's keyboard delivers it.
void TypeText(TWinControl& control, const std::string& text) {
  const QString units = internal::ToQ(text);
  for (qsizetype i = 0; i < units.size();) {
    const qsizetype length =
        units[i].isHighSurrogate() && i + 1 < units.size() && units[i + 1].isLowSurrogate() ? 2 : 1;
    const QChar c = units[i];
    const int key = length == 2    ? static_cast<int>(QChar::surrogateToUcs4(c, units[i + 1]))
                    : c.isLetter() ? QChar(c.toUpper()).unicode()
                                   : c.unicode();
    Send(control, key, units.mid(i, length));
    i += length;
  }
}

void PressKey(TWinControl& control, Key key) {
  const QtKey pressed = KeyOf(key);
  Send(control, pressed.key, pressed.text, pressed.modifiers);
}

void DragMouse(TWinControl& control, int fromX, int fromY, int toX, int toY) {
  KeyboardTarget(control);  // the window shown and active, the control focused
  QWidget* widget = control.Peer().Widget();
  SendMouse(widget, QEvent::MouseButtonPress, {fromX, fromY}, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseMove, {toX, toY}, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, {toX, toY}, Qt::NoButton);
}

// Delivered as the window system delivers it: to the child under the pointer (a scroll area's
// viewport), which hands it to its area.
void TurnWheel(TWinControl& control, int delta) {
  KeyboardTarget(control);
  QWidget* widget = control.Peer().Widget();
  const QPoint point = widget->rect().center();
  QWidget* target = widget->childAt(point);
  if (target == nullptr) target = widget;
  QWheelEvent event(target->mapFrom(widget, QPointF(point)), widget->mapToGlobal(QPointF(point)),
                    QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(target, &event);
}

std::string ClipboardText() { return internal::FromQ(QApplication::clipboard()->text()); }

void SetClipboardText(const std::string& text) {
  QApplication::clipboard()->setText(internal::ToQ(text));
}

}  // namespace vcl::testing

namespace vcl::testing {
namespace {

void DeliverKey(TWinControl& control, const QtKey& key) {
  KeyboardTarget(control);
  QWindow* window = control.Peer().Widget()->window()->windowHandle();
  qt_handleKeyEvent(window, QEvent::KeyPress, key.key, key.modifiers, key.text, false, 1);
  qt_handleKeyEvent(window, QEvent::KeyRelease, key.key, key.modifiers, key.text, false, 1);
  QApplication::processEvents();
}

}  // namespace

void PressFormKey(TWinControl& control, Key key) { DeliverKey(control, KeyOf(key)); }

void PressAccessKey(TWinControl& control, char letter) {
  DeliverKey(control, {Qt::Key_A + (letter - 'a'), QString(QChar(letter)), Qt::AltModifier});
}

}  // namespace vcl::testing
