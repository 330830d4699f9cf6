#include "internal/Peer.h"

#include <QVariant>

#include "internal/ByteText.h"

namespace vcl::internal {

namespace {
constexpr char kControlProperty[] = "vclControl";
}

// No byte makes more than one unit (a four-byte sequence makes two), so the units are written
// straight into a string of the bytes' length, cut to size at the end.
QString ToQ(std::string_view text) {
  QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  char16_t* begin = reinterpret_cast<char16_t*>(out.data());
  out.truncate(WriteUtf16(text, begin) - begin);
  return out;
}

std::string FromQ(const QString& text) {
  return FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                       static_cast<size_t>(text.size())));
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
