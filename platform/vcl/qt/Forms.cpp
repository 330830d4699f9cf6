#include "Forms.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImageReader>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <system_error>

#include "Dialogs.h"
#include "ModalHook.h"
#include "Resources.h"
#include "StdCtrls.h"
#include "internal/AppStyle.h"
#include "internal/Backend.h"
#include "internal/EditAccessible.h"
#include "internal/MemoAccessible.h"
#include "internal/MenuPeer.h"
#include "internal/Peer.h"

using vcl::internal::FromQ;
using vcl::internal::Peer;
using vcl::internal::ToQ;

namespace {

constexpr char kMainIconResource[] = "MAINICON";
constexpr int kDefaultClientWidth = 320;
constexpr int kDefaultClientHeight = 240;

}  // namespace

std::string vcl::internal::ExecutablePath() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

// Qt lays widgets out in device-independent pixels and scales them to each screen itself.
int vcl::internal::MonitorPPIOf(const TForm& /*form*/) { return 96; }

namespace {

using vcl::internal::ExecutablePath;

// The file name of a path, without folders.
std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Faces that Debian installs outside fontconfig's folders, for families that forms name. The
// Tahoma of fonts-wine has the metrics that the designed layouts were made with.
struct KnownFace {
  const char* family;
  const char* file;
};
constexpr KnownFace kKnownFaces[] = {
    {"Tahoma", "/usr/share/wine/fonts/tahoma.ttf"},
    {"Tahoma", "/usr/share/wine/fonts/tahomabd.ttf"},
};

// Makes the known faces of family available to Qt; whether one of them gave it the family.
bool AddKnownFaces(const QString& family) {
  bool provided = false;
  for (const KnownFace& face : kKnownFaces) {
    if (family.compare(QLatin1String(face.family), Qt::CaseInsensitive) != 0) continue;
    std::error_code error;
    if (!std::filesystem::exists(face.file, error)) continue;
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(face.file));
    if (id >= 0 &&
        QFontDatabase::applicationFontFamilies(id).contains(family, Qt::CaseInsensitive)) {
      provided = true;
    }
  }
  return provided;
}

// Whether Qt knows family, after making a known face of it available when the system does not
// already have it. Decided once per family: each question costs Qt a fontconfig substitution.
bool ProvideFamily(const QString& family) {
  static std::map<QString, bool> known;
  const auto decided = known.find(family);
  if (decided != known.end()) return decided->second;
  const bool available = QFontDatabase::hasFamily(family) || AddKnownFaces(family);
  return known.emplace(family, available).first->second;
}

// Says once per family which face stands in for a family the system lacks.
void ReportFallback(const QString& family, const QFont& font) {
  static std::set<QString> reported;
  if (!reported.insert(family).second) return;
  std::cerr << BaseName(ExecutablePath()) << ": font \"" << family.toStdString()
            << "\" not found, using \"" << QFontInfo(font).family().toStdString() << "\"\n";
}

// The picture of an icon resource. A PNG goes straight to Qt's own PNG reader: left to guess,
// Qt would first load every image format plugin it has to ask each whether it reads the data,
// which costs the start-up more than the rest of the icon.
QImage ReadIcon(const vcl::ResourceData& icon) {
  if (icon.size == 0) return {};
  constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(icon.data),
                                                   static_cast<qsizetype>(icon.size));
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer);
  if (icon.size >= sizeof kPngSignature &&
      std::memcmp(icon.data, kPngSignature, sizeof kPngSignature) == 0) {
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
  }
  return reader.read();
}

// The main window of a form; it tells the form when it is closed.
class FormWindow : public QMainWindow {
 public:
  std::function<void()> closed;

 protected:
  void closeEvent(QCloseEvent* event) override {
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && closed) closed();
  }
};

// A form's widget is its window; its controls go into a plain client widget below the menu bar
// and sit there at absolute positions, with no layout to move them.
class FormPeer : public Peer {
 public:
  FormPeer() : Peer((vcl::internal::EnsureQtApplication(), new FormWindow)) {
    client_ = new QWidget;
    Window()->setCentralWidget(client_);
  }
  QWidget* Client() const override { return client_.data(); }
  FormWindow* Window() const { return static_cast<FormWindow*>(Widget()); }

 private:
  QPointer<QWidget> client_;
};

FormPeer& PeerOf(const TForm& form) { return static_cast<FormPeer&>(form.Peer()); }

}  // namespace

