// Hostile and odd inputs typed into the real main window on Qt's offscreen platform: names with
// blanks and non-ASCII bytes, folders, fifos, a device and unreadable files where a file or a
// port is expected. Each row is typed into Edit1, Edit3 or Edit4 and clicked as a user would;
// error boxes are answered and recorded through the modal seam. Every row checks the box or the
// status text, every entry of its scratch folder, the link state and the transfer buttons, and
// that the click returns promptly.
//
// TLinkState is program-wide: every test starts and ends with it zero-filled and the port that
// the last Connect left open closed, so the rows do not depend on their order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Forms.h"
#include "HexConvert.h"
#include "LinkState.h"
#include "Serial.h"
#include "Unit1.h"
#include "Win32User.h"
#include "support/CaseName.h"
#include "support/HangGuard.h"
#include "support/HexText.h"
#include "support/LinkReset.h"
#include "support/MainWindow.h"
#include "support/PtyBoard.h"
#include "support/TempDir.h"
#include "testing/ModalScript.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ReadWholeFile;
using test::ResetLinkState;
using test::TempDir;
using vcl::testing::ModalScript;

constexpr BYTE kFill = 0xEE;             // what TxBuffer holds before each click
constexpr std::int32_t kOldLength = 77;  // TxLength before each click
constexpr char kEarlierStatus[] = "earlier status";
constexpr char kSourceText[] = "0A1b 2C\r\n3d";  // decodes to the four bytes below
const std::string kDecoded("\x0A\x1B\x2C\x3D", 4);

// Every click here ends at once or after one short wait; one still running after this long is
// stuck for good, however loaded the machine.
constexpr auto kHung = 30s;
constexpr uid_t kNobodyUid = 65534;
constexpr gid_t kNobodyGid = 65534;

// ---- the scratch folder ----

// Makes a folder in the scratch folder and returns its path.
std::string MakeFolder(const TempDir& dir, const std::string& name) {
  fs::create_directory(dir.File(name));
  return dir.File(name);
}

// Makes a fifo that nobody writes to; opening it for reading without O_NONBLOCK would block.
std::string MakeFifo(const TempDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  if (mkfifo(path.c_str(), 0644) != 0) {
    throw std::system_error(errno, std::generic_category(), "mkfifo " + path);
  }
  return path;
}

// A file with bytes that no one may read (mode 000).
std::string MakeUnreadable(const TempDir& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir.Write(name, bytes);
  fs::permissions(path, fs::perms::none, fs::perm_options::replace);
  return path;
}

// The bytes of a regular file, read with owner read permission lent for the moment if the
// file has none, so an unreadable file is compared as well.
std::string ContentOf(const fs::path& path) {
  const fs::perms was = fs::status(path).permissions();
  const bool lend = (was & fs::perms::owner_read) == fs::perms::none;
  if (lend) fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
  const std::optional<std::string> bytes = ReadWholeFile(path.string());
  if (lend) fs::permissions(path, was, fs::perm_options::replace);
  return bytes ? test::HexText(*bytes) : "<cannot be read>";
}

std::string KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::regular:
      return "file";
    case fs::file_type::directory:
      return "folder";
    case fs::file_type::fifo:
      return "fifo";
    case fs::file_type::symlink:
      return "link";
    default:
      return "other";
  }
}

// Every entry below root by its path inside it (raw bytes): kind, permission bits and, for a
// regular file, its bytes in hex. Fifos are never opened.
std::map<std::string, std::string> FolderSnapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const fs::file_status status = entry.symlink_status();
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(status.permissions()));
    std::string description = KindOf(status.type()) + " " + mode;
    if (status.type() == fs::file_type::regular) description += " " + ContentOf(entry.path());
    entries[entry.path().lexically_relative(root).native()] = description;
  }
  return entries;
}

// Gives the owner full access to everything below root, so the folder can be removed.
void RestorePermissions(const fs::path& root) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, ec)) {
    const fs::file_type type = entry.symlink_status(ec).type();
    if (type == fs::file_type::regular || type == fs::file_type::directory) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
}

// ---- the link state ----

