// The data view as UI Automation sees it: an element of control type Edit, named by the label
// before it, with the Text pattern over the view's character offsets (see MemoUiaSite.h), and
// the events a screen reader follows.
#pragma once

#include "Win32Api.h"
#include "internal/UiaTextInterfaces.h"

namespace vcl::internal {

// Where the views raise their UI Automation events: UI Automation itself, unless another sink
// is put in its place (a suite's, which records them).
class UiaEventSink {
 public:
  virtual ~UiaEventSink() = default;
  // Whether any client listens: while none does, no event is made at all.
  virtual bool Listening() = 0;
  virtual void Raise(IRawElementProviderSimple* element, EVENTID event) = 0;
};

// Puts sink in place of the one the views raise their events through (null: UI Automation's
// again) and returns the one it replaces. Called on the views' thread.
UiaEventSink* SetUiaEventSink(UiaEventSink* sink);

// The element of one view's window, made when first asked for and kept while the view lives.
// The element and its text ranges read the view through the window's handle, so a client may
// hold them past the window: they then answer UIA_E_ELEMENTNOTAVAILABLE.
class MemoUiaRoot {
 public:
  explicit MemoUiaRoot(HWND window) : window_(window) {}
  // Tells UI Automation that the window's element is gone.
  ~MemoUiaRoot();
  MemoUiaRoot(const MemoUiaRoot&) = delete;
  MemoUiaRoot& operator=(const MemoUiaRoot&) = delete;

  // WM_GETOBJECT: UiaRootObjectId is answered with the element; false for any other object.
  bool Answer(WPARAM flags, LPARAM object, LRESULT& result);
  // WM_DESTROY, or the view going: no element for the window from now on.
  void WindowGoing();
  // Raises event on the element through the sink while a client listens; nothing otherwise.
  void Raise(EVENTID event);
  // The element, with a reference held for the caller.
  IRawElementProviderSimple* Element();

 private:
  HWND window_;
  IRawElementProviderSimple* element_ = nullptr;
  bool gone_ = false;
};

// The element of window, a data view's, with a reference held for the caller; null for any
// other window.
IRawElementProviderSimple* MemoUiaElementOf(HWND window);

}  // namespace vcl::internal
