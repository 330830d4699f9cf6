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

void Send(TWinControl& control, int key, const QString& text) {
  QWidget* target = KeyboardTarget(control);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  // The press may have closed a popup; the release goes where the keyboard is now.
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(KeyboardTarget(control), &release);
}

int QtKey(Key key) {
  switch (key) {
    case Key::Up:
      return Qt::Key_Up;
    case Key::Down:
      return Qt::Key_Down;
    case Key::Enter:
      return Qt::Key_Return;
    case Key::Escape:
      return Qt::Key_Escape;
  }
  return Qt::Key_unknown;
}

}  // namespace

void TypeText(TWinControl& control, const std::string& text) {
  for (const QChar c : internal::ToQ(text)) {
    Send(control, c.isLetter() ? QChar(c.toUpper()).unicode() : c.unicode(), QString(c));
  }
}

void PressKey(TWinControl& control, Key key) {
  const QString text = key == Key::Enter ? QStringLiteral("\r") : QString();
  Send(control, QtKey(key), key == Key::Escape ? QStringLiteral("\x1b") : text);
}

}  // namespace vcl::testing
