// Random draws for pet tests: unit numbers are taken from a script in order; past its end every
// draw is `fallback`.
#pragma once

#include <algorithm>
#include <cmath>
#include <deque>
#include <initializer_list>

#include "Services/Pet/RandomSource.hpp"

namespace corvane::testing {

class ScriptedRandomSource final : public RandomSource {
 public:
  explicit ScriptedRandomSource(double fallback = 0) : fallback_(fallback) {}

  void push(std::initializer_list<double> draws) { script_.insert(script_.end(), draws); }
  void setFallback(double value) { fallback_ = value; }
  [[nodiscard]] std::size_t drawCount() const { return draws_; }

  // The fraction `x` of the range: 0 gives 0, 1 gives `upper`.
  std::uint64_t integer(std::uint64_t upper) override {
    ++draws_;
    double x = fallback_;
    if (!script_.empty()) {
      x = script_.front();
      script_.pop_front();
    }
    const long double scaled =
        std::floor(static_cast<long double>(x) * (static_cast<long double>(upper) + 1.0L));
    return std::min(upper, static_cast<std::uint64_t>(std::max(0.0L, scaled)));
  }

 private:
  std::deque<double> script_;
  double fallback_;
  std::size_t draws_ = 0;
};

}  // namespace corvane::testing
