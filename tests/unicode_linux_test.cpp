// The table of texts in every script (tests/support/UnicodeTexts.h) as assistive technology reads
// it on Linux: the data view and the three one-line fields of the real main window, on Qt's
// offscreen platform, through the interface Qt hands to its AT-SPI bridge. The bridge passes
// offsets on as they are and AT-SPI counts code points, so the interface counts a character
// above the basic plane once; a selection made at those offsets is the one the user copies.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QString>
#include <QWidget>
#include <string>

#include "Forms.h"
#include "StdCtrls.h"
#include "Unit1.h"
#include "internal/Peer.h"
#include "support/CaseName.h"
#include "support/MainWindow.h"
#include "support/UnicodeTexts.h"
#include "testing/Input.h"

namespace quillon {
namespace {

using test::UnicodeText;
using vcl::testing::ClipboardText;
using vcl::testing::Key;
using vcl::testing::PressKey;
using vcl::testing::SetClipboardText;
using vcl::testing::TypeText;

std::string Utf8(const QString& text) { return vcl::internal::FromQ(text); }

class UnicodeAccessibleTest : public ::testing::TestWithParam<UnicodeText> {
 protected:
  void SetUp() override { form_->Show(); }

  // The text interface of a control, after the row's text was typed into it.
  static QAccessibleTextInterface* Typed(TWinControl& control, const std::string& text) {
    if (auto* memo = dynamic_cast<TMemo*>(&control)) memo->SetText("");
    if (auto* field = dynamic_cast<TEdit*>(&control)) field->SetText("");
    TypeText(control, text);
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(control.Peer().Widget());
    return accessible != nullptr ? accessible->textInterface() : nullptr;
  }

  test::MainWindow window_;
  TForm1* form_ = window_.Form();
};

TEST_P(UnicodeAccessibleTest, OffsetsCountCodePointsInTheDataViewAndEveryField) {
  const UnicodeText& row = GetParam();
  for (TWinControl* control : std::initializer_list<TWinControl*>{form_->Memo1, form_->Edit1,
                                                                  form_->Edit3, form_->Edit4}) {
    SCOPED_TRACE(control->Name());
    QAccessibleTextInterface* text = Typed(*control, row.text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), row.codePoints);
    EXPECT_EQ(Utf8(text->text(0, row.codePoints)), row.text);
    EXPECT_EQ(Utf8(text->text(0, -1)), row.text);
    EXPECT_EQ(Utf8(text->text(row.lastAt, row.codePoints)), row.last);
    EXPECT_EQ(text->cursorPosition(), row.codePoints) << "the caret after the typed text";

    int start = -1;
    int end = -1;
    EXPECT_EQ(Utf8(text->textAtOffset(row.codePoints, QAccessible::LineBoundary, &start, &end)),
              row.text);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, row.codePoints);
    text->attributes(row.lastAt, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, row.codePoints);

    // The last character selected at its offsets is what the user's Copy takes.
    text->setSelection(0, row.lastAt, row.codePoints);
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(start, row.lastAt);
    EXPECT_EQ(end, row.codePoints);
    SetClipboardText("(nothing copied)");
    PressKey(*control, Key::Copy);
    EXPECT_EQ(ClipboardText(), row.last);

    // The caret put before the last character by offset: typing goes there.
    text->setCursorPosition(row.lastAt);
    EXPECT_EQ(text->cursorPosition(), row.lastAt);
    TypeText(*control, "|");
    EXPECT_EQ(Utf8(text->text(row.lastAt, row.codePoints + 1)), "|" + row.last);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, UnicodeAccessibleTest, ::testing::ValuesIn(test::kUnicodeTexts),
                         test::CaseName());

}  // namespace
}  // namespace quillon
