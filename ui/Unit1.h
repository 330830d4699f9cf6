// The main window: its controls, menu, file chooser and timer, and one handler per event.
#pragma once

#include <string>

#include "Channels.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "LinkWindow.h"
#include "Menus.h"
#include "StdCtrls.h"

// The window realises the reporting channels (status line Edit2, error boxes it owns, data
// view Memo1) and what the serial operations may do to it (transfer buttons, Timer1, Erase data).
class TForm1 : public TForm, public quillon::IReportChannels, public quillon::ILinkWindow {
 public:
  explicit TForm1(TComponent* Owner);

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TButton* Button3 = nullptr;
  TEdit* Edit4 = nullptr;
  TButton* Button4 = nullptr;
  TMemo* Memo1 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button6 = nullptr;
  TButton* Button7 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TButton* Button8 = nullptr;
  TButton* Button9 = nullptr;
  TButton* Button10 = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* File1 = nullptr;
  TMenuItem* Open1 = nullptr;
  TMenuItem* Save1 = nullptr;
  TMenuItem* Exit1 = nullptr;
  TMenuItem* Properties1 = nullptr;
  TMenuItem* Portsettings1 = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TProgressDialog* SaveProgress1 = nullptr;  // shown by a save that takes more than a moment
  TTimer* Timer1 = nullptr;

  void Button1Click(TObject* Sender);        // choose the source file into Edit1
  void Button2Click(TObject* Sender);        // Convert to bin
  void Button3Click(TObject* Sender);        // Send
  void Button4Click(TObject* Sender);        // Connect
  void Button5Click(TObject* Sender);        // Receive; also each tick of Timer1
  void Button6Click(TObject* Sender);        // Start Acq
  void Button7Click(TObject* Sender);        // Stop Acq
  void Button8Click(TObject* Sender);        // choose the bin file into Edit3
  void Button9Click(TObject* Sender);        // Send binary
  void Save1Click(TObject* Sender);          // save the data view's text to a file
  void Exit1Click(TObject* Sender);          // confirm, then quit
  void Portsettings1Click(TObject* Sender);  // choose the line of the next Connect

  void Button10Click(TObject* Sender);  // Display binary
  void Open1Click(TObject* Sender);     // File > Open: as Button1, choose the source file

  // quillon::IReportChannels
  void SetStatusLine(const std::string& text) override;
  void ShowErrorBox(const std::string& message) override;
  void ClearDataView() override;
  void AppendDataLine(const std::string& line) override;

  // quillon::ILinkWindow
  void EnableTransferButtons() override;
  void SetAcquisitionTimer(bool enabled) override;
  bool EraseDataChecked() const override;

 private:
  void CreateComponents();
  void ConnectEvents();
  TNotifyEvent Handler(void (TForm1::*handler)(TObject*));
  void ShowLineInCaption();

  // The mode string of the next Connect: the program's LineSettings until Port settings
  // changes it, for the rest of the run.
  std::string lineMode_;
};

// The main window of the program, created at start-up.
extern TForm1* Form1;
