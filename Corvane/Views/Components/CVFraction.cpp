/*
 * Pure functions that bring a fraction into 0...1; positive infinity gives 0 as work progress but
 * 1 as a gauge, and the percentage text builds on the former.
 */
#include "Views/Components/CVFraction.hpp"

#include <algorithm>
#include <cmath>

namespace corvane::CVFraction {

double workProgress(double value) {
  return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

double gauge(double value) {
  if (std::isnan(value) || value >= 1) {
    return 1;
  }
  return value < 0 ? 0 : value;
}

std::string percentage(double value) {
  return std::to_string(static_cast<int>(std::trunc(workProgress(value) * 100))) + "%";
}

}  // namespace corvane::CVFraction
