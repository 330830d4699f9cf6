#include "Unit1.h"

#include <chrono>

#include "DisplayBinary.h"
#include "FormLayout.h"
#include "HexConvert.h"
#include "LineSettings.h"
#include "LinkState.h"
#include "PortLine.h"
#include "PortSettingsForm.h"
#include "Serial.h"
#include "SerialPorts.h"
#include "TextSave.h"
#include "Win32User.h"

TForm1* Form1 = nullptr;

namespace {

constexpr char kCaption[] = "Quillon v0.1";
constexpr char kCaptionLineSeparator[] = " - ";
constexpr int kClientWidth = 710;
constexpr int kClientHeight = 589;
constexpr char kFontName[] = "Tahoma";
constexpr int kFontHeight = -11;  // 8 points at 96 pixels per inch

constexpr char kSourcePath[] = "D:\\temp\\brenholt\\MIPS\\src\\test01.asm";
constexpr char kBinPath[] = "D:\\temp\\brenholt\\MIPS\\src\\test01.bin";
constexpr char kPortName[] = "COM7";
constexpr char kSourceFolder[] = "D:\\temp\\brenholt\\MIPS\\src";
constexpr char kFileFilter[] = "asm files (*.asm)|*.asm|bin files (*.bin)|*.bin";
constexpr char kOneEmptyLine[] = "\n";  // the data view starts with one empty line

constexpr char kSaveFilter[] = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
constexpr char kSaveDefaultExt[] = "txt";
constexpr char kSaveCaption[] = "Save";
constexpr char kSavingText[] = "Saving the data view to ";
// A save writes for this long between two servings of the message loop.
constexpr auto kSaveSlice = std::chrono::milliseconds(20);

constexpr char kErrorCaption[] = "Error";
constexpr char kQuitQuestion[] = "Sure to quit?";

// Brackets the appends to the data view of one operation: the view takes them as one change.
class DataViewBatch {
 public:
  explicit DataViewBatch(TStrings& lines) : lines_(lines) { lines_.BeginUpdate(); }
  ~DataViewBatch() { lines_.EndUpdate(); }
  DataViewBatch(const DataViewBatch&) = delete;
  DataViewBatch& operator=(const DataViewBatch&) = delete;

 private:
  TStrings& lines_;
};

// The data view's lines as a save reads them.
class DataViewSource : public quillon::ISaveSource {
 public:
  explicit DataViewSource(const TStrings& lines) : lines_(lines) {}
  int LineCount() const override { return lines_.Count(); }
  bool LastLineEnded() const override { return lines_.LastLineEnded(); }
  void AppendLines(int first, int count, std::string_view lineBreak,
                   std::string& out) const override {
    lines_.AppendUtf8(first, count, lineBreak, out);
  }

 private:
  const TStrings& lines_;
};

}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner), lineMode_(quillon::LineSettings) {
  SetName("Form1");
  SetCaption(kCaption);
  SetLeft(0);
  SetTop(0);
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);
  Font().SetName(kFontName);
  Font().SetHeight(kFontHeight);
  CreateComponents();
  ConnectEvents();
}

