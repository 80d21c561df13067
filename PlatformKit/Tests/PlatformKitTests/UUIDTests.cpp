/*
 * Checks the textual form of identifiers: random ones must be uppercase, hyphenated and of version
 * 4, and parsing must accept either letter case but reject near misses.
 */
#include <set>

#include <gtest/gtest.h>

#include <PlatformKit/UUID.hpp>

namespace corvane {
namespace {

TEST(UUIDTests, RandomIdentifiersAreCanonicalVersionFourText) {
  std::set<std::string> seen;
  for (int round = 0; round < 64; ++round) {
    const std::string text = UUID().uuidString();
    ASSERT_EQ(text.size(), 36u);
    for (std::size_t index = 0; index < text.size(); ++index) {
      const char symbol = text[index];
      if (index == 8 || index == 13 || index == 18 || index == 23) {
        ASSERT_EQ(symbol, '-') << text;
      } else {
        ASSERT_TRUE((symbol >= '0' && symbol <= '9') || (symbol >= 'A' && symbol <= 'F')) << text;
      }
    }
    EXPECT_EQ(text[14], '4') << text;
    // Position 19 holds two fixed bits, binary 10, and two random ones, so 8, 9, A and B are the
    // possible digits.
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
    EXPECT_TRUE(seen.insert(text).second) << "repeated " << text;
  }
}

TEST(UUIDTests, ParsesEitherCaseAndRejectsOtherText) {
  const UUID original;
  std::string lower = original.uuidString();
  for (char& symbol : lower) {
    // The cast matters because tolower is undefined for negative values of a signed char.
    symbol = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol)));
  }
  EXPECT_EQ(UUID::fromString(original.uuidString()), original);
  EXPECT_EQ(UUID::fromString(lower), original);
  // Rejected in turn: no text, missing hyphens, one digit short, a letter that is no hex digit,
  // and a wrong separator in a text of the right length.
  for (const char* bad :
       {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8-C36C-495A-93FC+0C247A3E6E5F"}) {
    EXPECT_FALSE(UUID::fromString(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace corvane