namespace vcl::internal {

void EnsureQtApplication() {
  if (QApplication::instance() != nullptr) return;
  // The program reads no command line: Qt gets the program's name and nothing else.
  static std::string programName = ExecutablePath();
  static char* argv[] = {programName.data(), nullptr};
  static int argc = 1;
  // Never deleted: Qt cannot be torn down once main has returned, and the process's end
  // releases it. Run destroys the forms while Qt still serves them.
  // A form's menu bar belongs to its window, as on Windows; no desktop-wide menu bar takes it,
  // and none is looked for over the session bus.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  new QApplication(argc, argv);
  // Qt's own style, the menu bar's extension icon read only when drawn (see AppStyle.h).
  QApplication::setStyle(NewApplicationStyle());
  // Closing the main form terminates the application; no other window ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  // Every one-line field, ours and those of Qt's dialogs, and the data view read through our own
  // interfaces (see EditAccessible.h, MemoAccessible.h). Installed before the first widget: Qt
  // keeps the first interface it makes for a widget, and with a reader listening it makes one for
  // every widget as soon as the widget tells of a change.
  QAccessible::installFactory(EditAccessibleFactory);
  QAccessible::installFactory(MemoAccessibleFactory);
}

}  // namespace vcl::internal

// ---- TForm ----

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner, std::make_unique<FormPeer>()),
      clientWidth_(kDefaultClientWidth),
      clientHeight_(kDefaultClientHeight) {
  QWidget* client = Peer().Client();
  // The client area is painted in the button face colour of the palette.
  QPalette palette = client->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  client->setPalette(palette);
  client->setAutoFillBackground(true);
  font_.changed_ = [this] { ApplyFont(); };
  ApplyFont();
  ApplyClientSize();
  PeerOf(*this).Window()->closed = [this] {
    if (modal_) modalResult_ = mrCancel;
    if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
  };
}

TForm::~TForm() {
  // Controls and menus go before the window that holds their widgets.
  DestroyComponents();
  SetMenu(nullptr);
}

std::string TForm::Caption() const { return FromQ(Peer().Widget()->windowTitle()); }

void TForm::SetCaption(const std::string& caption) {
  Peer().Widget()->setWindowTitle(ToQ(caption));
}

void TForm::SetBounds(int left, int top, int width, int height) {
  QWidget* window = Peer().Widget();
  window->move(left, top);  // a window's position is that of its frame
  window->resize(width, height);
}

int TForm::ClientWidth() const { return Peer().Client()->width(); }
int TForm::ClientHeight() const { return Peer().Client()->height(); }

void TForm::ShowMenuBar() {
  auto* window = PeerOf(*this).Window();
  QMenuBar* bar = window->menuBar();
  bar->clear();
  if (menu_ != nullptr) {
    for (int i = 0; i < menu_->Items->Count(); ++i) {
      bar->addAction(menu_->Items->Items(i)->Peer().Shown());
    }
  }
  bar->setVisible(menu_ != nullptr);
  ApplyClientSize();
}

void TForm::Show() {
  ApplyClientSize();
  Peer().Widget()->show();
}

void TForm::Close() { Peer().Widget()->close(); }

void TForm::ApplyFont() {
  const QString family = ToQ(font_.name_);
  const bool found = ProvideFamily(family);
  QFont font(family);
  // Without that family, Qt's font matching picks the nearest sans-serif one.
  font.setStyleHint(QFont::SansSerif);
  // A negative height is the character height in pixels; a positive one includes the leading,
  // which Qt does not separate, so both map to the pixel size.
  font.setPixelSize(font_.height_ < 0 ? -font_.height_ : font_.height_);
  Peer().Client()->setFont(font);
  if (!found) ReportFallback(family, font);
}

// The window grows by the menu bar's height so that the client area keeps its size.
void TForm::ApplyClientSize() {
  auto* window = PeerOf(*this).Window();
  int barHeight = 0;
  if (menu_ != nullptr) {
    QMenuBar* bar = window->menuBar();
    barHeight = bar->heightForWidth(clientWidth_);
    if (barHeight <= 0) barHeight = bar->sizeHint().height();
  }
  window->resize(clientWidth_, clientHeight_ + barHeight);
}

// ---- TApplication ----