struct LinkSnapshot {
  std::string tx;  // all of TxBuffer
  std::int32_t length = 0;
  HANDLE port = nullptr;
};

LinkSnapshot TakeLinkSnapshot() {
  return {std::string(reinterpret_cast<const char*>(LinkState.TxBuffer), kTxBufferSize),
          LinkState.TxLength, LinkState.PortHandle};
}

// ---- guards around a click ----

// While it lives, file permission checks of the calling thread are those of user and group
// 65534 (setfsuid/setfsgid, which act on this thread alone): as root, which reads any file,
// a file without read permission then refuses the window's open as it would refuse a user's.
// A non-zero filesystem user id drops CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH. Only root
// changes anything; another user's checks are their own already.
class UnprivilegedFileAccess {
 public:
  UnprivilegedFileAccess() {
    if (geteuid() != 0) return;
    previousGid_ = static_cast<gid_t>(setfsgid(kNobodyGid));
    previousUid_ = static_cast<uid_t>(setfsuid(kNobodyUid));
    changed_ = true;
  }
  ~UnprivilegedFileAccess() {
    if (!changed_) return;
    setfsuid(previousUid_);
    setfsgid(previousGid_);
  }
  UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
  UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;

  // An invalid id changes nothing and returns the current one.
  static uid_t CurrentUid() { return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))); }
  static gid_t CurrentGid() { return static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))); }

 private:
  bool changed_ = false;
  uid_t previousUid_ = 0;
  gid_t previousGid_ = 0;
};

// ---- the rows ----

enum class Click { Convert, Connect, SendBinary };
enum class PortAfter { Unchanged, Invalid, NewHandle };

// What a row types; a field left unset keeps the window's text.
struct Typed {
  std::optional<std::string> source = {};  // Edit1
  std::optional<std::string> bin = {};     // Edit3
  std::optional<std::string> port = {};    // Edit4
  std::string unreadable = {};             // a file the click meets without read permission
};

struct Scene {
  const TempDir& dir;
  const std::string& boardPort;  // the pseudo-terminal the board listens on
};

struct Row {
  const char* name;
  bool connectFirst;  // a good Connect to the board before the row's input is typed
  std::function<Typed(const Scene&)> arrange;  // makes the row's files, says what is typed
  Click click;
  std::string box;     // the error box's text; empty: no box may come
  std::string status;  // the status line after the click; empty: as before
  // Set: the click creates the bin file named in Edit3 with these bytes; TxBuffer begins with
  // them, keeps the rest, and TxLength is their count. Unset: nothing may appear or change.
  std::optional<std::string> binBytes;
  PortAfter port;
};

std::string Converted(std::size_t count) { return std::to_string(count) + kConvertedSuffix; }

Typed Convert(const Scene& s, const std::string& sourceName, const std::string& binName) {
  return {.source = s.dir.Write(sourceName, kSourceText), .bin = s.dir.File(binName)};
}

