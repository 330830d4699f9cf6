// What only the Windows build promises of the main window: it is made of real Win32 windows
// that any accessibility or automation tool sees (standard classes, styles, font, menu bar,
// an unowned top-level window for the taskbar), and the confirmation box is the system's
// message box with No on Esc and on its close button.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Unit1.h"
#include "Win32User.h"
#include "support/LayoutDensity.h"
#include "support/MainWindow.h"
#include "support/WaitUntil.h"

namespace {

using quillon::test::Scaled;
using quillon::test::ScaledTo;
using quillon::test::TestPPI;

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

LONG StyleOf(HWND window) { return GetWindowLongA(window, GWL_STYLE); }

class Win32WindowTest : public ::testing::Test {
 protected:
  HWND Form() const { return window_.Form()->Handle(); }
  HWND Child(const char* name) const {
    return dynamic_cast<TWinControl*>(window_.Form()->FindComponent(name))->Handle();
  }

  quillon::test::MainWindow window_;
};

struct ChildCase {
  const char* name;
  const char* windowClass;
  LONG kind;  // the low bits of the style that make the kind of a BUTTON
};

TEST_F(Win32WindowTest, EveryFocusableControlIsAStandardChildWindowAndATabStop) {
  const ChildCase rows[] = {
      {"Edit1", "Edit", 0},
      {"Edit2", "Edit", 0},
      {"Edit3", "Edit", 0},
      {"Edit4", "Edit", 0},
      {"Memo1", "QuillonMemo", 0},
      {"Button1", "Button", BS_PUSHBUTTON},
      {"Button4", "Button", BS_PUSHBUTTON},
      {"Button10", "Button", BS_PUSHBUTTON},
      {"CheckBox1", "Button", BS_AUTOCHECKBOX},
  };
  for (const ChildCase& row : rows) {
    SCOPED_TRACE(row.name);
    const HWND window = Child(row.name);
    EXPECT_EQ(GetParent(window), Form());
    EXPECT_STRCASEEQ(ClassOf(window).c_str(), row.windowClass);
    EXPECT_NE(StyleOf(window) & WS_CHILD, 0);
    EXPECT_NE(StyleOf(window) & WS_TABSTOP, 0);
    if (row.kind != 0) {
      EXPECT_EQ(StyleOf(window) & BS_TYPEMASK, row.kind);
    }
  }
}

TEST_F(Win32WindowTest, LabelsAreStaticChildWindowsWithTheirCaptions) {
  std::vector<std::string> captions;
  for (HWND child = GetWindow(Form(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (_stricmp(ClassOf(child).c_str(), "Static") == 0) captions.push_back(TextOf(child));
  }
  EXPECT_EQ(captions.size(), 3u);
  for (const char* caption : {"asm file", "bin file", "COM port"}) {
    EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
  }
}

// The data view is a window of our own class, bordered as an edit control, that wraps at its
// width without scroll bars, and holds more than an edit control's 32K default.
TEST_F(Win32WindowTest, MemoWrapsWithoutScrollBarsAndHoldsMoreThan32K) {
  const HWND memo = Child("Memo1");
  EXPECT_NE(GetWindowLongA(memo, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(StyleOf(memo) & (WS_HSCROLL | WS_VSCROLL), 0);
  EXPECT_TRUE(window_.Form()->Memo1->WordWrap());
  const std::string line(70, 'A');
  for (int i = 0; i < 600; ++i) window_.Form()->AppendDataLine(line);
  EXPECT_EQ(window_.Form()->Memo1->Lines->Count(), 601);
  EXPECT_EQ(window_.Form()->Memo1->Lines->Strings(600), line) << "cut at an edit control's limit";
  EXPECT_GT(SendMessageA(memo, WM_GETTEXTLENGTH, 0, 0), 32767);
}

// -11 at 96 pixels per inch, in proportion at other densities.
TEST_F(Win32WindowTest, EveryControlDrawsWithTahomaOfHeightMinus11) {
  int controls = 0;
  for (HWND child = GetWindow(Form(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT), ++controls) {
    SCOPED_TRACE(TextOf(child));
    const auto font = reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTA description{};
    ASSERT_NE(GetObjectA(font, sizeof description, &description), 0);
    EXPECT_STREQ(description.lfFaceName, "Tahoma");
    EXPECT_EQ(description.lfHeight, Scaled(-11));
  }
  EXPECT_EQ(controls, 19);
}

// ---- screen density ----

// The manifest that the programs carry declares per-monitor awareness, v2 and v1 for the
// Windows 10 releases before v2; the process is per-monitor aware whether the loader read it or
// the layer declared it at start-up.
TEST_F(Win32WindowTest, TheProgramIsPerMonitorDpiAware) {
  const HRSRC found = FindResourceA(nullptr, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
  ASSERT_NE(bytes, nullptr);
  const std::string manifest(bytes, SizeofResource(nullptr, found));
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
  EXPECT_EQ(static_cast<int>(GetDpiForWindow(Form())), TestPPI()) << "not the prefix's density";
}

POINT PositionOfCharacter(HWND memo, int offset) {
  const auto packed = static_cast<DWORD>(SendMessageA(memo, EM_POSFROMCHAR, offset, 0));
  return {static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))};
}

int CellHeightOf(HWND window) {
  const HDC dc = GetDC(window);
  const HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

// The data view's margins (2 pixels beside the text, 1 above it at 96 pixels per inch) and its
// rows, as high as the cells of its font: 13 pixels in Tahoma at 96.
void ExpectDataViewMetricsAt(int ppi, HWND memo) {
  const POINT first = PositionOfCharacter(memo, 0);
  const POINT second = PositionOfCharacter(memo, 3);  // after "a\r\n"
  EXPECT_EQ(first.x, ScaledTo(ppi, 2));
  EXPECT_EQ(first.y, ScaledTo(ppi, 1));
  EXPECT_EQ(second.x, first.x);
  EXPECT_EQ(second.y - first.y, CellHeightOf(memo));
  EXPECT_NEAR(second.y - first.y, ScaledTo(ppi, 13), 1);
}

TEST_F(Win32WindowTest, TheDataViewsRowsAndMarginsFollowTheDensity) {
  window_.Form()->Memo1->SetText("a\nb");
  ExpectDataViewMetricsAt(TestPPI(), Child("Memo1"));
}

struct DesignedBounds {
  const char* name;
  std::array<int, 4> bounds;  // left, top, width, height at 96 pixels per inch
};

// A move to a monitor of another density (WM_DPICHANGED, sent here as Windows sends it) lays
// the window out anew for it at the rectangle Windows suggests, and a move back restores every
// pixel. Wine has one density for all its screens, so the message is sent by the test.
TEST_F(Win32WindowTest, AMoveToAnotherDensityScalesTheWindowAndAMoveBackRestoresIt) {
  const DesignedBounds controls[] = {
      {"Edit1", {68, 21, 310, 21}},      {"Button2", {488, 19, 97, 25}},
      {"Edit2", {0, 568, 1026, 21}},     {"Memo1", {26, 106, 479, 456}},
      {"CheckBox1", {520, 197, 81, 17}},
  };
  TForm1& form = *window_.Form();
  form.Memo1->SetText("a\nb");
  const auto expectLayoutAt = [&](int ppi) {
    EXPECT_EQ(form.CurrentPPI(), ppi);
    for (const DesignedBounds& control : controls) {
      SCOPED_TRACE(control.name);
      const auto* c = dynamic_cast<TControl*>(form.FindComponent(control.name));
      const std::array<int, 4> bounds{c->Left(), c->Top(), c->Width(), c->Height()};
      std::array<int, 4> expected{};
      std::transform(control.bounds.begin(), control.bounds.end(), expected.begin(),
                     [ppi](int v) { return ScaledTo(ppi, v); });
      EXPECT_EQ(bounds, expected);
    }
    EXPECT_EQ(form.Font().Height(), ScaledTo(ppi, -11));
    EXPECT_EQ(form.Edit1->FontPixelSize(), ScaledTo(ppi, 11));
    ExpectDataViewMetricsAt(ppi, Child("Memo1"));
  };
  const auto windowRect = [&] {
    RECT rect{};
    GetWindowRect(Form(), &rect);
    return rect;
  };
  const auto sameRect = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  const RECT designed = windowRect();
  const int ppi = TestPPI();
  const int other = ppi * 3 / 2;

  RECT suggested{designed.left + 10, designed.top + 20, designed.right + 30, designed.bottom + 40};
  SendMessageA(Form(), WM_DPICHANGED, MAKEWPARAM(other, other),
               reinterpret_cast<LPARAM>(&suggested));
  expectLayoutAt(other);
  EXPECT_TRUE(sameRect(windowRect(), suggested));

  RECT back = designed;
  SendMessageA(Form(), WM_DPICHANGED, MAKEWPARAM(ppi, ppi), reinterpret_cast<LPARAM>(&back));
  expectLayoutAt(ppi);
  EXPECT_TRUE(sameRect(windowRect(), designed));
  EXPECT_EQ(form.ClientWidth(), Scaled(710));
  EXPECT_EQ(form.ClientHeight(), Scaled(589));
}

// The icon of the caption and the taskbar in the size the system gives small icons at the
// window's density, loaded anew after a move to another.
TEST_F(Win32WindowTest, TheSmallIconHasTheSizeOfTheDensity) {
  Application->Initialize();
  TForm form(nullptr);
  const auto smallIconSide = [&] {
    const auto icon =
        reinterpret_cast<HICON>(SendMessageA(form.Handle(), WM_GETICON, ICON_SMALL, 0));
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
    BITMAP picture{};
    GetObjectA(info.hbmColor, sizeof picture, &picture);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return static_cast<int>(picture.bmWidth);
  };
  EXPECT_EQ(smallIconSide(), GetSystemMetricsForDpi(SM_CXSMICON, static_cast<UINT>(TestPPI())));
  EXPECT_EQ(smallIconSide(), ScaledTo(TestPPI(), 16));
  const int other = TestPPI() * 3 / 2;
  RECT suggested{0, 0, 400, 300};
  SendMessageA(form.Handle(), WM_DPICHANGED, MAKEWPARAM(other, other),
               reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(smallIconSide(), GetSystemMetricsForDpi(SM_CXSMICON, static_cast<UINT>(other)));
}

TEST_F(Win32WindowTest, MenuBarIsAWin32MenuWithTheDesignedEntries) {
  const HMENU bar = GetMenu(Form());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  const auto text = [](HMENU menu, int index) {
    char caption[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(index), caption, sizeof caption, MF_BYPOSITION);
    return std::string(caption);
  };
  EXPECT_EQ(text(bar, 0), "File");
  EXPECT_EQ(text(bar, 1), "Properties");
  const HMENU file = GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(text(file, 0), "Open");
  EXPECT_EQ(text(file, 1), "Save");
  EXPECT_EQ(text(file, 2), "Exit");
  EXPECT_EQ(text(GetSubMenu(bar, 1), 0), "Port settings");
}

// An unowned, overlapped window that is no tool window gets the taskbar button.
TEST_F(Win32WindowTest, TheMainWindowIsAnUnownedSizeableTopLevelWindow) {
  EXPECT_EQ(GetWindow(Form(), GW_OWNER), nullptr);
  EXPECT_EQ(GetParent(Form()), nullptr);
  const LONG style = StyleOf(Form());
  for (LONG bit : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
    EXPECT_NE(style & bit, 0) << std::hex << bit;
  }
  EXPECT_EQ(GetWindowLongA(Form(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
}

// The message box shown over `owner`: a visible dialog window of this thread that `owner` owns.
// Found by what it is, not by which window of the shared desktop happens to be active.
HWND ShownBoxOwnedBy(HWND owner) {
  struct Search {
    HWND owner;
    HWND found;
  } search{owner, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(context);
        if (ClassOf(window) != "#32770" || !IsWindowVisible(window)) return TRUE;
        if (s.owner != nullptr && GetWindow(window, GW_OWNER) != s.owner) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The box's default button, where the box puts the keyboard when it opens; the box itself when
// it has none.
HWND DefaultButtonOf(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if ((StyleOf(child) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return child;
  }
  return box;
}

// Esc and the close button of the real Yes/No box choose No. A poll inside the box's own loop
// finds the box once it is shown and acts on it; a box that ignored them is answered Yes only
// after a deadline that only a hang reaches, so it fails the test instead of hanging it.
TEST_F(Win32WindowTest, EscAndTheCloseButtonOfTheConfirmationChooseNo) {
  for (const bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape ? "Esc" : "close button");
    const auto start = std::chrono::steady_clock::now();
    HWND box = nullptr;
    std::chrono::steady_clock::time_point acted;
    TTimer poll(nullptr);
    poll.SetInterval(10);
    poll.SetOnTimer([&](TObject*) {
      const auto now = std::chrono::steady_clock::now();
      if (box == nullptr) {
        box = ShownBoxOwnedBy(Form());
        if (box == nullptr) {
          if (now - start < quillon::test::kHangDeadline) return;
          // No box of the form's came: end whatever dialog of this thread is shown.
          ADD_FAILURE() << "no message box owned by the form";
          poll.SetEnabled(false);
          if (const HWND other = ShownBoxOwnedBy(nullptr)) {
            PostMessageA(other, WM_COMMAND, IDYES, 0);
          }
          return;
        }
        EXPECT_EQ(TextOf(box), "Confirm");
        acted = now;
        if (byEscape) {
          PostMessageA(DefaultButtonOf(box), WM_KEYDOWN, VK_ESCAPE, 0);
        } else {
          PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return;
      }
      if (IsWindow(box) && now - acted >= quillon::test::kHangDeadline) {
        poll.SetEnabled(false);
        PostMessageA(box, WM_COMMAND, IDYES, 0);
      }
    });
    EXPECT_EQ(MessageDlg("Sure to quit?", TMsgDlgType::mtConfirmation,
                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0),
              mrNo);
    EXPECT_NE(box, nullptr);
  }
}

}  // namespace
