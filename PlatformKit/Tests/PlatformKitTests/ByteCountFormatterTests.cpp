/*
 * Pins the exact texts of ByteCountFormatter: decimal units in file style, binary units in memory
 * style, the Chinese words, the clamping of unsigned counts and the decimal sign under a foreign
 * locale. The tables pair a count with its text and print the count when a case fails.
 */
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/ByteCountFormatter.hpp>
#include <TestSupport/CommaDecimalLocale.hpp>

namespace corvane {
namespace {

using ByteCountFormatter::CountStyle;

TEST(ByteCountFormatterTests, FileStyleCountsDecimalUnits) {
  // Precision grows with the unit: whole KB, one decimal for MB, two for GB, with trailing zeros
  // dropped (1.2 GB). Rounding can carry into the next unit: 999'499 stays at 999 KB, while
  // 999'500 would round to 1000 KB and so becomes 1 MB.
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "Zero KB"},
      {1, "1 byte"},
      {999, "999 bytes"},
      {1000, "1 KB"},
      {1499, "1 KB"},
      {1500, "2 KB"},
      {999'499, "999 KB"},
      {999'500, "1 MB"},
      {1'500'000, "1.5 MB"},
      {1'000'000, "1 MB"},
      {1'234'567'890, "1.23 GB"},
      {1'200'000'000, "1.2 GB"},
      {5'000'000'000'000, "5 TB"},
      {-1500, "-2 KB"},
      {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(ByteCountFormatter::string(bytes, CountStyle::file), expected) << bytes;
  }
}

TEST(ByteCountFormatterTests, MemoryStyleCountsBinaryUnits) {
  EXPECT_EQ(ByteCountFormatter::string(1023, CountStyle::memory), "1023 bytes");
  EXPECT_EQ(ByteCountFormatter::string(1024, CountStyle::memory), "1 KB");
  // 1536 * 1024 bytes are 1.5 times 1024 * 1024.
  EXPECT_EQ(ByteCountFormatter::string(1536 * 1024, CountStyle::memory), "1.5 MB");
  EXPECT_EQ(ByteCountFormatter::string(17'179'869'184, CountStyle::memory), "16 GB");
  // The lowest value is -2^63, exactly -8 * 2^60. Its magnitude does not fit in a signed 64-bit
  // integer, so a formatter that simply negated the count would overflow here.
  EXPECT_EQ(
      ByteCountFormatter::string(std::numeric_limits<std::int64_t>::min(), CountStyle::memory),
      "-8 EB");
}

TEST(ByteCountFormatterTests, SimplifiedChineseWordsKeepTheUnitSymbols) {
  using ByteCountFormatter::Language;
  // Only the words for zero and bytes are translated; a negative count keeps its sign before them.
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "零 KB"}, {1, "1 字节"}, {999, "999 字节"}, {-5, "-5 字节"}, {1'500'000, "1.5 MB"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(ByteCountFormatter::string(bytes, CountStyle::file, Language::simplifiedChinese),
              expected)
        << bytes;
  }
  EXPECT_EQ(ByteCountFormatter::clampedString(0, CountStyle::memory, Language::simplifiedChinese),
            "零 KB");
}

TEST(ByteCountFormatterTests, UnsignedCountsBeyondTheSignedRangeAreClamped) {
  EXPECT_EQ(ByteCountFormatter::clampedString(1'500'000, CountStyle::file), "1.5 MB");
  // Clamped to 2^63 - 1 this reads 9.22 EB, where the unsigned value would be about 18.4 EB. In
  // memory style the same limit is just under 8 * 2^60 and rounds to 8 EB.
  EXPECT_EQ(ByteCountFormatter::clampedString(std::numeric_limits<std::uint64_t>::max(),
                                              CountStyle::file),
            ByteCountFormatter::string(std::numeric_limits<std::int64_t>::max(), CountStyle::file));
  EXPECT_EQ(ByteCountFormatter::clampedString(std::numeric_limits<std::uint64_t>::max(),
                                              CountStyle::memory),
            "8 EB");
}

TEST(ByteCountFormatterTests, DecimalsKeepTheFullStopUnderACommaDecimalLocale) {
  const testing::CommaDecimalLocale comma;
  // Without such a locale the expectations below would pass without testing anything, so the test
  // is skipped instead.
  if (!comma.isActive()) {
    GTEST_SKIP() << "no locale with a decimal comma is installed or can be built";
  }
  EXPECT_EQ(ByteCountFormatter::string(1'500'000, CountStyle::file), "1.5 MB");
  EXPECT_EQ(ByteCountFormatter::string(1'234'567'890, CountStyle::file), "1.23 GB");
  EXPECT_EQ(ByteCountFormatter::string(1536 * 1024, CountStyle::memory), "1.5 MB");
}

}  // namespace
}  // namespace corvane
