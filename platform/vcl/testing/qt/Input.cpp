#include "testing/Input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "internal/Peer.h"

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
    case Key::Copy:
      return Ctrl('C');
    case Key::Cut:
      return Ctrl('X');
    case Key::Paste:
      return Ctrl('V');
    case Key::Undo:
      return Ctrl('Z');
  }
  return {Qt::Key_unknown, {}};
}

}  // namespace

void TypeText(TWinControl& control, const std::string& text) {
  for (const QChar c : internal::ToQ(text)) {
    Send(control, c.isLetter() ? QChar(c.toUpper()).unicode() : c.unicode(), QString(c));
  }
}

void PressKey(TWinControl& control, Key key) {
  const QtKey pressed = KeyOf(key);
  Send(control, pressed.key, pressed.text, pressed.modifiers);
}

}  // namespace vcl::testing