// clang-format off
const Row kRows[] = {
  // ---- Convert to bin: the source ----
  {"SourcePathWithSpaces", false,
   [](const Scene& s) {
     MakeFolder(s.dir, "my files");
     return Convert(s, "my files/first prog .asm", "my files/first prog .bin");
   },
   Click::Convert, "", Converted(4), kDecoded, PortAfter::Unchanged},
  {"SourceNameUtf8", false,
   [](const Scene& s) { return Convert(s, "caf\xC3\xA9.asm", "caf\xC3\xA9.bin"); },
   Click::Convert, "", Converted(4), kDecoded, PortAfter::Unchanged},
  {"SourceNameRawByte", false,
   [](const Scene& s) { return Convert(s, "raw\xFF" "name.asm", "raw.bin"); },
   Click::Convert, "", Converted(4), kDecoded, PortAfter::Unchanged},
  {"SourceIsFolder", false,
   [](const Scene& s) {
     return Typed{.source = MakeFolder(s.dir, "src.asm"), .bin = s.dir.File("src.bin")};
   },
   Click::Convert, kSourceMissingText, "", std::nullopt, PortAfter::Unchanged},
  {"SourceIsFifo", false,
   [](const Scene& s) {
     return Typed{.source = MakeFifo(s.dir, "src.asm"), .bin = s.dir.File("src.bin")};
   },
   Click::Convert, kFileOpenErrorText, "", std::nullopt, PortAfter::Unchanged},
  // The device opens and ends at once: nothing retained, an empty bin file, TxLength 0.
  {"SourceIsDevNull", false,
   [](const Scene& s) { return Typed{.source = "/dev/null", .bin = s.dir.File("null.bin")}; },
   Click::Convert, "", Converted(0), "", PortAfter::Unchanged},
  {"SourceUnreadable", false,
   [](const Scene& s) {
     const std::string source = MakeUnreadable(s.dir, "secret.asm", kSourceText);
     return Typed{.source = source, .bin = s.dir.File("secret.bin"), .unreadable = source};
   },
   Click::Convert, kFileOpenErrorText, "", std::nullopt, PortAfter::Unchanged},
  // ---- Convert to bin: the bin file ----
  {"BinNameRawByte", false,
   [](const Scene& s) { return Convert(s, "plain.asm", "out\xFF" "name.bin"); },
   Click::Convert, "", Converted(4), kDecoded, PortAfter::Unchanged},
  {"BinFolderMissing", false,
   [](const Scene& s) { return Convert(s, "p.asm", "no such folder/p.bin"); },
   Click::Convert, kFileCreateErrorText, "", std::nullopt, PortAfter::Unchanged},
  {"BinPathIsFolder", false,
   [](const Scene& s) {
     MakeFolder(s.dir, "p.bin");
     return Convert(s, "p.asm", "p.bin");
   },
   Click::Convert, kFileCreateErrorText, "", std::nullopt, PortAfter::Unchanged},
  {"BinPathIsFifo", false,
   [](const Scene& s) {
     MakeFifo(s.dir, "p.bin");
     return Convert(s, "p.asm", "p.bin");
   },
   Click::Convert, kFileCreateErrorText, "", std::nullopt, PortAfter::Unchanged},
  // ---- Send binary, after a good Connect ----
  {"SendBinaryOfFolder", true,
   [](const Scene& s) { return Typed{.bin = MakeFolder(s.dir, "data.bin")}; },
   Click::SendBinary, kFileOpenErrorText, "", std::nullopt, PortAfter::Unchanged},
  {"SendBinaryOfFifo", true,
   [](const Scene& s) { return Typed{.bin = MakeFifo(s.dir, "data.bin")}; },
   Click::SendBinary, kFileOpenErrorText, "", std::nullopt, PortAfter::Unchanged},
  {"SendBinaryOfUnreadableFile", true,
   [](const Scene& s) {
     const std::string bin = MakeUnreadable(s.dir, "data.bin", "\x01\x02\x03");
     return Typed{.bin = bin, .unreadable = bin};
   },
   Click::SendBinary, kFileOpenErrorText, "", std::nullopt, PortAfter::Unchanged},
  // ---- Connect ----
  {"PortIsRegularFile", false,
   [](const Scene& s) { return Typed{.port = s.dir.Write("port", "not a port")}; },
   Click::Connect, kSetupCommFailedText, "", std::nullopt, PortAfter::NewHandle},
  {"PortIsFolder", false,
   [](const Scene& s) { return Typed{.port = MakeFolder(s.dir, "port")}; },
   Click::Connect, kOpenFailedText, "", std::nullopt, PortAfter::Invalid},
  {"PortIsFifo", false,
   [](const Scene& s) { return Typed{.port = MakeFifo(s.dir, "port")}; },
   Click::Connect, kOpenFailedText, "", std::nullopt, PortAfter::Invalid},
  {"PortNameEmpty", false,
   [](const Scene&) { return Typed{.port = ""}; },
   Click::Connect, kOpenFailedText, "", std::nullopt, PortAfter::Invalid},
  // The name goes to the system as typed: the free pseudo-terminal with a blank after its name
  // is no device.
  {"PortNameTrailingBlank", false,
   [](const Scene& s) { return Typed{.port = s.boardPort + " "}; },
   Click::Connect, kOpenFailedText, "", std::nullopt, PortAfter::Invalid},
  {"PortNameTrailingBlankAfterConnect", true,
   [](const Scene& s) { return Typed{.port = s.boardPort + " "}; },
   Click::Connect, kOpenFailedText, "", std::nullopt, PortAfter::Invalid},
};
// clang-format on

