// What only the Linux build of the widget layer promises: text that keeps every byte, NUL
// included (a Win32 window text ends at NUL), and the Win32-shaped MessageBoxA of our own,
// which refuses a set of buttons it does not know (on Windows the box is user32's).
#include <gtest/gtest.h>

#include <string>

#include "StdCtrls.h"
#include "Win32User.h"
#include "testing/ModalScript.h"

namespace {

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

}  // namespace
