// Inside the widget layer only: the screen density that Win32 windows are laid out for. The
// calls of per-monitor awareness are looked up in user32 when first needed, so that the
// programs still start on systems that lack them (they came with Windows 10, 1607).
#pragma once

#include "Win32Api.h"

namespace vcl::internal {

// The density that forms are designed at: a value in their description is a pixel at it.
constexpr int kDesignPPI = 96;

// Makes the process per-monitor DPI aware (v2) before it makes its first window, as the
// manifest declares it where the loader reads the manifest; else per-monitor aware (v1), else
// system aware. Once per process.
void DeclareDpiAwareness();

// The pixels per inch of the monitor that window is on (GetDpiForWindow); the system's where
// that call is missing.
int MonitorPPI(HWND window);

// The pixels per inch the form that window stands on is laid out for; kDesignPPI for a window
// on no form.
int LayoutPPI(HWND window);

// GetSystemMetricsForDpi, or GetSystemMetrics where it is missing.
int SystemMetricForPPI(int index, int ppi);

}  // namespace vcl::internal
