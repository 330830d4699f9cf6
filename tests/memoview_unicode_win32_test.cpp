// Text in every script through the Windows build's windows, which are Unicode windows while the
// program's text is UTF-8 (the manifest's code page): the data view answers the edit messages in
// both forms as the system's edit control of a Unicode window answers them, beside it in the same
// test; typed UTF-16 units (surrogate pairs too), the clipboard, Undo, the keyboard's and the
// mouse's selection, UI Automation and MSAA keep every character; the fields keep it too.
#include <gtest/gtest.h>
#include <oleacc.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "FormLayout.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "internal/MemoUia.h"
#include "internal/UiaTextInterfaces.h"
#include "support/win32/HeldKey.h"
#include "testing/win32/Clipboard.h"

namespace {

namespace uia = vcl::internal::uia;

// A text of one script, as the program holds it (UTF-8) and as a Unicode window holds it.
struct Script {
  const char* name;
  std::string text;
  std::wstring wide;
  int units;       // UTF-16 units, as the edit messages count
  int characters;  // what the caret steps over: a letter with its accent, a pair of surrogates
};

const Script kScripts[] = {
    {"Ascii", "plain text", L"plain text", 10, 10},
    {"Latin1", "Übungen café", L"Übungen café", 12, 12},
    {"Cyrillic", "прошивка", L"прошивка", 8, 8},
    {"Greek", "Σίγμα λ", L"Σίγμα λ", 7, 7},
    {"Chinese", "固件", L"固件", 2, 2},
    {"CombiningAccent", "re\u0301sume\u0301", L"re\u0301sume\u0301", 8, 6},
    {"BeyondTheBasicPlane", "ok \U0001F642 ok", L"ok \U0001F642 ok", 8, 7},
    {"RightToLeft", "שלום", L"שלום", 4, 4},
};

using quillon::test::HeldKey;

// A shown form with the data view, a field, and the system's multi-line edit control of a
// Unicode window beside the view, in its font. Both are wide enough that no text here wraps.
class UnicodeViewTest : public ::testing::TestWithParam<Script> {
 protected:
  void SetUp() override {
    vcl::CreateControls(form_,
                        {{memo_, "Memo", vcl::ControlKind::Memo, 8, 8, 400, 100, "", 0, true},
                         {edit_, "Edit", vcl::ControlKind::Edit, 8, 120, 400, 24, "", 1, true}});
    form_.SetClientWidth(420);
    form_.SetClientHeight(280);
    form_.Show();
    system_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 8, 160, 400,
                              100, form_.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(system_, nullptr);
    SendMessageW(system_, WM_SETFONT, SendMessageW(Memo(), WM_GETFONT, 0, 0), FALSE);
  }
  void TearDown() override { DestroyWindow(system_); }

  HWND Memo() const { return memo_->Handle(); }
  // Both windows set to the same text, "\r\n" between lines.
  void SetBoth(const std::wstring& text) const {
    ASSERT_EQ(SendMessageW(Memo(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())), TRUE);
    ASSERT_EQ(SendMessageW(system_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())), TRUE);
  }
  static std::wstring TextW(HWND window) {
    std::vector<wchar_t> buffer(256, L'#');
    const LRESULT copied =
        SendMessageW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return std::wstring(buffer.data(), static_cast<size_t>(copied));
  }
  static std::string TextA(HWND window) {
    std::vector<char> buffer(256, '#');
    const LRESULT copied =
        SendMessageA(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data(), static_cast<size_t>(copied));
  }
  static std::pair<DWORD, DWORD> SelectionW(HWND window) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  static std::pair<DWORD, DWORD> SelectionA(HWND window) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  POINT PositionOf(int offset) const {
    const auto packed = static_cast<DWORD>(SendMessageW(Memo(), EM_POSFROMCHAR, offset, 0));
    return {static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))};
  }

  TForm form_{nullptr};
  TMemo* memo_ = nullptr;
  TEdit* edit_ = nullptr;
  HWND system_ = nullptr;
};

std::string NameOf(const ::testing::TestParamInfo<Script>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Scripts, UnicodeViewTest, ::testing::ValuesIn(kScripts), NameOf);

TEST_P(UnicodeViewTest, TheWindowsAreUnicodeWindows) {
  EXPECT_TRUE(IsWindowUnicode(Memo()));
  EXPECT_TRUE(IsWindowUnicode(edit_->Handle()));
  EXPECT_TRUE(IsWindowUnicode(form_.Handle()));
  EXPECT_EQ(GetACP(), UINT{CP_UTF8}) << "the manifest's code page";
}

