// The data view's UI Automation element and its Text pattern, called directly in the test's
// process (Wine 8's client answers the pattern calls with stubs), against the view's own answers
// to the edit messages; the events it raises, recorded by a sink put in place of UI Automation's
// (Wine 8's client cannot listen: the test of a listening client runs on Windows only); and the
// window's WM_GETOBJECT as UI Automation's client reads it, in this process and from another
// one.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "FormLayout.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "internal/MemoUia.h"
#include "internal/UiaTextInterfaces.h"
#include "support/LayoutDensity.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "support/win32/ComRef.h"
#include "support/win32/MemoTextPattern.h"

namespace {

namespace uia = vcl::internal::uia;
using quillon::test::MemoTextPattern;
using quillon::test::Ref;
using quillon::test::TextPatternOf;
using uia::ITextProvider;
using uia::ITextRangeProvider;
using uia::TextUnit;

// One line that wraps into three rows, one word a row, then a short line, an empty one and a
// last one without a line break. In the view's offsets (a line break is one character):
//   "AAAAAAAAAA " 0..11, "BBBBBBBBBB " 11..22, "CCCCCCCCCC" 22..32, break 32,
//   "xy" 33..35, break 35, "" 36, break 36, "end" 37..40; length 40.
// To UI Automation a line is a row (0..11, 11..22, 22..33, ...) and a paragraph a line of the
// text with its line break (0..33, 33..36, ...); a line break is a word of its own.
const std::string kWord = "AAAAAAAAAA";
const std::string kText = "AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC\nxy\n\nend";
const std::u16string kText16 = u"AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC\nxy\n\nend";
constexpr int kLength = 40;
constexpr int kRowsInSight = 3;  // whole rows; half of a fourth one shows below them
const char kLabel[] = "Received data";
const wchar_t kName[] = L"Received data";

constexpr TextUnit kCharacter = uia::TextUnit_Character;
constexpr TextUnit kFormat = uia::TextUnit_Format;
constexpr TextUnit kWordUnit = uia::TextUnit_Word;
constexpr TextUnit kLine = uia::TextUnit_Line;
constexpr TextUnit kParagraph = uia::TextUnit_Paragraph;
constexpr TextUnit kPage = uia::TextUnit_Page;
constexpr TextUnit kDocument = uia::TextUnit_Document;
constexpr auto kStart = uia::TextPatternRangeEndpoint_Start;
constexpr auto kEnd = uia::TextPatternRangeEndpoint_End;

std::u16string Text16(BSTR text) {
  std::u16string out(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
  SysFreeString(text);
  return out;
}

std::u16string TextOf(ITextRangeProvider* range, int maxLength = -1) {
  BSTR text = nullptr;
  EXPECT_EQ(range->GetText(maxLength, &text), S_OK);
  return Text16(text);
}

// The ranges of a SAFEARRAY of them, each with a reference of its own; the array is freed.
std::vector<ITextRangeProvider*> RangesOf(SAFEARRAY* array) {
  std::vector<ITextRangeProvider*> ranges;
  if (array == nullptr) return ranges;
  LONG low = 0, high = -1;
  SafeArrayGetLBound(array, 1, &low);
  SafeArrayGetUBound(array, 1, &high);
  for (LONG i = low; i <= high; ++i) {
    IUnknown* item = nullptr;
    SafeArrayGetElement(array, &i, &item);
    void* range = nullptr;
    item->QueryInterface(uia::kTextRangeProviderId, &range);
    item->Release();
    ranges.push_back(static_cast<ITextRangeProvider*>(range));
  }
  SafeArrayDestroy(array);
  return ranges;
}

std::vector<double> DoublesOf(SAFEARRAY* array) {
  std::vector<double> values;
  if (array == nullptr) return values;
  LONG low = 0, high = -1;
  SafeArrayGetLBound(array, 1, &low);
  SafeArrayGetUBound(array, 1, &high);
  for (LONG i = low; i <= high; ++i) {
    double value = 0;
    SafeArrayGetElement(array, &i, &value);
    values.push_back(value);
  }
  SafeArrayDestroy(array);
  return values;
}

// A shown form with a label and the memo after it, and a button. The memo is sized so that one
// word and its blank fit on a row but two words do not, and three rows and a half are in sight.
class MemoUiaTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // The label comes just before the memo in the z-order, where a name is looked for.
    vcl::CreateControls(
        form_,
        {{button_, "Button", vcl::ControlKind::Button, 8, 200, 80, 24, "Next", 0, true},
         {label_, "Label", vcl::ControlKind::Label, 8, 0, 100, 16, kLabel, vcl::kNoTab, true},
         {memo_, "Memo", vcl::ControlKind::Memo, 8, 20, 200, 100, "", vcl::kNoTab, true}});
    // The tab order is the z-order: put the memo back just after its label.
    const HWND label = FindWindowExA(form_.Handle(), nullptr, "Static", kLabel);
    ASSERT_NE(label, nullptr);
    SetWindowPos(Memo(), label, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    // Laid out for the run's density, as the program lays out its window.
    form_.ScaleForPPI(quillon::test::TestPPI());
    form_.Show();
    const HWND window = Memo();
    rowHeight_ = FontMetrics().tmHeight;
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int frame = (outer.right - outer.left) - client.right;
    const int width = Width(kWord + " ") * 3 / 2 + frame + 8;
    const int height = kRowsInSight * rowHeight_ + rowHeight_ / 2 + frame;
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    memo_->SetText(kText);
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
    return SendMessageA(Memo(), message, wParam, lParam);
  }
  TEXTMETRICA FontMetrics() const {
    const HDC dc = GetDC(Memo());
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(Send(WM_GETFONT)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(Memo(), dc);
    return metrics;
  }
  // The width of text in the memo's font.
  int Width(const std::string& text) const {
    const HDC dc = GetDC(Memo());
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(Send(WM_GETFONT)));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(Memo(), dc);
    return size.cx;
  }
  // Where the edit messages put a character, on the screen (the edit offset counts a line
  // break as two).
  POINT ScreenPositionOf(int editOffset) const {
    const auto packed = static_cast<DWORD>(Send(EM_POSFROMCHAR, static_cast<WPARAM>(editOffset)));
    POINT point{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))};
    ClientToScreen(Memo(), &point);
    return point;
  }

  Ref<ITextRangeProvider> Document() const {
    Ref<ITextRangeProvider> range;
    EXPECT_EQ(text_->get_DocumentRange(range.Out()), S_OK);
    return range;
  }
  // A range of the view from start up to end, made from the document range by moving its
  // endpoints a character at a time.
  Ref<ITextRangeProvider> RangeOf(int start, int end) const {
    Ref<ITextRangeProvider> range = Document();
    int moved = 0;
    EXPECT_EQ(range->MoveEndpointByUnit(kEnd, kDocument, -1, &moved), S_OK);
    EXPECT_EQ(range->MoveEndpointByUnit(kEnd, kCharacter, end, &moved), S_OK);
    EXPECT_EQ(moved, end);
    EXPECT_EQ(range->MoveEndpointByUnit(kStart, kCharacter, start, &moved), S_OK);
    EXPECT_EQ(moved, start);
    return range;
  }
  // A range's offsets, read through the pattern: the length of the text before each endpoint.
  std::pair<int, int> SpanOf(ITextRangeProvider* range) const {
    const auto before = [&](uia::TextPatternRangeEndpoint endpoint) {
      Ref<ITextRangeProvider> head = Document();
      EXPECT_EQ(head->MoveEndpointByRange(kEnd, range, endpoint), S_OK);
      return static_cast<int>(TextOf(head.get()).size());
    };
    return {before(kStart), before(kEnd)};
  }

  TForm form_{nullptr};
  TLabel* label_ = nullptr;
  TMemo* memo_ = nullptr;
  TButton* button_ = nullptr;
  int rowHeight_ = 1;
  Ref<IRawElementProviderSimple> element_;
  Ref<ITextProvider> text_;
};