// ---- the fixture ----

class BadInputTest : public test::PtyBoard, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    ResetLinkState();
    form_->Show();
    // Others may pass through the folder (not list it), so with the rights of another user a
    // file's own permission bits are what decide.
    fs::permissions(dir_.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::replace);
  }
  void TearDown() override {
    RestorePermissions(dir_.path());
    ResetLinkState();
  }

  TForm1& Form() { return *form_; }
  std::string Status() { return form_->Edit2->Text(); }

  std::vector<bool> TransferButtons() {
    std::vector<bool> enabled;
    for (TButton* b :
         {form_->Button3, form_->Button5, form_->Button6, form_->Button7, form_->Button9}) {
      enabled.push_back(b->Enabled());
    }
    return enabled;
  }

  TButton* ButtonFor(Click click) {
    switch (click) {
      case Click::Convert:
        return form_->Button2;
      case Click::Connect:
        return form_->Button4;
      case Click::SendBinary:
        return form_->Button9;
    }
    return nullptr;
  }

  // Types the board's port into Edit4 and clicks Connect; no error box may come.
  void ConnectToBoard() {
    Form().Edit4->SetText(PortName());
    Form().Button4->Click();
    ASSERT_TRUE(script_.Requests().empty())
        << script_.Requests().back().text << ": " << LastErrorText(GetLastError());
    ASSERT_TRUE(Form().Button9->Enabled());
  }

  // Types a field and checks that it holds exactly the bytes typed.
  static void Type(TEdit* field, const std::optional<std::string>& text) {
    if (!text) return;
    field->SetText(*text);
    EXPECT_EQ(test::HexText(field->Text()), test::HexText(*text))
        << field->Name() << " does not hold what was typed";
  }

  // Clicks the row's button under a HangGuard, with the rights of another user when the row
  // has an unreadable file.
  void ClickPromptly(const Row& row, const std::string& unreadable) {
    std::optional<UnprivilegedFileAccess> unprivileged;
    if (!unreadable.empty()) {
      unprivileged.emplace();
      ASSERT_NO_FATAL_FAILURE(ExpectReadRefused(unreadable));
      if (IsSkipped()) return;
    }
    const test::HangGuard guard(std::string(row.name) + ": the click", kHung);
    ButtonFor(row.click)->Click();
  }

  // With the rights now in force the folder can be passed through and the file itself refuses
  // to be read, so what the click meets is the file's own permission.
  static void ExpectReadRefused(const std::string& path) {
    if (geteuid() == 0) {
      ASSERT_EQ(UnprivilegedFileAccess::CurrentUid(), kNobodyUid) << "setfsuid refused";
      ASSERT_EQ(UnprivilegedFileAccess::CurrentGid(), kNobodyGid) << "setfsgid refused";
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0) << std::strerror(errno);
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) {
      close(fd);
      GTEST_SKIP() << "this user reads files without read permission (a capability?)";
    }
    ASSERT_EQ(errno, EACCES) << std::strerror(errno);
  }

  // Exactly the one error box, caption "Error", OK only; or no box at all.
  void ExpectTheBox(const std::string& text) {
    EXPECT_EQ(script_.Unexpected(), 0)
        << "a box nobody expected: "
        << (script_.Requests().empty() ? std::string() : script_.Requests().back().text);
    EXPECT_EQ(script_.Unanswered(), 0) << "the error box did not come";
    ASSERT_EQ(script_.Requests().size(), text.empty() ? 0u : 1u);
    if (text.empty()) return;
    const vcl::ModalRequest& box = script_.Requests()[0];
    EXPECT_EQ(box.kind, vcl::ModalKind::MessageBox);
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.text, text) << "last error: " << LastErrorText(GetLastError());
    ASSERT_EQ(box.buttons.size(), 1u);
    EXPECT_EQ(box.buttons[0].caption, "OK");
  }

  // The same entries with the same bytes, plus the bin file where the row makes one.
  void ExpectFiles(const std::map<std::string, std::string>& before,
                   const std::optional<std::string>& binBytes,
                   const std::optional<std::string>& binPath) {
    auto after = FolderSnapshot(dir_.path());
    if (binBytes) {
      const std::string name = fs::path(*binPath).lexically_relative(dir_.path()).native();
      EXPECT_EQ(before.count(name), 0u) << "the bin file existed before";
      EXPECT_EQ(after.count(name), 1u) << "no bin file at the path typed";
      EXPECT_EQ(ReadWholeFile(*binPath), *binBytes);
      after.erase(name);
    }
    EXPECT_EQ(after, before);
  }

  // TxBuffer and TxLength as before, or holding the converted bytes; PortHandle as the row says.
  static void ExpectLink(const LinkSnapshot& before, const std::optional<std::string>& binBytes,
                         PortAfter port) {
    const LinkSnapshot after = TakeLinkSnapshot();
    if (binBytes) {
      const std::size_t n = binBytes->size();
      EXPECT_EQ(test::HexText(after.tx.substr(0, n)), test::HexText(*binBytes));
      EXPECT_EQ(after.tx.substr(n), before.tx.substr(n)) << "TxBuffer beyond the bytes";
      EXPECT_EQ(after.length, static_cast<std::int32_t>(n));
    } else {
      EXPECT_EQ(after.tx, before.tx) << "TxBuffer changed";
      EXPECT_EQ(after.length, before.length);
    }
    switch (port) {
      case PortAfter::Unchanged:
        EXPECT_EQ(after.port, before.port);
        break;
      case PortAfter::Invalid:
        EXPECT_EQ(after.port, INVALID_HANDLE_VALUE);
        break;
      case PortAfter::NewHandle:
        EXPECT_NE(after.port, INVALID_HANDLE_VALUE);
        EXPECT_NE(after.port, nullptr);
        EXPECT_NE(after.port, before.port);
        break;
    }
  }

  test::MainWindow window_;
  TForm1* form_ = window_.Form();
  ModalScript script_;
  TempDir dir_;
};

