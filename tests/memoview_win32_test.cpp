// What only the Windows build promises of the data view: its window, of our own class, answers
// what automation tools and screen readers ask of an edit control (the edit messages and an MSAA
// object), takes keys sent to its handle as an edit control does, leaves Tab to the dialog
// manager, offers an edit control's context menu, and moves the system caret.
#include <gtest/gtest.h>
#include <oleacc.h>
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FormLayout.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "internal/Clipboard.h"
#include "support/LayoutDensity.h"
#include "support/WaitUntil.h"
#include "support/win32/HeldKey.h"
#include "testing/ModalScript.h"
#include "testing/win32/Clipboard.h"

namespace {

using quillon::test::kHangDeadline;

// One line that wraps into three rows, one word a row, then a short line, an empty one and a
// last one without a line break. As an edit control counts (a line break is two characters):
//   row 0 "AAAAAAAAAA " at 0, row 1 "BBBBBBBBBB " at 11, row 2 "CCCCCCCCCC" at 22, "\r\n" at 32,
//   row 3 "xy" at 34, "\r\n" at 36, row 4 "" at 38, "\r\n" at 38, row 5 "end" at 40, length 43.
const std::string kWord = "AAAAAAAAAA";
const std::string kText = "AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC\nxy\n\nend";
const std::string kEditText = "AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC\r\nxy\r\n\r\nend";
constexpr int kRowsInSight = 3;

// The clipboard as another program uses it, waited for while one holds it (CF_TEXT, which the
// system makes of the view's CF_UNICODETEXT).
std::string ClipboardText(HWND owner) { return vcl::testing::ClipboardAnsi(owner).value_or(""); }
void SetClipboardText(HWND owner, const std::string& text) {
  vcl::testing::SetClipboardAnsi(text, owner);
}

using quillon::test::HeldKey;

// A shown form with the memo and a button after it in the tab order. The memo is sized so that
// one word and its blank fit on a row but two words do not, and three rows are in sight.
class MemoViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::CreateControls(
        form_, {{memo_, "Memo", vcl::ControlKind::Memo, 8, 8, 200, 100, "", 0, true},
                {button_, "Button", vcl::ControlKind::Button, 8, 200, 80, 24, "Next", 1, true}});
    // Laid out for the run's density, as the program lays out its window.
    form_.ScaleForPPI(quillon::test::TestPPI());
    form_.Show();
    SetForegroundWindow(form_.Handle());
    const HWND window = Memo();
    const HDC dc = GetDC(window);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    SIZE word{};
    GetTextExtentPoint32A(dc, (kWord + " ").c_str(), static_cast<int>(kWord.size() + 1), &word);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    rowHeight_ = metrics.tmHeight;
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int frame = (outer.right - outer.left) - client.right;
    // The side margins of a few pixels, and half a word more than one.
    const int width = word.cx * 3 / 2 + frame + 8;
    const int height = kRowsInSight * rowHeight_ + rowHeight_ / 2 + frame;
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    memo_->SetText(kText);
  }

  HWND Memo() const { return memo_->Handle(); }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageA(Memo(), message, wParam, lParam);
  }
  std::pair<DWORD, DWORD> Selection() const {
    DWORD start = 0;
    DWORD end = 0;
    Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  POINT PositionOf(int offset) const {
    const auto packed = static_cast<DWORD>(Send(EM_POSFROMCHAR, static_cast<WPARAM>(offset)));
    return {static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))};
  }

  TForm form_{nullptr};
  TMemo* memo_ = nullptr;
  TButton* button_ = nullptr;
  int rowHeight_ = 1;
};

// ---- the density ----

// The run's density (96, or that of the prefix named by QUILLON_TEST_PPI): the margins and the
// rows at the designed sizes scaled to it, so that every answer in pixels below is at it too.
TEST_F(MemoViewTest, TheViewIsLaidOutAtTheDensityOfTheRun) {
  using quillon::test::Scaled;
  EXPECT_EQ(static_cast<int>(GetDpiForWindow(Memo())), quillon::test::TestPPI());
  EXPECT_EQ(PositionOf(0).x, Scaled(2));
  EXPECT_EQ(PositionOf(0).y, Scaled(1));
  EXPECT_NEAR(rowHeight_, Scaled(13), 1);
  EXPECT_EQ(PositionOf(11).y - PositionOf(0).y, rowHeight_);
}

// ---- the edit messages ----

TEST_F(MemoViewTest, TextAndItsLengthCountLineBreaksAsTwoCharacters) {
  EXPECT_EQ(Send(WM_GETTEXTLENGTH), static_cast<LRESULT>(kEditText.size()));
  std::vector<char> buffer(kEditText.size() + 1, '#');
  EXPECT_EQ(Send(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data())),
            static_cast<LRESULT>(kEditText.size()));
  EXPECT_EQ(std::string(buffer.data()), kEditText);
  char small[5] = {};
  EXPECT_EQ(Send(WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 4);
  EXPECT_STREQ(small, "AAAA");

  EXPECT_EQ(Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("one\r\ntwo")), TRUE);
  EXPECT_EQ(memo_->Text(), "one\ntwo");
  EXPECT_EQ(memo_->Lines->Count(), 2);
}

// ---- the edit messages against the system's edit control ----