// ---- the element ----

TEST_F(MemoUiaTest, TheElementIsAnEditNamedByItsLabelWithTheTextPatternOnly) {
  VARIANT value{};
  ASSERT_EQ(element_->GetPropertyValue(UIA_ControlTypePropertyId, &value), S_OK);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, uia::kEditControlTypeId);
  ASSERT_EQ(element_->GetPropertyValue(UIA_NamePropertyId, &value), S_OK);
  ASSERT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(std::wstring(value.bstrVal), kName);
  VariantClear(&value);
  const auto boolean = [&](PROPERTYID property) {
    VARIANT flag{};
    EXPECT_EQ(element_->GetPropertyValue(property, &flag), S_OK);
    EXPECT_EQ(flag.vt, VT_BOOL);
    return flag.boolVal != VARIANT_FALSE;
  };
  EXPECT_TRUE(boolean(UIA_IsKeyboardFocusablePropertyId));
  SetFocus(Memo());
  EXPECT_TRUE(boolean(UIA_HasKeyboardFocusPropertyId));
  SetFocus(button_->Handle());
  EXPECT_FALSE(boolean(UIA_HasKeyboardFocusPropertyId));
  EXPECT_FALSE(boolean(UIA_IsValuePatternAvailablePropertyId));

  IUnknown* pattern = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(element_->GetPatternProvider(UIA_ValuePatternId, &pattern), S_OK);
  EXPECT_EQ(pattern, nullptr) << "no Value pattern on a multi-line view";

  ProviderOptions options{};
  EXPECT_EQ(element_->get_ProviderOptions(&options), S_OK);
  EXPECT_NE(options & ProviderOptions_ServerSideProvider, 0);
  Ref<IRawElementProviderSimple> host;
  EXPECT_EQ(element_->get_HostRawElementProvider(host.Out()), S_OK);
  EXPECT_NE(host.get(), nullptr) << "the window hosts the element";

  // Its place is the window's client area on the screen.
  void* fragment = nullptr;
  ASSERT_EQ(element_->QueryInterface(uia::kRawElementProviderFragmentId, &fragment), S_OK);
  Ref<IRawElementProviderFragment> root(static_cast<IRawElementProviderFragment*>(fragment));
  UiaRect bounds{};
  EXPECT_EQ(root->get_BoundingRectangle(&bounds), S_OK);
  RECT client{};
  GetClientRect(Memo(), &client);
  POINT origin{0, 0};
  ClientToScreen(Memo(), &origin);
  EXPECT_EQ(bounds.left, origin.x);
  EXPECT_EQ(bounds.top, origin.y);
  EXPECT_EQ(bounds.width, client.right);
  EXPECT_EQ(bounds.height, client.bottom);

  uia::SupportedTextSelection selection{};
  EXPECT_EQ(text_->get_SupportedTextSelection(&selection), S_OK);
  EXPECT_EQ(selection, uia::SupportedTextSelection_Single);
}

// The run's density (96, or that of the prefix named by QUILLON_TEST_PPI): the element's
// rectangles and points below are in its pixels. The first row's rectangle starts at the
// margins scaled to it and is a row high.
TEST_F(MemoUiaTest, RectanglesAreInThePixelsOfTheRunsDensity) {
  using quillon::test::Scaled;
  EXPECT_EQ(static_cast<int>(GetDpiForWindow(Memo())), quillon::test::TestPPI());
  POINT origin{0, 0};
  ClientToScreen(Memo(), &origin);
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(RangeOf(0, 1)->GetBoundingRectangles(&array), S_OK);
  const std::vector<double> first = DoublesOf(array);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0], origin.x + Scaled(2));
  EXPECT_EQ(first[1], origin.y + Scaled(1));
  EXPECT_EQ(first[2], Width("A"));
  EXPECT_NEAR(first[3], Scaled(13), 1);
  EXPECT_EQ(first[3], rowHeight_);
}

// ---- the units ----

struct ExpandCase {
  int start, end;
  TextUnit unit;
  int expectedStart, expectedEnd;
};

TEST_F(MemoUiaTest, RangesExpandToTheUnitAtTheirStart) {
  const ExpandCase cases[] = {
      {5, 5, kCharacter, 5, 6},    {32, 32, kCharacter, 32, 33}, {40, 40, kCharacter, 40, 40},
      {5, 5, kWordUnit, 0, 11},    {11, 11, kWordUnit, 11, 22},  {10, 10, kWordUnit, 0, 11},
      {25, 25, kWordUnit, 22, 32}, {32, 32, kWordUnit, 32, 33},  {36, 36, kWordUnit, 36, 37},
      {40, 40, kWordUnit, 40, 40}, {5, 5, kLine, 0, 11},         {32, 32, kLine, 22, 33},
      {33, 33, kLine, 33, 36},     {35, 35, kLine, 33, 36},      {36, 36, kParagraph, 36, 37},
      {40, 40, kLine, 37, 40},     {5, 40, kLine, 0, 11},        {34, 38, kWordUnit, 33, 35},
      {5, 5, kParagraph, 0, 33},   {25, 25, kParagraph, 0, 33},  {32, 32, kParagraph, 0, 33},
      {34, 34, kPage, 33, 40},     {38, 38, kPage, 33, 40},      {20, 20, kFormat, 0, 40},
      {20, 21, kDocument, 0, 40},  {0, 0, kDocument, 0, 40},
  };
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " unit " +
                 std::to_string(c.unit));
    Ref<ITextRangeProvider> range = RangeOf(c.start, c.end);
    EXPECT_EQ(range->ExpandToEnclosingUnit(c.unit), S_OK);
    EXPECT_EQ(SpanOf(range.get()), std::make_pair(c.expectedStart, c.expectedEnd));
    EXPECT_EQ(TextOf(range.get()),
              kText16.substr(static_cast<size_t>(c.expectedStart),
                             static_cast<size_t>(c.expectedEnd - c.expectedStart)));
  }
  EXPECT_EQ(RangeOf(0, 0)->ExpandToEnclosingUnit(static_cast<TextUnit>(7)), E_INVALIDARG);
}

struct MoveCase {
  int start, end;
  TextUnit unit;
  int count;
  int moved;
  int expectedStart, expectedEnd;
};

// An empty range moves as a caret would, to the end of the text too; any other spans the unit
// it moved to, and stops at the last unit.
TEST_F(MemoUiaTest, RangesMoveByUnits) {
  const MoveCase cases[] = {
      {0, 0, kCharacter, 3, 3, 3, 3},      {0, 0, kCharacter, -1, 0, 0, 0},
      {38, 38, kCharacter, 5, 2, 40, 40},  {0, 0, kLine, 2, 2, 22, 22},
      {0, 0, kLine, 10, 6, 40, 40},        {40, 40, kLine, -1, -1, 37, 37},
      {40, 40, kLine, -10, -6, 0, 0},      {0, 33, kLine, 1, 1, 11, 22},
      {0, 33, kLine, 5, 5, 37, 40},        {37, 40, kLine, -1, -1, 36, 37},
      {0, 0, kParagraph, 2, 2, 36, 36},    {0, 33, kParagraph, 1, 1, 33, 36},
      {5, 8, kWordUnit, 1, 1, 11, 22},     {5, 8, kWordUnit, -1, 0, 5, 8},
      {12, 12, kWordUnit, -1, -1, 11, 11}, {11, 11, kWordUnit, -1, -1, 0, 0},
      {23, 23, kWordUnit, 1, 1, 32, 32},   {0, 40, kDocument, 1, 0, 0, 40},
      {0, 0, kDocument, 1, 1, 40, 40},     {3, 3, kCharacter, 0, 0, 3, 3},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " unit " +
                 std::to_string(c.unit) + " by " + std::to_string(c.count));
    Ref<ITextRangeProvider> range = RangeOf(c.start, c.end);
    int moved = 99;
    EXPECT_EQ(range->Move(c.unit, c.count, &moved), S_OK);
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(SpanOf(range.get()), std::make_pair(c.expectedStart, c.expectedEnd));
  }
}

