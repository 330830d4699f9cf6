// What the window benchmarks and the soak need of the platform: clocks, the process's memory and
// the window system. One implementation per platform (linux/, win32/), chosen in CMake.
#pragma once

class TForm;

namespace quillon::bench {

// CPU time this thread has used, in milliseconds. The clock may advance in steps (10 ms under
// Wine): read it over many ticks, not around one.
double ThreadCpuMs();
// The same for the whole process, every thread included.
double ProcessCpuMs();
// A monotonic wall clock in milliseconds, fine enough to time one tick (QueryPerformanceCounter
// on Windows).
double WallMs();
// The step of ThreadCpuMs as observed over a short busy loop, in milliseconds.
double ThreadCpuStepMs();

// The process's memory in kB: resident is the resident set (VmRSS) on Linux and the working set
// on Windows; private is the memory committed for this process alone (RssAnon on Linux; the
// pagefile usage on Windows, which is its private bytes).
struct ProcessMemory {
  long residentKb = -1;
  long privateKb = -1;
};
ProcessMemory ProcessMemoryNow();

// Chooses where the benchmark's windows go, before Application->Initialize: Qt's offscreen
// platform on Linux, unless QT_QPA_PLATFORM names another; the desktop on Windows.
void PrepareWindowSystem();

// Paints what the last changes left to paint in form and its controls, before returning. On
// Windows it serves no other message, so that a handler of Timer1 may call it without the timer's
// next tick coming in inside (Win32 delivers WM_TIMER to a loop nested in its handler; Qt paints
// from its event loop, and does not deliver a timer again inside its own handler).
void PaintNow(TForm& form);

}  // namespace quillon::bench
