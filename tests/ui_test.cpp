// The real main window on Qt's offscreen platform; modal boxes are answered by a script.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "FormLayout.h"
#include "Forms.h"
#include "HexConvert.h"
#include "HexDump.h"
#include "LinkState.h"
#include "Serial.h"
#include "Unit1.h"
#include "Win32User.h"
#include "support/CaseName.h"
#include "support/ErrorText.h"
#include "support/LayoutDensity.h"
#include "support/MainWindow.h"
#include "support/ShownBox.h"
#include "support/TempDir.h"
#include "testing/ModalScript.h"

namespace {

using namespace std::chrono_literals;
using quillon::test::Scaled;
using quillon::test::Shown;
using quillon::test::ShownBox;
using vcl::testing::ModalScript;
using vcl::testing::ServeEventsUntil;

// Expected start texts of Edit1 and Edit3 in the control table below. Their folder is also the
// InitialDir that the frame test expects of OpenDialog1.
constexpr char kAsmPath[] = "D:\\temp\\brenholt\\MIPS\\src\\test01.asm";
constexpr char kBinPath[] = "D:\\temp\\brenholt\\MIPS\\src\\test01.bin";

// Each test gets its own application object and main window, as the program entry makes them.
class MainWindowTest : public ::testing::Test {
 protected:
  // Runs after the test body while window_ and script_ still exist. A test that queues no answer
  // therefore fails if a box appears, and a queued answer that no box used up fails it too, even
  // where the body checks neither.
  void TearDown() override {
    EXPECT_EQ(script_.Unexpected(), 0) << "a modal box nobody expected";
    EXPECT_EQ(script_.Unanswered(), 0) << "a modal box that did not come";
  }

  TForm1& Form() { return *form_; }
  // Gives null for an unknown name and also for a component that is not a TControl, since the cast
  // of a null or unrelated pointer yields null. Menu items are looked up with FindComponent
  // directly for that reason.
  TControl* Control(const std::string& name) {
    return dynamic_cast<TControl*>(form_->FindComponent(name));
  }

  // Everything the user can see or the program keeps, as text, to compare before and after.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> state;
    // Rows follow the form's own control order, so two snapshots are equal only if the order,
    // names, enabled states and contents all match.
    for (int i = 0; i < form_->ControlCount(); ++i) {
      TControl* c = form_->Controls(i);
      std::string row = c->Name() + (c->Enabled() ? " on " : " off ");
      if (auto* edit = dynamic_cast<TEdit*>(c)) row += edit->Text();
      if (auto* button = dynamic_cast<TButton*>(c)) row += button->Caption();
      if (auto* label = dynamic_cast<TLabel*>(c)) row += label->Caption();
      if (auto* memo = dynamic_cast<TMemo*>(c)) row += memo->Text();
      // A check box is recorded by its tick and not by its caption, because the tick is what a
      // click or a handler can change.
      if (auto* box = dynamic_cast<TCheckBox*>(c)) row += box->Checked() ? "checked" : "clear";
      state.push_back(row);
    }
    // State that no control displays: acquisition running, the program about to end, and the path
    // the shared open dialog remembers. A cancelled dialog that altered its FileName would show up
    // here.
    state.push_back(std::string("timer ") + (form_->Timer1->Enabled() ? "on" : "off"));
    state.push_back(std::string("terminated ") + (Application->Terminated() ? "yes" : "no"));
    state.push_back("dialog " + form_->OpenDialog1->FileName());
    state.push_back("caption " + form_->Caption());
    return state;
  }

  // The order of these three members matters. form_ is initialised from window_, so window_ must
  // be declared first, and script_ comes last, so it is made after the window and destroyed before
  // it.
  quillon::test::MainWindow window_;
  TForm1* form_ = window_.Form();
  ModalScript script_;
};

// ---- the form description ----

struct ControlCase {
  const char* name;
  vcl::ControlKind kind;
  // Unscaled numbers; the test passes them through Scaled before comparing. For labels just left
  // and top are compared, as their size depends on the system's font.
  int left, top, width, height;
  // A caption or a content, depending on the kind, exactly as TextOf reads it from the control.
  std::string text;
  // Compared where the control is a TWinControl; the label rows carry kNoTab.
  int tab;
  bool enabled;
};

// Yields the text the table describes for each kind. Unlike Snapshot it takes the caption of a
// check box, and a control of a kind not listed gives "?", which matches no row of the table.
std::string TextOf(TControl* c) {
  if (auto* label = dynamic_cast<TLabel*>(c)) return label->Caption();
  if (auto* edit = dynamic_cast<TEdit*>(c)) return edit->Text();
  if (auto* button = dynamic_cast<TButton*>(c)) return button->Caption();
  if (auto* memo = dynamic_cast<TMemo*>(c)) return memo->Text();
  if (auto* box = dynamic_cast<TCheckBox*>(c)) return box->Caption();
  return "?";
}

// The test is a dynamic_cast, so a class derived from the expected one passes as well. The switch
// has no default, which lets a compiler warn when a ControlKind has no case; a value outside the
// enumerators falls through to false.
bool IsKind(TControl* c, vcl::ControlKind kind) {
  switch (kind) {
    case vcl::ControlKind::Label:
      return dynamic_cast<TLabel*>(c) != nullptr;
    case vcl::ControlKind::Edit:
      return dynamic_cast<TEdit*>(c) != nullptr;
    case vcl::ControlKind::Button:
      return dynamic_cast<TButton*>(c) != nullptr;
    case vcl::ControlKind::Memo:
      return dynamic_cast<TMemo*>(c) != nullptr;
    case vcl::ControlKind::CheckBox:
      return dynamic_cast<TCheckBox*>(c) != nullptr;
    // Both combo kinds are the same class, so this check cannot tell a list from an editable box.
    case vcl::ControlKind::ComboList:
    case vcl::ControlKind::ComboEdit:
      return dynamic_cast<TComboBox*>(c) != nullptr;
  }
  return false;
}

