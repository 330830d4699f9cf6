// The reference for the start-up time: a bare Qt 6 window of the main window's client size,
// built like the program, shown with nothing in it.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.resize(710, 589);
  window.show();
  return QApplication::exec();
}
