// The program's application object and main window for one test, made as the program entry
// makes them; the program-wide Application and Form1 are put back when it goes.
#pragma once

#include "Forms.h"
#include "Unit1.h"

namespace quillon::test {

class MainWindow {
 public:
  MainWindow() {
    Application = &application_;
    Application->CreateForm(Form1);
    form_ = Form1;
  }
  ~MainWindow() {
    Form1 = nullptr;
    Application = saved_;
  }
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  TForm1* Form() const { return form_; }

 private:
  TApplication* saved_ = Application;
  TApplication application_;
  TForm1* form_ = nullptr;
};

}  // namespace quillon::test