using vcl::ControlKind;
constexpr int kNoTab = vcl::kNoTab;
// clang-format off
const ControlCase kControls[] = {
  {"Label1",    ControlKind::Label,     26,  24,   36, 13, "asm file",       kNoTab, true},
  {"Label2",    ControlKind::Label,     26,  51,   31, 13, "bin file",       kNoTab, true},
  {"Label3",    ControlKind::Label,     13,  78,   46, 13, "COM port",       kNoTab, true},
  {"Edit1",     ControlKind::Edit,      68,  21,  310, 21, kAsmPath,         0,      true},
  {"Button1",   ControlKind::Button,   392,  19,   75, 25, "Open",           1,      true},
  {"Button2",   ControlKind::Button,   488,  19,   97, 25, "Convert to bin", 2,      true},
  {"Edit2",     ControlKind::Edit,       0, 568, 1026, 21, "",               3,      true},
  {"Edit3",     ControlKind::Edit,      68,  48,  310, 21, kBinPath,         4,      true},
  {"Button3",   ControlKind::Button,   591,  19,   92, 25, "Send",           5,      false},
  {"Edit4",     ControlKind::Edit,      68,  75,  121, 21, "COM7",           6,      true},
  {"Button4",   ControlKind::Button,   216,  75,   75, 25, "Connect",        7,      true},
  {"Memo1",     ControlKind::Memo,      26, 106,  479, 456, "\n",            8,      true},
  {"Button5",   ControlKind::Button,   520, 104,   75, 25, "Receive",        9,      false},
  {"Button6",   ControlKind::Button,   520, 135,   75, 25, "Start Acq",      10,     false},
  {"Button7",   ControlKind::Button,   520, 166,   75, 25, "Stop Acq",       11,     false},
  {"CheckBox1", ControlKind::CheckBox, 520, 197,   81, 17, "Erase data",     12,     true},
  {"Button8",   ControlKind::Button,   392,  50,   75, 25, "Open",           13,     true},
  {"Button9",   ControlKind::Button,   488,  50,   97, 25, "Send binary",    14,     false},
  {"Button10",  ControlKind::Button,   591,  50,   92, 25, "Display binary", 15,     true},
};
// clang-format on

TEST_F(MainWindowTest, EveryControlStartsAsDescribed) {
  // Equal counts plus the lookup by name in the loop prove the set exact: all 19 rows have
  // different names, so if each is found and the form holds 19 controls, there is no extra one.
  ASSERT_EQ(Form().ControlCount(), static_cast<int>(std::size(kControls)));
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    TControl* control = Control(c.name);
    // Must stop the test here, since the checks that follow dereference the pointer.
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(IsKind(control, c.kind));
    EXPECT_EQ(control->Parent(), &Form());
    EXPECT_EQ(control->Left(), Scaled(c.left));
    EXPECT_EQ(control->Top(), Scaled(c.top));
    if (auto* label = dynamic_cast<TLabel*>(control)) {
      // A label takes the size of its caption in the font the system has: it is not empty,
      // and a longer caption makes it wider.
      const int width = control->Width();
      EXPECT_GT(width, 0);
      EXPECT_GT(control->Height(), 0);
      const std::string caption = label->Caption();
      // Doubling the caption shows that the label really resizes itself, without fixing a pixel
      // width that would differ from font to font.
      label->SetCaption(caption + caption);
      EXPECT_GT(control->Width(), width);
      // The caption has to be put back before the text check further down, which compares it with
      // the table; the width must return with it.
      label->SetCaption(caption);
      EXPECT_EQ(control->Width(), width);
    } else {
      EXPECT_EQ(control->Width(), Scaled(c.width));
      EXPECT_EQ(control->Height(), Scaled(c.height));
    }
    EXPECT_EQ(TextOf(control), c.text);
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
      EXPECT_EQ(win->TabOrder(), c.tab);
    }
    EXPECT_EQ(control->Enabled(), c.enabled);
    EXPECT_TRUE(control->Visible());
  }
  EXPECT_FALSE(Form().CheckBox1->Checked());
  // One empty line reads as the text "\n" in the table, because Text ends each line with a break,
  // the last included. Later tests count from this line: the first line appended to the untouched
  // view has index 1.
  EXPECT_EQ(Form().Memo1->Lines->Count(), 1);
  EXPECT_EQ(Form().Memo1->Lines->Strings(0), "");
  EXPECT_TRUE(Form().Memo1->WordWrap());
  EXPECT_EQ(Form().Memo1->ScrollBars(), TScrollStyle::ssNone);
}

// The five transfer buttons are still disabled here, yet they belong to the expected order:
// FindNextControl is required to return them too.
TEST_F(MainWindowTest, TheTabKeyVisitsTheControlsInTabOrder) {
  const std::vector<std::string> order = {
      "Edit1", "Button1", "Button2", "Edit2",   "Edit3",     "Button3", "Edit4",   "Button4",
      "Memo1", "Button5", "Button6", "Button7", "CheckBox1", "Button8", "Button9", "Button10"};
  for (size_t i = 0; i < order.size(); ++i) {
    auto* from = dynamic_cast<TWinControl*>(Control(order[i]));
    ASSERT_NE(from, nullptr) << order[i];
    TWinControl* next = Form().FindNextControl(from);
    ASSERT_NE(next, nullptr) << order[i];
    // The order is a ring of 16 names. After Button10 at index 15 comes (15 + 1) % 16 = 0, so
    // Edit1 must follow it.
    EXPECT_EQ(next->Name(), order[(i + 1) % order.size()]) << "after " << order[i];
  }
}