// The W forms count UTF-16 units and give the text as it is.
TEST_P(UnicodeViewTest, WideEditMessagesCountUnitsAsTheSystemEdit) {
  const Script& s = GetParam();
  const std::wstring text = s.wide + L"\r\nend";
  SetBoth(text);
  EXPECT_EQ(memo_->Text(), s.text + "\nend");
  for (const HWND window : {Memo(), system_}) {
    SCOPED_TRACE(window == Memo() ? "data view" : "system edit");
    EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), s.units + 5);
    EXPECT_EQ(TextW(window), text);
    EXPECT_EQ(SendMessageW(window, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(window, EM_LINEINDEX, 1, 0), s.units + 2);
    EXPECT_EQ(SendMessageW(window, EM_LINELENGTH, 0, 0), s.units);
    EXPECT_EQ(SendMessageW(window, EM_LINEFROMCHAR, s.units + 2, 0), 1);
    wchar_t line[64] = {};
    const WORD size = 64;
    std::memcpy(line, &size, sizeof size);
    const LRESULT copied = SendMessageW(window, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(std::wstring(line, static_cast<size_t>(copied)), s.wide);
    SendMessageW(window, EM_SETSEL, 1, s.units);
    EXPECT_EQ(SelectionW(window), std::make_pair(DWORD{1}, static_cast<DWORD>(s.units)));
  }
  // A buffer of three units takes two and the terminating zero, in both.
  wchar_t small[3] = {L'#', L'#', L'#'};
  EXPECT_EQ(SendMessageW(Memo(), WM_GETTEXT, 3, reinterpret_cast<LPARAM>(small)), 2);
  EXPECT_EQ(std::wstring(small), s.wide.substr(0, 2));
  const std::wstring replaced = L"[" + s.wide + L"]";
  for (const HWND window : {Memo(), system_}) {
    SendMessageW(window, EM_SETSEL, 0, -1);
    SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(replaced.c_str()));
    EXPECT_EQ(TextW(window), replaced);
  }
  EXPECT_EQ(memo_->Text(), "[" + s.text + "]");
}

// The A forms reach both windows through the system's conversion: whatever they count, the view
// counts the same as the system's edit control, and the texts are the program's UTF-8.
TEST_P(UnicodeViewTest, AnsiEditMessagesAnswerAsTheSystemEdit) {
  const Script& s = GetParam();
  SetBoth(s.wide + L"\r\nend");
  const std::string expected = s.text + "\r\nend";
  EXPECT_EQ(TextA(Memo()), expected);
  EXPECT_EQ(TextA(system_), expected);
  EXPECT_EQ(SendMessageA(Memo(), WM_GETTEXTLENGTH, 0, 0),
            SendMessageA(system_, WM_GETTEXTLENGTH, 0, 0));
  for (const WPARAM offset : {WPARAM{0}, WPARAM{2}}) {
    EXPECT_EQ(SendMessageA(Memo(), EM_LINELENGTH, offset, 0),
              SendMessageA(system_, EM_LINELENGTH, offset, 0));
  }
  EXPECT_EQ(SendMessageA(Memo(), EM_LINEINDEX, 1, 0), SendMessageA(system_, EM_LINEINDEX, 1, 0));
  std::vector<std::string> lines;
  for (const HWND window : {Memo(), system_}) {
    char line[64] = {};
    const WORD size = 64;
    std::memcpy(line, &size, sizeof size);
    const LRESULT copied = SendMessageA(window, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line));
    lines.emplace_back(line, static_cast<size_t>(std::max<LRESULT>(copied, 0)));
    SendMessageA(window, EM_SETSEL, 0, 2);
  }
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(SelectionA(Memo()), SelectionA(system_));
  EXPECT_EQ(SendMessageA(Memo(), EM_GETSEL, 0, 0), SendMessageA(system_, EM_GETSEL, 0, 0));

  const std::string replaced = "<" + s.text + ">";
  for (const HWND window : {Memo(), system_}) {
    SendMessageA(window, EM_SETSEL, 0, -1);
    SendMessageA(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(replaced.c_str()));
  }
  EXPECT_EQ(memo_->Text(), replaced);
  EXPECT_EQ(TextW(Memo()), TextW(system_));
  ASSERT_EQ(SendMessageA(Memo(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str())), TRUE);
  EXPECT_EQ(memo_->Text(), s.text);
}

