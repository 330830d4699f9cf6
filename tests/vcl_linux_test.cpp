// What only the Linux build of the widget layer promises: text that keeps every byte, NUL
// included (a Win32 window text ends at NUL), the Win32-shaped MessageBoxA of our own, which
// refuses a set of buttons it does not know (on Windows the box is user32's), and the data
// view's rows counted again from Qt's event loop after a resize.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdint>
#include <string>

#include "FormLayout.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Win32User.h"
#include "internal/MemoView.h"
#include "internal/Peer.h"
#include "support/WaitUntil.h"
#include "testing/ModalScript.h"

namespace {

using quillon::test::kHangDeadline;

TEST(EditTest, TextWithANulByteComesBackUnchanged) {
  TEdit edit(nullptr);
  const std::string text("\x80\x81\xFE\xFF\x00z", 6);
  edit.SetText(text);
  EXPECT_EQ(edit.Text(), text);
}

TEST(MessageBoxTest, UnknownButtonsShowNothingAndReturnZero) {
  vcl::testing::ModalScript script;
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", 0x0000000Fu), 0);
  EXPECT_TRUE(script.Requests().empty());
}

// The questions after a resize are answered at once from the rows counted before it; the event
// loop counts them again, and then they are those of the text laid out afresh.
TEST(MemoRowsTest, AResizeCountsTheRowsAgainFromTheEventLoop) {
  TForm form(nullptr);
  TMemo* memo = nullptr;
  vcl::CreateControls(form, {{memo, "Memo", vcl::ControlKind::Memo, 8, 8, 200, 100, "", 0, true}});
  form.Show();
  auto* view = dynamic_cast<vcl::internal::MemoView*>(memo->Peer().Widget());
  ASSERT_NE(view, nullptr);
  // More lines than a resize counts again at once, each a few words that wrap.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "one two three four five six seven eight nine ten\n";
  memo->SetText(text);
  vcl::internal::MemoLayout& layout = view->Layout();
  const int64_t before = layout.RowCount();
  view->resize(view->width() * 2, view->height());
  EXPECT_TRUE(layout.HasStaleRows());
  EXPECT_EQ(layout.RowCount(), before) << "the rows counted before, until counted again";
  EXPECT_TRUE(
      vcl::testing::ServeEventsUntil([&] { return !layout.HasStaleRows(); }, kHangDeadline));
  const int64_t counted = layout.RowCount();
  EXPECT_LT(counted, before) << "fewer rows in a wider view";
  memo->SetText(text);
  EXPECT_EQ(layout.RowCount(), counted) << "the rows counted afresh";
}

}  // namespace