// The system's multi-line edit control over the view's text area: a child of the form of the
// view's client size, in the view's font, its formatting rectangle where the view draws its
// rows, holding the same text with its line breaks as "\r\n". Where it agrees with itself, the
// view answers the edit messages as it does.
class SystemEdit {
 public:
  SystemEdit(HWND view, HWND parent, const std::string& text) {
    RECT client{};
    GetClientRect(view, &client);
    const auto origin = static_cast<DWORD>(SendMessageA(view, EM_POSFROMCHAR, 0, 0));
    const int left = static_cast<SHORT>(LOWORD(origin));
    const int top = static_cast<SHORT>(HIWORD(origin));
    // Scrolling as the view does, so that it takes text beyond the rows in sight.
    window_ =
        CreateWindowExA(0, "EDIT", "", WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, client.right,
                        client.bottom, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(window_, WM_SETFONT, SendMessageA(view, WM_GETFONT, 0, 0), FALSE);
    // The view's side margins are alike on both sides; its rows start below a top margin. The
    // control's own margins would come inside the rectangle.
    SendMessageA(window_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    RECT format{left, top, client.right - left, client.bottom};
    SendMessageA(window_, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&format));
    SetText(text);
  }
  ~SystemEdit() { DestroyWindow(window_); }
  SystemEdit(const SystemEdit&) = delete;
  SystemEdit& operator=(const SystemEdit&) = delete;

  HWND Handle() const { return window_; }
  void SetText(const std::string& text) const { SetWindowTextA(window_, text.c_str()); }
  RECT Format() const {
    RECT format{};
    SendMessageA(window_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    return format;
  }

 private:
  HWND window_ = nullptr;
};

// What a window answers to the edit messages about lines, its text, its selection and points.
struct EditAnswers {
  HWND window;
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageA(window, message, wParam, lParam);
  }
  std::string Line(int row, WORD size = 64) const {
    char buffer[64] = {};
    std::memcpy(buffer, &size, sizeof size);
    const LRESULT copied =
        Send(EM_GETLINE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer));
    return std::string(buffer, static_cast<size_t>(std::clamp<LRESULT>(copied, 0, 64)));
  }
  std::string Text() const {
    std::vector<char> buffer(static_cast<size_t>(Send(WM_GETTEXTLENGTH)) + 1, '\0');
    Send(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return buffer.data();
  }
  std::pair<DWORD, DWORD> Selection() const {
    DWORD start = 0;
    DWORD end = 0;
    const auto packed = static_cast<DWORD>(
        Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)));
    EXPECT_EQ(packed, MAKELONG(start, end)) << "the returned and the stored selection agree";
    return {start, end};
  }
  std::string Position(int offset) const {
    const auto packed = static_cast<DWORD>(Send(EM_POSFROMCHAR, static_cast<WPARAM>(offset)));
    if (packed == 0xFFFFFFFFu) return "none";
    return std::to_string(static_cast<SHORT>(LOWORD(packed))) + "," +
           std::to_string(static_cast<SHORT>(HIWORD(packed)));
  }
  std::string CharacterAt(int x, int y) const {
    const auto packed = static_cast<DWORD>(Send(EM_CHARFROMPOS, 0, MAKELPARAM(x, y)));
    return std::to_string(LOWORD(packed)) + " on row " + std::to_string(HIWORD(packed));
  }
};

// Between the "\r" and the "\n" of one of kEditText's line breaks.
bool InsideALineBreak(int offset) { return offset == 33 || offset == 37 || offset == 39; }

class MemoViewEditTest : public MemoViewTest {
 protected:
  void SetUp() override {
    MemoViewTest::SetUp();
    edit_ = std::make_unique<SystemEdit>(Memo(), form_.Handle(), kEditText);
  }
  void TearDown() override { edit_.reset(); }

  EditAnswers View() const { return {Memo()}; }
  EditAnswers System() const { return {edit_->Handle()}; }

  std::unique_ptr<SystemEdit> edit_;
};

TEST_F(MemoViewEditTest, TheSystemControlIsLaidOutAsTheView) {
  // The formatting rectangle it was given, and the rows it wraps the text into: the view's
  // literally, as the comments of kText count them.
  RECT client{};
  GetClientRect(Memo(), &client);
  const RECT format = edit_->Format();
  EXPECT_EQ(format.left, PositionOf(0).x);
  EXPECT_EQ(format.top, PositionOf(0).y);
  EXPECT_EQ(format.right - format.left, client.right - 2 * PositionOf(0).x);
  EXPECT_EQ(System().Send(EM_GETLINECOUNT), 6);
  EXPECT_EQ(View().Send(EM_GETLINECOUNT), 6);
  const LRESULT starts[] = {0, 11, 22, 34, 38, 40};
  for (LRESULT row = 0; row < 6; ++row) {
    EXPECT_EQ(System().Send(EM_LINEINDEX, static_cast<WPARAM>(row)), starts[row]);
  }
}

// EM_LINEINDEX and EM_GETLINE for each row and past the last; EM_LINEFROMCHAR and
// EM_LINELENGTH for each offset, past the end and for the caret's row.
TEST_F(MemoViewEditTest, LinesAndLengthsAreTheSystemControls) {
  EXPECT_EQ(View().Send(EM_GETLINECOUNT), System().Send(EM_GETLINECOUNT));
  for (int row = 0; row <= 7; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(View().Send(EM_LINEINDEX, static_cast<WPARAM>(row)),
              System().Send(EM_LINEINDEX, static_cast<WPARAM>(row)));
    EXPECT_EQ(View().Line(row), System().Line(row));
    // The buffer's first WORD limits the copy.
    EXPECT_EQ(View().Line(row, 4), System().Line(row, 4));
  }
  std::vector<int> offsets;
  for (int offset = 0; offset <= static_cast<int>(kEditText.size()) + 1; ++offset) {
    offsets.push_back(offset);
  }
  offsets.push_back(1000);
  for (const int offset : offsets) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    EXPECT_EQ(View().Send(EM_LINEFROMCHAR, static_cast<WPARAM>(offset)),
              System().Send(EM_LINEFROMCHAR, static_cast<WPARAM>(offset)));
    EXPECT_EQ(View().Send(EM_LINELENGTH, static_cast<WPARAM>(offset)),
              System().Send(EM_LINELENGTH, static_cast<WPARAM>(offset)));
  }
  // -1: the row of the caret, or of the selection's start; the unselected characters of the
  // rows that the selection touches.
  // (Wine's control is left out for a selection made from its end: it then counts one more
  // unselected character than for the same selection made from its start.)
  for (const auto& [start, end] : {std::pair(14, 25), std::pair(5, 5), std::pair(2, 36),
                                   std::pair(43, 43), std::pair(11, 40)}) {
    SCOPED_TRACE(std::to_string(start) + ".." + std::to_string(end));
    View().Send(EM_SETSEL, static_cast<WPARAM>(start), end);
    System().Send(EM_SETSEL, static_cast<WPARAM>(start), end);
    EXPECT_EQ(View().Send(EM_LINEFROMCHAR, static_cast<WPARAM>(-1)),
              System().Send(EM_LINEFROMCHAR, static_cast<WPARAM>(-1)));
    EXPECT_EQ(View().Send(EM_LINEINDEX, static_cast<WPARAM>(-1)),
              System().Send(EM_LINEINDEX, static_cast<WPARAM>(-1)));
    EXPECT_EQ(View().Send(EM_LINELENGTH, static_cast<WPARAM>(-1)),
              System().Send(EM_LINELENGTH, static_cast<WPARAM>(-1)));
  }
}

