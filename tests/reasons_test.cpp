// Every failure that the window shows also tells its reason on stderr: one line naming the
// operation, the failed step, the path or port and the system's reason.
//
// The steps of Connect after the open cannot fail on a working port, so this suite is linked
// with the linker's --wrap for them (tests/serial.cmake): a wrapper fails the one step a row
// names, with the row's last error, and passes every other call to the real function.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Diagnostics.h"
#include "HexConvert.h"
#include "Serial.h"
#include "support/CaseName.h"
#include "support/PtyBoard.h"
#include "support/RecordingWindow.h"
#include "support/TempDir.h"

namespace {

// The step the wrappers fail, and with which last error; none while empty.
std::string failingStep;
DWORD failingError = ERROR_SUCCESS;

bool Fails(const char* step) {
  if (failingStep != step) return false;
  SetLastError(failingError);
  return true;
}

}  // namespace

// The real functions and their wrappers, under the names the linker gives them for --wrap.
BOOL RealSetupComm(HANDLE, DWORD, DWORD) asm("__real__Z9SetupCommPvjj");
BOOL RealGetCommState(HANDLE, LPDCB) asm("__real__Z12GetCommStatePvP3DCB");
BOOL RealBuildCommDCBA(LPCSTR, LPDCB) asm("__real__Z13BuildCommDCBAPKcP3DCB");
BOOL RealSetCommState(HANDLE, LPDCB) asm("__real__Z12SetCommStatePvP3DCB");
BOOL RealSetCommTimeouts(HANDLE, LPCOMMTIMEOUTS) asm("__real__Z15SetCommTimeoutsPvP12COMMTIMEOUTS");

BOOL WrapSetupComm(HANDLE file, DWORD in, DWORD out) asm("__wrap__Z9SetupCommPvjj");
BOOL WrapGetCommState(HANDLE file, LPDCB dcb) asm("__wrap__Z12GetCommStatePvP3DCB");
BOOL WrapBuildCommDCBA(LPCSTR def, LPDCB dcb) asm("__wrap__Z13BuildCommDCBAPKcP3DCB");
BOOL WrapSetCommState(HANDLE file, LPDCB dcb) asm("__wrap__Z12SetCommStatePvP3DCB");
BOOL WrapSetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) asm(
    "__wrap__Z15SetCommTimeoutsPvP12COMMTIMEOUTS");

BOOL WrapSetupComm(HANDLE file, DWORD in, DWORD out) {
  return Fails("SetupComm") ? FALSE : RealSetupComm(file, in, out);
}
BOOL WrapGetCommState(HANDLE file, LPDCB dcb) {
  return Fails("GetCommState") ? FALSE : RealGetCommState(file, dcb);
}
BOOL WrapBuildCommDCBA(LPCSTR def, LPDCB dcb) {
  return Fails("BuildCommDCBA") ? FALSE : RealBuildCommDCBA(def, dcb);
}
BOOL WrapSetCommState(HANDLE file, LPDCB dcb) {
  return Fails("SetCommState") ? FALSE : RealSetCommState(file, dcb);
}
BOOL WrapSetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
  return Fails("SetCommTimeouts") ? FALSE : RealSetCommTimeouts(file, timeouts);
}

namespace quillon {
namespace {

using test::RecordingWindow;
using test::TempDir;

// The line expected on stderr.
std::string ReasonLine(const std::string& operation, const std::string& failure,
                       const std::string& target, const std::string& reason) {
  return ProgramName() + ": " + operation + ": " + failure + " on " + target + ": " + reason + "\n";
}

TEST(ProgramNameTest, ComesFromTheExecutable) { EXPECT_EQ(ProgramName(), "reasons_test"); }

// ---- Connect ----

struct ConnectRow {
  const char* name;
  const char* failingStep;  // the wrapped call that fails; "" for a real failure of the open
  DWORD error;              // the last error the step fails with
  std::string boxText;
  const char* port = nullptr;   // the name given to Connect; the board's pseudo-terminal if null
  const char* named = nullptr;  // how the line names the port, if not as given
  const char* asked = "";       // after the reason: the line the step was asked to take
};

// The program's line, 38400 8N1, as the steps that take the line name it after their reason.
constexpr char kLineAsked[] =
    " (line asked for: 38400 baud, 8 data bits, no parity, 1 stop bit, no flow control)";

class ConnectReasonTest : public test::PtyBoard, public ::testing::WithParamInterface<ConnectRow> {
 protected:
  void TearDown() override { failingStep.clear(); }

