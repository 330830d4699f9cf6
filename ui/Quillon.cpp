// Program entry: prepare the application, create the main window, run the message loop.
#include <exception>

#include "Forms.h"
#include "Unit1.h"

int main() {
  try {
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const std::exception& e) {
    // Only a failure to start can reach here; events report their own errors.
    Application->ShowException(e);
    return 1;
  }
  return 0;
}
