// TProgressDialog's window on Qt: a dialog of Qt's own widgets (a label, a progress bar, a
// Cancel button), read by AT-SPI as any Qt dialog; and the event loop's slices.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "Dialogs.h"
#include "Forms.h"
#include "internal/Peer.h"
#include "internal/ProgressWindow.h"

namespace vcl::internal {

namespace {

constexpr int kBarSteps = 1000;
// The width of the window in the owner's average characters, so that it follows the font.
constexpr int kWidthInCharacters = 60;

QWidget* OwnerWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  if (Application != nullptr && Application->MainForm() != nullptr) {
    return Application->MainForm()->Peer().Widget()->window();
  }
  return nullptr;
}

class QtProgressWindow : public ProgressWindow {
 public:
  explicit QtProgressWindow(const ModalRequest& request) {
    QWidget* owner = OwnerWindow();
    dialog_ = std::make_unique<QDialog>(owner);
    dialog_->setWindowTitle(ToQ(request.caption));
    // Modal to every window of the program: none takes input while it shows.
    dialog_->setWindowModality(Qt::ApplicationModal);
    if (owner != nullptr) dialog_->setFont(owner->font());
    auto* layout = new QVBoxLayout(dialog_.get());
    auto* label = new QLabel(ToQ(request.text), dialog_.get());
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    bar_ = new QProgressBar(dialog_.get());
    bar_->setRange(0, kBarSteps);
    bar_->setAccessibleName(ToQ(request.text));
    label->setBuddy(bar_);
    layout->addWidget(bar_);
    auto* buttons = new QDialogButtonBox(dialog_.get());
    cancel_ =
        buttons->addButton(ToQ(request.buttons.front().caption), QDialogButtonBox::RejectRole);
    cancel_->setDefault(true);
    layout->addWidget(buttons);
    // Esc and the close button reject the dialog, as Cancel does.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog_.get(), &QDialog::reject);
    QObject::connect(dialog_.get(), &QDialog::rejected, [this] { cancelled_ = true; });
    dialog_->setMinimumWidth(dialog_->fontMetrics().averageCharWidth() * kWidthInCharacters);
    dialog_->show();
    cancel_->setFocus();
    if (RunModal(request).button == request.escapeButton) cancel_->click();
  }
  ~QtProgressWindow() override { dialog_->hide(); }

  void SetFraction(double fraction) override {
    bar_->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kBarSteps)));
  }
  bool Cancelled() const override { return cancelled_; }

 private:
  std::unique_ptr<QDialog> dialog_;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool cancelled_ = false;
};

}  // namespace

std::unique_ptr<ProgressWindow> ShowProgressWindow(const ModalRequest& request) {
  EnsureQtApplication();
  return std::make_unique<QtProgressWindow>(request);
}

void ServeEvents(bool userInput) {
  EnsureQtApplication();
  QCoreApplication::processEvents(userInput ? QEventLoop::AllEvents
                                            : QEventLoop::ExcludeUserInputEvents);
}

}  // namespace vcl::internal
