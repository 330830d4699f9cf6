// Every character a user types, pastes or picks, from one table of texts
// (tests/support/UnicodeTexts.h): through the three one-line fields, as the names of real files
// in real folders for Convert to bin and Send binary, as a port's name, and as a note in the data
// view, selected by keyboard and mouse, copied, pasted and undone. A right-to-left word is drawn
// against its offsets: it is selected whole with Home and End, not by arrows or points. The same
// suite runs on every backend: it drives the real main window through the widget layer's test seams
// alone.
//
// Paths are made with std::filesystem from UTF-8 (u8) strings, so that no platform's narrow
// code page comes between the test and the file system; the program's own strings are UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Forms.h"
#include "Unit1.h"
#include "Win32User.h"
#include "support/CaseName.h"
#include "support/LayoutDensity.h"
#include "support/LinkReset.h"
#include "support/MainWindow.h"
#include "support/ShownBox.h"
#include "support/TempDir.h"
#include "support/TestLine.h"
#include "support/UnicodeTexts.h"
#include "testing/Input.h"
#include "testing/ModalScript.h"

namespace quillon {
namespace {

using test::Scaled;
using test::Shown;
using test::ShownBox;
using test::UnicodeText;
using vcl::testing::ClipboardText;
using vcl::testing::DragMouse;
using vcl::testing::Key;
using vcl::testing::ModalScript;
using vcl::testing::PressKey;
using vcl::testing::SetClipboardText;
using vcl::testing::TypeText;
namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << Utf8Of(path);
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class UnicodeTest : public ::testing::TestWithParam<UnicodeText> {
 protected:
  void SetUp() override {
    test::ResetLinkState();
    form_->Show();
  }
  void TearDown() override {
    EXPECT_EQ(script_.Unexpected(), 0)
        << "a modal box nobody expected: "
        << (script_.Requests().empty() ? std::string() : script_.Requests().back().text);
    EXPECT_EQ(script_.Unanswered(), 0) << "a modal box that did not come";
    test::ResetLinkState();
  }

  TForm1& Form() { return *form_; }
  const std::string& Text() const { return GetParam().text; }

  // A folder named by the text, in the test's scratch folder.
  fs::path Folder() {
    const fs::path folder = dir_.path() / PathOf(Text());
    std::error_code ec;
    fs::create_directories(folder, ec);
    EXPECT_FALSE(ec) << ec.message();
    return folder;
  }
  // A file in that folder, named by the text and an extension.
  fs::path FileNamed(const std::string& extension) { return Folder() / PathOf(Text() + extension); }

  // Empties the field and types text into it, as the user would.
  static void TypeInto(TEdit& field, const std::string& text) {
    field.SetText("");
    TypeText(field, text);
  }

  // What Copy puts on the clipboard after the keys select.
  static std::string CopiedAfter(TWinControl& control, std::initializer_list<Key> keys) {
    SetClipboardText("(nothing copied)");
    for (const Key key : keys) PressKey(control, key);
    PressKey(control, Key::Copy);
    return ClipboardText();
  }

  test::MainWindow window_;
  TForm1* form_ = window_.Form();
  ModalScript script_;
  test::TempDir dir_;
};

// ---- the one-line fields ----

TEST_P(UnicodeTest, EveryFieldKeepsWhatIsTypedCopiedPastedAndUndone) {
  const UnicodeText& row = GetParam();
  for (TEdit* field : {Form().Edit1, Form().Edit3, Form().Edit4}) {
    SCOPED_TRACE(field->Name());
    TypeInto(*field, row.text);
    EXPECT_EQ(field->Text(), row.text);
    if (!row.rightToLeft) {
      EXPECT_EQ(CopiedAfter(*field, {Key::End, Key::SelectLeft}), row.last);
    }
    EXPECT_EQ(CopiedAfter(*field, {Key::End, Key::SelectHome}), row.text);
    EXPECT_EQ(CopiedAfter(*field, {Key::Home, Key::SelectEnd}), row.text);

    field->SetText("");
    PressKey(*field, Key::Paste);
    EXPECT_EQ(field->Text(), row.text);
    PressKey(*field, Key::Undo);
    EXPECT_EQ(field->Text(), "");
  }
}

// ---- files in folders named in any script ----

TEST_P(UnicodeTest, ConvertToBinReadsAndWritesFilesInAFolderOfTheName) {
  const fs::path source = FileNamed(".asm");
  const fs::path binary = FileNamed(".bin");
  ASSERT_NO_FATAL_FAILURE(WriteFile(source, "0A1B\r\n"));
  TypeInto(*Form().Edit1, Utf8Of(source));
  TypeInto(*Form().Edit3, Utf8Of(binary));
  ASSERT_EQ(Form().Edit1->Text(), Utf8Of(source));

  Form().Button2->Click();
  EXPECT_EQ(Form().Edit2->Text(), "2 bytes converted to binary");
  EXPECT_EQ(ReadFile(binary), std::string("\x0A\x1B"));
  EXPECT_TRUE(script_.Requests().empty());
}

TEST_P(UnicodeTest, ConvertToBinOfAMissingSourceOfTheNameSaysItIsMissing) {
  TypeInto(*Form().Edit1, Utf8Of(FileNamed(".asm")));
  TypeInto(*Form().Edit3, Utf8Of(FileNamed(".bin")));
  script_.Press(IDOK);
  Form().Button2->Click();
  ASSERT_EQ(script_.Requests().size(), 1u);
  EXPECT_EQ(Shown(script_.Requests()[0]), (ShownBox{vcl::ModalKind::MessageBox,
                                                    "Error",
                                                    "File does not exist\n\rPlease check file name",
                                                    vcl::ModalIcon::None,
                                                    {"OK"}}));
  EXPECT_FALSE(fs::exists(FileNamed(".bin"))) << "no other file was made in its place";
}

TEST_P(UnicodeTest, SendBinarySendsAFileInAFolderOfTheName) {
  const std::unique_ptr<test::TestLine> line = test::TestLine::Open();
  if (line == nullptr) GTEST_SKIP() << "no serial line in this run (QUILLON_TEST_PORT)";
  Form().Edit4->SetText(line->PortName());
  Form().Button4->Click();
  ASSERT_TRUE(script_.Requests().empty()) << script_.Requests().back().text;

  const fs::path binary = FileNamed(".bin");
  ASSERT_NO_FATAL_FAILURE(WriteFile(binary, "\xC0\xFF\xEE"));
  TypeInto(*Form().Edit3, Utf8Of(binary));
  Form().Button9->Click();
  EXPECT_EQ(Form().Edit2->Text(), "3 bytes read from binary file 3 bytes transmitted");
  if (const auto received = line->Received(3)) {
    EXPECT_EQ(*received, (std::vector<std::uint8_t>{0xC0, 0xFF, 0xEE}));
  }
}

// ---- a port named in any script ----

TEST_P(UnicodeTest, ConnectOpensAPortOfTheName) {
  const std::unique_ptr<test::TestLine> line = test::TestLine::Open();
  if (line == nullptr) GTEST_SKIP() << "no serial line in this run (QUILLON_TEST_PORT)";
  const fs::path name = Folder() / PathOf(Text());
  if (!line->LinkAs(name)) GTEST_SKIP() << "a port has only its device's name here";
  TypeInto(*Form().Edit4, Utf8Of(name));
  Form().Button4->Click();
  EXPECT_TRUE(script_.Requests().empty()) << script_.Requests().back().text;
  EXPECT_TRUE(Form().Button9->Enabled());
}

TEST_P(UnicodeTest, ConnectToAPortOfTheNameThatIsNotThereSaysSo) {
  TypeInto(*Form().Edit4, Utf8Of(Folder() / PathOf(Text())));
  script_.Press(IDOK);
  Form().Button4->Click();
  ASSERT_EQ(script_.Requests().size(), 1u);
  EXPECT_EQ(script_.Requests()[0].text, "Failure to open COM port");
  EXPECT_FALSE(Form().Button9->Enabled());
}

// ---- a note in the data view ----

TEST_P(UnicodeTest, DataViewKeepsANoteTypedSelectedCopiedPastedAndUndone) {
  const UnicodeText& row = GetParam();
  TMemo& memo = *Form().Memo1;
  memo.SetText("");
  TypeText(memo, row.text);
  EXPECT_EQ(memo.Text(), row.text);

  // By keyboard: the last character alone, then the whole line. Home and End go by offsets,
  // whichever way the text runs.
  if (!row.rightToLeft) {
    EXPECT_EQ(CopiedAfter(memo, {Key::End, Key::SelectLeft}), row.last);
  }
  EXPECT_EQ(CopiedAfter(memo, {Key::End, Key::SelectHome}), row.text);
  EXPECT_EQ(CopiedAfter(memo, {Key::Home, Key::SelectEnd}), row.text);

  // By mouse: from the right of the first row's end to its left edge.
  if (!row.rightToLeft) {
    SetClipboardText("(nothing copied)");
    const int y = Scaled(8);
    DragMouse(memo, memo.Width() - Scaled(8), y, Scaled(1), y);
    PressKey(memo, Key::Copy);
    EXPECT_EQ(ClipboardText(), row.text);
  }

  // Pasted after itself, then undone.
  PressKey(memo, Key::End);
  PressKey(memo, Key::Paste);
  EXPECT_EQ(memo.Text(), row.text + row.text);
  ASSERT_EQ(memo.Lines->Count(), 1);
  EXPECT_EQ(memo.Lines->Strings(0), row.text + row.text);
  PressKey(memo, Key::Undo);
  EXPECT_EQ(memo.Text(), row.text);

  // Pasted into an empty view from another program, then undone.
  memo.SetText("");
  SetClipboardText(row.text);
  PressKey(memo, Key::Paste);
  EXPECT_EQ(memo.Text(), row.text);
  PressKey(memo, Key::Undo);
  EXPECT_EQ(memo.Text(), "");
}

INSTANTIATE_TEST_SUITE_P(Texts, UnicodeTest, ::testing::ValuesIn(test::kUnicodeTexts),
                         test::CaseName());

}  // namespace
}  // namespace quillon
