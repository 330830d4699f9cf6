// The Port settings dialog as the Windows build makes it: real windows of the system's classes,
// its settings read by UI Automation's client and by MSAA (the name a screen reader says, the
// value it reads, the kind of control), and the frame of a dialog owned by the main window.
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <oleacc.h>
// clang-format on

#include <string>
#include <vector>

#include "PortSettingsForm.h"
#include "Unit1.h"
#include "internal/Peer.h"
#include "internal/UiaTextInterfaces.h"
#include "support/MainWindow.h"
#include "testing/ModalScript.h"

namespace {

using vcl::testing::ModalScript;

// UI Automation's control type of a combo box (UIA_ComboBoxControlTypeId).
constexpr int kComboBoxControlType = 50003;

std::string Narrow(const wchar_t* text) {
  const std::wstring wide = text != nullptr ? text : L"";
  return std::string(wide.begin(), wide.end());
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// What UI Automation's client reads of a window: "name|control type|value".
std::string ReadByUia(HWND window) {
  vcl::internal::uia::Node node = nullptr;
  const HRESULT found = UiaNodeFromHandle(window, &node);
  if (FAILED(found) || node == nullptr) return "no node " + std::to_string(found);
  std::string read;
  for (const PROPERTYID property :
       {UIA_NamePropertyId, UIA_ControlTypePropertyId, UIA_ValueValuePropertyId}) {
    VARIANT value{};
    if (SUCCEEDED(UiaGetPropertyValue(node, property, &value))) {
      if (value.vt == VT_BSTR) read += Narrow(value.bstrVal);
      if (value.vt == VT_I4) read += std::to_string(value.lVal);
    }
    VariantClear(&value);
    if (property != UIA_ValueValuePropertyId) read += '|';
  }
  UiaNodeRelease(node);
  return read;
}

// What MSAA reads of a window's client object: "name|role|value".
std::string ReadByMsaa(HWND window) {
  IAccessible* object = nullptr;
  const HRESULT found = AccessibleObjectFromWindow(
      window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&object));
  if (FAILED(found)) return "no object " + std::to_string(found);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  std::string read;
  BSTR name = nullptr;
  if (object->get_accName(self, &name) == S_OK) read += Narrow(name);
  SysFreeString(name);
  read += '|';
  VARIANT role{};
  if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4) {
    read += std::to_string(role.lVal);
  }
  read += '|';
  BSTR value = nullptr;
  if (object->get_accValue(self, &value) == S_OK) read += Narrow(value);
  SysFreeString(value);
  object->Release();
  return read;
}

class PortSettingsWin32Test : public ::testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void TearDown() override {
    EXPECT_EQ(script_.Unexpected(), 0);
    CoUninitialize();
  }

  void WithDialog(std::function<void(TPortSettingsForm&)> act) {
    script_.Act([act = std::move(act)](TForm& form) {
      auto* dialog = dynamic_cast<TPortSettingsForm*>(&form);
      ASSERT_NE(dialog, nullptr);
      act(*dialog);
      dialog->Button2->Click();
    });
    window_.Form()->Portsettings1->Click();
  }

  quillon::test::MainWindow window_;
  ModalScript script_;
};

TEST_F(PortSettingsWin32Test, TheDialogIsMadeOfSystemControlsOwnedByTheMainWindow) {
  WithDialog([&](TPortSettingsForm& dialog) {
    const HWND window = dialog.Handle();
    EXPECT_EQ(GetWindow(window, GW_OWNER), window_.Form()->Handle());
    EXPECT_FALSE(IsWindowEnabled(window_.Form()->Handle())) << "the main window waits";
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX), 0);
    EXPECT_NE(style & WS_SYSMENU, 0);
    EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
    for (TComboBox* box : {dialog.ComboBox1, dialog.ComboBox2, dialog.ComboBox5}) {
      EXPECT_EQ(ClassOf(box->Handle()), "ComboBox");
    }
    EXPECT_EQ(GetWindowLongA(dialog.ComboBox1->Handle(), GWL_STYLE) & 3, CBS_DROPDOWN);
    EXPECT_EQ(GetWindowLongA(dialog.ComboBox3->Handle(), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
    EXPECT_EQ(ClassOf(dialog.Label1->Peer().Window()), "Static");
    EXPECT_EQ(GetWindowLongA(dialog.Label1->Peer().Window(), GWL_STYLE) & SS_NOPREFIX, 0)
        << "the label shows its access key";
    // The dialog manager's order: each label just before its setting.
    EXPECT_EQ(GetWindow(dialog.Label3->Peer().Window(), GW_HWNDNEXT), dialog.ComboBox3->Handle());
    EXPECT_EQ(GetDlgCtrlID(dialog.Button2->Handle()), IDCANCEL);
    EXPECT_EQ(GetWindowLongA(dialog.Button1->Handle(), GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
  });
  EXPECT_TRUE(IsWindowEnabled(window_.Form()->Handle())) << "and takes input again";
}

struct SettingRead {
  std::string uia;
  std::string msaa;
};

// The system's own accessible objects of its controls read the label before a control as its
// name. Wine 8 makes none for a system control: UI Automation's client finds no node
// (E_NOTIMPL) and MSAA no object (E_NOINTERFACE) for a combo box, as for every edit field and
// button of the main window, so there the suite can only say so.
TEST_F(PortSettingsWin32Test, AssistiveTechnologyReadsEachSettingByItsLabelAndValue) {
  {
    vcl::internal::uia::Node node = nullptr;
    const HRESULT found = UiaNodeFromHandle(window_.Form()->Edit4->Handle(), &node);
    if (node != nullptr) UiaNodeRelease(node);
    if (found == E_NOTIMPL) {
      GTEST_SKIP() << "this system reads no system control by UI Automation (Wine 8)";
    }
  }
  std::vector<SettingRead> reads;
  WithDialog([&](TPortSettingsForm& dialog) {
    dialog.ComboBox3->SetText("Even");
    for (TComboBox* box : {dialog.ComboBox1, dialog.ComboBox2, dialog.ComboBox3, dialog.ComboBox4,
                           dialog.ComboBox5}) {
      reads.push_back({ReadByUia(box->Handle()), ReadByMsaa(box->Handle())});
    }
  });
  const std::string combo = std::to_string(kComboBoxControlType);
  const std::string role = std::to_string(ROLE_SYSTEM_COMBOBOX);
  const std::vector<std::string> expectUia = {
      "Baud rate|" + combo + "|38400", "Data bits|" + combo + "|8", "Parity|" + combo + "|Even",
      "Stop bits|" + combo + "|1", "Flow control|" + combo + "|None"};
  const std::vector<std::string> expectMsaa = {
      "Baud rate|" + role + "|38400", "Data bits|" + role + "|8", "Parity|" + role + "|Even",
      "Stop bits|" + role + "|1", "Flow control|" + role + "|None"};
  ASSERT_EQ(reads.size(), 5u);
  for (size_t i = 0; i < reads.size(); ++i) {
    EXPECT_EQ(reads[i].uia, expectUia[i]);
    EXPECT_EQ(reads[i].msaa, expectMsaa[i]);
  }
}

}  // namespace
