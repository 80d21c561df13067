// A page model's published value replaced only when the new one differs, so that only the group
// of properties whose value changed is announced.
#pragma once

#include <utility>

namespace corvane {

// Puts `value` into `slot` (a value, or an optional one) when it differs; whether it did.
template <typename Slot, typename Value>
bool replaceIfChanged(Slot& slot, Value value) {
  if (slot == value) {
    return false;
  }
  slot = std::move(value);
  return true;
}

}  // namespace corvane