// EM_SETSEL, EM_GETSEL and EM_REPLACESEL at every pair of places, and with the special
// starts and ends. Offset 33 is inside a line break: the system control selects up to or from
// between its "\r" and "\n"; the view never splits a line break, so there it answers by hand.
TEST_F(MemoViewEditTest, SelectionsAreTheSystemControls) {
  const int length = static_cast<int>(kEditText.size());
  std::vector<std::pair<int, int>> pairs = {{0, -1}, {-2, 5}, {40, 100}, {100, 40}, {-1, 0}};
  for (int start = 0; start <= length; ++start) {
    for (const int end : {start, 0, 11, 22, 34, 36, 38, 43}) {
      if (!InsideALineBreak(start) && !InsideALineBreak(end)) pairs.emplace_back(start, end);
    }
  }
  for (const auto& [start, end] : pairs) {
    SCOPED_TRACE(std::to_string(start) + ".." + std::to_string(end));
    View().Send(EM_SETSEL, 11, 21);
    System().Send(EM_SETSEL, 11, 21);
    View().Send(EM_SETSEL, static_cast<WPARAM>(start), end);
    System().Send(EM_SETSEL, static_cast<WPARAM>(start), end);
    EXPECT_EQ(View().Selection(), System().Selection());
  }
  // Replacing a selection, the line breaks of the replacement as "\r\n".
  const struct {
    int start, end;
    const char* replacement;
  } replacements[] = {{34, 36, "XYZ"},      {36, 34, ""},  {0, -1, "new"},       {32, 38, "-"},
                      {43, 43, "\r\nmore"}, {40, 100, ""}, {5, 5, "a\r\n\r\nb"}, {0, 0, ""}};
  for (const auto& c : replacements) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " \"" + c.replacement +
                 "\"");
    memo_->SetText(kText);
    edit_->SetText(kEditText);
    View().Send(EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    System().Send(EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    View().Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.replacement));
    System().Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.replacement));
    EXPECT_EQ(View().Text(), System().Text());
    EXPECT_EQ(View().Selection(), System().Selection());
  }
}

// Undo takes the replacement back; without undo, there is nothing to take back.
TEST_F(MemoViewTest, UndoTakesAReplacementBack) {
  Send(EM_SETSEL, 0, 3);
  Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("z"));
  EXPECT_EQ(memo_->Text(), "zAAAAAAA BBBBBBBBBB CCCCCCCCCC\nxy\n\nend");
  EXPECT_EQ(Send(EM_CANUNDO), TRUE);
  EXPECT_EQ(Send(EM_UNDO), TRUE);
  EXPECT_EQ(memo_->Text(), kText);
  Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("z"));
  EXPECT_EQ(Send(EM_CANUNDO), FALSE);
}

// The differences meant: a line break is never split, and a lone "\n" breaks a line, which the
// system control shows as a character of its row.
TEST_F(MemoViewEditTest, ALineBreakIsNeverSplitAndALoneLineFeedBreaksALine) {
  // 33 is between the "\r" and the "\n" of the first line break: the view puts the caret
  // before the line break.
  View().Send(EM_SETSEL, 33, 33);
  EXPECT_EQ(View().Selection(), std::make_pair(DWORD{32}, DWORD{32}));
  View().Send(EM_SETSEL, 30, 33);
  EXPECT_EQ(View().Selection(), std::make_pair(DWORD{30}, DWORD{32}));
  View().Send(EM_SETSEL, 33, 36);
  EXPECT_EQ(View().Selection(), std::make_pair(DWORD{32}, DWORD{36}));

  View().Send(EM_SETSEL, 43, 43);
  View().Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("1\n2"));
  EXPECT_EQ(View().Text(), kEditText + "1\r\n2");
  EXPECT_EQ(View().Send(EM_GETLINECOUNT), 7);
  EXPECT_EQ(View().Line(6), "2");
}

// EM_POSFROMCHAR at every offset, and EM_CHARFROMPOS at points across each row in sight, half a
// row below and past its end, as the system control answers them.
TEST_F(MemoViewEditTest, PositionsAndCharactersAreTheSystemControls) {
  for (int offset = 0; offset <= static_cast<int>(kEditText.size()) + 1; ++offset) {
    if (InsideALineBreak(offset)) continue;  // below
    SCOPED_TRACE("offset " + std::to_string(offset));
    EXPECT_EQ(View().Position(offset), System().Position(offset));
  }
  RECT client{};
  GetClientRect(Memo(), &client);
  // Past the end of a wrapped row (rows 0 and 1), Wine's control answers the next row's start,
  // on the next row, for a point on this one. The view answers the place before the row's last
  // character, on the row of the point, where a click puts the caret.
  const char* const pastAWrappedRow[kRowsInSight] = {"10 on row 0", "21 on row 1", nullptr};
  for (int row = 0; row < kRowsInSight; ++row) {
    const int y = PositionOf(static_cast<int>(Send(EM_LINEINDEX, static_cast<WPARAM>(row)))).y +
                  rowHeight_ / 2;
    int pastTheEnd = 0;
    for (int x = 0; x < client.right; x += 3) {
      SCOPED_TRACE("x " + std::to_string(x) + ", y " + std::to_string(y));
      const std::string system = System().CharacterAt(x, y);
      if (pastAWrappedRow[row] != nullptr &&
          system.ends_with(" on row " + std::to_string(row + 1))) {
        EXPECT_EQ(View().CharacterAt(x, y), pastAWrappedRow[row]);
        ++pastTheEnd;
      } else {
        EXPECT_EQ(View().CharacterAt(x, y), system);
      }
    }
    if (pastAWrappedRow[row] != nullptr) {
      EXPECT_GT(pastTheEnd, 0) << "row " << row;
    }
  }
  EXPECT_EQ(Send(EM_CHARFROMPOS, 0, MAKELPARAM(5, 1000)), -1) << "outside the window";
}