struct EndpointCase {
  int start, end;
  uia::TextPatternRangeEndpoint endpoint;
  TextUnit unit;
  int count;
  int moved;
  int expectedStart, expectedEnd;
};

// An endpoint moved past the other takes it along.
TEST_F(MemoUiaTest, EndpointsMoveByUnitsAndByRanges) {
  const EndpointCase cases[] = {
      {0, 0, kEnd, kLine, 1, 1, 0, 11},           {0, 33, kStart, kLine, 2, 2, 22, 33},
      {0, 0, kEnd, kParagraph, 1, 1, 0, 33},      {0, 33, kStart, kParagraph, 2, 2, 36, 36},
      {37, 40, kEnd, kCharacter, 1, 0, 37, 40},   {37, 40, kStart, kWordUnit, -1, -1, 36, 40},
      {10, 20, kStart, kDocument, -1, -1, 0, 20}, {10, 20, kEnd, kWordUnit, 2, 2, 10, 32},
      {0, 0, kStart, kCharacter, -1, 0, 0, 0},
  };
  for (const EndpointCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " unit " +
                 std::to_string(c.unit) + " by " + std::to_string(c.count));
    Ref<ITextRangeProvider> range = RangeOf(c.start, c.end);
    int moved = 99;
    EXPECT_EQ(range->MoveEndpointByUnit(c.endpoint, c.unit, c.count, &moved), S_OK);
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(SpanOf(range.get()), std::make_pair(c.expectedStart, c.expectedEnd));
  }

  Ref<ITextRangeProvider> range = RangeOf(5, 10);
  Ref<ITextRangeProvider> other = RangeOf(20, 30);
  EXPECT_EQ(range->MoveEndpointByRange(kStart, other.get(), kEnd), S_OK);
  EXPECT_EQ(SpanOf(range.get()), std::make_pair(30, 30));
  EXPECT_EQ(range->MoveEndpointByRange(kStart, other.get(), kStart), S_OK);
  EXPECT_EQ(SpanOf(range.get()), std::make_pair(20, 30));
  EXPECT_EQ(range->MoveEndpointByRange(kStart, nullptr, kStart), E_INVALIDARG);
}

TEST_F(MemoUiaTest, RangesCompareByTheirEndpoints) {
  Ref<ITextRangeProvider> range = RangeOf(5, 10);
  Ref<ITextRangeProvider> copy;
  ASSERT_EQ(range->Clone(copy.Out()), S_OK);
  BOOL same = FALSE;
  EXPECT_EQ(range->Compare(copy.get(), &same), S_OK);
  EXPECT_TRUE(same);
  int moved = 0;
  copy->MoveEndpointByUnit(kEnd, kCharacter, 1, &moved);
  EXPECT_EQ(range->Compare(copy.get(), &same), S_OK);
  EXPECT_FALSE(same);
  const struct {
    uia::TextPatternRangeEndpoint mine, theirs;
    int sign;
  } cases[] = {{kStart, kStart, 0}, {kEnd, kEnd, -1}, {kEnd, kStart, 1}, {kStart, kEnd, -1}};
  for (const auto& c : cases) {
    int result = 99;
    EXPECT_EQ(range->CompareEndpoints(c.mine, copy.get(), c.theirs, &result), S_OK);
    EXPECT_EQ(result < 0 ? -1 : result > 0 ? 1 : 0, c.sign);
  }
  EXPECT_EQ(range->Compare(nullptr, &same), E_INVALIDARG);

  // Two ranges are the same only when both their ends are.
  const struct {
    int start, end;
    BOOL same;
  } others[] = {{5, 10, TRUE}, {6, 10, FALSE}, {4, 10, FALSE}, {5, 11, FALSE},
                {5, 9, FALSE}, {4, 11, FALSE}, {6, 9, FALSE},  {5, 5, FALSE}};
  for (const auto& c : others) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    BOOL result = 99;
    EXPECT_EQ(range->Compare(RangeOf(c.start, c.end).get(), &result), S_OK);
    EXPECT_EQ(result, c.same);
  }
}

// ---- the text ----

TEST_F(MemoUiaTest, TextIsReadUpToTheLengthAsked) {
  Ref<ITextRangeProvider> document = Document();
  EXPECT_EQ(TextOf(document.get()), kText16);
  EXPECT_EQ(TextOf(document.get(), 5), u"AAAAA");
  EXPECT_EQ(TextOf(document.get(), 0), u"");
  EXPECT_EQ(TextOf(document.get(), 1000), kText16);
  EXPECT_EQ(TextOf(RangeOf(30, 38).get(), 4), u"CC\nx");
  BSTR text = nullptr;
  EXPECT_EQ(document->GetText(-2, &text), E_INVALIDARG);
  EXPECT_EQ(document->GetText(-1, nullptr), E_INVALIDARG);
}

struct FindCase {
  std::wstring text;
  bool backward;
  bool ignoreCase;
  int expectedStart;  // -1: not found
  int expectedEnd;
};

TEST_F(MemoUiaTest, TextIsFoundInTheRange) {
  const FindCase cases[] = {
      {L"bbbb", false, true, 11, 15},  {L"bbbb", true, true, 17, 21},
      {L"bbbb", false, false, -1, -1}, {L"y\r\n\r\ne", false, false, 34, 38},
      {L"end", true, false, 37, 40},   {L"C\nx", false, false, 31, 34},
  };
  Ref<ITextRangeProvider> document = Document();
  for (const FindCase& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    BSTR text = SysAllocString(c.text.c_str());
    Ref<ITextRangeProvider> found;
    EXPECT_EQ(document->FindText(text, c.backward, c.ignoreCase, found.Out()), S_OK);
    SysFreeString(text);
    if (c.expectedStart < 0) {
      EXPECT_EQ(found.get(), nullptr);
    } else {
      ASSERT_NE(found.get(), nullptr);
      EXPECT_EQ(SpanOf(found.get()), std::make_pair(c.expectedStart, c.expectedEnd));
    }
  }
  // Only within the range.
  BSTR text = SysAllocString(L"AAA");
  Ref<ITextRangeProvider> found;
  EXPECT_EQ(RangeOf(8, 40)->FindText(text, FALSE, FALSE, found.Out()), S_OK);
  EXPECT_EQ(found.get(), nullptr);
  SysFreeString(text);
  // Within a range that ends, or starts, in the middle of a line: 0..15 ends after "BBBB",
  // 13..34 starts after "BB" and ends after the "x" of the second line.
  const struct {
    int start, end;
    std::wstring text;
    bool backward;
    int expectedStart;  // -1: not found
    int expectedEnd;
  } inRanges[] = {
      {0, 15, L"BBBB", false, 11, 15},       {0, 15, L"BBBBB", false, -1, -1},
      {0, 15, L"B", true, 14, 15},           {0, 15, L"A B", false, 9, 12},
      {13, 40, L"BBBB", false, 13, 17},      {13, 40, L"BBBB", true, 17, 21},
      {13, 40, L"BBBBBBBBB", false, -1, -1}, {13, 34, L"C\nx", false, 31, 34},
      {13, 34, L"C\nxy", false, -1, -1},     {13, 34, L"x", true, 33, 34},
      {13, 34, L"y", false, -1, -1},
  };
  for (const auto& c : inRanges) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " " +
                 std::string(c.text.begin(), c.text.end()));
    BSTR needle = SysAllocString(c.text.c_str());
    Ref<ITextRangeProvider> inRange;
    EXPECT_EQ(RangeOf(c.start, c.end)->FindText(needle, c.backward, FALSE, inRange.Out()), S_OK);
    SysFreeString(needle);
    if (c.expectedStart < 0) {
      EXPECT_EQ(inRange.get(), nullptr);
    } else {
      ASSERT_NE(inRange.get(), nullptr);
      EXPECT_EQ(SpanOf(inRange.get()), std::make_pair(c.expectedStart, c.expectedEnd));
    }
  }
  BSTR empty = SysAllocString(L"");
  EXPECT_EQ(document->FindText(empty, FALSE, FALSE, found.Out()), E_INVALIDARG);
  SysFreeString(empty);
}

