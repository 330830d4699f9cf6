// The Windows build where the process's code page is not UTF-8 (Windows before 10 1903, whose
// manifests' activeCodePage does nothing): this program is built without the manifest, and run
// in a prefix whose code page is double-byte (932, Japanese; QUILLON_TEST_ACP names it). The
// program's text is then in that code page: a name it holds, of two bytes a character, works as
// in UTF-8; a name it cannot hold is refused with a reason on stderr, and never becomes a
// look-alike that opens another file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "Forms.h"
#include "StdCtrls.h"
#include "Unit1.h"
#include "support/LinkReset.h"
#include "support/MainWindow.h"
#include "support/TempDir.h"
#include "testing/ModalScript.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using vcl::testing::ModalScript;

// "固件" ("firmware") in code page 932: two bytes a character.
const std::string kFirmware932 = "\x8C\xC5\x8C\x8F";
const std::wstring kFirmware = L"固件";
// A name that code page 932 has no character for: its best fit would be "cafe".
const std::wstring kCafe = L"café";
const std::wstring kCafeLookAlike = L"cafe";

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good());
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* acp = std::getenv("QUILLON_TEST_ACP");
    if (acp == nullptr) GTEST_SKIP() << "run in a prefix of a double-byte code page";
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(acp)));
    CPINFO info{};
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    ASSERT_EQ(info.MaxCharSize, 2u) << "a double-byte code page";
    test::ResetLinkState();
    form_->Show();
  }
  void TearDown() override {
    EXPECT_EQ(script_.Unexpected(), 0);
    EXPECT_EQ(script_.Unanswered(), 0);
    test::ResetLinkState();
  }

  // Typed into a field as the user types: the field holds UTF-16.
  static void Type(TEdit& field, const fs::path& path) {
    SetWindowTextW(field.Handle(), path.wstring().c_str());
  }

  // A folder of the name with an asm file in it.
  fs::path Source(const std::wstring& folder) {
    const fs::path source = dir_.path() / folder / L"fw.asm";
    fs::create_directories(source.parent_path());
    WriteFile(source, "0A1B\r\n");
    return source;
  }

  test::MainWindow window_;
  TForm1* form_ = window_.Form();
  ModalScript script_;
  test::TempDir dir_;
};

TEST_F(CodePageTest, TheWindowsAreUnicodeWindowsAndTheFieldsKeepWhatTheCodePageHolds) {
  TEdit& field = *form_->Edit1;
  EXPECT_TRUE(IsWindowUnicode(field.Handle()));
  field.SetText(kFirmware932);
  wchar_t shown[16] = {};
  GetWindowTextW(field.Handle(), shown, 16);
  EXPECT_EQ(std::wstring(shown), kFirmware);
  SetWindowTextW(field.Handle(), (kFirmware + L".asm").c_str());
  EXPECT_EQ(field.Text(), kFirmware932 + ".asm");
}

// Two bytes a character, the second of which may be a letter or a backslash in other code pages:
// the name is passed on whole.
TEST_F(CodePageTest, ConvertToBinWorksInAFolderNamedInTheCodePage) {
  const fs::path source = Source(kFirmware);
  const fs::path binary = source.parent_path() / L"fw.bin";
  Type(*form_->Edit1, source);
  Type(*form_->Edit3, binary);
  const std::string tail = "\\" + kFirmware932 + "\\fw.asm";
  const std::string read = form_->Edit1->Text();
  ASSERT_GE(read.size(), tail.size());
  EXPECT_EQ(read.substr(read.size() - tail.size()), tail);
  form_->Button2->Click();
  EXPECT_EQ(form_->Edit2->Text(), "2 bytes converted to binary");
  EXPECT_EQ(ReadFile(binary), std::string("\x0A\x1B"));
}

// The field's text is refused: a reason line on stderr names it whole, no file is made, and the
// look-alike's folder, where the best fit would have led, is left alone.
TEST_F(CodePageTest, ANameTheCodePageCannotHoldIsRefusedWithAReason) {
  const fs::path source = Source(kCafe);
  const fs::path lookAlike = Source(kCafeLookAlike);
  Type(*form_->Edit1, source);
  Type(*form_->Edit3, source.parent_path() / L"fw.bin");
  script_.Press(IDOK);
  ::testing::internal::CaptureStderr();
  form_->Button2->Click();
  const std::string reasons = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(script_.Requests().size(), 1u);
  EXPECT_EQ(script_.Requests()[0].text, "File does not exist\n\rPlease check file name");
  EXPECT_NE(reasons.find(": Text: refused on "), std::string::npos) << reasons;
  EXPECT_NE(reasons.find("\\caf\xC3\xA9\\fw.asm: the code page 932 has no character for some of "
                         "this text"),
            std::string::npos)
      << reasons;
  EXPECT_FALSE(fs::exists(source.parent_path() / L"fw.bin"));
  EXPECT_FALSE(fs::exists(lookAlike.parent_path() / L"fw.bin"));
}

}  // namespace
}  // namespace quillon