// The view puts the place inside a line break at the line break.
TEST_F(MemoViewEditTest, APlaceInsideALineBreakIsTheLineBreaks) {
  EXPECT_EQ(View().Position(33), View().Position(32));
}

TEST_F(MemoViewTest, TheFirstVisibleLineFollowsScrolling) {
  Send(EM_SETSEL, 0, 0);
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 0);
  Send(EM_LINESCROLL, 0, 2);
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 2);
  EXPECT_EQ(PositionOf(0).y, PositionOf(22).y - 2 * rowHeight_);
  EXPECT_LT(PositionOf(0).y, 0) << "above the view";
  Send(WM_VSCROLL, SB_LINEUP);
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 1);
  Send(EM_SETSEL, 42, 42);
  EXPECT_EQ(Send(EM_SCROLLCARET), TRUE);
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 6 - kRowsInSight);
}

TEST_F(MemoViewTest, LimitModifyAndReadOnly) {
  EXPECT_GT(Send(EM_GETLIMITTEXT), 32767);
  Send(EM_SETLIMITTEXT, 45);
  EXPECT_EQ(Send(EM_GETLIMITTEXT), 45);
  EXPECT_EQ(Send(EM_GETMODIFY), FALSE);
  Send(EM_SETSEL, 43, 43);
  for (const char c : std::string("12345")) Send(WM_CHAR, static_cast<WPARAM>(c));
  EXPECT_EQ(memo_->Text(), kText + "12") << "typing stops at the limit";
  EXPECT_EQ(Send(EM_GETMODIFY), TRUE);
  Send(EM_SETMODIFY, FALSE);
  EXPECT_EQ(Send(EM_GETMODIFY), FALSE);
  Send(EM_SETLIMITTEXT, 0);
  EXPECT_EQ(Send(EM_SETREADONLY, TRUE), TRUE);
  EXPECT_NE(GetWindowLongA(Memo(), GWL_STYLE) & ES_READONLY, 0);
  Send(WM_CHAR, 'x');
  EXPECT_EQ(memo_->Text(), kText + "12") << "read-only";
  Send(EM_SETREADONLY, FALSE);
  Send(WM_CHAR, 'x');
  EXPECT_EQ(memo_->Text(), kText + "12x");
}

struct ReplaceCase {
  const char* name;
  int start, end;  // EM_SETSEL
  const char* replacement;
  bool readOnly;
  BOOL modified;  // EM_GETMODIFY after
};

// EM_REPLACESEL marks the text modified when it changes it, in a read-only control too, whose
// text the program may still change; replacing nothing with nothing changes nothing.
TEST_F(MemoViewTest, ReplacingTheSelectionMarksTheTextModified) {
  const ReplaceCase cases[] = {
      {"OverASelection", 0, 3, "z", false, TRUE}, {"AtTheCaret", 5, 5, "z", false, TRUE},
      {"SelectionTaken", 0, 3, "", false, TRUE},  {"NothingForNothing", 5, 5, "", false, FALSE},
      {"ReadOnly", 0, 3, "z", true, TRUE},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    memo_->SetText(kText);
    Send(EM_SETREADONLY, c.readOnly ? TRUE : FALSE);
    Send(EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    Send(EM_SETMODIFY, FALSE);
    Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.replacement));
    EXPECT_EQ(Send(EM_GETMODIFY), c.modified);
    EXPECT_EQ(memo_->Text(), kText.substr(0, static_cast<size_t>(c.start)) + c.replacement +
                                 kText.substr(static_cast<size_t>(c.end)));
  }
  Send(EM_SETREADONLY, FALSE);
}

// Lines added by the program reach the edit messages at once.
TEST_F(MemoViewTest, AddedLinesAreCountedAtOnce) {
  const LRESULT rows = Send(EM_GETLINECOUNT);
  memo_->Lines->Add("");
  memo_->Lines->BeginUpdate();
  for (int i = 0; i < 100; ++i) memo_->Lines->Add("x");
  memo_->Lines->EndUpdate();
  // The open last line closed, an empty line, a hundred lines and the empty row after them.
  EXPECT_EQ(Send(EM_GETLINECOUNT), rows + 102);
  EXPECT_EQ(Send(WM_GETTEXTLENGTH), static_cast<LRESULT>(kEditText.size() + 4 + 100 * 3));
  const auto lengthOfRow = [&](LRESULT row) {
    return Send(EM_LINELENGTH, static_cast<WPARAM>(Send(EM_LINEINDEX, static_cast<WPARAM>(row))));
  };
  EXPECT_EQ(lengthOfRow(rows + 100), 1);
  EXPECT_EQ(lengthOfRow(rows + 101), 0);
}