TEST_F(MemoUiaTest, TheReadOnlyAttributeFollowsTheViewAndNoOtherIsSupported) {
  Ref<ITextRangeProvider> document = Document();
  const auto readOnly = [&] {
    VARIANT value{};
    EXPECT_EQ(document->GetAttributeValue(uia::kIsReadOnlyAttributeId, &value), S_OK);
    EXPECT_EQ(value.vt, VT_BOOL);
    return value.boolVal != VARIANT_FALSE;
  };
  EXPECT_FALSE(readOnly());
  Send(EM_SETREADONLY, TRUE);
  EXPECT_TRUE(readOnly());

  constexpr TEXTATTRIBUTEID kFontNameAttributeId = 40005;
  VARIANT value{};
  EXPECT_EQ(document->GetAttributeValue(kFontNameAttributeId, &value), S_OK);
  IUnknown* notSupported = nullptr;
  ASSERT_EQ(UiaGetReservedNotSupportedValue(&notSupported), S_OK);
  EXPECT_EQ(value.vt, VT_UNKNOWN);
  EXPECT_EQ(value.punkVal, notSupported);
  VariantClear(&value);

  VARIANT yes{};
  yes.vt = VT_BOOL;
  yes.boolVal = VARIANT_TRUE;
  Ref<ITextRangeProvider> found;
  EXPECT_EQ(document->FindAttribute(uia::kIsReadOnlyAttributeId, yes, FALSE, found.Out()), S_OK);
  ASSERT_NE(found.get(), nullptr);
  EXPECT_EQ(SpanOf(found.get()), std::make_pair(0, kLength));
  EXPECT_EQ(document->FindAttribute(kFontNameAttributeId, yes, FALSE, found.Out()), S_OK);
  EXPECT_EQ(found.get(), nullptr);
}

// ---- the rows in sight ----

TEST_F(MemoUiaTest, TheVisibleRangeIsTheRowsInSightThePartlyShownOneToo) {
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(text_->GetVisibleRanges(&array), S_OK);
  std::vector<ITextRangeProvider*> ranges = RangesOf(array);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(SpanOf(ranges[0]), std::make_pair(0, 35));
  ranges[0]->Release();
}

struct RectangleCase {
  int start, end;
  // Each row covered: the edit offset of its first covered character, the text before it on
  // its row and the covered text; rows out of sight have none.
  struct Row {
    int editOffset;
    std::string before, covered;
  };
  std::vector<Row> rows;
};

TEST_F(MemoUiaTest, EachRowInSightThatARangeCoversHasItsRectangle) {
  RECT client{};
  GetClientRect(Memo(), &client);
  POINT origin{0, 0};
  ClientToScreen(Memo(), &origin);
  const RectangleCase cases[] = {
      {0,
       kLength,
       {{0, "", "AAAAAAAAAA "}, {11, "", "BBBBBBBBBB "}, {22, "", "CCCCCCCCCC"}, {34, "", "xy"}}},
      {14, 25, {{14, "BBB", "BBBBBBB "}, {22, "", "CCC"}}},
      {32, 34, {{32, "CCCCCCCCCC", ""}, {34, "", "x"}}},
      {5, 5, {}},
      {37, 40, {}},
  };
  for (const RectangleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(RangeOf(c.start, c.end)->GetBoundingRectangles(&array), S_OK);
    const std::vector<double> values = DoublesOf(array);
    ASSERT_EQ(values.size(), c.rows.size() * 4);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const RectangleCase::Row& row = c.rows[i];
      const POINT at = ScreenPositionOf(row.editOffset);
      EXPECT_EQ(values[i * 4], at.x);
      EXPECT_EQ(values[i * 4 + 1], at.y);
      EXPECT_EQ(values[i * 4 + 2], Width(row.covered));
      // The row partly in sight is cut at the bottom of the client area.
      EXPECT_EQ(values[i * 4 + 3], std::min<double>(rowHeight_, origin.y + client.bottom - at.y));
    }
  }
}

TEST_F(MemoUiaTest, APointFindsThePlaceNearestIt) {
  POINT origin{0, 0};
  ClientToScreen(Memo(), &origin);
  RECT client{};
  GetClientRect(Memo(), &client);
  const POINT fourteen = ScreenPositionOf(14);
  const struct {
    double x, y;
    int offset;
  } cases[] = {
      {fourteen.x + 1.0, fourteen.y + rowHeight_ / 2.0, 14},
      {origin.x - 50.0, origin.y - 50.0, 0},
      {origin.x + 1.0, fourteen.y + rowHeight_ / 2.0, 11},
      // A wrapped row's end is the next row's start: the nearest place on the row is before
      // its last character.
      {origin.x + client.right + 50.0, origin.y + 1.0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    Ref<ITextRangeProvider> range;
    ASSERT_EQ(text_->RangeFromPoint({c.x, c.y}, range.Out()), S_OK);
    EXPECT_EQ(SpanOf(range.get()), std::make_pair(c.offset, c.offset));
  }
}

// Thirty lines "L00" to "L29" of one row each: line n starts at 4 * n. Three rows are in sight
// whole, so the lowest the view scrolls to puts line 27 at the top.
std::string ThirtyLines() {
  std::string text;
  for (int line = 0; line < 30; ++line) {
    if (line > 0) text += '\n';
    text += 'L';
    text += static_cast<char>('0' + line / 10);
    text += static_cast<char>('0' + line % 10);
  }
  return text;
}

// Aligned to the top, a range's start is on the first row in sight; else its end is on the
// last whole one. The view does not scroll above its first line nor below where the last
// line is on the last whole row.
TEST_F(MemoUiaTest, ScrollingPutsARangeAtTheTopOrAtTheBottom) {
  memo_->SetText(ThirtyLines());
  const struct {
    int start, end;
    BOOL alignToTop;
    LRESULT firstVisible;
  } cases[] = {
      {0, 3, TRUE, 0},      {4, 7, FALSE, 0},     {8, 11, FALSE, 0},     {12, 15, FALSE, 1},
      {40, 81, TRUE, 10},   {40, 81, FALSE, 18},  {60, 63, TRUE, 15},    {60, 63, FALSE, 13},
      {61, 62, TRUE, 15},   {44, 63, FALSE, 13},  {44, 63, TRUE, 11},    {100, 100, TRUE, 25},
      {112, 115, TRUE, 27}, {116, 119, TRUE, 27}, {116, 119, FALSE, 27}, {108, 111, FALSE, 25},
      {0, 119, TRUE, 0},    {0, 119, FALSE, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) +
                 (c.alignToTop ? " to the top" : " to the bottom"));
    ASSERT_EQ(RangeOf(c.start, c.end)->ScrollIntoView(c.alignToTop), S_OK);
    EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), c.firstVisible);
  }
}