void TForm1::CreateComponents() {
  using vcl::kNoTab;
  constexpr auto Label = vcl::ControlKind::Label;
  constexpr auto Edit = vcl::ControlKind::Edit;
  constexpr auto Button = vcl::ControlKind::Button;
  constexpr auto Memo = vcl::ControlKind::Memo;
  constexpr auto CheckBox = vcl::ControlKind::CheckBox;
  // clang-format off
  vcl::CreateControls(*this, {
  //  field      name         kind      left  top  width height text              tab     enabled
    {Label1,    "Label1",    Label,     26,   24,   36,  13,  "asm file",        kNoTab, true},
    {Label2,    "Label2",    Label,     26,   51,   31,  13,  "bin file",        kNoTab, true},
    {Label3,    "Label3",    Label,     13,   78,   46,  13,  "COM port",        kNoTab, true},
    {Edit1,     "Edit1",     Edit,      68,   21,  310,  21,  kSourcePath,       0,      true},
    {Button1,   "Button1",   Button,   392,   19,   75,  25,  "Open",            1,      true},
    {Button2,   "Button2",   Button,   488,   19,   97,  25,  "Convert to bin",  2,      true},
    {Edit2,     "Edit2",     Edit,       0,  568, 1026,  21,  "",                3,      true},
    {Edit3,     "Edit3",     Edit,      68,   48,  310,  21,  kBinPath,          4,      true},
    {Button3,   "Button3",   Button,   591,   19,   92,  25,  "Send",            5,      false},
    {Edit4,     "Edit4",     Edit,      68,   75,  121,  21,  kPortName,         6,      true},
    {Button4,   "Button4",   Button,   216,   75,   75,  25,  "Connect",         7,      true},
    {Memo1,     "Memo1",     Memo,      26,  106,  479, 456,  kOneEmptyLine,     8,      true},
    {Button5,   "Button5",   Button,   520,  104,   75,  25,  "Receive",         9,      false},
    {Button6,   "Button6",   Button,   520,  135,   75,  25,  "Start Acq",       10,     false},
    {Button7,   "Button7",   Button,   520,  166,   75,  25,  "Stop Acq",        11,     false},
    {CheckBox1, "CheckBox1", CheckBox, 520,  197,   81,  17,  "Erase data",      12,     true},
    {Button8,   "Button8",   Button,   392,   50,   75,  25,  "Open",            13,     true},
    {Button9,   "Button9",   Button,   488,   50,   97,  25,  "Send binary",     14,     false},
    {Button10,  "Button10",  Button,   591,   50,   92,  25,  "Display binary",  15,     true},
  });
  vcl::CreateMenu(*this, MainMenu1, "MainMenu1", {
  //  field          name             above          caption
    {File1,         "File1",         "",            "File"},
    {Open1,         "Open1",         "File1",       "Open"},
    {Save1,         "Save1",         "File1",       "Save"},
    {Exit1,         "Exit1",         "File1",       "Exit"},
    {Properties1,   "Properties1",   "",            "Properties"},
    {Portsettings1, "Portsettings1", "Properties1", "Port settings"},
  });
  // clang-format on

  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->SetName("OpenDialog1");
  OpenDialog1->SetFilter(kFileFilter);
  OpenDialog1->SetFilterIndex(1);
  OpenDialog1->SetInitialDir(kSourceFolder);
  OpenDialog1->SetOptions(ofHideReadOnly | ofEnableSizing);

  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->SetName("SaveDialog1");
  SaveDialog1->SetFilter(kSaveFilter);
  SaveDialog1->SetDefaultExt(kSaveDefaultExt);
  SaveDialog1->SetOptions(ofHideReadOnly | ofEnableSizing | ofOverwritePrompt);

  SaveProgress1 = new TProgressDialog(this);
  SaveProgress1->SetName("SaveProgress1");
  SaveProgress1->SetCaption(kSaveCaption);

  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetEnabled(false);  // Interval keeps its default, 1000 ms
}

// Every event of the window is wired here.
void TForm1::ConnectEvents() {
  Button1->OnClick = Handler(&TForm1::Button1Click);
  Button2->OnClick = Handler(&TForm1::Button2Click);
  Button3->OnClick = Handler(&TForm1::Button3Click);
  Button4->OnClick = Handler(&TForm1::Button4Click);
  Button5->OnClick = Handler(&TForm1::Button5Click);
  Button6->OnClick = Handler(&TForm1::Button6Click);
  Button7->OnClick = Handler(&TForm1::Button7Click);
  Button8->OnClick = Handler(&TForm1::Button8Click);
  Button9->OnClick = Handler(&TForm1::Button9Click);
  Button10->OnClick = Handler(&TForm1::Button10Click);
  Timer1->SetOnTimer(Handler(&TForm1::Button5Click));
  Open1->OnClick = Handler(&TForm1::Open1Click);
  Save1->OnClick = Handler(&TForm1::Save1Click);
  Exit1->OnClick = Handler(&TForm1::Exit1Click);
  Portsettings1->OnClick = Handler(&TForm1::Portsettings1Click);
  // The COM port field offers the ports present when the list opens; choosing one only fills it.
  Edit4->SetSuggestionProvider(quillon::ListSerialPorts);
}

TNotifyEvent TForm1::Handler(void (TForm1::*handler)(TObject*)) {
  return [this, handler](TObject* Sender) { (this->*handler)(Sender); };
}

// ---- handlers ----

void TForm1::Button1Click(TObject* /*Sender*/) {
  if (OpenDialog1->Execute()) Edit1->SetText(OpenDialog1->FileName());
}

