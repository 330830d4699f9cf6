#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_ != nullptr) owner_->Remove(this);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* component : components_) {
    if (component->Name() == name) return component;
  }
  return nullptr;
}

void TComponent::DestroyComponents() {
  // Each destructor removes itself from the list, so always take the last one.
  while (!components_.empty()) delete components_.back();
}

void TComponent::Remove(TComponent* component) {
  components_.erase(std::remove(components_.begin(), components_.end(), component),
                    components_.end());
}

namespace vcl {
namespace {

constinit EscapedExceptionHandler escapedExceptionHandler = nullptr;

}  // namespace

void SetEscapedExceptionHandler(EscapedExceptionHandler handler) {
  escapedExceptionHandler = handler;
}

void Dispatch(const TNotifyEvent& handler, TObject* sender) {
  if (!handler) return;
  try {
    handler(sender);
  } catch (...) {
    // Nothing may unwind through the toolkit's event loop; the application object reports it.
    if (escapedExceptionHandler == nullptr) throw;
    escapedExceptionHandler(sender);
  }
}

}  // namespace vcl
