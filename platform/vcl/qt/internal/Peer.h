// Inside the widget layer only: the Qt side of the controls. Never included by ui/.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

class TControl;
class TWinControl;

namespace vcl::internal {

// The program's bytes as Qt's text and back, without loss (see ByteText.h): a path read back from
// a field is byte for byte the one put there.
QString ToQ(std::string_view text);
std::string FromQ(const QString& text);

// Creates the process's QApplication if there is none yet. Every widget needs it first.
void EnsureQtApplication();

// The widget a control stands on. The widget may be deleted by Qt together with its parent
// widget before the control goes, hence the guarded pointer.
class Peer {
 public:
  explicit Peer(QWidget* widget);
  virtual ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  QWidget* Widget() const { return widget_.data(); }
  // Where child controls go; the widget itself unless a container says otherwise.
  virtual QWidget* Client() const { return widget_.data(); }

  void Bind(TControl* control);
  // The control standing on widget, or nullptr for a widget of no control.
  static TControl* ControlOf(const QWidget* widget);

 private:
  QPointer<QWidget> widget_;
};

// A peer on a new widget of type W, created once Qt is ready for widgets.
template <class W>
std::unique_ptr<Peer> MakePeer() {
  EnsureQtApplication();
  return std::make_unique<Peer>(new W);
}

// The live window control whose Handle() is handle, or nullptr.
TWinControl* WinControlFromHandle(void* handle);

}  // namespace vcl::internal
