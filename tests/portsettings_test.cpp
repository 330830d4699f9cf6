// Properties > Port settings on the real main window: the dialog, worked as the user works it
// through the widget layer, and the line that the next Connect gives the port. The same suite
// runs on Qt (a pseudo-terminal board) and on the Win32 backend under Wine (the board's COM
// port, QUILLON_TEST_PORT). Built once per program: QUILLON_TEST_PROGRAM_BAUD is the rate of
// the program's own line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ComboBox.h"
#include "Dialogs.h"
#include "LinkState.h"
#include "PortSettingsForm.h"
#include "Serial.h"
#include "Unit1.h"
#include "support/CaseName.h"
#include "support/LayoutDensity.h"
#include "support/LinkReset.h"
#include "support/MainWindow.h"
#include "support/PortFacts.h"
#include "support/TestLine.h"
#include "testing/Input.h"
#include "testing/ModalScript.h"

namespace {

using vcl::testing::Key;
using vcl::testing::ModalScript;
using vcl::testing::PressAccessKey;
using vcl::testing::PressFormKey;
using vcl::testing::TypeText;

// Kept as text because it is compared both with the rate box's text and with std::to_string of the
// port's rate, so the macro must expand to a string literal.
constexpr char kProgramBaud[] = QUILLON_TEST_PROGRAM_BAUD;
constexpr char kTakesEffect[] = "The settings take effect at the next Connect.";
// The whole text of Label7 after a refusal, compared exactly, so a change of wording or of either
// limit in the dialog must be made here too.
constexpr char kRefused[] = "Type a whole number from 110 to 4000000";

// What the five settings show, top to bottom.
std::vector<std::string> Shown(TPortSettingsForm& dialog) {
  // The order here is fixed: rate, data bits, parity, stop bits, flow control. The expected
  // vectors in the tests rely on it.
  return {dialog.ComboBox1->Text(), dialog.ComboBox2->Text(), dialog.ComboBox3->Text(),
          dialog.ComboBox4->Text(), dialog.ComboBox5->Text()};
}

// Replaces the rate field's text by typing, as the user does after selecting it all.
void TypeRate(TComboBox& box, const std::string& rate) {
  // Cleared first so that the typed characters make up the whole text. With an empty rate nothing
  // is typed and the field stays empty, which is one of the refused inputs.
  box.SetText("");
  TypeText(box, rate);
}

// Fixture around one main window and one script of modal boxes. A test queues its answer to a box
// first and then clicks what opens it. The link state outlives a single test, so it is reset on
// both sides of each one.
class PortSettingsTest : public ::testing::Test {
 protected:
  // Runs after window_ is built, since gtest constructs the fixture's members before it calls
  // SetUp.
  void SetUp() override { quillon::test::ResetLinkState(); }
  // The two counts close a gap: expectations written inside a dialog callback check nothing if the
  // dialog never opens, and an answer left in the script makes the test fail here instead.
  void TearDown() override {
    EXPECT_EQ(script_.Unexpected(), 0) << "a modal box nobody expected";
    EXPECT_EQ(script_.Unanswered(), 0) << "a modal box that did not come";
    quillon::test::ResetLinkState();
  }

  TForm1& Form() { return *window_.Form(); }

  // Opens Properties > Port settings; act works the shown dialog.
  void PortSettings(std::function<void(TPortSettingsForm&)> act) {
    // Queued before the click below, because the dialog is modal and the click returns after it
    // has closed. For the same reason callers may capture their locals by reference. A failed
    // ASSERT in here leaves this lambda and not the test.
    script_.Act([act = std::move(act)](TForm& form) {
      auto* dialog = dynamic_cast<TPortSettingsForm*>(&form);
      ASSERT_NE(dialog, nullptr) << "the modal form is the Port settings dialog";
      act(*dialog);
    });
    Form().Portsettings1->Click();
  }

  // Connects to the test's line; the box of a failed step is answered and returned.
  std::string Connect(quillon::test::TestLine& line, bool expectBox) {
    // The answer has to be waiting before the click, as the box is modal too.
    if (expectBox) script_.Press(IDOK);
    // The count before the click tells a new box from an earlier one: if it has not grown, Connect
    // returns an empty string, not the text of an old request.
    const std::size_t before = script_.Requests().size();
    Form().Edit4->SetText(line.PortName());
    Form().Button4->Click();
    return script_.Requests().size() > before ? script_.Requests().back().text : "";
  }

