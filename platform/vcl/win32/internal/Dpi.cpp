#include "internal/Dpi.h"

#include "Forms.h"
#include "internal/Peer.h"

namespace vcl::internal {
namespace {

using SetContextFunction = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
using WindowDpiFunction = UINT(WINAPI*)(HWND);
using MetricFunction = int(WINAPI*)(int, UINT);

// A function of user32 by name, or nullptr where this Windows has none.
template <class Function>
Function User32Function(const char* name) {
  const HMODULE user32 = GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

// A process whose awareness the manifest set already is refused with ERROR_ACCESS_DENIED, which
// leaves the manifest's choice. A system that does not know v2 refuses it as an invalid
// parameter: v1 then.
void DeclareDpiAwareness() {
  static const bool declared = [] {
    const auto setContext = User32Function<SetContextFunction>("SetProcessDpiAwarenessContext");
    if (setContext == nullptr) return SetProcessDPIAware() != FALSE;
    if (setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return true;
    if (GetLastError() != ERROR_INVALID_PARAMETER) return false;
    return setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE) != FALSE;
  }();
  (void)declared;  // refused: the process keeps the awareness it has
}

int MonitorPPI(HWND window) {
  static const auto windowDpi = User32Function<WindowDpiFunction>("GetDpiForWindow");
  if (windowDpi != nullptr) {
    if (const UINT dpi = windowDpi(window); dpi != 0) return static_cast<int>(dpi);
  }
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignPPI;
}

int LayoutPPI(HWND window) {
  const auto* form = dynamic_cast<TForm*>(Peer::ControlOf(GetAncestor(window, GA_ROOT)));
  return form != nullptr ? form->CurrentPPI() : kDesignPPI;
}

int SystemMetricForPPI(int index, int ppi) {
  static const auto metricForDpi = User32Function<MetricFunction>("GetSystemMetricsForDpi");
  if (metricForDpi != nullptr) return metricForDpi(index, static_cast<UINT>(ppi));
  return GetSystemMetrics(index);
}

}  // namespace vcl::internal
