// Conversion of a measured real number into a 64-bit count that never fails: readings that are
// not finite count as 0, readings out of range are clamped, fractions are cut toward zero.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace corvane {

[[nodiscard]] constexpr std::int64_t saturatingInt64(double value) {
  // 2^63 is exactly representable; every double below it converts without overflow.
  constexpr double bound = 9223372036854775808.0;
  if (!std::isfinite(value)) {
    return 0;
  }
  if (value >= bound) {
    return std::numeric_limits<std::int64_t>::max();
  }
  if (value < -bound) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(value);
}

}  // namespace corvane