TEST_F(MainWindowTest, WindowFrameFontAndNonVisualComponents) {
  Form().Show();
  Application->ProcessMessages();  // what showing the window queued
  EXPECT_EQ(Form().Caption(), "Quillon v0.1");
  EXPECT_EQ(Form().CurrentPPI(), quillon::test::TestPPI());
  EXPECT_EQ(Form().ClientWidth(), Scaled(710));
  // 589 is the top of Edit2 plus its height, 568 + 21, so the status line ends exactly at the
  // lower edge of the client area. Moving one of these numbers means moving the other.
  EXPECT_EQ(Form().ClientHeight(), Scaled(589));
  EXPECT_EQ(Form().Left(), 0);
  EXPECT_EQ(Form().Top(), 0);
  EXPECT_EQ(Form().Font().Name(), "Tahoma");
  // A negative font height is the Windows way to give the character height without internal
  // leading; the edit, which is expected to follow the form's font, reports the same size as a
  // positive number of pixels.
  EXPECT_EQ(Form().Font().Height(), Scaled(-11));
  EXPECT_EQ(Form().Edit1->FontPixelSize(), Scaled(11));
  EXPECT_EQ(Application->MainForm(), &Form());

  // Acquisition is off at the start; Button6 turns this timer on and Button7 turns it off. The
  // interval is in milliseconds, so one tick a second.
  EXPECT_FALSE(Form().Timer1->Enabled());
  EXPECT_EQ(Form().Timer1->Interval(), 1000u);
  EXPECT_EQ(Form().OpenDialog1->Filter(), "asm files (*.asm)|*.asm|bin files (*.bin)|*.bin");
  // Filter indexes count from 1, so this is the asm entry, and the 2 passed to Choose in the tests
  // below picks the bin entry.
  EXPECT_EQ(Form().OpenDialog1->FilterIndex(), 1);
  EXPECT_EQ(Form().OpenDialog1->InitialDir(), "D:\\temp\\brenholt\\MIPS\\src");
  // The exact set matters: a file-must-exist option is not in it, which is why OpenTest can
  // confirm a name that was never written.
  EXPECT_EQ(Form().OpenDialog1->Options(), TOpenOptions{ofHideReadOnly | ofEnableSizing});
  EXPECT_EQ(Form().OpenDialog1->Title(), "");
  EXPECT_EQ(Form().OpenDialog1->FileName(), "");
}

TEST_F(MainWindowTest, MenuHoldsFileAndProperties) {
  ASSERT_EQ(Form().Menu(), Form().MainMenu1);
  TMenuItem* bar = Form().MainMenu1->Items;
  struct Entry {
    TMenuItem* item;
    const char* name;
    const char* caption;
    // The expected parent. The two top entries hang from the menu's root item, the others from one
    // of those two.
    TMenuItem* above;
  };
  const Entry entries[] = {
      {Form().File1, "File1", "File", bar},
      {Form().Open1, "Open1", "Open", Form().File1},
      {Form().Save1, "Save1", "Save", Form().File1},
      {Form().Exit1, "Exit1", "Exit", Form().File1},
      {Form().Properties1, "Properties1", "Properties", bar},
      {Form().Portsettings1, "Portsettings1", "Port settings", Form().Properties1},
  };
  // This loop checks each item upwards to its parent; the checks after it go downwards and fix the
  // order and the number of children, which a parent pointer alone does not show.
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    ASSERT_NE(e.item, nullptr);
    EXPECT_EQ(e.item->Name(), e.name);
    EXPECT_EQ(e.item->Caption(), e.caption);
    EXPECT_EQ(e.item->Parent(), e.above);
    EXPECT_TRUE(e.item->Enabled());
  }
  // The counts are asserted before indexing, so a missing item ends the test instead of reading
  // past the list.
  ASSERT_EQ(bar->Count(), 2);
  EXPECT_EQ(bar->Items(0), Form().File1);
  EXPECT_EQ(bar->Items(1), Form().Properties1);
  ASSERT_EQ(Form().File1->Count(), 3);
  EXPECT_EQ(Form().File1->Items(0), Form().Open1);
  EXPECT_EQ(Form().File1->Items(1), Form().Save1);
  EXPECT_EQ(Form().File1->Items(2), Form().Exit1);
  ASSERT_EQ(Form().Properties1->Count(), 1);
}

TEST_F(MainWindowTest, ProgramIconIsLoadedFromMainIcon) {
  Application->Initialize();
  const TIcon icon = Application->Icon();
  EXPECT_FALSE(icon.Empty());
  EXPECT_EQ(icon.Width, 64);
}

// ---- Open ----

struct OpenCase {
  const char* name;
  const char* button;  // a button or a menu item
  // Name of the edit that must receive the confirmed path.
  const char* field;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages in place of the raw bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

// MainWindowTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class OpenTest : public MainWindowTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenTest, ConfirmedPathGoesIntoTheFieldAndCancelChangesNothing) {
  TComponent* chooser = Form().FindComponent(GetParam().button);
  // One case names a menu item, so the chooser is held as a TComponent and clicked through
  // whichever cast succeeds. A name that is neither would click nothing, and the check of the
  // field would fail.
  const auto click = [chooser] {
    if (auto* button = dynamic_cast<TButton*>(chooser)) button->Click();
    if (auto* item = dynamic_cast<TMenuItem*>(chooser)) item->Click();
  };
  TEdit* field = dynamic_cast<TEdit*>(Control(GetParam().field));
  quillon::test::TempDir dir;
  const std::string chosen = dir.File("new name.bin");  // need not exist
  // The answer has to be queued before the click, because the click does not return until the
  // dialog has been answered.
  script_.Choose(chosen, 2);
  click();
  EXPECT_EQ(field->Text(), chosen);

