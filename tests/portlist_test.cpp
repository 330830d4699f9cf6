// The COM port field of the real main window offers the serial ports present, offscreen: the
// list opens on Down or on typing, is read afresh each time, and choosing only fills the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LinkState.h"
#include "SerialPorts.h"
#include "SerialPortsLinux.h"
#include "Unit1.h"
#include "support/LinkReset.h"
#include "support/MainWindow.h"
#include "support/TempDir.h"
#include "testing/Input.h"
#include "testing/ModalScript.h"

namespace {

namespace fs = std::filesystem;
using vcl::testing::Key;
using vcl::testing::PressKey;
using vcl::testing::TypeText;

class PortListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quillon::test::ResetLinkState();
    fs::create_directories(dev_ / "serial/by-id");
    fs::create_directories(dev_ / "pts");
    for (const char* node : {"ttyUSB0", "ttyACM0", "ttyS0", "ptmx", "pts/3"}) AddNode(node);
    fs::create_symlink("../../ttyUSB0", dev_ / "serial/by-id/usb-FTDI_FT232R_A9-if00-port0");
    // Every ttyS here stands for a node with no UART behind it.
    Edit4().SetSuggestionProvider([this] {
      ++listings_;
      return quillon::ListSerialPortsUnder(dev_.string(), [](const std::string&) { return false; });
    });
  }
  void TearDown() override {
    EXPECT_TRUE(script_.Requests().empty()) << "a box came up: " << script_.Requests()[0].text;
    quillon::test::ResetLinkState();
  }

  TEdit& Edit4() { return *window_.Form()->Edit4; }
  void AddNode(const std::string& name) { std::ofstream(dev_ / name).put('\0'); }
  std::string Dev(const std::string& name) const { return (dev_ / name).string(); }

  // Nothing of a Connect happened: no port, transfer buttons off, status line untouched.
  void ExpectNotConnected() {
    TForm1& form = *window_.Form();
    EXPECT_EQ(quillon::LinkState.PortHandle, nullptr);
    EXPECT_FALSE(form.Button3->Enabled());
    EXPECT_FALSE(form.Button5->Enabled());
    EXPECT_EQ(form.Edit2->Text(), "");
  }

  quillon::test::MainWindow window_;
  vcl::testing::ModalScript script_;
  quillon::test::TempDir dir_;
  fs::path dev_ = dir_.path() / "dev";
  int listings_ = 0;
};

TEST_F(PortListTest, DownOffersThePortsAndChoosingOnlyFillsTheField) {
  ASSERT_EQ(Edit4().Text(), "COM7");
  PressKey(Edit4(), Key::Down);
  const std::vector<std::string> all = {Dev("serial/by-id/usb-FTDI_FT232R_A9-if00-port0"),
                                        Dev("ttyUSB0"), Dev("ttyACM0")};
  ASSERT_EQ(Edit4().SuggestionsShown(), all);
  EXPECT_EQ(Edit4().Text(), "COM7") << "opening the list changes no text";

  PressKey(Edit4(), Key::Down);  // highlights the first entry
  PressKey(Edit4(), Key::Down);  // and the second
  EXPECT_EQ(Edit4().Text(), "COM7") << "highlighting changes no text";
  PressKey(Edit4(), Key::Enter);

  EXPECT_EQ(Edit4().Text(), Dev("ttyUSB0"));
  EXPECT_TRUE(Edit4().SuggestionsShown().empty()) << "choosing closes the list";
  ExpectNotConnected();
}

TEST_F(PortListTest, TypingOffersTheMatchingPortsAndKeepsTheTypedText) {
  Edit4().SetText("");
  TypeText(Edit4(), "usb");
  EXPECT_EQ(Edit4().Text(), "usb");
  EXPECT_EQ(Edit4().SuggestionsShown(),
            (std::vector<std::string>{Dev("serial/by-id/usb-FTDI_FT232R_A9-if00-port0"),
                                      Dev("ttyUSB0")}));
  TypeText(Edit4(), "0");
  EXPECT_EQ(Edit4().SuggestionsShown(), std::vector<std::string>{Dev("ttyUSB0")});
  EXPECT_EQ(listings_, 1) << "the list is read when it opens, not at every key";

  PressKey(Edit4(), Key::Escape);
  EXPECT_TRUE(Edit4().SuggestionsShown().empty());
  EXPECT_EQ(Edit4().Text(), "usb0") << "the typed text is used exactly";
  TypeText(Edit4(), "x");
  EXPECT_TRUE(Edit4().SuggestionsShown().empty()) << "no port matches";
  ExpectNotConnected();
}

TEST_F(PortListTest, TheListIsReadAfreshEachTimeItOpens) {
  PressKey(Edit4(), Key::Down);
  ASSERT_EQ(Edit4().SuggestionsShown().size(), 3u);
  PressKey(Edit4(), Key::Escape);

  AddNode("ttyACM1");  // a board plugged in meanwhile
  fs::remove(dev_ / "ttyUSB0");
  fs::remove(dev_ / "serial/by-id/usb-FTDI_FT232R_A9-if00-port0");
  PressKey(Edit4(), Key::Down);
  EXPECT_EQ(Edit4().SuggestionsShown(), (std::vector<std::string>{Dev("ttyACM0"), Dev("ttyACM1")}));
  EXPECT_EQ(listings_, 2);
}

TEST_F(PortListTest, SettingTheTextFromOutsideOpensNothing) {
  Edit4().SetText("/dev/tty");
  EXPECT_TRUE(Edit4().SuggestionsShown().empty());
  EXPECT_EQ(listings_, 0);
  EXPECT_EQ(Edit4().Text(), "/dev/tty");
}

// The window's own wiring: the field offers exactly what the platform lists now (which may be
// nothing on a machine without serial ports, and then the list stays closed).
TEST(PortListWiringTest, TheFieldOffersThePortsOfThisMachine) {
  quillon::test::ResetLinkState();
  quillon::test::MainWindow window;
  vcl::testing::ModalScript script;
  const std::vector<std::string> present = quillon::ListSerialPorts();
  PressKey(*window.Form()->Edit4, Key::Down);
  EXPECT_EQ(window.Form()->Edit4->SuggestionsShown(), present);
  EXPECT_EQ(window.Form()->Edit4->Text(), "COM7");
  EXPECT_EQ(quillon::LinkState.PortHandle, nullptr);
}

}  // namespace