// A resize answers at once with the rows counted at the width before, and the message loop
// counts them again: then they are the rows at the new width.
TEST_F(MemoViewTest, AResizeCountsTheRowsAgainFromTheMessageLoop) {
  constexpr int kLines = 2000;  // more than a resize counts again at once
  const std::string line = kWord + " " + kWord;
  std::string text = line;
  for (int i = 1; i < kLines; ++i) text += "\n" + line;
  memo_->SetText(text);
  ASSERT_EQ(Send(EM_GETLINECOUNT), 2 * kLines) << "two rows a line";
  RECT outer{};
  GetWindowRect(Memo(), &outer);
  SetWindowPos(Memo(), nullptr, 0, 0, 3 * (outer.right - outer.left), outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(Send(EM_GETLINECOUNT), 2 * kLines) << "the rows counted before, until counted again";
  const auto length = static_cast<int>(Send(WM_GETTEXTLENGTH));
  const int lastLine = length - static_cast<int>(line.size());
  EXPECT_EQ(Send(EM_LINEFROMCHAR, static_cast<WPARAM>(lastLine)), 2 * kLines - 2)
      << "the rows before the last line as counted before";
  EXPECT_TRUE(vcl::testing::ServeEventsUntil([&] { return Send(EM_GETLINECOUNT) == kLines; },
                                             kHangDeadline))
      << "a row a line";
  EXPECT_EQ(Send(EM_LINEFROMCHAR, static_cast<WPARAM>(length - 1)), kLines - 1);
  EXPECT_EQ(Send(EM_LINEINDEX, kLines - 1), lastLine);
}

// ---- word wrap, as the system's edit control wraps ----

// The starts of the rows of a text without line breaks, as EM_LINEINDEX gives them.
std::vector<LRESULT> RowStarts(HWND window) {
  std::vector<LRESULT> starts;
  const LRESULT rows = SendMessageA(window, EM_GETLINECOUNT, 0, 0);
  for (LRESULT row = 0; row < rows; ++row) {
    starts.push_back(SendMessageA(window, EM_LINEINDEX, static_cast<WPARAM>(row), 0));
  }
  return starts;
}

int TextWidth(HWND window, const std::string& text) {
  const HDC dc = GetDC(window);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size.cx;
}

// The system's multi-line edit control beside the view, in its font and wrapping at its width:
// the rows of each text start at the same characters in both. The texts are made to the width:
// words wider than a row, alone or between others, words that end near the edge with a run of
// blanks after them, runs of blanks that reach past the edge, and words that fit.
// (Wine's control is left out where it contradicts itself: with a word that ends exactly at the
// edge and a blank after it, it hangs the blank on one row and not on the next of the same text,
// and a word wider than a row with words after it gives a row wider than the control.)
TEST_F(MemoViewTest, RowsBreakWhereTheEditControlBreaksThem) {
  memo_->SetText("x");
  RECT client{};
  GetClientRect(Memo(), &client);
  const int width = client.right - 2 * PositionOf(0).x;
  const HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | ES_MULTILINE, 0, 0, width, 100,
                                    form_.Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  SendMessageA(edit, WM_SETFONT, Send(WM_GETFONT), FALSE);
  // The control wraps in its formatting rectangle, inside margins of its own: the window is
  // made as much wider as they take.
  RECT format{};
  SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  SetWindowPos(edit, nullptr, 0, 0, 2 * width - (format.right - format.left), 100,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  ASSERT_EQ(format.right - format.left, width);

  const auto fitting = [&](char c) { return width / TextWidth(edit, std::string(1, c)); };
  const int a = fitting('a');
  const int blanks = fitting(' ');
  std::vector<std::string> texts = {
      std::string(3 * a, 'a'),
      "xx " + std::string(2 * a, 'a') + " yy",
      std::string(3 * fitting('m') + 2, 'm'),
      "abc" + std::string(blanks * 2, ' ') + "def",
      "abcdefgh ijk" + std::string(blanks, ' ') + "def ghi",
      "abc" + std::string(blanks * 2, ' '),
      std::string(blanks * 3, ' '),
      "one two three four five six seven eight nine ten eleven twelve thirteen",
  };
  for (int n = a - 2; n <= a + 1; ++n) {
    texts.push_back(std::string(static_cast<size_t>(n), 'a') + "    bb");
    if (n < a) texts.push_back(std::string(static_cast<size_t>(n), 'a') + " bb cc");
  }
  // A row of the control that ends with a blank that is the last character to fit, or that
  // hangs past the edge: the case where Wine's control contradicts itself (it puts such a
  // blank on the next row, as the view does, for some texts and keeps it on its row for
  // others). Which texts meet it depends on the density's glyph widths; enough texts are left
  // to compare.
  const auto hangsABlank = [&](const std::string& text, const std::vector<LRESULT>& starts) {
    for (size_t row = 0; row + 1 < starts.size(); ++row) {
      const auto from = static_cast<size_t>(starts[row]);
      const auto to = static_cast<size_t>(starts[row + 1]);
      if (text[to - 1] == ' ' && TextWidth(edit, text.substr(from, to + 1 - from)) > width) {
        return true;
      }
    }
    return false;
  };
  size_t compared = 0;
  for (const std::string& text : texts) {
    SCOPED_TRACE("\"" + text + "\"");
    memo_->SetText(text);
    SetWindowTextA(edit, text.c_str());
    const std::vector<LRESULT> expected = RowStarts(edit);
    EXPECT_GT(expected.size(), 1u) << "the text does not wrap";
    if (hangsABlank(text, expected)) continue;
    EXPECT_EQ(RowStarts(Memo()), expected);
    ++compared;
  }
  EXPECT_GE(compared, texts.size() - 2);
  DestroyWindow(edit);
}

// ---- assistive technology ----

// In the test's own process, as a screen reader's in-process hook asks. (Wine 8 answers
// AccessibleObjectFromWindow from another process with E_NOINTERFACE for any window.)
TEST_F(MemoViewTest, MsaaSeesAnEditableTextWithTheTextInSightAsItsValue) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  SetFocus(Memo());
  ASSERT_EQ(GetFocus(), Memo());
  IAccessible* accessible = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(Memo(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                       reinterpret_cast<void**>(&accessible)),
            S_OK);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role{};
  EXPECT_EQ(accessible->get_accRole(self, &role), S_OK);
  EXPECT_EQ(role.vt, VT_I4);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
  // The value is the rows in sight, the one half shown too, never the whole text of a view
  // that may hold a million lines.
  const auto valueText = [&] {
    BSTR value = nullptr;
    EXPECT_EQ(accessible->get_accValue(self, &value), S_OK);
    const std::wstring wide = value != nullptr ? std::wstring(value) : std::wstring(L"(none)");
    SysFreeString(value);
    return std::string(wide.begin(), wide.end());
  };
  EXPECT_EQ(valueText(), "AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC\r\nxy");
  Send(EM_LINESCROLL, 0, 10);
  const auto first = static_cast<size_t>(Send(EM_LINEINDEX, Send(EM_GETFIRSTVISIBLELINE)));
  ASSERT_GT(first, 0u);
  EXPECT_EQ(valueText(), kEditText.substr(first));
  const auto stateBits = [&] {
    VARIANT state{};
    EXPECT_EQ(accessible->get_accState(self, &state), S_OK);
    EXPECT_EQ(state.vt, VT_I4);
    return state.lVal;
  };
  EXPECT_NE(stateBits() & STATE_SYSTEM_FOCUSABLE, 0);
  EXPECT_NE(stateBits() & STATE_SYSTEM_FOCUSED, 0);
  SetFocus(button_->Handle());
  EXPECT_NE(stateBits() & STATE_SYSTEM_FOCUSABLE, 0);
  EXPECT_EQ(stateBits() & STATE_SYSTEM_FOCUSED, 0);
  // Its place is the window's client area on the screen.
  long left = 0, top = 0, width = 0, height = 0;
  EXPECT_EQ(accessible->accLocation(&left, &top, &width, &height, self), S_OK);
  RECT client{};
  GetClientRect(Memo(), &client);
  POINT origin{0, 0};
  ClientToScreen(Memo(), &origin);
  EXPECT_EQ(left, origin.x);
  EXPECT_EQ(top, origin.y);
  EXPECT_EQ(width, client.right);
  EXPECT_EQ(height, client.bottom);
  accessible->Release();
  CoUninitialize();
}

// ---- keys sent to the window ----

TEST_F(MemoViewTest, TabLeavesTheMemoForTheNextControl) {
  SetFocus(Memo());
  ASSERT_EQ(GetFocus(), Memo());
  // Through the message loop, where the dialog manager sees the key first.
  PostMessageA(Memo(), WM_KEYDOWN, VK_TAB, 1);
  PostMessageA(Memo(), WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC0000001));
  EXPECT_TRUE(vcl::testing::ServeEventsUntil([&] { return GetFocus() == button_->Handle(); },
                                             kHangDeadline));
  EXPECT_EQ(memo_->Text(), kText);
  EXPECT_EQ(Send(WM_GETDLGCODE) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS) << "every other key";
}