void TApplication::Initialize() {
  vcl::internal::EnsureQtApplication();
  // The desktop entry of the program carries the executable's name.
  const std::string name = BaseName(ExecutablePath());
  QGuiApplication::setDesktopFileName(ToQ(name.substr(0, name.find('.'))));
  const vcl::ResourceData icon = vcl::FindResource(kMainIconResource);
  const QImage picture = ReadIcon(icon);
  if (!picture.isNull()) QApplication::setWindowIcon(QIcon(QPixmap::fromImage(picture)));
}

// Linux passes no show command to a program: the main form appears normally.
void vcl::internal::ShowMainForm(TForm& form) { form.Show(); }

void vcl::internal::RunMessageLoop(const TApplication& /*application*/) { QApplication::exec(); }

// Ends the main loop and any modal loop inside it; outside a loop this does nothing.
void vcl::internal::EndMessageLoop() { QCoreApplication::exit(0); }

void TApplication::ProcessMessages() {
  vcl::internal::EnsureQtApplication();
  QCoreApplication::processEvents();
}

TIcon TApplication::Icon() const {
  if (QCoreApplication::instance() == nullptr) return {};
  const QIcon icon = QApplication::windowIcon();
  const auto sizes = icon.availableSizes();
  if (sizes.isEmpty()) return {};
  return TIcon{sizes.front().width(), sizes.front().height()};
}

// ---- modal forms ----

namespace {

constexpr char kDialogKeysProperty[] = "vclDialogKeys";

TButton* FindButton(const TForm& form, bool (TButton::*is)() const) {
  for (int i = 0; i < form.ControlCount(); ++i) {
    auto* button = dynamic_cast<TButton*>(form.Controls(i));
    if (button != nullptr && (button->*is)()) return button;
  }
  return nullptr;
}

// Enter and Esc as a dialog takes them, whichever control has the focus: shortcuts of the
// window, which Qt serves before the focused control sees the key. An open list is a window
// of its own and keeps them.
void InstallDialogKeys(TForm& form) {
  QWidget* window = form.Peer().Widget();
  if (window->property(kDialogKeysProperty).toBool()) return;
  window->setProperty(kDialogKeysProperty, true);
  const auto enter = [&form] {
    if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget())) {
      focused->click();
    } else if (TButton* button = FindButton(form, &TButton::Default)) {
      button->Click();
    }
  };
  for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
    QObject::connect(new QShortcut(QKeySequence(key), window), &QShortcut::activated, enter);
  }
  QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), window), &QShortcut::activated,
                   [&form] {
                     if (TButton* button = FindButton(form, &TButton::Cancel)) {
                       button->Click();
                     } else {
                       form.Close();
                     }
                   });
}

void FocusFirstTabStop(TForm& form) {
  for (int i = 0; i < form.ControlCount(); ++i) {
    auto* control = dynamic_cast<TWinControl*>(form.Controls(i));
    if (control != nullptr && control->TabOrder() == 0) control->Peer().Widget()->setFocus();
  }
}

}  // namespace

void vcl::internal::ApplyBorderStyle(TForm& form) {
  QWidget* window = form.Peer().Widget();
  if (form.BorderStyle() == TFormBorderStyle::bsDialog) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
  } else {
    window->setWindowFlags(Qt::Window);
  }
}

void vcl::internal::ShowModalForm(TForm& form, TForm* owner) {
  QWidget* window = form.Peer().Widget();
  // A window still, kept above its owner.
  if (owner != nullptr) window->setParent(owner->Peer().Widget(), window->windowFlags());
  window->setWindowModality(Qt::ApplicationModal);
  InstallDialogKeys(form);
  form.Show();
  if (form.BorderStyle() == TFormBorderStyle::bsDialog) window->setFixedSize(window->size());
  if (owner != nullptr) {
    const QRect over = owner->Peer().Widget()->frameGeometry();
    window->move(over.center() - QPoint(window->width() / 2, window->height() / 2));
  }
  // Active at once, as a dialog is when it appears, so that the focus is there to set.
  window->activateWindow();
  QApplication::setActiveWindow(window);
  FocusFirstTabStop(form);
}

void vcl::internal::RunModalLoop(const TForm& form, const TApplication& application) {
  while (form.ModalResult() == mrNone && !application.Terminated()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// Taken off its owner again, so that the two windows go their own ways.
void vcl::internal::HideModalForm(TForm& form, TForm* owner) {
  QWidget* window = form.Peer().Widget();
  window->hide();
  window->setWindowModality(Qt::NonModal);
  window->setParent(nullptr, window->windowFlags());
  if (owner != nullptr) owner->Peer().Widget()->activateWindow();
}
