/*
 * Turns kernel random bytes into uniform integers and builds the fraction, range and index draws
 * on that single virtual call, so a subclass that scripts `integer` steers them too.
 */
#include "Services/Pet/RandomSource.hpp"

#include <cerrno>
#include <limits>

#include <sys/random.h>

namespace corvane {
namespace {

class SystemRandomSource final : public RandomSource {
 public:
  std::uint64_t integer(std::uint64_t upper) override {
    if (upper == 0) {
      return 0;
    }
    // Here `upper + 1` would wrap to 0 and the remainder below would divide by zero; a raw draw
    // already covers the full range.
    if (upper == std::numeric_limits<std::uint64_t>::max()) {
      return next();
    }
    // Rejection keeps every value equally likely.
    const std::uint64_t span = upper + 1;
    // The last value of the largest whole multiple of `span`. For span 3, 2^64 leaves remainder 1,
    // so only the topmost value is redrawn.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                (std::numeric_limits<std::uint64_t>::max() % span + 1) % span;
    for (;;) {
      const std::uint64_t value = next();
      if (value <= limit) {
        return value % span;
      }
    }
  }

 private:
  static std::uint64_t next() {
    std::uint64_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t filled = 0;
    while (filled < sizeof value) {
      const ssize_t got = ::getrandom(bytes + filled, sizeof value - filled, 0);
      if (got > 0) {
        filled += static_cast<std::size_t>(got);
      } else if (got < 0 && errno != EINTR) {
        // Only without kernel support, which Linux has had since 3.17; stay defined.
        break;
      }
    }
    return value;
  }
};

}  // namespace

// 2^53 is within the integers a double holds exactly, so neither conversion rounds.
double RandomSource::unit() {
  return static_cast<double>(integer(unitSteps)) / static_cast<double>(unitSteps);
}

double RandomSource::between(double a, double b) {
  return a + (b - a) * unit();
}

std::size_t RandomSource::index(std::size_t count) {
  return count == 0 ? 0 : static_cast<std::size_t>(integer(count - 1));
}

RandomSource& RandomSource::system() {
  static SystemRandomSource source;
  return source;
}

}  // namespace corvane
