// The program-wide link state: buffers and the port handle that tie the operations together.
#pragma once

#include <cstdint>

#include "Win32Comm.h"

namespace quillon {

constexpr int kRxBufferSize = 4096;
constexpr int kTxBufferSize = 8192;

// Zero-filled at start and living until the program ends; no operation resets it.
struct TLinkState {
  BYTE RxBuffer[kRxBufferSize];  // bytes of the last successful read of the port
  BYTE TxBuffer[kTxBufferSize];  // bytes waiting to be sent; never cleared, only overwritten
  std::int32_t TxLength;         // how many bytes of TxBuffer Send transmits
  HANDLE PortHandle;             // 0 before the first Connect
};

// The single instance, and the device-control block that only Connect uses.
extern TLinkState LinkState;
extern DCB LinkDcb;

}  // namespace quillon