  // Taken after the first choice, so it holds the chosen path both in the field and in the
  // dialog's FileName; the cancelled second dialog must leave both in place.
  const auto before = Snapshot();
  script_.Cancel();
  click();
  EXPECT_EQ(Snapshot(), before);

  ASSERT_EQ(script_.Requests().size(), 2u);
  const vcl::ModalRequest& first = script_.Requests()[0];
  EXPECT_EQ(first.kind, vcl::ModalKind::OpenDialog);
  ASSERT_EQ(first.filters.size(), 2u);
  EXPECT_EQ(first.filters[0].description, "asm files (*.asm)");
  EXPECT_EQ(first.filters[0].pattern, "*.asm");
  EXPECT_EQ(first.filters[1].description, "bin files (*.bin)");
  EXPECT_EQ(first.filters[1].pattern, "*.bin");
  EXPECT_EQ(first.filterIndex, 1);
  EXPECT_FALSE(first.fileMustExist);
  // The Windows folder exists nowhere here, so the chooser opens in the current folder.
  EXPECT_EQ(first.directory, std::filesystem::current_path().string());
  // What the dialog starts with the second time comes from the first answer: the confirmed path,
  // filter 2 and the folder of that path.
  const vcl::ModalRequest& second = script_.Requests()[1];
  EXPECT_EQ(second.fileName, chosen);
  EXPECT_EQ(second.filterIndex, 2);
  EXPECT_EQ(second.directory, dir.path().string());
}

// Three ways in but two fields: Button1 and the File menu's Open1 fill Edit1, while Button8 fills
// Edit3.
INSTANTIATE_TEST_SUITE_P(Buttons, OpenTest,
                         ::testing::Values(OpenCase{"SourceFile", "Button1", "Edit1"},
                                           OpenCase{"BinFile", "Button8", "Edit3"},
                                           OpenCase{"FileMenuOpen", "Open1", "Edit1"}),
                         quillon::test::CaseName());

// File > Open uses the Open buttons' dialog and what it remembers: the path last confirmed.
TEST_F(MainWindowTest, FileOpenSharesTheOpenButtonsDialog) {
  quillon::test::TempDir dir;
  // Answers are used in the order they are queued, so b.bin goes to the Button8 click and c.asm to
  // the Open1 click.
  script_.Choose(dir.File("b.bin"), 2);
  script_.Choose(dir.File("c.asm"), 1);
  Form().Button8->Click();
  Form().Open1->Click();
  ASSERT_EQ(script_.Requests().size(), 2u);
  EXPECT_EQ(script_.Requests()[1].kind, vcl::ModalKind::OpenDialog);
  // A request records what the dialog was opened with, so the second one shows b.bin although its
  // answer was c.asm.
  EXPECT_EQ(script_.Requests()[1].fileName, dir.File("b.bin"));
  EXPECT_EQ(script_.Requests()[1].filterIndex, 2);
  EXPECT_EQ(Form().Edit3->Text(), dir.File("b.bin"));
  EXPECT_EQ(Form().Edit1->Text(), dir.File("c.asm"));
}

TEST_F(MainWindowTest, BothOpenButtonsShareOneDialog) {
  quillon::test::TempDir dir;
  script_.Choose(dir.File("a.asm"), 1);
  script_.Cancel();
  Form().Button1->Click();
  Form().Button8->Click();
  ASSERT_EQ(script_.Requests().size(), 2u);
  EXPECT_EQ(script_.Requests()[1].fileName, dir.File("a.asm"));
  // The second dialog was cancelled, so Edit3 keeps its start text even though the shared dialog
  // already remembered a.asm.
  EXPECT_EQ(Form().Edit3->Text(), kBinPath);
}

// ---- Display binary through the window ----

// The bin file's dump is appended to the data view as Receive appends, below the empty line the
// view starts with; the status line names the count and the file.
TEST_F(MainWindowTest, DisplayBinaryAppendsTheFilesDumpAndSaysWhatItShows) {
  quillon::test::TempDir dir;
  std::string bytes;
  // Values run from 0xE0 to 0xFF for the first 32 bytes; the last is 0xE0 + 32 = 0x100, which the
  // cast cuts to 0x00. 33 bytes are one full dump line of 32 and a second line with a single byte.
  for (int b = 0; b < 33; ++b) bytes += static_cast<char>(0xE0 + b);
  const std::string path = dir.Write("shown.bin", bytes);
  Form().Edit3->SetText(path);
  Form().Button10->Click();
  EXPECT_EQ(Form().Edit2->Text(), "33 bytes displayed from binary file " + path);
  // The empty first line plus two dump lines. In the full line three spaces follow each group of
  // four bytes, the last group too; the lone byte is not a full group and gets none.
  ASSERT_EQ(Form().Memo1->Lines->Count(), 3);
  EXPECT_EQ(Form().Memo1->Lines->Strings(0), "");
  EXPECT_EQ(Form().Memo1->Lines->Strings(1),
            "E0E1E2E3   E4E5E6E7   E8E9EAEB   ECEDEEEF   F0F1F2F3   F4F5F6F7   F8F9FAFB   "
            "FCFDFEFF   ");
  EXPECT_EQ(Form().Memo1->Lines->Strings(2), "00");
  EXPECT_TRUE(script_.Requests().empty());

  // With Erase data checked the view shows this display alone.
  Form().CheckBox1->SetChecked(true);
  Form().Edit3->SetText(dir.Write("two.bin", "\x5A\xA5"));
  Form().Button10->Click();
  // The erase also removes the empty first line, so the text is the one dump line and its break.
  EXPECT_EQ(Form().Memo1->Text(), "5AA5\n");
}