// With line 10 at the top: the rows in sight are lines 10 to 12 and line 13 partly; a page is
// three lines counted from the top line, a point is found on the rows in sight.
TEST_F(MemoUiaTest, PagesTheVisibleRangeAndPointsFollowTheScrolledView) {
  memo_->SetText(ThirtyLines());
  Send(EM_LINESCROLL, 0, 10);
  ASSERT_EQ(Send(EM_GETFIRSTVISIBLELINE), 10);

  SAFEARRAY* array = nullptr;
  ASSERT_EQ(text_->GetVisibleRanges(&array), S_OK);
  std::vector<ITextRangeProvider*> visible = RangesOf(array);
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(SpanOf(visible[0]), std::make_pair(40, 55));
  EXPECT_EQ(TextOf(visible[0]), u"L10\nL11\nL12\nL13");
  visible[0]->Release();

  const ExpandCase pages[] = {
      {40, 40, kPage, 40, 52},     {50, 50, kPage, 40, 52}, {52, 53, kPage, 52, 64},
      {61, 61, kPage, 52, 64},     {20, 20, kPage, 16, 28}, {0, 0, kPage, 0, 4},
      {117, 117, kPage, 112, 119},
  };
  for (const ExpandCase& c : pages) {
    SCOPED_TRACE("page at " + std::to_string(c.start));
    Ref<ITextRangeProvider> range = RangeOf(c.start, c.end);
    EXPECT_EQ(range->ExpandToEnclosingUnit(kPage), S_OK);
    EXPECT_EQ(SpanOf(range.get()), std::make_pair(c.expectedStart, c.expectedEnd));
  }
  const MoveCase moves[] = {
      {40, 40, kPage, 1, 1, 52, 52}, {40, 40, kPage, -1, -1, 28, 28}, {41, 41, kPage, 2, 2, 64, 64},
      {40, 52, kPage, 1, 1, 52, 64}, {40, 52, kPage, -2, -2, 16, 28},
  };
  for (const MoveCase& c : moves) {
    SCOPED_TRACE("page move from " + std::to_string(c.start) + " by " + std::to_string(c.count));
    Ref<ITextRangeProvider> range = RangeOf(c.start, c.end);
    int moved = 99;
    EXPECT_EQ(range->Move(kPage, c.count, &moved), S_OK);
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(SpanOf(range.get()), std::make_pair(c.expectedStart, c.expectedEnd));
  }

  POINT origin{0, 0};
  ClientToScreen(Memo(), &origin);
  const double left = origin.x + 1.0;
  const double beyond = origin.x + Width("L00") + 40.0;
  const struct {
    double x, y;
    int offset;
  } points[] = {
      {left, origin.y + rowHeight_ / 2.0, 40},
      {left, origin.y + rowHeight_ * 1.5, 44},
      {beyond, origin.y + rowHeight_ * 2.5, 51},
      {left, origin.y + rowHeight_ * 3.25, 52},
      {left, origin.y - 30.0, 40},
  };
  for (const auto& c : points) {
    SCOPED_TRACE("point for " + std::to_string(c.offset));
    Ref<ITextRangeProvider> range;
    ASSERT_EQ(text_->RangeFromPoint({c.x, c.y}, range.Out()), S_OK);
    EXPECT_EQ(SpanOf(range.get()), std::make_pair(c.offset, c.offset));
  }
}

// A range keeps its offsets while the text grows after it, and is cut to the end of a shorter
// text, where it stays.
TEST_F(MemoUiaTest, ARangeKeptAcrossAChangeOfTheTextStillNamesAPlaceInIt) {
  Ref<ITextRangeProvider> kept = RangeOf(33, 35);
  memo_->Lines->BeginUpdate();
  for (int line = 0; line < 3; ++line) memo_->Lines->Add("more");
  memo_->Lines->EndUpdate();
  EXPECT_EQ(SpanOf(kept.get()), std::make_pair(33, 35));
  EXPECT_EQ(TextOf(kept.get()), u"xy");

  memo_->SetText("short");
  EXPECT_EQ(TextOf(kept.get()), u"");
  Ref<ITextRangeProvider> document = Document();
  int order = 99;
  EXPECT_EQ(kept->CompareEndpoints(kStart, document.get(), kEnd, &order), S_OK);
  EXPECT_EQ(order, 0);
  EXPECT_EQ(kept->CompareEndpoints(kEnd, document.get(), kEnd, &order), S_OK);
  EXPECT_EQ(order, 0);
  int moved = 0;
  EXPECT_EQ(kept->MoveEndpointByUnit(kStart, kCharacter, -2, &moved), S_OK);
  EXPECT_EQ(moved, -2);
  EXPECT_EQ(TextOf(kept.get()), u"rt");

  memo_->SetText(kText);
  EXPECT_EQ(SpanOf(kept.get()), std::make_pair(3, 5));
  EXPECT_EQ(TextOf(kept.get()), u"AA");
}

// A character above the basic plane is two UTF-16 units and one character: a range moved a
// character at a time steps over both units, and a character is both.
TEST_F(MemoUiaTest, ACharacterAboveTheBasicPlaneIsOneCharacter) {
  memo_->SetText(
      "a\xF0\x9F\x98\x80"
      "b c");  // a, U+1F600, b, a blank, c: six units
  Ref<ITextRangeProvider> document = Document();
  EXPECT_EQ(SpanOf(document.get()), std::make_pair(0, 6));
  EXPECT_EQ(TextOf(document.get()), u"a\U0001F600b c");

  Ref<ITextRangeProvider> caret = Document();
  int moved = 0;
  ASSERT_EQ(caret->MoveEndpointByUnit(kEnd, kDocument, -1, &moved), S_OK);
  const int forward[] = {1, 3, 4, 5, 6};
  for (const int offset : forward) {
    SCOPED_TRACE("forward to " + std::to_string(offset));
    EXPECT_EQ(caret->Move(kCharacter, 1, &moved), S_OK);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(SpanOf(caret.get()), std::make_pair(offset, offset));
  }
  EXPECT_EQ(caret->Move(kCharacter, 1, &moved), S_OK);
  EXPECT_EQ(moved, 0) << "at the end";
  const int backward[] = {5, 4, 3, 1, 0};
  for (const int offset : backward) {
    SCOPED_TRACE("back to " + std::to_string(offset));
    EXPECT_EQ(caret->Move(kCharacter, -1, &moved), S_OK);
    EXPECT_EQ(moved, -1);
    EXPECT_EQ(SpanOf(caret.get()), std::make_pair(offset, offset));
  }

  // From 0: the end moved two characters ends after the pair.
  Ref<ITextRangeProvider> two;
  ASSERT_EQ(caret->Clone(two.Out()), S_OK);
  EXPECT_EQ(two->MoveEndpointByUnit(kEnd, kCharacter, 2, &moved), S_OK);
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(SpanOf(two.get()), std::make_pair(0, 3));
  EXPECT_EQ(TextOf(two.get()), u"a\U0001F600");

  // The character after "a", by expanding and by moving a one-character range.
  Ref<ITextRangeProvider> pair;
  ASSERT_EQ(caret->Clone(pair.Out()), S_OK);
  EXPECT_EQ(pair->Move(kCharacter, 1, &moved), S_OK);
  EXPECT_EQ(pair->ExpandToEnclosingUnit(kCharacter), S_OK);
  EXPECT_EQ(SpanOf(pair.get()), std::make_pair(1, 3));
  EXPECT_EQ(TextOf(pair.get()), u"\U0001F600");
  EXPECT_EQ(pair->Move(kCharacter, 1, &moved), S_OK);
  EXPECT_EQ(SpanOf(pair.get()), std::make_pair(3, 4));
  EXPECT_EQ(pair->Move(kCharacter, -1, &moved), S_OK);
  EXPECT_EQ(SpanOf(pair.get()), std::make_pair(1, 3));
  EXPECT_EQ(pair->ExpandToEnclosingUnit(kWordUnit), S_OK);
  EXPECT_EQ(SpanOf(pair.get()), std::make_pair(0, 5));
}

