#include "AppStyle.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>

namespace vcl::internal {

namespace {

// An icon of a style, read from the style the first time it is drawn or measured.
class DeferredStyleIcon : public QIconEngine {
 public:
  DeferredStyleIcon(const QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
      // Held by guarded pointers, which take no const objects; neither is changed here.
      : style_(const_cast<QStyle*>(style)), which_(which), widget_(const_cast<QWidget*>(widget)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, 1.0, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  // The style's icons are never empty: asking does not read the icon.
  bool isNull() override { return style_.isNull() || (read_ && icon_.isNull()); }
  QIconEngine* clone() const override { return new DeferredStyleIcon(*this); }

 private:
  const QIcon& Icon() {
    if (!read_ && style_) icon_ = style_->standardIcon(which_, nullptr, widget_.data());
    read_ = true;
    return icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  QPointer<QWidget> widget_;
  bool read_ = false;
  QIcon icon_;
};

class ApplicationStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (which == SP_ToolBarHorizontalExtensionButton && option == nullptr) {
      return QIcon(new DeferredStyleIcon(baseStyle(), which, widget));
    }
    return QProxyStyle::standardIcon(which, option, widget);
  }
};

}  // namespace

QStyle* NewApplicationStyle() {
  // The proxy takes the style Qt made and draws with it.
  return new ApplicationStyle(QApplication::style());
}

}  // namespace vcl::internal
