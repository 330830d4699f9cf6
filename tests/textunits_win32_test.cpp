// The data view's text units as each reader of the Win32 view meets them, over one table
// (support/TextUnitCases.h): Ctrl+Right and Ctrl+Left as keys to the window, a double-click on a
// character's cell, and UI Automation's ranges expanded to a character, a word, a line and a
// paragraph. Every reader must give the spans the table writes down.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "FormLayout.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "internal/MemoUia.h"
#include "internal/UiaTextInterfaces.h"
#include "support/CaseName.h"
#include "support/LayoutDensity.h"
#include "support/TextUnitCases.h"
#include "support/win32/ComRef.h"
#include "support/win32/HeldKey.h"
#include "support/win32/MemoTextPattern.h"

namespace {

namespace uia = vcl::internal::uia;
using quillon::test::HeldKey;
using quillon::test::kNarrowWidthText;
using quillon::test::kUnitTexts;
using quillon::test::MemoTextPattern;
using quillon::test::Ref;
using quillon::test::Scaled;
using quillon::test::TextPatternOf;
using quillon::test::UnitCase;
using quillon::test::UnitSpan;
using quillon::test::UnitText;

// The view's side margin at the designed density, and the rows the view shows.
constexpr int kSideMargin = 2;
constexpr int kRowsInSight = 6;
// A view wide enough for every line of the table that is not to wrap.
constexpr int kWideText = 300;

std::wstring WideOf(const std::string& text) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

class TextUnitsWin32Test : public ::testing::TestWithParam<UnitText> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    vcl::CreateControls(form_,
                        {{memo_, "Memo", vcl::ControlKind::Memo, 8, 8, 200, 100, "", 0, true}});
    form_.ScaleForPPI(quillon::test::TestPPI());
    form_.Show();
    text16_ = WideOf(GetParam().text);

    // The text area is as wide as the table asks: the narrow one exactly kNarrowWidthText in
    // the view's font, between the side margins.
    const int textWidth = GetParam().narrow ? Width(WideOf(kNarrowWidthText)) : Scaled(kWideText);
    const int clientWidth = textWidth + 2 * Scaled(kSideMargin);
    RECT outer{};
    RECT client{};
    GetWindowRect(Memo(), &outer);
    GetClientRect(Memo(), &client);
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    rowHeight_ = RowHeight();
    SetWindowPos(Memo(), nullptr, 0, 0, clientWidth + frameWidth,
                 kRowsInSight * rowHeight_ + Scaled(1) + frameHeight, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(Memo(), &client);
    ASSERT_EQ(client.right, clientWidth);
    memo_->SetText(GetParam().text);
    SetFocus(Memo());
    ASSERT_EQ(GetFocus(), Memo());

    // A narrow view wraps a line at least; a wide one none.
    const auto blocks = static_cast<LRESULT>(std::count(text16_.begin(), text16_.end(), L'\n') + 1);
    if (GetParam().narrow) {
      ASSERT_GT(Send(EM_GETLINECOUNT), blocks) << "the narrow view wraps";
    } else {
      ASSERT_EQ(Send(EM_GETLINECOUNT), blocks) << "the wide view wraps nothing";
    }

    MemoTextPattern pattern = TextPatternOf(Memo());
    ASSERT_NE(pattern.text.get(), nullptr);
    element_ = std::move(pattern.element);
    text_ = std::move(pattern.text);
  }
  void TearDown() override {
    text_.Reset();
    element_.Reset();
    CoUninitialize();
  }

