// A key held down in this thread's keyboard state while the object lives, as a held key is for
// the messages that arrive meanwhile: what a window reads with GetKeyState.
#pragma once

#include <windows.h>

namespace quillon::test {

class HeldKey {
 public:
  explicit HeldKey(int key) : key_(key) { Set(0x80); }
  ~HeldKey() { Set(0); }
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;

 private:
  void Set(BYTE down) const {
    BYTE state[256];
    GetKeyboardState(state);
    state[key_] = down;
    SetKeyboardState(state);
  }
  int key_;
};

}  // namespace quillon::test
