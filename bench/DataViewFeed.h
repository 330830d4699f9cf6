// What the window benchmarks feed the data view with: the full read that a timed Receive tick
// renders, and a view filled to a given size through the window's reporting channel, as Receive
// appends.
#pragma once

#include "HexDump.h"
#include "LinkState.h"
#include "StdCtrls.h"
#include "Unit1.h"

namespace quillon::bench {

// 4096 bytes, every byte value among them.
inline const BYTE* FullRead() {
  static BYTE bytes[kRxBufferSize];
  for (int i = 0; i < kRxBufferSize; ++i) bytes[i] = static_cast<BYTE>(i * 31);
  return bytes;
}

// Empties the view and appends `lines` full dump lines, a bracket of updates per 10,000 lines.
inline void FillDataView(TForm1& form, int lines) {
  constexpr int kLinesPerEdit = 10'000;
  BYTE bytes[kRxBufferSize];
  for (int i = 0; i < kRxBufferSize; ++i) bytes[i] = static_cast<BYTE>(i * 131 + 7);
  const auto dump = RenderHexDump(bytes, kRxBufferSize);
  form.ClearDataView();
  for (int i = 0; i < lines; ++i) {
    if (i % kLinesPerEdit == 0) form.Memo1->Lines->BeginUpdate();
    form.AppendDataLine(dump[static_cast<size_t>(i) % 128]);
    if (i % kLinesPerEdit == kLinesPerEdit - 1 || i == lines - 1) form.Memo1->Lines->EndUpdate();
  }
}

}  // namespace quillon::bench
