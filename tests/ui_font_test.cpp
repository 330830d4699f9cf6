// The Linux window in its designed font. The widths are those of the Tahoma that fonts-wine
// ships; under Wine the same face draws from its bitmap glyphs, a few pixels wider, so this
// suite holds for the Qt build only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HexDump.h"
#include "Unit1.h"
#include "support/MainWindow.h"

namespace {

// The window is designed in Tahoma at -11. With that face (on Linux the one of fonts-wine) each
// label takes its designed width within a pixel, and a full line of the hex dump whose digits
// are all 0-9 stands on one row of Memo1 (lines with many A-F digits may wrap, as designed).
TEST(DesignedFontTest, LabelsTakeTheirDesignedWidthsAndDumpLinesOfDigitsOneRow) {
  quillon::test::MainWindow window;
  TForm1& form = *window.Form();
  form.Show();
  EXPECT_EQ(form.Edit1->FontFamily(), "Tahoma");
  EXPECT_EQ(form.Memo1->FontFamily(), "Tahoma");
  const struct {
    TLabel* label;
    int width;
  } labels[] = {{form.Label1, 36}, {form.Label2, 31}, {form.Label3, 46}};
  for (const auto& l : labels) {
    EXPECT_NEAR(l.label->Width(), l.width, 1) << l.label->Caption();
  }
  const std::vector<BYTE> fills = {0x00, 0x11, 0x44, 0x88, 0x99};
  std::vector<std::vector<BYTE>> reads;
  for (BYTE fill : fills) reads.emplace_back(32, fill);
  std::vector<BYTE> counting;  // every digit 0-9 in every position of a group
  for (int i = 0; i < 32; ++i) {
    counting.push_back(static_cast<BYTE>(((i % 10) << 4) | (9 - i % 10)));
  }
  reads.push_back(counting);
  for (const auto& read : reads) {
    const std::vector<std::string> dump = quillon::RenderHexDump(read.data(), 32);
    ASSERT_EQ(dump.size(), 2u);
    ASSERT_EQ(dump[0].size(), 88u);
    form.AppendDataLine(dump[0]);
    const int index = form.Memo1->Lines->Count() - 1;
    ASSERT_EQ(form.Memo1->Lines->Strings(index), dump[0]);
    EXPECT_EQ(form.Memo1->LineRowCount(index), 1) << dump[0];
  }
}

}  // namespace