// ---- the selection ----

TEST_F(MemoUiaTest, TheSelectionIsOneRangeEmptyAtTheCaretWhenNothingIsSelected) {
  const auto selection = [&] {
    SAFEARRAY* array = nullptr;
    EXPECT_EQ(text_->GetSelection(&array), S_OK);
    std::vector<ITextRangeProvider*> ranges = RangesOf(array);
    EXPECT_EQ(ranges.size(), 1u);
    if (ranges.empty()) return std::make_pair(-1, -1);
    const std::pair<int, int> span = SpanOf(ranges[0]);
    for (ITextRangeProvider* range : ranges) range->Release();
    return span;
  };
  // Edit offsets count each line break as two.
  const struct {
    int editStart, editEnd;
    std::pair<int, int> expected;
  } cases[] = {{14, 25, {14, 25}},
               {25, 14, {14, 25}},
               {5, 5, {5, 5}},
               {36, 43, {35, 40}},
               {43, 43, {40, 40}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.editStart) + ".." + std::to_string(c.editEnd));
    Send(EM_SETSEL, static_cast<WPARAM>(c.editStart), c.editEnd);
    EXPECT_EQ(selection(), c.expected);
  }

  ASSERT_EQ(RangeOf(34, 35)->Select(), S_OK);
  DWORD start = 0, end = 0;
  Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(DWORD{35}, DWORD{36}));
  EXPECT_EQ(selection(), std::make_pair(34, 35));
  // One selection only.
  Ref<ITextRangeProvider> range = RangeOf(1, 2);
  EXPECT_EQ(range->AddToSelection(), uia::kInvalidOperation);
  EXPECT_EQ(range->RemoveFromSelection(), uia::kInvalidOperation);
}

// ---- no children ----

TEST_F(MemoUiaTest, TheTextEmbedsNothingAndItsElementIsTheView) {
  Ref<ITextRangeProvider> document = Document();
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(document->GetChildren(&array), S_OK);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->rgsabound[0].cElements, 0u);
  SafeArrayDestroy(array);
  Ref<ITextRangeProvider> range;
  EXPECT_EQ(text_->RangeFromChild(element_.get(), range.Out()), E_INVALIDARG);
  Ref<IRawElementProviderSimple> enclosing;
  ASSERT_EQ(document->GetEnclosingElement(enclosing.Out()), S_OK);
  EXPECT_EQ(enclosing.get(), element_.get());
}

// ---- other texts: empty, ending with a line break ----

struct TextCase {
  std::string text;
  int length;
  // Expanding an empty range at `at` to a line, and moving an empty range from 0 by a line.
  int at;
  std::pair<int, int> line;
  int linesMoved;  // asking for 5
  int movedTo;
  size_t rows;  // the rows that the whole text covers: an empty last line holds no character
};

TEST_F(MemoUiaTest, EmptyTextsAndTextsEndingWithALineBreak) {
  const TextCase cases[] = {
      {"", 0, 0, {0, 0}, 0, 0, 0},     {"ab\n", 3, 3, {3, 3}, 1, 3, 1},
      {"ab\n", 3, 2, {0, 3}, 1, 3, 1}, {"\n\n", 2, 1, {1, 2}, 2, 2, 2},
      {"ab", 2, 2, {0, 2}, 1, 2, 1},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at " + std::to_string(c.at));
    memo_->SetText(c.text);
    Ref<ITextRangeProvider> document = Document();
    EXPECT_EQ(SpanOf(document.get()), std::make_pair(0, c.length));
    Ref<ITextRangeProvider> range = RangeOf(c.at, c.at);
    EXPECT_EQ(range->ExpandToEnclosingUnit(kLine), S_OK);
    EXPECT_EQ(SpanOf(range.get()), c.line);
    Ref<ITextRangeProvider> caret = RangeOf(0, 0);
    int moved = 0;
    EXPECT_EQ(caret->Move(kLine, 5, &moved), S_OK);
    EXPECT_EQ(moved, c.linesMoved);
    EXPECT_EQ(SpanOf(caret.get()), std::make_pair(c.movedTo, c.movedTo));
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(text_->GetSelection(&array), S_OK);
    std::vector<ITextRangeProvider*> selection = RangesOf(array);
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(SpanOf(selection[0]), std::make_pair(0, 0)) << "the caret at the start";
    selection[0]->Release();
    ASSERT_EQ(document->GetBoundingRectangles(&array), S_OK);
    EXPECT_EQ(DoublesOf(array).size(), 4 * c.rows);
  }
}

// ---- after the window ----

TEST(MemoUiaGone, TheElementAndItsRangesAnswerNotAvailableOnceTheWindowIsGone) {
  auto form = std::make_unique<TForm>(nullptr);
  TMemo* memo = nullptr;
  vcl::CreateControls(*form,
                      {{memo, "Memo", vcl::ControlKind::Memo, 8, 8, 200, 100, "text", 0, true}});
  const HWND window = memo->Handle();
  Ref<IRawElementProviderSimple> element(vcl::internal::MemoUiaElementOf(window));
  ASSERT_NE(element.get(), nullptr);
  IUnknown* pattern = nullptr;
  ASSERT_EQ(element->GetPatternProvider(UIA_TextPatternId, &pattern), S_OK);
  void* text = nullptr;
  ASSERT_EQ(pattern->QueryInterface(uia::kTextProviderId, &text), S_OK);
  pattern->Release();
  Ref<ITextProvider> provider(static_cast<ITextProvider*>(text));
  Ref<ITextRangeProvider> range;
  ASSERT_EQ(provider->get_DocumentRange(range.Out()), S_OK);

  form.reset();
  ASSERT_FALSE(IsWindow(window));
  BSTR value = nullptr;
  EXPECT_EQ(range->GetText(-1, &value), uia::kElementNotAvailable);
  int moved = 0;
  EXPECT_EQ(range->Move(kCharacter, 1, &moved), uia::kElementNotAvailable);
  VARIANT property{};
  EXPECT_EQ(element->GetPropertyValue(UIA_NamePropertyId, &property), uia::kElementNotAvailable);
  Ref<ITextRangeProvider> document;
  EXPECT_EQ(provider->get_DocumentRange(document.Out()), uia::kElementNotAvailable);
  SAFEARRAY* selection = nullptr;
  EXPECT_EQ(provider->GetSelection(&selection), uia::kElementNotAvailable);
}

// ---- events, as the view raises them ----

// Takes the place of UI Automation's event sink while it lives and records what the views
// raise through it; while no client listens (listening false) nothing may be raised.
class RecordingSink final : public vcl::internal::UiaEventSink {
 public:
  RecordingSink() : previous_(vcl::internal::SetUiaEventSink(this)) {}
  ~RecordingSink() override { vcl::internal::SetUiaEventSink(previous_); }
  RecordingSink(const RecordingSink&) = delete;
  RecordingSink& operator=(const RecordingSink&) = delete;