TEST_F(MainWindowTest, DisplayBinaryOfNoFileShowsFileOpenErrorAndLeavesTheView) {
  quillon::test::TempDir dir;
  Form().Edit3->SetText(dir.File("none.bin"));
  // Checked on purpose: if the handler cleared the view before it found that the file cannot be
  // opened, the memo text would differ from the snapshot.
  Form().CheckBox1->SetChecked(true);
  const auto before = Snapshot();
  script_.Press(IDOK);
  Form().Button10->Click();
  ASSERT_EQ(script_.Requests().size(), 1u);
  EXPECT_EQ(
      Shown(script_.Requests()[0]),
      (ShownBox{
          vcl::ModalKind::MessageBox, "Error", "FileOpen error", vcl::ModalIcon::None, {"OK"}}));
  EXPECT_EQ(Snapshot(), before);
}

// ---- Convert to bin through the window ----

TEST_F(MainWindowTest, ConvertToBinReportsOnTheStatusLine) {
  quillon::test::TempDir dir;
  // Four hex digits in mixed case make two bytes, 0A and 1B, and the line break counts for
  // nothing, hence the 2 in the status text.
  Form().Edit1->SetText(dir.Write("prog.asm", "0A1b\r\n"));
  Form().Edit3->SetText(dir.File("prog.bin"));
  Form().Button2->Click();
  EXPECT_EQ(Form().Edit2->Text(), std::string("2") + quillon::kConvertedSuffix);
  EXPECT_EQ(quillon::test::ReadWholeFile(dir.File("prog.bin")), std::string("\x0A\x1B", 2));
  EXPECT_TRUE(script_.Requests().empty());
}

struct ConvertErrorCase {
  const char* name;
  // When false, Edit1 gets a path in the fresh temporary folder that is never written.
  bool sourceExists;
  const char* binName;  // "" leaves Edit3 empty
  std::string message;
};

void PrintTo(const ConvertErrorCase& c, std::ostream* os) { *os << c.name; }

class ConvertErrorTest : public MainWindowTest,
                         public ::testing::WithParamInterface<ConvertErrorCase> {};

TEST_P(ConvertErrorTest, ShowsTheErrorBoxOwnedByTheWindow) {
  const ConvertErrorCase& c = GetParam();
  quillon::test::TempDir dir;
  // A known text in the status line, so that the last check can tell an untouched line from one
  // that was cleared or rewritten.
  Form().Edit2->SetText("earlier status");
  // The existing source holds valid digits, so in the BinPathEmpty case the output path is the one
  // thing that can fail.
  Form().Edit1->SetText(c.sourceExists ? dir.Write("p.asm", "12") : dir.File("missing.asm"));
  Form().Edit3->SetText(*c.binName != '\0' ? dir.File(c.binName) : "");
  script_.Press(IDOK);
  Form().Button2->Click();
  ASSERT_EQ(script_.Requests().size(), 1u);
  EXPECT_EQ(
      Shown(script_.Requests()[0]),
      (ShownBox{vcl::ModalKind::MessageBox, "Error", c.message, vcl::ModalIcon::None, {"OK"}}));
  EXPECT_EQ(Form().Edit2->Text(), "earlier status");
}

INSTANTIATE_TEST_SUITE_P(Failures, ConvertErrorTest,
                         ::testing::Values(ConvertErrorCase{"SourceMissing", false, "p.bin",
                                                            quillon::kSourceMissingText},
                                           ConvertErrorCase{"BinPathEmpty", true, "",
                                                            quillon::kFileCreateErrorText}),
                         quillon::test::CaseName());

// ---- the reporting channels and what the serial operations may do ----

TEST_F(MainWindowTest, ChannelsReachStatusLineErrorBoxAndDataView) {
  Form().SetStatusLine(" 3 bytes read ");
  EXPECT_EQ(Form().Edit2->Text(), " 3 bytes read ");
  Form().AppendDataLine("5A");
  EXPECT_EQ(Form().Memo1->Lines->Count(), 2);
  EXPECT_EQ(Form().Memo1->Lines->Strings(1), "5A") << "the first line appended is the second";
  // Clearing leaves no line at all, not even the empty one the view starts with, so the next line
  // appended is number 0 and the count is 1.
  Form().ClearDataView();
  Form().AppendDataLine("DEADBEEF   ");
  EXPECT_EQ(Form().Memo1->Lines->Count(), 1);
  EXPECT_EQ(Form().Memo1->Lines->Strings(0), "DEADBEEF   ");
  // Queued just before the box: ShowErrorBox is modal and needs its answer ready.
  script_.Press(IDOK);
  Form().ShowErrorBox("FileOpen error");
  ASSERT_EQ(script_.Requests().size(), 1u);
  EXPECT_EQ(script_.Requests()[0].caption, "Error");
  EXPECT_EQ(script_.Requests()[0].text, "FileOpen error");
}