// Typing sends a Unicode window a WM_CHAR a UTF-16 unit: a character above the basic plane comes
// as its two surrogates, and is typed once, whole.
TEST_P(UnicodeViewTest, TypedUnitsKeepEveryCharacter) {
  const Script& s = GetParam();
  SetBoth(L"");
  SetFocus(Memo());
  for (const HWND window : {Memo(), system_}) {
    for (const wchar_t unit : s.wide) SendMessageW(window, WM_CHAR, unit, 1);
  }
  EXPECT_EQ(memo_->Text(), s.text);
  EXPECT_EQ(TextW(Memo()), s.wide);
  EXPECT_EQ(TextW(system_), s.wide);
  // A second half without its first types nothing.
  SendMessageW(Memo(), WM_CHAR, 0xDE42, 1);
  EXPECT_EQ(memo_->Text(), s.text);
}

// The keyboard's selection steps over a character at a time; the copy, the paste and Undo keep
// every character, through CF_UNICODETEXT.
TEST_P(UnicodeViewTest, SelectCopyPasteAndUndoKeepEveryCharacter) {
  const Script& s = GetParam();
  memo_->SetText(s.text);
  SetFocus(Memo());
  SendMessageW(Memo(), EM_SETSEL, s.units, s.units);
  {
    const HeldKey shift(VK_SHIFT);
    for (int i = 0; i < s.characters; ++i) SendMessageW(Memo(), WM_KEYDOWN, VK_LEFT, 1);
  }
  EXPECT_EQ(SelectionW(Memo()), std::make_pair(DWORD{0}, static_cast<DWORD>(s.units)));
  SendMessageW(Memo(), WM_COPY, 0, 0);
  EXPECT_EQ(vcl::testing::ClipboardUnicode(Memo()), s.wide);

  memo_->SetText("before ");
  SendMessageW(Memo(), EM_SETSEL, 7, 7);
  vcl::testing::SetClipboardUnicode(s.wide + L"\r\nnext", Memo());
  SendMessageW(Memo(), WM_PASTE, 0, 0);
  EXPECT_EQ(memo_->Text(), "before " + s.text + "\nnext");
  EXPECT_EQ(SendMessageW(Memo(), WM_UNDO, 0, 0), TRUE);
  EXPECT_EQ(memo_->Text(), "before ");
}

// What the view's font draws: the width of a text in it, and whether it has a glyph for every
// unit (GDI draws a box for the others).
struct FontAnswer {
  int width;
  bool hasEveryGlyph;
};

FontAnswer Measure(HWND window, const std::wstring& text, const wchar_t* face = nullptr) {
  const HDC dc = GetDC(window);
  const auto viewFont = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  HFONT font = viewFont;
  if (face != nullptr) {
    LOGFONTW shape{};
    GetObjectW(viewFont, sizeof shape, &shape);
    wcsncpy(shape.lfFaceName, face, LF_FACESIZE - 1);
    font = CreateFontIndirectW(&shape);
  }
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  std::vector<WORD> glyphs(text.size(), 0);
  GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                   GGI_MARK_NONEXISTING_GLYPHS);
  wchar_t got[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, got);
  SelectObject(dc, old);
  if (font != viewFont) DeleteObject(font);
  ReleaseDC(window, dc);
  const bool every = std::find(glyphs.begin(), glyphs.end(), WORD{0xFFFF}) == glyphs.end();
  const bool asked = face == nullptr || _wcsicmp(got, face) == 0;
  return {extent.cx, every && asked};
}

