/*
 * Pins down what saturatingInt64 gives for doubles that do not fit a 64-bit integer or carry a
 * fraction.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <PlatformKit/SaturatingConversion.hpp>

namespace corvane {
namespace {

TEST(SaturatingConversionTests, NeverOverflows) {
  struct Case {
    double value;
    std::int64_t expected;
  };
  // Infinity gives 0 like NaN and is not clamped; huge finite values go to the nearest limit, and
  // fractions are cut toward zero.
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
      {-std::numeric_limits<double>::infinity(), 0},
      {1e300, std::numeric_limits<std::int64_t>::max()},
      {-1e300, std::numeric_limits<std::int64_t>::min()},
      {12.9, 12},
      {-12.9, -12},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(saturatingInt64(entry.value), entry.expected) << entry.value;
  }
}

}  // namespace
}  // namespace corvane
