// Any mode string: no crash, and a refused string leaves the DCB exactly as it was.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Win32Comm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // stops at a zero byte
  DCB dcb;
  std::memset(&dcb, 0x5C, sizeof dcb);
  dcb.ByteSize = 8;  // valid line values, so what a string sets can be told apart
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  const DCB before = dcb;
  if (!BuildCommDCBA(text.c_str(), &dcb)) {
    if (std::memcmp(&dcb, &before, sizeof dcb) != 0) std::abort();
    return 0;
  }
  // An accepted string leaves values that a later SetCommState can be judged on.
  if (dcb.ByteSize < 5 || dcb.ByteSize > 8) std::abort();
  if (dcb.Parity > SPACEPARITY || dcb.StopBits > TWOSTOPBITS) std::abort();
  if (dcb.fDtrControl > DTR_CONTROL_HANDSHAKE) std::abort();
  // A rate it names is 110 to 19200 in short form, or 3 to 9 digits without a leading zero;
  // the fill pattern's rate has 10 digits, so a changed rate is one the string named.
  if (dcb.BaudRate != before.BaudRate && (dcb.BaudRate < 100 || dcb.BaudRate > 999'999'999)) {
    std::abort();
  }
  return 0;
}