TEST_P(BadInputTest, ReportsExactlyAndChangesOnlyWhatTheRowAllows) {
  const Row& row = GetParam();
  const Typed typed = row.arrange(Scene{dir_, PortName()});
  if (row.connectFirst) {
    ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  }
  std::memset(LinkState.TxBuffer, kFill, sizeof LinkState.TxBuffer);
  LinkState.TxLength = kOldLength;
  Form().Edit2->SetText(kEarlierStatus);
  Type(Form().Edit1, typed.source);
  Type(Form().Edit3, typed.bin);
  Type(Form().Edit4, typed.port);

  const auto filesBefore = FolderSnapshot(dir_.path());
  const LinkSnapshot linkBefore = TakeLinkSnapshot();
  const std::vector<bool> buttonsBefore = TransferButtons();
  const std::string viewBefore = Form().Memo1->Text();
  if (!row.box.empty()) script_.Press(IDOK);

  ASSERT_NO_FATAL_FAILURE(ClickPromptly(row, typed.unreadable));
  if (IsSkipped()) return;

  ExpectTheBox(row.box);
  EXPECT_EQ(Status(), row.status.empty() ? std::string(kEarlierStatus) : row.status);
  EXPECT_EQ(Form().Memo1->Text(), viewBefore);
  ExpectFiles(filesBefore, row.binBytes, typed.bin);
  ExpectLink(linkBefore, row.binBytes, row.port);
  // No Connect here succeeds, so the transfer buttons keep their state; the board got nothing.
  EXPECT_EQ(TransferButtons(), buttonsBefore);
  if (row.connectFirst) {
    EXPECT_TRUE(BoardReceives(1, 100ms).empty()) << "bytes reached the board";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInputTest, ::testing::ValuesIn(kRows), test::CaseName());

}  // namespace
}  // namespace quillon