  // The line the port holds now, read back from it.
  DCB PortState() {
    DCB dcb{};
    // GetCommState requires the caller to fill in the structure's size beforehand.
    dcb.DCBlength = sizeof dcb;
    // Needs a Connect that opened the port. This is EXPECT and not ASSERT because gtest's fatal
    // checks cannot be used in a function that returns a value; on failure the caller still gets
    // the DCB and the test goes on, marked as failed.
    EXPECT_TRUE(GetCommState(quillon::LinkState.PortHandle, &dcb)) << GetLastError();
    return dcb;
  }

  // Declared before script_, so the script is destroyed first and the window after it.
  quillon::test::MainWindow window_;
  ModalScript script_;
};

// ---- the dialog ----

TEST_F(PortSettingsTest, OpensOnTheProgramsLineAndSaysWhenItTakesEffect) {
  // Set inside the callback and checked after it, to prove that the expectations in between really
  // ran.
  bool shown = false;
  PortSettings([&](TPortSettingsForm& dialog) {
    shown = true;
    EXPECT_TRUE(dialog.Visible());
    EXPECT_EQ(dialog.Caption(), "Port settings");
    // Laid out at the main window's density, in its font.
    using quillon::test::Scaled;
    EXPECT_EQ(dialog.ClientWidth(), Scaled(340));
    EXPECT_EQ(dialog.ClientHeight(), Scaled(236));
    // A negative height is the Windows convention for the height of the characters without the
    // internal leading.
    EXPECT_EQ(dialog.Font().Height(), Scaled(-11));
    EXPECT_EQ(dialog.Font().Name(), "Tahoma");
    EXPECT_EQ(dialog.ComboBox3->Left(), Scaled(100));
    EXPECT_EQ(dialog.ComboBox3->Top(), Scaled(85));
    EXPECT_EQ(dialog.ComboBox3->Width(), Scaled(121));
    EXPECT_EQ(dialog.Button2->Left(), Scaled(253));
    EXPECT_EQ(dialog.Button2->Height(), Scaled(25));
    EXPECT_EQ(Shown(dialog), (std::vector<std::string>{kProgramBaud, "8", "None", "1", "None"}));
    EXPECT_EQ(dialog.Label6->Caption(), kTakesEffect);
    EXPECT_EQ(dialog.Label7->Caption(), "");
    EXPECT_EQ(dialog.Label1->Caption(), "&Baud rate");
    EXPECT_EQ(dialog.Label2->Caption(), "&Data bits");
    EXPECT_EQ(dialog.Label3->Caption(), "&Parity");
    EXPECT_EQ(dialog.Label4->Caption(), "&Stop bits");
    EXPECT_EQ(dialog.Label5->Caption(), "&Flow control");
    // An access key on a label moves the focus to the label's FocusControl, so this link is what
    // makes Alt+B reach the rate box.
    EXPECT_EQ(dialog.Label1->FocusControl(), dialog.ComboBox1);
    EXPECT_EQ(dialog.Label5->FocusControl(), dialog.ComboBox5);
    EXPECT_EQ(dialog.ComboBox1->Items(),
              (std::vector<std::string>{"110", "300", "600", "1200", "2400", "4800", "9600",
                                        "14400", "19200", "38400", "57600", "115200", "230400",
                                        "460800", "921600"}));
    // csDropDown has an edit field, so a rate outside the list, such as 250000, can be typed. The
    // csDropDownList style checked below allows just the listed items.
    EXPECT_EQ(dialog.ComboBox1->Style(), TComboBoxStyle::csDropDown);
    EXPECT_EQ(dialog.ComboBox2->Items(), (std::vector<std::string>{"5", "6", "7", "8"}));
    EXPECT_EQ(dialog.ComboBox3->Items(),
              (std::vector<std::string>{"None", "Odd", "Even", "Mark", "Space"}));
    EXPECT_EQ(dialog.ComboBox4->Items(), (std::vector<std::string>{"1", "1.5", "2"}));
    EXPECT_EQ(dialog.ComboBox5->Items(), (std::vector<std::string>{"None", "RTS/CTS", "XON/XOFF"}));
    EXPECT_EQ(dialog.ComboBox4->Style(), TComboBoxStyle::csDropDownList);
    EXPECT_TRUE(dialog.ComboBox1->Focused()) << "the first tab stop has the focus";
    // Closes the dialog; until then the click in PortSettings does not return.
    PressFormKey(*dialog.ComboBox1, Key::Escape);
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(Form().Caption(), "Quillon v0.1") << "the program's own line leaves it as designed";
}

TEST_F(PortSettingsTest, TheKeyboardAloneWorksTheDialog) {
  PortSettings([&](TPortSettingsForm& dialog) {
    // The expected tab order. The Tab pressed on the last box is the one that must land on OK.
    TComboBox* order[] = {dialog.ComboBox1, dialog.ComboBox2, dialog.ComboBox3, dialog.ComboBox4,
                          dialog.ComboBox5};
    for (TComboBox* box : order) {
      EXPECT_TRUE(box->Focused()) << box->Name();
      PressFormKey(*box, Key::Tab);
    }
    EXPECT_TRUE(dialog.Button1->Focused()) << "OK after the settings";
    PressFormKey(*dialog.Button1, Key::Tab);
    EXPECT_TRUE(dialog.Button2->Focused()) << "then Cancel";
    PressFormKey(*dialog.Button2, Key::BackTab);
    EXPECT_TRUE(dialog.Button1->Focused()) << "Shift+Tab goes back";
    // Access keys, each to its setting; the arrows choose there.
    PressAccessKey(*dialog.Button1, 'p');
    EXPECT_TRUE(dialog.ComboBox3->Focused()) << "Alt+P: Parity";
    // Two steps down the list from None: Odd, then Even.
    PressFormKey(*dialog.ComboBox3, Key::Down);
    PressFormKey(*dialog.ComboBox3, Key::Down);
    PressAccessKey(*dialog.ComboBox3, 's');
    EXPECT_TRUE(dialog.ComboBox4->Focused()) << "Alt+S: Stop bits";
    // One step from 1 to 1.5.
    PressFormKey(*dialog.ComboBox4, Key::Down);
    PressAccessKey(*dialog.ComboBox4, 'f');
    EXPECT_TRUE(dialog.ComboBox5->Focused()) << "Alt+F: Flow control";
    PressFormKey(*dialog.ComboBox5, Key::Down);
    PressAccessKey(*dialog.ComboBox5, 'd');
    EXPECT_TRUE(dialog.ComboBox2->Focused()) << "Alt+D: Data bits";
    // Data bits start on 8, the last item, so the arrow goes up, to 7.
    PressFormKey(*dialog.ComboBox2, Key::Up);
    PressAccessKey(*dialog.ComboBox2, 'b');
    EXPECT_TRUE(dialog.ComboBox1->Focused()) << "Alt+B: Baud rate";
    TypeRate(*dialog.ComboBox1, "57600");
    EXPECT_EQ(Shown(dialog), (std::vector<std::string>{"57600", "7", "Even", "1.5", "RTS/CTS"}));
    // Enter in a setting is OK.
    PressFormKey(*dialog.ComboBox1, Key::Enter);
    EXPECT_EQ(dialog.ModalResult(), mrOk);
  });
  // The caption packs the line as rate, data bits, parity letter and stop bits: 57600, 7, Even and
  // 1.5 give "57600 7E1.5". Flow control follows when it is not None.
  EXPECT_EQ(Form().Caption(), "Quillon v0.1 - 57600 7E1.5 RTS/CTS");
  // It opens again on what was kept.
  PortSettings([&](TPortSettingsForm& dialog) {
    EXPECT_EQ(Shown(dialog), (std::vector<std::string>{"57600", "7", "Even", "1.5", "RTS/CTS"}));
    // Enter on Cancel is Cancel.
    dialog.ComboBox3->SetText("Odd");
    // Starting at the last setting, two Tabs reach Cancel: the first goes to OK, the second on
    // from there.
    PressFormKey(*dialog.ComboBox5, Key::Tab);
    PressFormKey(*dialog.Button1, Key::Tab);
    ASSERT_TRUE(dialog.Button2->Focused());
    PressFormKey(*dialog.Button2, Key::Enter);
    EXPECT_EQ(dialog.ModalResult(), mrCancel);
  });
  // The caption still shows Even, so the Odd set before Cancel was dropped.
  EXPECT_EQ(Form().Caption(), "Quillon v0.1 - 57600 7E1.5 RTS/CTS");
}

// Cancel, Esc and the window's close button change nothing.
TEST_F(PortSettingsTest, CancelEscAndCloseChangeNothing) {
  using Close = std::function<void(TPortSettingsForm&)>;
  // Three ways out of the dialog that must all end in mrCancel.
  const Close closes[] = {
      [](TPortSettingsForm& d) { d.Button2->Click(); },
      [](TPortSettingsForm& d) { PressFormKey(*d.ComboBox3, Key::Escape); },
      [](TPortSettingsForm& d) { d.Close(); },
  };
  // All rounds share one main window, so a change that slipped through in one round would also
  // show in the next.
  for (const Close& close : closes) {
    PortSettings([&](TPortSettingsForm& dialog) {
      TypeRate(*dialog.ComboBox1, "115200");
      dialog.ComboBox3->SetText("Even");
      dialog.ComboBox5->SetText("XON/XOFF");
      close(dialog);
      EXPECT_EQ(dialog.ModalResult(), mrCancel);
    });
    EXPECT_EQ(Form().Caption(), "Quillon v0.1");
    // The caption alone would not prove that the edits are gone, so the dialog is opened again and
    // its five settings are read.
    PortSettings([&](TPortSettingsForm& dialog) {
      EXPECT_EQ(Shown(dialog), (std::vector<std::string>{kProgramBaud, "8", "None", "1", "None"}));
      dialog.Button2->Click();
    });
  }
}

TEST_F(PortSettingsTest, ATypedRateOutOfRangeIsRefusedBesideTheField) {
  // Below the range (96, and 109 by one), above it by one, trailing letters, nothing at all, a
  // sign and a fraction. The lower limit itself, 110, is accepted in the Slowest row further down.
  for (const char* typed : {"96", "109", "4000001", "12x", "", "-9600", "9600.5"}) {
    // From the second round on the dialog opens with the 250000 kept by the round before; TypeRate
    // clears it, so the rounds do not affect each other.
    PortSettings([&](TPortSettingsForm& dialog) {
      TypeRate(*dialog.ComboBox1, typed);
      dialog.Button1->Click();
      // mrNone is the result of a dialog that has not been closed, so the same callback can go on
      // to correct the rate.
      EXPECT_EQ(dialog.ModalResult(), mrNone) << '"' << typed << "\" keeps the dialog open";
      EXPECT_EQ(dialog.Label7->Caption(), kRefused) << typed;
      EXPECT_TRUE(dialog.ComboBox1->Focused()) << "back on the rate";
      // A new rate typed takes the reason away; a good one is kept.
      TypeRate(*dialog.ComboBox1, "250000");
      EXPECT_EQ(dialog.Label7->Caption(), "");
      dialog.Button1->Click();
      EXPECT_EQ(dialog.ModalResult(), mrOk);
    });
    EXPECT_EQ(Form().Caption(), "Quillon v0.1 - 250000 8N1");
  }
}

// ---- the line at the next Connect ----

TEST_F(PortSettingsTest, WithNoSettingChangedConnectRunsTheProgramsLine) {
  const auto line = quillon::test::TestLine::Open();
  if (line == nullptr) GTEST_SKIP() << "no serial line in this run (QUILLON_TEST_PORT)";
  EXPECT_EQ(Connect(*line, false), "");
  const DCB port = PortState();
  // The port gives a number and the program's rate is text, so the number is converted for the
  // comparison.
  EXPECT_EQ(std::to_string(port.BaudRate), kProgramBaud);
  EXPECT_EQ(port.ByteSize, 8);
  EXPECT_EQ(port.Parity, NOPARITY);
  EXPECT_EQ(port.StopBits, ONESTOPBIT);
  EXPECT_EQ(port.fOutxCtsFlow, 0u);
  EXPECT_EQ(port.fOutX, 0u);
}

// One chosen line: first the texts put into the dialog, then the caption and the port values they
// must lead to.
struct LineRow {
  const char* name;
  const char* rate;  // typed
  const char *dataBits, *parity, *stopBits, *flow;
  const char* caption;
  // What the port holds after the Connect, read back from it; the DCB handed to SetCommState
  // holds the same.
  DWORD baud;
  // Codes of the DCB, not counts: ONESTOPBIT is 0 and TWOSTOPBITS is 2, with 1 standing for one
  // and a half.
  BYTE byteSize, parityValue, stopValue;
  // ctsFlow also decides whether the test expects Connect to stop at BuildCommDCB.
  bool ctsFlow, xonXoff;
};

class PortSettingsLineTest : public PortSettingsTest,
                             public ::testing::WithParamInterface<LineRow> {};

// Sets the line in the dialog, checks the caption, then connects and reads the port back. The
// caption changes on OK, while the port gets the line at Connect.
TEST_P(PortSettingsLineTest, TheChosenLineReachesThePortAtTheNextConnect) {
  const LineRow& row = GetParam();
  const auto line = quillon::test::TestLine::Open();
  if (line == nullptr) GTEST_SKIP() << "no serial line in this run (QUILLON_TEST_PORT)";
  PortSettings([&](TPortSettingsForm& dialog) {
    TypeRate(*dialog.ComboBox1, row.rate);
    dialog.ComboBox2->SetText(row.dataBits);
    dialog.ComboBox3->SetText(row.parity);
    dialog.ComboBox4->SetText(row.stopBits);
    dialog.ComboBox5->SetText(row.flow);
    dialog.Button1->Click();
  });
  EXPECT_EQ(Form().Caption(), row.caption);
  if (row.ctsFlow && !quillon::test::BuildCommDcbTakesRtsHandshake()) {
    // Wine's BuildCommDCBA refuses rts=hs: Connect ends at that step and says so.
    EXPECT_EQ(Connect(*line, true), "BuildCommDCB() failed");
    // Button3 tells the two outcomes apart: disabled after a failed Connect, enabled after a good
    // one.
    EXPECT_FALSE(Form().Button3->Enabled());
    return;
  }
  EXPECT_EQ(Connect(*line, false), "");
  EXPECT_TRUE(Form().Button3->Enabled());
  const DCB port = PortState();
  EXPECT_EQ(port.BaudRate, row.baud);
  EXPECT_EQ(port.ByteSize, row.byteSize);
  EXPECT_EQ(port.Parity, row.parityValue);
  EXPECT_EQ(port.StopBits, row.stopValue);
  EXPECT_EQ(port.fOutxCtsFlow != 0, row.ctsFlow);
  // RTS/CTS works in both directions: CTS holds back our output and the RTS handshake holds back
  // the other side. Without it RTS may have another mode, just not the handshake.
  EXPECT_EQ(port.fRtsControl == RTS_CONTROL_HANDSHAKE, row.ctsFlow);
  EXPECT_EQ(port.fOutX != 0, row.xonXoff);
  EXPECT_EQ(port.fInX != 0, row.xonXoff);
  // The program's own DCB must agree with what was read back from the port.
  EXPECT_EQ(quillon::LinkDcb.BaudRate, row.baud);
  EXPECT_EQ(quillon::LinkDcb.StopBits, row.stopValue);
}

// The rows vary rate, stop bits and flow control but stay at 8 data bits and no parity, which a
// pseudo-terminal can hold.
INSTANTIATE_TEST_SUITE_P(
    Lines, PortSettingsLineTest,
    ::testing::Values(
        LineRow{"Listed115200", "115200", "8", "None", "1", "None", "Quillon v0.1 - 115200 8N1",
                115200, 8, NOPARITY, ONESTOPBIT, false, false},
        LineRow{"TwoStopBits", "9600", "8", "None", "2", "None", "Quillon v0.1 - 9600 8N2", 9600, 8,
                NOPARITY, TWOSTOPBITS, false, false},
        LineRow{"RtsCts", "57600", "8", "None", "1", "RTS/CTS", "Quillon v0.1 - 57600 8N1 RTS/CTS",
                57600, 8, NOPARITY, ONESTOPBIT, true, false},
        LineRow{"XonXoff", "230400", "8", "None", "1", "XON/XOFF",
                "Quillon v0.1 - 230400 8N1 XON/XOFF", 230400, 8, NOPARITY, ONESTOPBIT, false, true},
        LineRow{"Slowest", "110", "8", "None", "1", "None", "Quillon v0.1 - 110 8N1", 110, 8,
                NOPARITY, ONESTOPBIT, false, false}),
    quillon::test::CaseName());

// Settings the port refuses: Connect ends at SetCommState with its box, the reason names the
// line, and nothing near it is set instead. A pseudo-terminal keeps 8 data bits and no parity,
// and Linux has no 14400 baud.
struct RefusedRow {
  // There is no flow field: the test leaves that box alone, so each expected reason ends its line
  // with "no flow control".
  const char* name;
  const char* rate;
  const char *dataBits, *parity, *stopBits;
  // The text after "(line asked for: ", without the closing bracket and newline, which the test
  // adds.
  const char* reasonEnd;
};

class PortSettingsRefusedTest : public PortSettingsTest,
                                public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(PortSettingsRefusedTest, ConnectEndsAtSetCommStateWithTheReason) {
  const RefusedRow& row = GetParam();
  // Without a driver that reads the line back, an unsupported setting would not be reported and
  // there would be no refusal to check.
  if (!quillon::test::PortRefusesWhatItCannotHold()) {
    GTEST_SKIP() << "this platform's driver sets the line without reading it back";
  }
  const auto line = quillon::test::TestLine::Open();
  if (line == nullptr) GTEST_SKIP() << "no serial line in this run (QUILLON_TEST_PORT)";
  // The port runs the program's line first.
  ASSERT_EQ(Connect(*line, false), "");
  // Changes the settings while the port already runs the program's line, so the checks at the end
  // can tell a kept line from a changed one.
  PortSettings([&](TPortSettingsForm& dialog) {
    TypeRate(*dialog.ComboBox1, row.rate);
    dialog.ComboBox2->SetText(row.dataBits);
    dialog.ComboBox3->SetText(row.parity);
    dialog.ComboBox4->SetText(row.stopBits);
    dialog.Button1->Click();
  });
  ::testing::internal::CaptureStderr();
  // Stderr is captured around this second Connect alone, so the end of the text is the end of its
  // reason.
  const std::string box = Connect(*line, true);
  const std::string reason = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(box, "SetCommState() failed");
  // Searched for inside the text, since the line begins with the program's name and this suite is
  // built once per program.
  EXPECT_NE(reason.find(": Connect: SetCommState() failed on " + line->PortName() + ": "),
            std::string::npos)
      << reason;
  const std::string end = std::string("(line asked for: ") + row.reasonEnd + ")\n";
  // Guards the subtraction below: with a shorter reason the unsigned difference would wrap around
  // and substr would throw.
  ASSERT_GE(reason.size(), end.size());
  EXPECT_EQ(reason.substr(reason.size() - end.size()), end);
  // The port keeps the line it had, the program's: nothing near the refused one.
  const DCB port = PortState();
  // Together these catch a line that was applied in part, for instance the new rate with the old
  // parity.
  EXPECT_EQ(std::to_string(port.BaudRate), kProgramBaud);
  EXPECT_EQ(port.ByteSize, 8);
  EXPECT_EQ(port.Parity, NOPARITY);
}

// The last row carries a remark in brackets of its own, so its reason ends with two closing
// brackets: "(5 data bits cannot take 2 stop bits))".
INSTANTIATE_TEST_SUITE_P(
    Refused, PortSettingsRefusedTest,
    ::testing::Values(
        RefusedRow{"EvenParity", "38400", "8", "Even", "1",
                   "38400 baud, 8 data bits, even parity, 1 stop bit, no flow control"},
        RefusedRow{"SevenDataBits", "19200", "7", "None", "1",
                   "19200 baud, 7 data bits, no parity, 1 stop bit, no flow control"},
        RefusedRow{"RateTheDriverLacks", "14400", "8", "None", "1",
                   "14400 baud, 8 data bits, no parity, 1 stop bit, no flow control"},
        RefusedRow{"FiveDataTwoStop", "9600", "5", "None", "2",
                   "9600 baud, 5 data bits, no parity, 2 stop bits, no flow control (5 data "
                   "bits cannot take 2 stop bits)"}),
    quillon::test::CaseName());

}  // namespace