struct KeysCase {
  const char* name;
  std::function<void()> keys;
  std::string text;
  std::string clipboard;
};

TEST_F(MemoViewTest, ClipboardKeys) {
  const auto ctrl = [](char letter) { return static_cast<WPARAM>(letter - 'A' + 1); };
  const KeysCase cases[] = {
      {"CtrlACtrlCCopiesTheText",
       [&] {
         Send(WM_CHAR, ctrl('A'));
         Send(WM_CHAR, ctrl('C'));
       },
       kText, kEditText},
      {"ShiftInsertPastes",
       [&] {
         Send(EM_SETSEL, 34, 36);
         const HeldKey shift(VK_SHIFT);
         Send(WM_KEYDOWN, VK_INSERT);
       },
       "AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC\none\ntwo\n\nend", "one\r\ntwo"},
      {"ShiftDeleteCuts",
       [&] {
         Send(EM_SETSEL, 0, 11);
         const HeldKey shift(VK_SHIFT);
         Send(WM_KEYDOWN, VK_DELETE);
       },
       "BBBBBBBBBB CCCCCCCCCC\nxy\n\nend", "AAAAAAAAAA "},
      {"CtrlInsertCopies",
       [&] {
         Send(EM_SETSEL, 32, 36);
         const HeldKey control(VK_CONTROL);
         Send(WM_KEYDOWN, VK_INSERT);
       },
       kText, "\r\nxy"},
      {"CtrlXCtrlVMovesTheSelection",
       [&] {
         Send(EM_SETSEL, 40, 43);
         Send(WM_CHAR, ctrl('X'));
         Send(EM_SETSEL, 0, 0);
         Send(WM_CHAR, ctrl('V'));
       },
       "endAAAAAAAAAA BBBBBBBBBB CCCCCCCCCC\nxy\n\n", "end"},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    memo_->SetText(kText);
    SetClipboardText(Memo(), "one\r\ntwo");
    c.keys();
    EXPECT_EQ(memo_->Text(), c.text);
    EXPECT_EQ(ClipboardText(Memo()), c.clipboard);
  }
}

// ---- a clipboard another program holds ----

// Another thread of the test holding the clipboard open, as another program holds it for a
// moment: it opens it (waiting, as any program does) before the constructor returns, and closes
// it when told to, or at the end.
class ClipboardHolder {
 public:
  ClipboardHolder() : thread_([this] { Hold(); }) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, kHangDeadline, [this] { return state_ != State::kOpening; }) ||
        state_ != State::kHolding) {
      throw std::runtime_error("the holder did not get the clipboard");
    }
  }
  ~ClipboardHolder() {
    LetGo();
    thread_.join();
  }
  ClipboardHolder(const ClipboardHolder&) = delete;
  ClipboardHolder& operator=(const ClipboardHolder&) = delete;

  // Returns once the clipboard is closed.
  void LetGo() {
    std::unique_lock lock(mutex_);
    letGo_ = true;
    changed_.notify_all();
    if (!changed_.wait_for(lock, kHangDeadline, [this] { return state_ != State::kHolding; })) {
      throw std::runtime_error("the holder did not let the clipboard go");
    }
  }

 private:
  enum class State { kOpening, kHolding, kClosed };
  void Hold() {
    try {
      {
        const vcl::testing::OpenedClipboard opened;
        Tell(State::kHolding);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return letGo_; });
      }
    } catch (const std::runtime_error&) {
    }
    Tell(State::kClosed);
  }
  void Tell(State state) {
    std::lock_guard lock(mutex_);
    state_ = state;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::kOpening;
  bool letGo_ = false;
  std::thread thread_;  // last, so that it starts once the members above exist
};

// The view's tries reported to f while this lives.
class RetryWatch {
 public:
  explicit RetryWatch(std::function<void(int)> f) {
    vcl::internal::SetClipboardRetryHook(std::move(f));
  }
  ~RetryWatch() { vcl::internal::SetClipboardRetryHook(nullptr); }
  RetryWatch(const RetryWatch&) = delete;
  RetryWatch& operator=(const RetryWatch&) = delete;
};

WPARAM CtrlWith(char letter) { return static_cast<WPARAM>(letter - 'A' + 1); }

