// What the standard controls do alike on every window system.
#include "StdCtrls.h"

#include "internal/Backend.h"

// ---- TLabel ----

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustSize();
}

void TLabel::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  AdjustSize();
}

// ---- TMemo ----

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
  const bool horizontal =
      scrollBars == TScrollStyle::ssHorizontal || scrollBars == TScrollStyle::ssBoth;
  const bool vertical =
      scrollBars == TScrollStyle::ssVertical || scrollBars == TScrollStyle::ssBoth;
  vcl::internal::ShowScrollBars(*this, horizontal, vertical);
}
