// A page model's published value replaced only when the new one differs, so that only the group
// of properties whose value changed is announced.
#pragma once

#include <utility>

namespace corvane {

// Puts `value` into `slot` (a value, or an optional one) when it differs; whether it did.
// (A braced value takes the slot's own type.)
template <typename Slot, typename Value = Slot>
[[nodiscard]] bool replaceIfChanged(Slot& slot, Value value) {
  if (slot == value) {
    return false;
  }
  slot = std::move(value);
  return true;
}

}  // namespace corvane
