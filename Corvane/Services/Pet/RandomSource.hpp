// The pet's random draws: when it speaks, which line, how long it waits, which glance. Tests
// script the draws; the application draws from the kernel's secure generator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane {

class RandomSource {
 public:
  // The largest integer of a unit draw: a number in [0, 1] is an integer of 0...2^53 over 2^53.
  static constexpr std::uint64_t unitSteps = std::uint64_t{1} << 53;

  virtual ~RandomSource() = default;

  // An integer drawn uniformly from 0...upper, both ends included.
  [[nodiscard]] virtual std::uint64_t integer(std::uint64_t upper) = 0;

  // A number drawn uniformly from [0, 1]; an event of probability p happens when it is below p.
  [[nodiscard]] double unit();
  // a + (b - a) times a unit draw.
  [[nodiscard]] double between(double a, double b);
  // An index drawn uniformly from 0...count - 1; 0 when count is 0.
  [[nodiscard]] std::size_t index(std::size_t count);

  // Draws from getrandom.
  [[nodiscard]] static RandomSource& system();
};

}  // namespace corvane
