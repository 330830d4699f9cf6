#include "internal/Peer.h"

#include <QVariant>

namespace vcl::internal {

namespace {
constexpr char kControlProperty[] = "vclControl";
}

Peer::Peer(QWidget* widget) : widget_(widget) {}

Peer::~Peer() { delete widget_.data(); }

void Peer::Bind(TControl* control) {
  widget_->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(control)));
}

TControl* Peer::ControlOf(const QWidget* widget) {
  return static_cast<TControl*>(widget->property(kControlProperty).value<void*>());
}

}  // namespace vcl::internal