// The caret and the mouse follow the measures the text is drawn at: where the view's font has
// every glyph, the view's positions are GDI's for the text in UTF-16; and a click there finds
// the place again.
TEST_P(UnicodeViewTest, PositionsAreTheTextsMeasuresInUtf16) {
  const Script& s = GetParam();
  memo_->SetText(s.text + "|");
  const POINT start = PositionOf(0);
  const POINT end = PositionOf(s.units);
  const FontAnswer font = Measure(Memo(), s.wide);
  if (font.hasEveryGlyph) {
    EXPECT_EQ(end.x - start.x, font.width);
  } else {
    EXPECT_GT(end.x, start.x) << "drawn in a fallback face";
  }
  EXPECT_EQ(end.y, start.y);
  // A click just after the text puts the caret there; with Shift held, one at its start
  // selects it all.
  SendMessageW(Memo(), WM_LBUTTONDOWN, 0, MAKELPARAM(end.x + 1, end.y + 1));
  SendMessageW(Memo(), WM_LBUTTONUP, 0, MAKELPARAM(end.x + 1, end.y + 1));
  EXPECT_EQ(SelectionW(Memo()),
            std::make_pair(static_cast<DWORD>(s.units), static_cast<DWORD>(s.units)));
  SendMessageW(Memo(), WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(start.x, start.y + 1));
  SendMessageW(Memo(), WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(start.x, start.y + 1));
  EXPECT_EQ(SelectionW(Memo()), std::make_pair(DWORD{0}, static_cast<DWORD>(s.units)));
}

// A character the view's font lacks (Tahoma has no check mark) is measured, and so drawn, in
// the first fallback face present: Windows' symbol face, or under Wine the Linux system's
// DejaVu Sans.
TEST_F(UnicodeViewTest, ACharacterTheFontLacksIsMeasuredInAFallbackFace) {
  const std::wstring check = L"\u2713";
  ASSERT_FALSE(Measure(Memo(), check).hasEveryGlyph) << "the view's font has a check mark";
  const wchar_t* face = nullptr;
  for (const wchar_t* candidate : {L"Segoe UI Symbol", L"DejaVu Sans"}) {
    if (Measure(Memo(), check, candidate).hasEveryGlyph) {
      face = candidate;
      break;
    }
  }
  if (face == nullptr) GTEST_SKIP() << "no face with a check mark on this system";
  memo_->SetText("\u2713|");
  EXPECT_EQ(PositionOf(1).x - PositionOf(0).x, Measure(Memo(), check, face).width);
}

// UI Automation counts UTF-16 units, its convention; MSAA's value is the text as it is.
TEST_P(UnicodeViewTest, AssistiveTechnologyReadsEveryCharacter) {
  const Script& s = GetParam();
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  memo_->SetText(s.text);
  {
    IRawElementProviderSimple* element = vcl::internal::MemoUiaElementOf(Memo());
    ASSERT_NE(element, nullptr);
    IUnknown* pattern = nullptr;
    ASSERT_EQ(element->GetPatternProvider(UIA_TextPatternId, &pattern), S_OK);
    void* provider = nullptr;
    ASSERT_EQ(pattern->QueryInterface(uia::kTextProviderId, &provider), S_OK);
    pattern->Release();
    auto* text = static_cast<uia::ITextProvider*>(provider);
    uia::ITextRangeProvider* document = nullptr;
    ASSERT_EQ(text->get_DocumentRange(&document), S_OK);
    BSTR all = nullptr;
    EXPECT_EQ(document->GetText(-1, &all), S_OK);
    EXPECT_EQ(std::wstring(all, SysStringLen(all)), s.wide);
    SysFreeString(all);
    // The range reaches the end by as many characters as the caret steps over.
    int moved = 0;
    EXPECT_EQ(document->MoveEndpointByUnit(uia::TextPatternRangeEndpoint_End,
                                           uia::TextUnit_Character, -(s.characters + 1), &moved),
              S_OK);
    EXPECT_EQ(moved, -s.characters);
    document->Release();
    text->Release();
    element->Release();
  }
  IAccessible* accessible = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(Memo(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                       reinterpret_cast<void**>(&accessible)),
            S_OK);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR value = nullptr;
  EXPECT_EQ(accessible->get_accValue(self, &value), S_OK);
  EXPECT_EQ(std::wstring(value != nullptr ? value : L"(none)"), s.wide);
  SysFreeString(value);
  accessible->Release();
  CoUninitialize();
}

// A field takes the program's text and gives it back, and holds it as UTF-16.
TEST_P(UnicodeViewTest, FieldsKeepEveryCharacter) {
  const Script& s = GetParam();
  edit_->SetText(s.text);
  EXPECT_EQ(TextW(edit_->Handle()), s.wide);
  EXPECT_EQ(edit_->Text(), s.text);
  SetWindowTextW(edit_->Handle(), (s.wide + L"!").c_str());
  EXPECT_EQ(edit_->Text(), s.text + "!");
  form_.SetCaption(s.text);
  EXPECT_EQ(TextW(form_.Handle()), s.wide);
  EXPECT_EQ(form_.Caption(), s.text);
}

}  // namespace