struct HeldCase {
  const char* name;
  char letter;  // with Ctrl
  DWORD start;  // the selection, as the edit messages count
  DWORD end;
  std::string text;       // once the holder let go within the tries
  std::string clipboard;  // the clipboard holding "before" at first
};

// Another program holds the clipboard when the view cuts, copies or pastes, and lets it go after
// the view's third try: the view's next try finds it free, and the operation completes.
TEST_F(MemoViewTest, AHeldClipboardIsTriedAgainUntilItIsLetGo) {
  constexpr int kLetGoAfter = 3;
  const HeldCase cases[] = {
      {"Cut", 'X', 40, 43, "AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC\nxy\n\n", "end"},
      {"Copy", 'C', 34, 36, kText, "xy"},
      {"Paste", 'V', 34, 36, "AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC\nbefore\n\nend", "before"},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.name);
    memo_->SetText(kText);
    SetClipboardText(Memo(), "before");
    Send(EM_SETSEL, c.start, c.end);
    int failed = 0;
    {
      ClipboardHolder holder;
      const RetryWatch watch([&](int tries) {
        failed = tries;
        if (tries == kLetGoAfter) holder.LetGo();
      });
      Send(WM_CHAR, CtrlWith(c.letter));
    }
    EXPECT_GE(failed, kLetGoAfter) << "the view found the clipboard held";
    EXPECT_EQ(memo_->Text(), c.text);
    EXPECT_EQ(ClipboardText(Memo()), c.clipboard);
  }
  // The cut is Undo's step.
  memo_->SetText(kText);
  Send(EM_SETSEL, 40, 43);
  Send(WM_CUT);
  EXPECT_EQ(Send(EM_UNDO), TRUE);
  EXPECT_EQ(memo_->Text(), kText);
}

// Held past the view's last try: a Cut keeps its text and leaves Undo and the modified flag as
// they were, a Copy leaves the clipboard as it was, a Paste inserts nothing. Each gives up after
// the last try, so the wait is bounded.
TEST_F(MemoViewTest, AClipboardHeldPastTheTriesLosesNoText) {
  memo_->SetText(kText);
  Send(EM_SETSEL, 0, 0);
  Send(WM_CHAR, 'z');  // an edit Undo can take back
  Send(EM_SETMODIFY, FALSE);
  const std::string typed = "z" + kText;
  SetClipboardText(Memo(), "before");
  {
    ClipboardHolder holder;
    int failed = 0;
    const RetryWatch watch([&](int tries) { failed = tries; });
    for (const char letter : {'X', 'C', 'V'}) {
      SCOPED_TRACE(std::string("Ctrl+") + letter);
      failed = 0;
      Send(EM_SETSEL, 41, 44);  // "end"
      Send(WM_CHAR, CtrlWith(letter));
      EXPECT_EQ(failed, vcl::internal::kClipboardTries) << "every try failed, then no more";
      EXPECT_EQ(memo_->Text(), typed);
      EXPECT_EQ(Selection(), std::make_pair(DWORD{41}, DWORD{44}));
      EXPECT_EQ(Send(EM_GETMODIFY), FALSE);
    }
  }
  EXPECT_EQ(ClipboardText(Memo()), "before");
  EXPECT_EQ(Send(EM_UNDO), TRUE) << "the typing is still Undo's step";
  EXPECT_EQ(memo_->Text(), kText);
}

// Where the view differs from Wine's edit control, which tries the clipboard once and cuts though
// the clipboard did not take the text: the text is gone from the control and not on the
// clipboard, and only its Undo brings it back. (Windows does not document what its control does.)
TEST_F(MemoViewTest, WinesEditControlCutsWhatTheHeldClipboardDidNotTake) {
  const HWND edit = CreateWindowExW(0, L"EDIT", L"keep this", WS_CHILD | WS_VISIBLE | ES_MULTILINE,
                                    0, 0, 200, 100, form_.Handle(), nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SetClipboardText(Memo(), "before");
  {
    const ClipboardHolder holder;
    SendMessageW(edit, EM_SETSEL, 0, 4);
    SendMessageW(edit, WM_CUT, 0, 0);
  }
  wchar_t text[32] = {};
  GetWindowTextW(edit, text, 32);
  EXPECT_STREQ(text, L" this");
  EXPECT_EQ(ClipboardText(Memo()), "before");
  EXPECT_EQ(SendMessageW(edit, EM_UNDO, 0, 0), TRUE);
  GetWindowTextW(edit, text, 32);
  EXPECT_STREQ(text, L"keep this");
  DestroyWindow(edit);
}

// ---- the context menu ----

// The menu's items and their states, read when the opened menu asks its owner which to grey.
struct MenuSeen {
  std::vector<std::string> items;
  std::vector<bool> enabled;
};
MenuSeen* g_seen = nullptr;
WNDPROC g_memoProc = nullptr;

LRESULT CALLBACK WatchMenu(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcA(g_memoProc, window, message, wParam, lParam);
  if (message == WM_INITMENUPOPUP && g_seen != nullptr) {
    const auto menu = reinterpret_cast<HMENU>(wParam);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char caption[64] = {};
      GetMenuStringA(menu, static_cast<UINT>(i), caption, sizeof caption, MF_BYPOSITION);
      if (caption[0] == '\0') continue;  // a separator
      g_seen->items.push_back(caption);
      g_seen->enabled.push_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) &
                                 (MF_GRAYED | MF_DISABLED)) == 0);
    }
    EndMenu();
  }
  return result;
}