void TForm1::Button2Click(TObject* /*Sender*/) {
  quillon::ConvertToBin(quillon::LinkState, Edit1->Text(), Edit3->Text(), *this);
}

void TForm1::Button3Click(TObject* /*Sender*/) { quillon::Send(quillon::LinkState, *this); }

void TForm1::Button4Click(TObject* /*Sender*/) {
  quillon::Connect(quillon::LinkState, quillon::LinkDcb, Edit4->Text(), lineMode_, *this, *this);
}

void TForm1::Button5Click(TObject* /*Sender*/) {
  const DataViewBatch batch(*Memo1->Lines);
  quillon::Receive(quillon::LinkState, *this, *this);
}

void TForm1::Button6Click(TObject* /*Sender*/) { quillon::StartAcq(*this); }

void TForm1::Button7Click(TObject* /*Sender*/) { quillon::StopAcq(*this); }

void TForm1::Button8Click(TObject* /*Sender*/) {
  if (OpenDialog1->Execute()) Edit3->SetText(OpenDialog1->FileName());
}

void TForm1::Button9Click(TObject* /*Sender*/) {
  quillon::SendBinary(quillon::LinkState, Edit3->Text(), *this);
}

void TForm1::Button10Click(TObject* /*Sender*/) {
  const DataViewBatch batch(*Memo1->Lines);
  quillon::DisplayBinary(Edit3->Text(), *this, *this);
}

void TForm1::Open1Click(TObject* Sender) { Button1Click(Sender); }

// The lines in the view when the name is confirmed are saved, in slices between which Timer1
// keeps ticking, so that acquisition reads the port on time however large the view is.
void TForm1::Save1Click(TObject* /*Sender*/) {
  if (!SaveDialog1->Execute()) return;
  const DataViewSource source(*Memo1->Lines);
  quillon::TextFileSave save(source, SaveDialog1->FileName());
  SaveProgress1->SetText(kSavingText + save.Path());
  const bool ended = SaveProgress1->Execute(
      [&save] { return save.Step(kSaveSlice) == quillon::SaveState::Writing; },
      [&save] {
        return save.Lines() == 0 ? 1.0 : static_cast<double>(save.LinesWritten()) / save.Lines();
      });
  if (!ended) save.Cancel();
  quillon::ReportSave(save, *this);
}

void TForm1::Exit1Click(TObject* /*Sender*/) {
  if (MessageDlg(kQuitQuestion, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                 0) == mrYes) {
    Application->Terminate();
  }
}

// The dialog opens on the line of the next Connect; what it keeps is that line from then on.
void TForm1::Portsettings1Click(TObject* /*Sender*/) {
  quillon::PortLine line = quillon::ParsePortLine(lineMode_).value_or(quillon::PortLine{});
  if (!ChoosePortLine(line)) return;
  lineMode_ = quillon::ModeString(line);
  ShowLineInCaption();
}

// The caption names the line once it is no longer the program's own: "Quillon v0.1 - 115200
// 8E1 RTS/CTS". The program's own line leaves the caption as designed.
void TForm1::ShowLineInCaption() {
  const std::optional<quillon::PortLine> line = quillon::ParsePortLine(lineMode_);
  if (!line || line == quillon::ParsePortLine(quillon::LineSettings)) {
    SetCaption(kCaption);
  } else {
    SetCaption(std::string(kCaption) + kCaptionLineSeparator + quillon::ShortText(*line));
  }
}

// ---- reporting channels ----

void TForm1::SetStatusLine(const std::string& text) { Edit2->SetText(text); }

void TForm1::ShowErrorBox(const std::string& message) {
  MessageBoxA(Handle(), message.c_str(), kErrorCaption, MB_OK);
}

void TForm1::ClearDataView() { Memo1->Lines->Clear(); }

void TForm1::AppendDataLine(const std::string& line) { Memo1->Lines->Add(line); }

// ---- what the serial operations may do to the window ----

void TForm1::EnableTransferButtons() {
  Button3->SetEnabled(true);
  Button5->SetEnabled(true);
  Button6->SetEnabled(true);
  Button7->SetEnabled(true);
  Button9->SetEnabled(true);
}

void TForm1::SetAcquisitionTimer(bool enabled) { Timer1->SetEnabled(enabled); }

bool TForm1::EraseDataChecked() const { return CheckBox1->Checked(); }