  bool Listening() override {
    ++asked;
    return listening;
  }
  void Raise(IRawElementProviderSimple* element, EVENTID event) override {
    elements.push_back(element);
    events.push_back(event);
  }
  // What was raised since the last call, and how often the sink was asked whether anyone
  // listens; both start again from nothing.
  std::vector<EVENTID> Take() {
    std::vector<EVENTID> taken;
    taken.swap(events);
    return taken;
  }
  int TakeAsked() { return std::exchange(asked, 0); }

  bool listening = true;
  int asked = 0;
  std::vector<EVENTID> events;
  std::vector<IRawElementProviderSimple*> elements;

 private:
  vcl::internal::UiaEventSink* previous_;
};

constexpr EVENTID kTextChanged = uia::kTextChangedEventId;
constexpr EVENTID kSelection = uia::kTextSelectionChangedEventId;
constexpr EVENTID kFocus = uia::kFocusChangedEventId;

struct EventCase {
  const char* what;
  std::function<void(MemoUiaTest&)> act;
  std::vector<EVENTID> expected;
};

// Each step starts where the one before left the view: the text of the fixture, the caret at
// its start and the focus on the button.
const std::vector<EventCase>& EventCases() {
  static const std::vector<EventCase> cases = {
      {"a caret placed", [](MemoUiaTest& t) { t.Send(EM_SETSEL, 3, 3); }, {kSelection}},
      {"the same caret again", [](MemoUiaTest& t) { t.Send(EM_SETSEL, 3, 3); }, {}},
      {"a selection made", [](MemoUiaTest& t) { t.Send(EM_SETSEL, 3, 7); }, {kSelection}},
      {"the same selection again", [](MemoUiaTest& t) { t.Send(EM_SETSEL, 3, 7); }, {}},
      {"the anchor moved, the caret kept",
       [](MemoUiaTest& t) { t.Send(EM_SETSEL, 2, 7); },
       {kSelection}},
      {"the selection collapsed at its caret",
       [](MemoUiaTest& t) { t.Send(EM_SETSEL, 7, 7); },
       {kSelection}},
      {"Right", [](MemoUiaTest& t) { t.Send(WM_KEYDOWN, VK_RIGHT); }, {kSelection}},
      {"Home", [](MemoUiaTest& t) { t.Send(WM_KEYDOWN, VK_HOME); }, {kSelection}},
      {"Left at the start", [](MemoUiaTest& t) { t.Send(WM_KEYDOWN, VK_LEFT); }, {}},
      {"Up on the first row", [](MemoUiaTest& t) { t.Send(WM_KEYDOWN, VK_UP); }, {}},
      {"Down", [](MemoUiaTest& t) { t.Send(WM_KEYDOWN, VK_DOWN); }, {kSelection}},
      {"scrolled a line", [](MemoUiaTest& t) { t.Send(WM_VSCROLL, SB_LINEDOWN); }, {}},
      {"scrolled back", [](MemoUiaTest& t) { t.Send(WM_VSCROLL, SB_TOP); }, {}},
      {"a character typed",
       [](MemoUiaTest& t) { t.Send(WM_CHAR, 'x'); },
       {kTextChanged, kSelection}},
      {"Backspace", [](MemoUiaTest& t) { t.Send(WM_CHAR, VK_BACK); }, {kTextChanged, kSelection}},
      {"Delete before the caret's text",
       [](MemoUiaTest& t) { t.Send(WM_KEYDOWN, VK_DELETE); },
       {kTextChanged}},
      {"Backspace at the start",
       [](MemoUiaTest& t) {
         t.Send(EM_SETSEL, 0, 0);
         t.Send(WM_CHAR, VK_BACK);
       },
       {kSelection}},
      {"a text replacing the selection",
       [](MemoUiaTest& t) {
         t.Send(EM_SETSEL, 0, 4);
         t.Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("typed"));
       },
       {kSelection, kTextChanged, kSelection}},
      {"five lines added while updates are held, the caret left in the text",
       [](MemoUiaTest& t) {
         t.memo_->Lines->BeginUpdate();
         for (int line = 0; line < 5; ++line) t.memo_->Lines->Add("added");
         t.memo_->Lines->EndUpdate();
       },
       {kTextChanged}},
      {"one line added, the caret left in the text",
       [](MemoUiaTest& t) { t.memo_->Lines->Add("one more"); },
       {kTextChanged}},
      {"the caret put at the end",
       [](MemoUiaTest& t) {
         const LRESULT end = t.Send(WM_GETTEXTLENGTH);
         t.Send(EM_SETSEL, static_cast<WPARAM>(end), end);
       },
       {kSelection}},
      {"one line added, the caret at the end going with it",
       [](MemoUiaTest& t) { t.memo_->Lines->Add("one more"); },
       {kTextChanged, kSelection}},
      {"the text set", [](MemoUiaTest& t) { t.memo_->SetText(kText); }, {kTextChanged, kSelection}},
      {"the focus taken", [](MemoUiaTest& t) { SetFocus(t.Memo()); }, {kFocus}},
      {"the focus given to the button", [](MemoUiaTest& t) { SetFocus(t.button_->Handle()); }, {}},
  };
  return cases;
}

std::string Names(const std::vector<EVENTID>& events) {
  std::string names;
  for (const EVENTID event : events) {
    names += event == kTextChanged ? "text "
             : event == kSelection ? "selection "
             : event == kFocus     ? "focus "
                                   : std::to_string(event) + " ";
  }
  return names;
}

// While a client listens, each change is raised once on the view's element: a move of the caret
// or the selection as one selection change, nothing when a command leaves both where they were;
// a user's edit, and the lines added while updates are held (as a Receive adds them), as one
// text change.
TEST_F(MemoUiaTest, EachChangeIsRaisedOnceOnTheElementWhileAClientListens) {
  SetFocus(button_->Handle());
  RecordingSink sink;
  for (const EventCase& c : EventCases()) {
    SCOPED_TRACE(c.what);
    c.act(*this);
    EXPECT_EQ(Names(sink.Take()), Names(c.expected));
  }
  ASSERT_FALSE(sink.elements.empty());
  for (IRawElementProviderSimple* element : sink.elements) EXPECT_EQ(element, element_.get());
}

// While none listens, the view asks the sink once for each event it would raise and raises
// none.
TEST_F(MemoUiaTest, NothingIsRaisedWhileNoClientListens) {
  SetFocus(button_->Handle());
  RecordingSink sink;
  sink.listening = false;
  for (const EventCase& c : EventCases()) {
    SCOPED_TRACE(c.what);
    c.act(*this);
    EXPECT_EQ(sink.TakeAsked(), static_cast<int>(c.expected.size()));
    EXPECT_EQ(Names(sink.Take()), "");
  }
  EXPECT_TRUE(sink.elements.empty());
}

// ---- events, as UI Automation's client hears them ----

// The part of UI Automation's client API that listens for events.
enum class ConditionType : int { True = 0 };
struct Condition {
  ConditionType type;
};
struct CacheRequest {
  Condition* viewCondition;
  int scope;
  PROPERTYID* properties;
  int propertyCount;
  PATTERNID* patterns;
  int patternCount;
  int elementMode;
};
struct EventArgs {
  int type;
  int eventId;
};
using EventHandle = struct EventHandleTag*;
using EventCallback = void WINAPI(EventArgs* args, SAFEARRAY* data, BSTR tree);
constexpr int kTreeScopeElement = 1;
constexpr int kElementModeFull = 1;