  TLinkState link_{};
  DCB dcb_{};
  RecordingWindow window_;
};

TEST_P(ConnectReasonTest, NamesTheStepThePortAndTheReason) {
  const ConnectRow& row = GetParam();
  const std::string port = row.port != nullptr ? row.port : PortName();
  failingStep = row.failingStep;
  failingError = row.error;

  ::testing::internal::CaptureStderr();
  Connect(link_, dcb_, port, window_, window_);
  const std::string written = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(written, ReasonLine("Connect", row.boxText, row.named != nullptr ? row.named : port,
                                LastErrorText(row.error) + row.asked));
  ASSERT_EQ(window_.errors.size(), 1u);
  EXPECT_EQ(window_.errors[0], row.boxText) << "the window's text stays as it was";
  EXPECT_EQ(window_.transferEnables, 0);
  if (link_.PortHandle != INVALID_HANDLE_VALUE) CloseHandle(link_.PortHandle);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ConnectReasonTest,
    ::testing::Values(
        ConnectRow{"OpenOfAMissingDevice", "", ERROR_FILE_NOT_FOUND, kOpenFailedText,
                   "/dev/ttyNONE9"},
        ConnectRow{"OpenOfAnEmptyName", "", ERROR_PATH_NOT_FOUND, kOpenFailedText, "",
                   "(empty name)"},
        ConnectRow{"SetupComm", "SetupComm", ERROR_NOT_SUPPORTED, kSetupCommFailedText},
        ConnectRow{"GetCommState", "GetCommState", ERROR_IO_DEVICE, kGetCommStateFailedText},
        ConnectRow{"BuildCommDCB", "BuildCommDCBA", ERROR_INVALID_PARAMETER,
                   kBuildCommDcbFailedText, nullptr, nullptr, kLineAsked},
        ConnectRow{"SetCommState", "SetCommState", ERROR_INVALID_PARAMETER, kSetCommStateFailedText,
                   nullptr, nullptr, kLineAsked},
        ConnectRow{"SetCommTimeouts", "SetCommTimeouts", ERROR_GEN_FAILURE,
                   kSetCommTimeoutsFailedText}),
    test::CaseName());

// A port held by another open fails for a reason of its own, not "does not exist".
TEST(ConnectReasonHeldTest, PortInUseSaysSo) {
  PtyPair pty;
  HANDLE holder = CreateFileA(pty.SlaveName().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE) << LastErrorText(GetLastError());
  TLinkState link{};
  DCB dcb{};
  RecordingWindow window;

  ::testing::internal::CaptureStderr();
  Connect(link, dcb, pty.SlaveName(), window, window);
  const std::string written = ::testing::internal::GetCapturedStderr();
  CloseHandle(holder);

  EXPECT_EQ(written, ReasonLine("Connect", kOpenFailedText, pty.SlaveName(),
                                LastErrorText(ERROR_ACCESS_DENIED)));
}

// ---- files ----

struct FileRow {
  const char* name;
  // Runs the operation on paths made in the folder; returns the path the line must name.
  std::function<std::string(const TempDir&, TLinkState&, RecordingWindow&)> run;
  std::string operation;
  std::string failure;
  std::string reason;
};

class FileReasonTest : public ::testing::TestWithParam<FileRow> {};

TEST_P(FileReasonTest, NamesTheOperationThePathAndTheReason) {
  const FileRow& row = GetParam();
  TempDir dir;
  TLinkState link{};
  RecordingWindow window;

  ::testing::internal::CaptureStderr();
  const std::string path = row.run(dir, link, window);
  const std::string written = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(written, ReasonLine(row.operation, row.failure, path, row.reason));
  EXPECT_EQ(window.errors.size(), 1u) << "one error box beside the line";
}

// Convert to bin with the source held open by another handle, so that opening it is refused.
std::string ConvertHeldSource(const TempDir& d, TLinkState& link, RecordingWindow& w) {
  const std::string src = d.Write("held.asm", "0102");
  HANDLE other = CreateFileA(src.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ConvertToBin(link, src, d.File("held.bin"), w);
  CloseHandle(other);
  return src;
}

const std::string kTooLargeReason = "more than 8192 bytes, the size of the transmit buffer";

INSTANTIATE_TEST_SUITE_P(
    Files, FileReasonTest,
    ::testing::Values(
        FileRow{"ConvertMissingSource",
                [](const TempDir& d, TLinkState& l, RecordingWindow& w) {
                  ConvertToBin(l, d.File("none.asm"), d.File("a.bin"), w);
                  return d.File("none.asm");
                },
                "Convert to bin", "File does not exist", LastErrorText(ERROR_FILE_NOT_FOUND)},
        FileRow{"ConvertSourceIsFolder",
                [](const TempDir& d, TLinkState& l, RecordingWindow& w) {
                  ConvertToBin(l, d.path().string(), d.File("a.bin"), w);
                  return d.path().string();
                },
                "Convert to bin", "File does not exist", "it is a folder"},
        FileRow{"ConvertSourceHeld", ConvertHeldSource, "Convert to bin", "FileOpen error",
                LastErrorText(ERROR_SHARING_VIOLATION)},
        FileRow{"ConvertBinFolderMissing",
                [](const TempDir& d, TLinkState& l, RecordingWindow& w) {
                  ConvertToBin(l, d.Write("a.asm", "01"), d.File("no/a.bin"), w);
                  return d.File("no/a.bin");
                },
                "Convert to bin", "FileCreate error", LastErrorText(ERROR_FILE_NOT_FOUND)},
        FileRow{"ConvertBinIsSource",
                [](const TempDir& d, TLinkState& l, RecordingWindow& w) {
                  const std::string src = d.Write("a.asm", "01");
                  ConvertToBin(l, src, src, w);
                  return src;
                },
                "Convert to bin", "FileCreate error", LastErrorText(ERROR_SHARING_VIOLATION)},
        FileRow{"ConvertSourceTooLarge",
                [](const TempDir& d, TLinkState& l, RecordingWindow& w) {
                  const std::string src = d.Write("big.asm", std::string(2 * 8192 + 2, 'A'));
                  ConvertToBin(l, src, d.File("a.bin"), w);
                  return src;
                },
                "Convert to bin", "Source too large", "it decodes to " + kTooLargeReason},
        FileRow{"SendBinaryMissingFile",
                [](const TempDir& d, TLinkState& l, RecordingWindow& w) {
                  SendBinary(l, d.File("none.bin"), w);
                  return d.File("none.bin");
                },
                "Send binary", "FileOpen error", LastErrorText(ERROR_FILE_NOT_FOUND)},
        FileRow{"SendBinaryFileTooLarge",
                [](const TempDir& d, TLinkState& l, RecordingWindow& w) {
                  const std::string bin = d.Write("big.bin", std::string(8193, 'x'));
                  SendBinary(l, bin, w);
                  return bin;
                },
                "Send binary", "Bin file too large", "it holds " + kTooLargeReason}),
    test::CaseName());

// ---- Receive ----

class ReceiveReasonTest : public test::PtyBoard {};

TEST_F(ReceiveReasonTest, ReadOfAVanishedBoardNamesThePort) {
  TLinkState link{};
  DCB dcb{};
  RecordingWindow window;
  Connect(link, dcb, PortName(), window, window);
  ASSERT_TRUE(window.errors.empty()) << window.errors.front();
  BoardDisappears();
  Pty().ReleaseSlave();

  ::testing::internal::CaptureStderr();
  Receive(link, window, window);
  const std::string written = ::testing::internal::GetCapturedStderr();
  CloseHandle(link.PortHandle);

  EXPECT_EQ(window.status, "ReadFile failed");
  EXPECT_EQ(written,
            ReasonLine("Receive", "ReadFile failed", PortName(), LastErrorText(ERROR_IO_DEVICE)));
}

TEST(ReceiveReasonNoPortTest, ReadAfterAFailedOpenSaysNoPortIsOpen) {
  TLinkState link{};
  DCB dcb{};
  RecordingWindow window;
  ::testing::internal::CaptureStderr();
  Connect(link, dcb, "/dev/ttyNONE9", window, window);
  ::testing::internal::GetCapturedStderr();

  ::testing::internal::CaptureStderr();
  Receive(link, window, window);
  const std::string written = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(window.status, "ReadFile failed");
  EXPECT_EQ(written, ReasonLine("Receive", "ReadFile failed", "(no port opened)",
                                LastErrorText(ERROR_INVALID_HANDLE)));
}

}  // namespace
}  // namespace quillon
