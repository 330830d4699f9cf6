// The Port settings dialog: the line of the next Connect, chosen from lists (the rate may also
// be typed). A form of its own, opened by Properties > Port settings.
#pragma once

#include <optional>

#include "ComboBox.h"
#include "Forms.h"
#include "PortLine.h"
#include "StdCtrls.h"

class TPortSettingsForm : public TForm {
 public:
  explicit TPortSettingsForm(TComponent* Owner);

  TLabel* Label1 = nullptr;
  TComboBox* ComboBox1 = nullptr;  // baud rate: a listed one, or any typed
  TLabel* Label7 = nullptr;        // why a typed rate is refused, beside the rate
  TLabel* Label2 = nullptr;
  TComboBox* ComboBox2 = nullptr;  // data bits
  TLabel* Label3 = nullptr;
  TComboBox* ComboBox3 = nullptr;  // parity
  TLabel* Label4 = nullptr;
  TComboBox* ComboBox4 = nullptr;  // stop bits
  TLabel* Label5 = nullptr;
  TComboBox* ComboBox5 = nullptr;  // flow control
  TLabel* Label6 = nullptr;        // when the settings take effect
  TButton* Button1 = nullptr;      // OK
  TButton* Button2 = nullptr;      // Cancel

  // The line the controls show; Line() is the one they hold, nothing while the typed rate is
  // refused.
  void SetLine(const quillon::PortLine& line);
  std::optional<quillon::PortLine> Line() const;

  void Button1Click(TObject* Sender);     // OK: keeps a valid choice, else says why not
  void Button2Click(TObject* Sender);     // Cancel
  void ComboBox1Change(TObject* Sender);  // a new rate typed: the reason goes

 private:
  void CreateComponents();
};

// Runs the dialog on line; true with line set to the choice when the user confirms it.
bool ChoosePortLine(quillon::PortLine& line);
