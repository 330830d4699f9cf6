// The roots of the widget classes: TObject, TComponent with its ownership, and the event type.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// The handler of a click, a menu command or a timer tick; Sender is the object that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component is owned by the component given at construction and destroyed with it.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
  // The owned component of that name (names compare exactly), or nullptr.
  TComponent* FindComponent(const std::string& name) const;

 protected:
  // Destroys the owned components, last created first.
  void DestroyComponents();

 private:
  void Remove(TComponent* component);

  std::string name_;
  TComponent* owner_;
  std::vector<TComponent*> components_;
};

// Raised when the system has no resource left to give, such as a timer.
class EOutOfResources : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace vcl {

// Runs an event handler. Every click, menu command and timer tick goes through here: an
// exception that escapes the handler is handed to the escaped-exception handler (the
// application object's HandleException) and goes no further, so the program carries on.
void Dispatch(const TNotifyEvent& handler, TObject* sender);

// Takes an exception that escaped an event handler, inside the catch that holds it.
using EscapedExceptionHandler = void (*)(TObject* sender);
// The application object sets itself; with none set, the exception goes on.
void SetEscapedExceptionHandler(EscapedExceptionHandler handler);

}  // namespace vcl