  HWND Memo() const { return memo_->Handle(); }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageW(Memo(), message, wParam, lParam);
  }
  int Width(const std::wstring& text) const {
    const HDC dc = GetDC(Memo());
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(Send(WM_GETFONT)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(Memo(), dc);
    return size.cx;
  }
  int RowHeight() const {
    const HDC dc = GetDC(Memo());
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(Send(WM_GETFONT)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(Memo(), dc);
    return metrics.tmHeight;
  }

  // The table counts a line break as one unit, the edit messages as two ("\r\n").
  WPARAM EditOffset(int offset) const {
    const auto breaks = std::count(text16_.begin(), text16_.begin() + offset, L'\n');
    return static_cast<WPARAM>(offset + breaks);
  }
  int TableOffset(DWORD editOffset) const {
    int offset = 0;
    for (DWORD edit = 0; edit < editOffset; ++offset) {
      edit += text16_[static_cast<size_t>(offset)] == L'\n' ? 2 : 1;
    }
    return offset;
  }
  void PutCaret(int offset) const { Send(EM_SETSEL, EditOffset(offset), EditOffset(offset)); }
  UnitSpan Selected() const {
    DWORD start = 0;
    DWORD end = 0;
    Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {TableOffset(start), TableOffset(end)};
  }
  POINT PositionOf(int offset) const {
    const auto packed = static_cast<DWORD>(Send(EM_POSFROMCHAR, EditOffset(offset)));
    return {static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))};
  }

  // The middle of the cell of the character at offset that spans up to end, in the client
  // area. A line break's cell, and the end of the text, are past their row's last character.
  POINT MiddleOfCell(int offset, int end) const {
    const int length = static_cast<int>(text16_.size());
    if (offset == length) {
      if (length == 0 || text16_.back() == L'\n') {
        // The empty last row, below the last line break's.
        const int below = length == 0 ? PositionOf(0).y : PositionOf(length - 1).y + rowHeight_;
        return {Scaled(kSideMargin) + Width(L"a") / 2, below + rowHeight_ / 2};
      }
      RECT client{};
      GetClientRect(Memo(), &client);
      return {client.right - 2, PositionOf(length - 1).y + rowHeight_ / 2};
    }
    const POINT at = PositionOf(offset);
    int width = 0;
    if (text16_[static_cast<size_t>(offset)] == L'\n') {
      width = Width(L"a");
    } else if (end < length && PositionOf(end).y == at.y) {
      width = PositionOf(end).x - at.x;
    } else {
      width = Width(text16_.substr(static_cast<size_t>(offset), static_cast<size_t>(end - offset)));
    }
    return {at.x + width / 2, at.y + rowHeight_ / 2};
  }

  // The range of UI Automation's selection, put at offset by the edit messages, expanded to
  // unit; its span read as the text before each endpoint.
  UnitSpan Expanded(int offset, uia::TextUnit unit) const {
    PutCaret(offset);
    SAFEARRAY* array = nullptr;
    EXPECT_EQ(text_->GetSelection(&array), S_OK);
    LONG index = 0;
    IUnknown* item = nullptr;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &item), S_OK);
    SafeArrayDestroy(array);
    void* found = nullptr;
    EXPECT_EQ(item->QueryInterface(uia::kTextRangeProviderId, &found), S_OK);
    item->Release();
    Ref<uia::ITextRangeProvider> range(static_cast<uia::ITextRangeProvider*>(found));
    EXPECT_EQ(SpanOf(range.get()), (UnitSpan{offset, offset})) << "the caret's range";
    EXPECT_EQ(range->ExpandToEnclosingUnit(unit), S_OK);
    return SpanOf(range.get());
  }
  UnitSpan SpanOf(uia::ITextRangeProvider* range) const {
    const auto before = [&](uia::TextPatternRangeEndpoint endpoint) {
      Ref<uia::ITextRangeProvider> head;
      EXPECT_EQ(text_->get_DocumentRange(head.Out()), S_OK);
      EXPECT_EQ(head->MoveEndpointByRange(uia::TextPatternRangeEndpoint_End, range, endpoint),
                S_OK);
      BSTR text = nullptr;
      EXPECT_EQ(head->GetText(-1, &text), S_OK);
      const auto length = static_cast<int>(SysStringLen(text));
      SysFreeString(text);
      return length;
    };
    return {before(uia::TextPatternRangeEndpoint_Start), before(uia::TextPatternRangeEndpoint_End)};
  }

  TForm form_{nullptr};
  TMemo* memo_ = nullptr;
  std::wstring text16_;
  int rowHeight_ = 1;
  Ref<IRawElementProviderSimple> element_;
  Ref<uia::ITextProvider> text_;
};

TEST_P(TextUnitsWin32Test, CtrlRightAndCtrlLeftGoToTheWordStarts) {
  for (const UnitCase& c : GetParam().cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset));
    PutCaret(c.offset);
    {
      const HeldKey control(VK_CONTROL);
      Send(WM_KEYDOWN, VK_RIGHT);
    }
    EXPECT_EQ(Selected(), (UnitSpan{c.nextWord, c.nextWord})) << "Ctrl+Right";
    PutCaret(c.offset);
    {
      const HeldKey control(VK_CONTROL);
      Send(WM_KEYDOWN, VK_LEFT);
    }
    EXPECT_EQ(Selected(), (UnitSpan{c.previousWord, c.previousWord})) << "Ctrl+Left";
  }
}

TEST_P(TextUnitsWin32Test, ADoubleClickOnACharacterSelectsItsWord) {
  for (const UnitCase& c : GetParam().cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset));
    PutCaret(0);
    const POINT at = MiddleOfCell(c.offset, c.character.end);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, where);
    Send(WM_LBUTTONUP, 0, where);
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    Send(WM_LBUTTONUP, 0, where);
    EXPECT_EQ(Selected(), c.clicked);
  }
}

TEST_P(TextUnitsWin32Test, UiAutomationRangesExpandToTheUnitsAtAnOffset) {
  for (const UnitCase& c : GetParam().cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset));
    EXPECT_EQ(Expanded(c.offset, uia::TextUnit_Character), c.character) << "character";
    EXPECT_EQ(Expanded(c.offset, uia::TextUnit_Word), c.word) << "word";
    EXPECT_EQ(Expanded(c.offset, uia::TextUnit_Line), c.line) << "line";
    EXPECT_EQ(Expanded(c.offset, uia::TextUnit_Paragraph), c.paragraph) << "paragraph";
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextUnitsWin32Test, ::testing::ValuesIn(kUnitTexts),
                         quillon::test::CaseName{});

}  // namespace
