// The data view's UI Automation element and its Text pattern, as a client gets them.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "internal/MemoUia.h"
#include "internal/UiaTextInterfaces.h"
#include "support/win32/ComRef.h"

namespace quillon::test {

struct MemoTextPattern {
  Ref<IRawElementProviderSimple> element;
  Ref<vcl::internal::uia::ITextProvider> text;
};

// Empty, with the test failed, when the view has no element or the element no Text pattern.
inline MemoTextPattern TextPatternOf(HWND memo) {
  MemoTextPattern pattern;
  pattern.element = Ref(vcl::internal::MemoUiaElementOf(memo));
  if (pattern.element.get() == nullptr) {
    ADD_FAILURE() << "the view has no UI Automation element";
    return pattern;
  }
  IUnknown* provider = nullptr;
  if (pattern.element->GetPatternProvider(UIA_TextPatternId, &provider) != S_OK ||
      provider == nullptr) {
    ADD_FAILURE() << "the element has no Text pattern";
    return pattern;
  }
  void* text = nullptr;
  const HRESULT result = provider->QueryInterface(vcl::internal::uia::kTextProviderId, &text);
  provider->Release();
  if (result != S_OK) ADD_FAILURE() << "the Text pattern is no ITextProvider";
  pattern.text = Ref(static_cast<vcl::internal::uia::ITextProvider*>(text));
  return pattern;
}

}  // namespace quillon::test