TEST_F(MainWindowTest, LinkWindowEnablesTheFiveTransferButtonsAndTheTimer) {
  Form().EnableTransferButtons();
  // The same five buttons that the control table lists as disabled at the start.
  for (const char* name : {"Button3", "Button5", "Button6", "Button7", "Button9"}) {
    EXPECT_TRUE(Control(name)->Enabled()) << name;
  }
  Form().SetAcquisitionTimer(true);
  EXPECT_TRUE(Form().Timer1->Enabled());
  Form().SetAcquisitionTimer(false);
  EXPECT_FALSE(Form().Timer1->Enabled());
  EXPECT_FALSE(Form().EraseDataChecked());
  Form().CheckBox1->SetChecked(true);
  EXPECT_TRUE(Form().EraseDataChecked());
}

// With no port opened, a Receive reports the failed read: the tick runs Button5Click.
TEST_F(MainWindowTest, TimerTickPerformsReceive) {
  // LinkState lives outside the window and is shared by the tests of the process, so the new
  // window made for each test does not reset it. With a port open the tick would not have to
  // report a failed read, and the wait below would prove nothing.
  ASSERT_EQ(quillon::LinkState.PortHandle, nullptr) << "no Connect runs in this suite";
  // Replaces the one-second interval so that the first tick comes soon.
  Form().Timer1->SetInterval(20);
  // Button6 starts disabled and a click on a disabled button does nothing, so the timer would
  // never start without this call.
  Form().EnableTransferButtons();
  Form().Button6->Click();
  EXPECT_TRUE(Form().Timer1->Enabled());
  // The status line starts empty, so its first text marks the end of the first tick's work. The
  // timer fires just while events are served, and the five seconds bound the wait when no tick
  // comes.
  ASSERT_TRUE(ServeEventsUntil([&] { return !Form().Edit2->Text().empty(); }, 5s));
  EXPECT_EQ(Form().Edit2->Text(), quillon::kReadFailedText);
  Form().Button7->Click();
  EXPECT_FALSE(Form().Timer1->Enabled());
}

// ---- File > Save ----

// The line break of a saved file, and whether the chooser asks before it confirms an existing
// file in a box the script answers: on Qt the script answers the chooser's description, and
// the question Qt's chooser would ask stays inside it; the system's chooser on Windows asks in
// a message box of its own.
constexpr std::string_view kBreak = QUILLON_TEST_WINDOWS ? "\r\n" : "\n";
// QUILLON_TEST_WINDOWS is used as a value and not in an #if, so it has to be defined as 0 or 1 on
// both platforms.
constexpr bool kChooserAsksInABox = QUILLON_TEST_WINDOWS;

// Turns the memo's "\n" breaks into those of the saved file: "a\nb" becomes "a\r\nb" on Windows
// and stays as it is elsewhere. The input must hold plain "\n" breaks, as "\r\n" would come out as
// "\r\r\n" on Windows.
std::string WithBreaks(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += kBreak;
    } else {
      out += c;
    }
  }
  return out;
}

TEST_F(MainWindowTest, SaveWritesTheDataViewAsItStandsAndOpensThereNextTime) {
  quillon::test::TempDir dir;
  Form().Memo1->Lines->Add("0A0B0C0D   0E");
  // The two escaped bytes are one accented letter in UTF-8; the file must hold the same two bytes.
  Form().Memo1->Lines->Add("caf\xC3\xA9");
  // The first click on Save1 takes the path, the second takes the cancel.
  script_.Choose(dir.File("view.txt"), 1);
  script_.Cancel();
  Form().Save1->Click();
  EXPECT_EQ(quillon::test::ReadWholeFile(dir.File("view.txt")),
            WithBreaks("\n0A0B0C0D   0E\ncaf\xC3\xA9\n"))
      << "the first empty line, then the lines, each with its line break";
  // Three lines: the empty one the view starts with and the two added above.
  EXPECT_EQ(Form().Edit2->Text(), "3 lines saved to " + dir.File("view.txt"));
  Form().Save1->Click();  // cancelled: nothing happens
  EXPECT_EQ(Form().Edit2->Text(), "3 lines saved to " + dir.File("view.txt"));
  ASSERT_EQ(script_.Requests().size(), 2u);
  const vcl::ModalRequest& first = script_.Requests()[0];
  EXPECT_EQ(first.kind, vcl::ModalKind::SaveDialog);
  EXPECT_EQ(first.caption, "Save As");
  ASSERT_EQ(first.filters.size(), 2u);
  EXPECT_EQ(first.filters[0].description, "Text files (*.txt)");
  EXPECT_EQ(first.filters[0].pattern, "*.txt");
  EXPECT_EQ(first.filters[1].description, "All files (*.*)");
  EXPECT_EQ(first.filters[1].pattern, "*.*");
  EXPECT_EQ(first.defaultExt, "txt");
  // The save dialog is asked to question the user about an existing file; how that question
  // reaches the script differs by platform, see kChooserAsksInABox.
  EXPECT_TRUE(first.overwritePrompt);
  EXPECT_EQ(script_.Requests()[1].directory, dir.path().string()) << "the last folder";
  EXPECT_EQ(script_.Requests()[1].fileName, dir.File("view.txt"));
}

