#include "handles.h"

#include <cstdint>
#include <new>
#include <vector>

#include "lasterror.h"

namespace quillon::winapi_posix {

namespace {

// Windows hands out handle values in steps of 4; 0 and -1 are never handles.
constexpr std::uintptr_t kHandleStep = 4;

// Slot i holds the object of handle (i + 1) * 4. Freed slots are reused lowest first, as Windows
// reuses handle values. One thread only: the program does all its port work on the UI thread.
std::vector<std::unique_ptr<HandleObject>>& Table() {
  static std::vector<std::unique_ptr<HandleObject>> table;
  return table;
}

HANDLE HandleOfSlot(std::size_t slot) { return reinterpret_cast<HANDLE>((slot + 1) * kHandleStep); }

// The slot of an open handle, or -1.
std::ptrdiff_t SlotOf(HANDLE handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  if (value == 0 || value % kHandleStep != 0) return -1;  // also rejects INVALID_HANDLE_VALUE
  const std::uintptr_t slot = value / kHandleStep - 1;
  auto& table = Table();
  if (slot >= table.size() || !table[slot]) return -1;
  return static_cast<std::ptrdiff_t>(slot);
}

}  // namespace

HANDLE AddHandle(std::unique_ptr<HandleObject> object) {
  auto& table = Table();
  for (std::size_t slot = 0; slot < table.size(); ++slot) {
    if (!table[slot]) {
      table[slot] = std::move(object);
      return HandleOfSlot(slot);
    }
  }
  try {
    table.push_back(std::move(object));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return HandleOfSlot(table.size() - 1);
}

HandleObject* FindHandle(HANDLE handle) {
  const std::ptrdiff_t slot = SlotOf(handle);
  if (slot < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return Table()[static_cast<std::size_t>(slot)].get();
}

HandleObject* FindTerminal(HANDLE handle) {
  HandleObject* object = FindHandle(handle);
  if (object != nullptr && !object->isTerminal) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  return object;
}

std::unique_ptr<HandleObject> TakeHandle(HANDLE handle) {
  const std::ptrdiff_t slot = SlotOf(handle);
  if (slot < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::move(Table()[static_cast<std::size_t>(slot)]);
}

}  // namespace quillon::winapi_posix