extern "C" {
HRESULT WINAPI UiaAddEvent(uia::Node node, EVENTID event, EventCallback* callback, int scope,
                           PROPERTYID* properties, int propertyCount, CacheRequest* request,
                           EventHandle* handle);
HRESULT WINAPI UiaRemoveEvent(EventHandle handle);
}

// What the client heard, in order; the callback comes on UI Automation's thread.
std::mutex heardLock;
std::vector<int> heard;

void WINAPI Hear(EventArgs* args, SAFEARRAY*, BSTR) {
  const std::lock_guard<std::mutex> hold(heardLock);
  heard.push_back(args->eventId);
}

std::vector<int> Heard() {
  const std::lock_guard<std::mutex> hold(heardLock);
  return heard;
}

// Serves this thread's messages until done holds, or only a hang would keep it from holding.
bool ServeUntil(const std::function<bool()>& done) {
  return quillon::test::WaitUntil([&] {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    return done();
  });
}

// A selection move is heard on every move; the lines added while updates are held, as a Receive
// adds them, are one change of the text; a user's edit is one too.
TEST_F(MemoUiaTest, AListeningClientHearsSelectionMovesAndOneTextChangePerUpdate) {
  uia::Node node = nullptr;
  ASSERT_EQ(UiaNodeFromHandle(Memo(), &node), S_OK);
  Condition all{ConditionType::True};
  CacheRequest request{&all, kTreeScopeElement, nullptr, 0, nullptr, 0, kElementModeFull};
  heard.clear();
  std::vector<EventHandle> listeners;
  for (const EVENTID event : {uia::kTextSelectionChangedEventId, uia::kTextChangedEventId}) {
    EventHandle listener = nullptr;
    const HRESULT added =
        UiaAddEvent(node, event, Hear, kTreeScopeElement, nullptr, 0, &request, &listener);
    if (added == E_NOTIMPL) {
      UiaNodeRelease(node);
      GTEST_SKIP() << "this UI Automation has no events (UiaAddEvent: E_NOTIMPL)";
    }
    ASSERT_EQ(added, S_OK);
    listeners.push_back(listener);
  }
  ASSERT_TRUE(UiaClientsAreListening());

  const auto heardCount = [&](EVENTID event) {
    const std::vector<int> events = Heard();
    return std::count(events.begin(), events.end(), event);
  };
  Send(EM_SETSEL, 3, 3);
  EXPECT_TRUE(ServeUntil([&] { return heardCount(uia::kTextSelectionChangedEventId) == 1; }));
  Send(EM_SETSEL, 3, 7);
  EXPECT_TRUE(ServeUntil([&] { return heardCount(uia::kTextSelectionChangedEventId) == 2; }));

  memo_->Lines->BeginUpdate();
  for (int line = 0; line < 5; ++line) memo_->Lines->Add("added");
  memo_->Lines->EndUpdate();
  // The caret's move after the lines marks the end of what the update raised.
  const auto moved = heardCount(uia::kTextSelectionChangedEventId) + 1;
  Send(EM_SETSEL, 0, 0);
  EXPECT_TRUE(ServeUntil([&] { return heardCount(uia::kTextSelectionChangedEventId) >= moved; }));
  EXPECT_EQ(heardCount(uia::kTextChangedEventId), 1) << "one change for the five lines";
  Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("typed"));
  EXPECT_TRUE(ServeUntil([&] { return heardCount(uia::kTextChangedEventId) == 2; }));

  for (EventHandle listener : listeners) EXPECT_EQ(UiaRemoveEvent(listener), S_OK);
  UiaNodeRelease(node);
}

// ---- WM_GETOBJECT through UI Automation's client ----

// What UI Automation's client reads of window, "name|control type|status of each read", and
// the node it read it through, for the caller to release (null when none was found).
struct ClientRead {
  uia::Node node = nullptr;
  std::string answer;
};

ClientRead ReadByClient(HWND window) {
  ClientRead read;
  const HRESULT found = UiaNodeFromHandle(window, &read.node);
  if (FAILED(found) || read.node == nullptr) {
    read.answer = "no node, " + std::to_string(found);
    return read;
  }
  VARIANT name{};
  VARIANT type{};
  const HRESULT named = UiaGetPropertyValue(read.node, UIA_NamePropertyId, &name);
  const HRESULT typed = UiaGetPropertyValue(read.node, UIA_ControlTypePropertyId, &type);
  if (SUCCEEDED(named) && name.vt == VT_BSTR) {
    const std::wstring wide(name.bstrVal);
    read.answer += std::string(wide.begin(), wide.end());
  }
  read.answer += '|';
  if (SUCCEEDED(typed) && type.vt == VT_I4) read.answer += std::to_string(type.lVal);
  read.answer += '|';
  read.answer += std::to_string(named);
  read.answer += ',';
  read.answer += std::to_string(typed);
  VariantClear(&name);
  VariantClear(&type);
  return read;
}

const std::string kReadByClient = "Received data|50004|0,0";

TEST_F(MemoUiaTest, UiAutomationsClientReadsTheElementThroughWmGetObject) {
  const ClientRead read = ReadByClient(Memo());
  EXPECT_EQ(read.answer, kReadByClient);
  if (read.node != nullptr) {
    EXPECT_TRUE(UiaNodeRelease(read.node));
  }
}

// Run by the test below in a process of its own, and left out of a run of the suite (disabled):
// reads the window given in the environment and writes what it read to the file given there.
TEST(MemoUiaOtherProcess, DISABLED_ReadsTheWindowGiven) {
  const char* window = std::getenv("QUILLON_UIA_WINDOW");
  const char* out = std::getenv("QUILLON_UIA_OUT");
  ASSERT_NE(window, nullptr);
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  const ClientRead read = ReadByClient(reinterpret_cast<HWND>(std::strtoull(window, nullptr, 10)));
  // Whole or not at all: the test that runs this reads the file as soon as it is there.
  const std::string part = std::string(out) + ".part";
  std::ofstream(part) << read.answer;
  ASSERT_TRUE(MoveFileExA(part.c_str(), out, MOVEFILE_REPLACE_EXISTING));
  if (read.node != nullptr) UiaNodeRelease(read.node);
  CoUninitialize();
}

TEST_F(MemoUiaTest, UiAutomationsClientInAnotherProcessReadsTheElement) {
  quillon::test::TempDir dir;
  const std::string out = dir.File("client.txt");
  char program[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
  SetEnvironmentVariableA("QUILLON_UIA_WINDOW",
                          std::to_string(reinterpret_cast<uintptr_t>(Memo())).c_str());
  SetEnvironmentVariableA("QUILLON_UIA_OUT", out.c_str());
  std::string commandLine = std::string("\"") + program +
                            "\" --gtest_also_run_disabled_tests "
                            "--gtest_filter=MemoUiaOtherProcess.DISABLED_ReadsTheWindowGiven";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                      nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA("QUILLON_UIA_WINDOW", nullptr);
  SetEnvironmentVariableA("QUILLON_UIA_OUT", nullptr);
  ASSERT_TRUE(started) << GetLastError();
  // The other process's WM_GETOBJECT and its calls of the element reach this thread: messages
  // are served until it has written what it read.
  const bool answered =
      ServeUntil([&] { return GetFileAttributesA(out.c_str()) != INVALID_FILE_ATTRIBUTES; });
  // Wine 8's UiaNodeRelease of a node from another process at times never returns: what is
  // tested is what the client read, and the client is ended if its release still holds it.
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ASSERT_TRUE(answered) << "the client wrote nothing";
  EXPECT_EQ(quillon::test::ReadWholeFile(out).value_or("(nothing written)"), kReadByClient);
}

}  // namespace