// A saved dump is an asm file: Convert to bin of it gives back the bytes the lines show.
TEST_F(MainWindowTest, ASavedDumpConvertsBackToTheBytesItShows) {
  quillon::test::TempDir dir;
  std::vector<BYTE> bytes(300);
  // The cast keeps the low eight bits: i = 36 gives 255 and i = 37 gives 262 - 256 = 6. As 7 is
  // odd, the first 256 steps hit each byte value once, so 300 bytes cover them all, zero and the
  // line break codes included.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7 + 3);
  for (const std::string& line :
       quillon::RenderHexDump(bytes.data(), static_cast<int>(bytes.size()))) {
    Form().AppendDataLine(line);
  }
  script_.Choose(dir.File("dump.txt"), 1);
  Form().Save1->Click();
  Form().Edit1->SetText(dir.File("dump.txt"));
  Form().Edit3->SetText(dir.File("dump.bin"));
  Form().Button2->Click();
  // The saved file also holds the view's empty first line, the spaces between groups and the line
  // breaks. The count is still 300, so the conversion must pass over all of these.
  EXPECT_EQ(Form().Edit2->Text(), "300" + std::string(quillon::kConvertedSuffix));
  EXPECT_EQ(quillon::test::ReadWholeFile(dir.File("dump.bin")),
            std::string(bytes.begin(), bytes.end()));
}

// A save long enough to show its progress, cancelled there: the file saved before stays.
TEST_F(MainWindowTest, ASaveCancelledInItsProgressWindowLeavesTheOldFile) {
  quillon::test::TempDir dir;
  // Write returns the full path, so this variable is the name of the old file and not its content.
  const std::string old = dir.Write("view.txt", "the old file");
  {
    TStrings& lines = *Form().Memo1->Lines;
    // Holds back the memo's change handling until EndUpdate, so that a million additions do not
    // each trigger it; the two calls must stay paired.
    lines.BeginUpdate();
    // Far more than one slice of the save writes (a slice is some milliseconds).
    for (int i = 0; i < 1000000; ++i) lines.Add("00010203 04050607 08090A0B 0C0D0E0F");
    lines.EndUpdate();
  }
  // With no delay the progress window comes up at once. Otherwise a quick save could end before
  // the window appeared, and the queued Cancel would be left over and counted in TearDown.
  Form().SaveProgress1->SetShowDelay(0);
  // The answers must be queued in the order the boxes come: the chooser, on Windows the question
  // about the existing file, then the progress window.
  script_.Choose(old, 1);
  if (kChooserAsksInABox) script_.Press(IDYES);
  script_.Press(mrCancel);  // the progress window's Cancel
  Form().Save1->Click();
  EXPECT_EQ(quillon::test::ReadWholeFile(old), "the old file");
  EXPECT_EQ(Form().Edit2->Text(), "Save cancelled");
  // The folder must hold the old file and nothing else, so a cancelled save may not leave a
  // partial or temporary file beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"view.txt"});
  ASSERT_EQ(script_.Requests().size(), kChooserAsksInABox ? 3u : 2u);
  EXPECT_EQ(script_.Requests().back().kind, vcl::ModalKind::Progress);
  EXPECT_EQ(script_.Requests().back().caption, "Save");
  EXPECT_EQ(script_.Requests().back().text, "Saving the data view to " + old);
}

// A save that fails says why in the error box and leaves the old file as it was. The
// system's chooser on Windows refuses a name in a folder that is not there itself (the save's
// own suite, textsave_test, runs those names on Windows too); /dev/full is Linux's.
struct SaveFailureCase {
  const char* name;
  bool chooserOfWindowsTakesIt;
  // Builds the target path inside the test's own folder and may prepare the file first. A plain
  // function pointer is enough because the lambdas below capture nothing.
  std::string (*target)(const quillon::test::TempDir& dir);
  // The Win32 error code whose system text the box must show under "FileSave error".
  DWORD reason;
};

class SaveFailureTest : public MainWindowTest,
                        public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailureTest, SaysWhyInTheErrorBoxAndLeavesTheOldFile) {
  const SaveFailureCase& c = GetParam();
  // Skips before any answer is queued, so TearDown still finds none left over.
  if (QUILLON_TEST_WINDOWS && !c.chooserOfWindowsTakesIt) GTEST_SKIP() << "refused by the chooser";
  quillon::test::TempDir dir;
  dir.Write("old.txt", "the old file");
  // Must come after old.txt is written: the read-only case changes that file's permissions, and
  // another case uses it as if it were a folder.
  const std::string target = c.target(dir);
  Form().Edit2->SetText("before");
  script_.Choose(target, 2);
  // The question about overwriting comes just for a target that exists, and an answer queued
  // without a box would fail TearDown.
  if (kChooserAsksInABox && std::filesystem::exists(target)) script_.Press(IDYES);
  script_.Press(IDOK);
  Form().Save1->Click();
  ASSERT_FALSE(script_.Requests().empty());
  // The error box is the last request; the chooser, and on Windows perhaps the overwrite question,
  // come before it.
  const vcl::ModalRequest& box = script_.Requests().back();
  EXPECT_EQ(box.kind, vcl::ModalKind::MessageBox);
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text, "FileSave error\n" + LastErrorText(c.reason));
  EXPECT_EQ(Form().Edit2->Text(), "before") << "a failure is told in the box alone";
  EXPECT_EQ(quillon::test::ReadWholeFile(dir.File("old.txt")), "the old file");
}