TEST_F(MemoViewTest, ContextMenuGreysWhatHasNothingToActOn) {
  const std::vector<std::string> items = {"&Undo",  "Cu&t",    "&Copy",
                                          "&Paste", "&Delete", "Select &All"};
  const auto open = [&] {
    MenuSeen seen;
    g_seen = &seen;
    g_memoProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Memo(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchMenu)));
    RECT bounds{};
    GetWindowRect(Memo(), &bounds);
    Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Memo()),
         MAKELPARAM(bounds.left + 5, bounds.top + 5));
    SetWindowLongPtrA(Memo(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_memoProc));
    g_seen = nullptr;
    return seen;
  };
  vcl::testing::EmptyTheClipboard(Memo());
  Send(EM_SETSEL, 0, 0);
  MenuSeen seen = open();
  EXPECT_EQ(seen.items, items);
  EXPECT_EQ(seen.enabled, (std::vector<bool>{false, false, false, false, false, true}));

  SetClipboardText(Memo(), "x");
  Send(EM_SETSEL, 0, 3);
  Send(WM_CHAR, 'z');
  Send(EM_SETSEL, 0, 3);
  seen = open();
  EXPECT_EQ(seen.enabled, (std::vector<bool>(6, true)));
  // The items' commands are the messages that do the same.
  Send(WM_CLEAR);
  EXPECT_EQ(memo_->Text(), kText.substr(5));
}

// ---- the mouse and the caret ----

TEST_F(MemoViewTest, ClicksAndKeysMoveTheSystemCaret) {
  SetFocus(Memo());
  ASSERT_EQ(GetFocus(), Memo());
  const auto caret = [] {
    POINT at{};
    GetCaretPos(&at);
    return at;
  };
  const auto click = [&](UINT message, WPARAM keys, POINT at) {
    Send(message, keys, MAKELPARAM(at.x + 1, at.y + 1));
    if (message != WM_LBUTTONDBLCLK) Send(WM_LBUTTONUP, 0, MAKELPARAM(at.x + 1, at.y + 1));
  };
  const POINT b = PositionOf(13);
  click(WM_LBUTTONDOWN, MK_LBUTTON, b);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{13}, DWORD{13}));
  EXPECT_EQ(caret().x, b.x);
  EXPECT_EQ(caret().y, b.y);

  // A wrapped row ends before the blank that it breaks at.
  Send(WM_KEYDOWN, VK_END);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{21}, DWORD{21}));
  EXPECT_EQ(caret().x, PositionOf(21).x);
  Send(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(caret().y, PositionOf(22).y);
  Send(WM_KEYDOWN, VK_HOME);
  EXPECT_EQ(caret().x, PositionOf(22).x);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{22}, DWORD{22}));
  {
    const HeldKey control(VK_CONTROL);
    Send(WM_KEYDOWN, VK_LEFT);
  }
  EXPECT_EQ(Selection(), std::make_pair(DWORD{11}, DWORD{11})) << "a word back";

  click(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, PositionOf(25));
  EXPECT_EQ(Selection(), std::make_pair(DWORD{11}, DWORD{25})) << "Shift+click extends";
  click(WM_LBUTTONDBLCLK, MK_LBUTTON, PositionOf(4));
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{10})) << "a double click takes the word";
  // Dragging selects.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(PositionOf(12).x + 1, PositionOf(12).y + 1));
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(PositionOf(24).x + 1, PositionOf(24).y + 1));
  Send(WM_LBUTTONUP, 0, MAKELPARAM(PositionOf(24).x + 1, PositionOf(24).y + 1));
  EXPECT_EQ(Selection(), std::make_pair(DWORD{12}, DWORD{24}));
  EXPECT_EQ(caret().y, PositionOf(24).y);
}

TEST_F(MemoViewTest, TheWheelScrollsByWholeNotches) {
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  ASSERT_GE(lines, 1u);
  Send(EM_SETSEL, 0, 0);
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA / 2)));
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 0) << "half a notch";
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA / 2)));
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), std::min<LRESULT>(lines, 6 - kRowsInSight));
}

// With scroll bars the view keeps them in step with its top row.
TEST_F(MemoViewTest, ScrollBarsFollowTheView) {
  memo_->SetWordWrap(false);
  memo_->SetScrollBars(TScrollStyle::ssBoth);
  EXPECT_NE(GetWindowLongA(Memo(), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_NE(GetWindowLongA(Memo(), GWL_STYLE) & WS_HSCROLL, 0);
  memo_->Lines->BeginUpdate();
  for (int i = 0; i < 50; ++i) memo_->Lines->Add(std::to_string(i));
  memo_->Lines->EndUpdate();
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  // The lines leave the view at the top, where the text was set, and the bar reaches over them.
  ASSERT_TRUE(GetScrollInfo(Memo(), SB_VERT, &info));
  EXPECT_EQ(info.nPos, 0);
  EXPECT_EQ(memo_->TopLine(), 0);
  EXPECT_EQ(info.nMax + 1, static_cast<int>(Send(EM_GETLINECOUNT)));
  Send(WM_VSCROLL, SB_BOTTOM);
  ASSERT_TRUE(GetScrollInfo(Memo(), SB_VERT, &info));
  EXPECT_EQ(info.nPos, memo_->TopLine());
  EXPECT_GT(info.nPos, 0);
  Send(WM_VSCROLL, SB_TOP);
  EXPECT_EQ(memo_->TopLine(), 0);
  ASSERT_TRUE(GetScrollInfo(Memo(), SB_VERT, &info));
  EXPECT_EQ(info.nPos, 0);
  Send(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(memo_->TopLine(), static_cast<int>(info.nPage));
  // Sideways as far as the widest row drawn.
  memo_->Lines->Add(std::string(300, 'W'));
  UpdateWindow(Memo());
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(Memo(), SB_HORZ, &info));
  EXPECT_EQ(info.nPos, 0);
  EXPECT_GT(info.nMax, static_cast<int>(info.nPage));
  // The last position puts the page's last pixel on the range's last, nMax.
  Send(WM_HSCROLL, SB_BOTTOM);
  ASSERT_TRUE(GetScrollInfo(Memo(), SB_HORZ, &info));
  EXPECT_EQ(info.nPos, info.nMax - static_cast<int>(info.nPage) + 1);
  Send(WM_HSCROLL, SB_LINEUP);
  ASSERT_TRUE(GetScrollInfo(Memo(), SB_HORZ, &info));
  EXPECT_LT(info.nPos, info.nMax - static_cast<int>(info.nPage));
  memo_->SetScrollBars(TScrollStyle::ssNone);
  EXPECT_EQ(GetWindowLongA(Memo(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
}

}  // namespace
