// The reference count of the COM objects we implement.
#pragma once

#include <atomic>

#include "Win32Api.h"

namespace vcl::internal {

// An object of ours that implements Interfaces (each derived from IUnknown; the derived class
// answers QueryInterface): made with one reference, held for its creator, and deleted at the
// last Release, from any thread.
template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace vcl::internal
