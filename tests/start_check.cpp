// start_check PROGRAM CAPTION: starts PROGRAM, waits until it shows a visible top-level window
// with the caption CAPTION, closes that window as the close button does and waits for the
// program to end with exit code 0. PROGRAM may be a shortcut (.lnk): its target is started, and
// printed as "target: PATH". Prints what it saw; exits 0 when all of that happened, 1 otherwise.
// Used by the installer test on the Start-menu entries and programs that the installer made.
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

// Only a hang reaches these.
constexpr DWORD kShowDeadlineMs = 60000;
constexpr DWORD kExitDeadlineMs = 60000;
constexpr DWORD kScanPauseMs = 100;

struct Search {
  DWORD processId;
  std::string caption;
  HWND found = nullptr;
  std::string seen;  // captions of the program's other top-level windows, for the report
};

BOOL CALLBACK Visit(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<Search*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.processId || !IsWindowVisible(window)) return TRUE;
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  if (search.caption == text && GetWindow(window, GW_OWNER) == nullptr) {
    search.found = window;
    return FALSE;
  }
  search.seen += std::string(" \"") + text + "\"";
  return TRUE;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text.c_str() + text.size() - end.size(),
                        -1, end.c_str(), -1) == CSTR_EQUAL;
}

// The program that a shortcut starts, through the shell's own reading of it; empty on failure.
std::string ShortcutTarget(const std::string& link) {
  std::string target;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return target;
  IShellLinkA* shellLink = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&shellLink)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t wide[MAX_PATH] = {};
      MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
      char path[MAX_PATH] = {};
      if (SUCCEEDED(file->Load(wide, STGM_READ)) &&
          SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0))) {
        target = path;
      }
      file->Release();
    }
    shellLink->Release();
  }
  CoUninitialize();
  return target;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: start_check PROGRAM CAPTION\n");
    return 2;
  }
  std::string program = argv[1];
  if (EndsWith(program, ".lnk")) {
    program = ShortcutTarget(argv[1]);
    if (program.empty()) {
      std::fprintf(stderr, "start_check: the shortcut %s names no program\n", argv[1]);
      return 1;
    }
    std::printf("start_check: %s\ntarget: %s\n", argv[1], program.c_str());
  }
  std::string commandLine = "\"" + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    std::fprintf(stderr, "start_check: %s did not start (error %lu)\n", program.c_str(),
                 GetLastError());
    return 1;
  }
  CloseHandle(process.hThread);

  Search search{process.dwProcessId, argv[2], nullptr, {}};
  const ULONGLONG showDeadline = GetTickCount64() + kShowDeadlineMs;
  while (search.found == nullptr && GetTickCount64() < showDeadline) {
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
    search.seen.clear();
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Sleep(kScanPauseMs);
  }
  if (search.found == nullptr) {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    std::fprintf(stderr, "start_check: no window \"%s\" from %s (%s; its windows:%s)\n", argv[2],
                 program.c_str(), code == STILL_ACTIVE ? "still running" : "it ended",
                 search.seen.empty() ? " none" : search.seen.c_str());
    TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    return 1;
  }

  RECT client{};
  GetClientRect(search.found, &client);
  char className[128] = {};
  GetClassNameA(search.found, className, sizeof className);
  std::printf("start_check: %s shows \"%s\" (class %s, client area %ld x %ld)\n", program.c_str(),
              argv[2], className, client.right - client.left, client.bottom - client.top);

  // The close button's message.
  PostMessageA(search.found, WM_SYSCOMMAND, SC_CLOSE, 0);
  if (WaitForSingleObject(process.hProcess, kExitDeadlineMs) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "start_check: %s did not end when its window was closed\n",
                 program.c_str());
    TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    return 1;
  }
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  if (code != 0) {
    std::fprintf(stderr, "start_check: %s ended with exit code %lu\n", program.c_str(), code);
    return 1;
  }
  std::printf("start_check: closing the window ended it with exit code 0\n");
  return 0;
}