// A missing folder: the layer over POSIX says the file is not found (see textsave_test).
INSTANTIATE_TEST_SUITE_P(
    Names, SaveFailureTest,
    ::testing::Values(
        SaveFailureCase{"AReadOnlyFile", true,
                        [](const quillon::test::TempDir& dir) {
                          // permissions replaces the whole set by default, so these three read
                          // bits are all that remain and writing is refused. The text can still be
                          // read back at the end of the test.
                          std::filesystem::permissions(dir.File("old.txt"),
                                                       std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::group_read |
                                                           std::filesystem::perms::others_read);
                          return dir.File("old.txt");
                        },
                        ERROR_ACCESS_DENIED},
        SaveFailureCase{"AFullDisk", false,
                        [](const quillon::test::TempDir&) { return std::string("/dev/full"); },
                        ERROR_DISK_FULL},
        SaveFailureCase{
            "ANameUnderAFile", false,
            [](const quillon::test::TempDir& dir) { return dir.File("old.txt") + "/out.txt"; },
            ERROR_PATH_NOT_FOUND},
        SaveFailureCase{
            "AFolderGone", false,
            [](const quillon::test::TempDir& dir) { return dir.File("gone") + "/out.txt"; },
            ERROR_FILE_NOT_FOUND}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, DisabledTransferButtonsDoNothingBeforeConnect) {
  const auto before = Snapshot();
  // No answer is queued either, so a handler that ran and showed a box would be caught in TearDown
  // even if the snapshot stayed equal.
  for (TButton* b :
       {Form().Button3, Form().Button5, Form().Button6, Form().Button7, Form().Button9}) {
    b->Click();
  }
  EXPECT_EQ(Snapshot(), before);
}

// ---- exit ----

TEST_F(MainWindowTest, ExitAsksAndYesTerminates) {
  script_.Press(mrYes);
  Form().Exit1->Click();
  // Terminated is set by the answer itself; no message loop runs in this test.
  EXPECT_TRUE(Application->Terminated());
  ASSERT_EQ(script_.Requests().size(), 1u);
  const vcl::ModalRequest& box = script_.Requests()[0];
  EXPECT_EQ(Shown(box), (ShownBox{vcl::ModalKind::Confirmation,
                                  "Confirm",
                                  "Sure to quit?",
                                  vcl::ModalIcon::Question,
                                  {"&Yes", "&No"}}));
  ASSERT_EQ(box.buttons.size(), 2u);
  // Enter means Yes and Escape means No: the default button is the first one and the escape button
  // the second.
  EXPECT_EQ(box.defaultButton, box.buttons[0].id);
  EXPECT_EQ(box.escapeButton, box.buttons[1].id);
}

TEST_F(MainWindowTest, ExitWithNoChangesNothingAcquisitionIncluded) {
  Form().EnableTransferButtons();
  // Acquisition is switched on before the snapshot, so its "timer on" row would reveal an Exit
  // that stops the timer before the user has answered.
  Form().Timer1->SetEnabled(true);
  const auto before = Snapshot();
  script_.Press(mrNo);
  Form().Exit1->Click();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(Form().Timer1->Enabled());
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(MainWindowTest, ExitYesEndsTheMessageLoop) {
  script_.Press(mrYes);
  // The exit has to be chosen from inside Run, which does not return until the program terminates,
  // so a timer does the click. Both timers are locals that outlive Run, so the handlers' captures
  // by reference stay valid.
  TTimer chooseExit(nullptr);
  chooseExit.SetInterval(20);
  chooseExit.SetOnTimer([&](TObject*) {
    // Switched off before the click: a tick served while the question is open would click Exit
    // again, and there is one answer queued.
    chooseExit.SetEnabled(false);
    Form().Exit1->Click();
  });
  // Keeps a failure from hanging the suite. If the Yes does not end the loop, this timer ends it
  // after ten seconds.
  TTimer guard(nullptr);
  guard.SetInterval(10000);
  bool guardFired = false;
  guard.SetOnTimer([&](TObject*) {
    guardFired = true;
    Application->Terminate();
  });
  Application->Run();
  // Needed beside the next check, as Terminated is true whichever of the two timers ended the
  // loop.
  EXPECT_FALSE(guardFired);
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(MainWindowTest, ClosingTheWindowQuitsWithoutAQuestion) {
  // The timer runs while the window closes, to show that a running acquisition does not bring up a
  // question or hold the window back.
  Form().Timer1->SetEnabled(true);
  Form().Show();
  Form().Close();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(script_.Requests().empty());
}

// ---- an error escaping a handler ----

// Qt gives no timer for an interval beyond its range, so Start Acq meets the system's refusal.
TEST_F(MainWindowTest, EscapedErrorIsShownAndTheProgramGoesOn) {
  // 0x80000000 is 2147483648, one more than the largest signed 32-bit number. The timer is still
  // off, so the value is just stored here and the refusal comes when Button6 enables the timer.
  Form().Timer1->SetInterval(0x80000000u);
  Form().EnableTransferButtons();
  script_.Press(IDOK);
  // The click returns normally: the error that leaves the handler ends in the application's own
  // error box, titled with the program name, and does not reach the test.
  Form().Button6->Click();
  ASSERT_EQ(script_.Requests().size(), 1u);
  EXPECT_EQ(Shown(script_.Requests()[0]), (ShownBox{vcl::ModalKind::ApplicationError,
                                                    "ui_test",
                                                    "Not enough timers available.",
                                                    vcl::ModalIcon::Error,
                                                    {"OK"}}));
  EXPECT_TRUE(Form().Timer1->Enabled()) << "counts as enabled without ticking";
  // Enabled is already true, so no new timer is requested. A second error box would have no answer
  // queued and would fail TearDown.
  Form().Button6->Click();  // the same value again: nothing, no box

  quillon::test::TempDir dir;
  // An ordinary conversion after the error shows that the window still works: two digits, one
  // byte.
  Form().Edit1->SetText(dir.Write("p.asm", "AB"));
  Form().Edit3->SetText(dir.File("p.bin"));
  Form().Button2->Click();
  EXPECT_EQ(Form().Edit2->Text(), std::string("1") + quillon::kConvertedSuffix);
  EXPECT_FALSE(Application->Terminated());
}

}  // namespace
