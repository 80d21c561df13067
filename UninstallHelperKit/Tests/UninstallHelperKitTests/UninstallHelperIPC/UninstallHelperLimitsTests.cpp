/*
 * Pins the bounds on a challenge's length and characters and on the size of an encoded request, by
 * trying the values on either side of each limit.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/UUID.hpp>
#include <UninstallHelperIPC/UninstallHelperLimits.hpp>

namespace corvane {
namespace {

TEST(UninstallHelperLimitsTests, ChallengesAreSixteenToOneHundredTwentyEightSafeAsciiBytes) {
  struct Case {
    std::string challenge;
    bool valid;
  };
  // Lengths 15 and 129 fall just outside the range. The cases that add a character to 20 letters
  // are 21 or 22 bytes long, so only that character can cause the refusal. The zero byte is built
  // by count, as a literal holding it would append nothing.
  for (const auto& [challenge, valid] : std::vector<Case>{
           {std::string(15, 'A'), false},
           {std::string(16, 'A'), true},
           {std::string(128, 'A'), true},
           {std::string(129, 'A'), false},
           {UUID().uuidString(), true},
           {"abcdefghijklmnop-0123456789-XYZ", true},
           {std::string(20, 'A') + "_", false},
           {std::string(20, 'A') + " ", false},
           {std::string(20, 'A') + "\xC3\xA9", false},
           {std::string(20, 'A') + std::string(1, '\0'), false},
           {"", false},
       }) {
    EXPECT_EQ(UninstallHelperLimits::isValidChallenge(challenge), valid) << challenge;
  }
}

TEST(UninstallHelperLimitsTests,
     RequestEncodingsAreOneToSixteenThousandThreeHundredEightyFourBytes) {
  EXPECT_FALSE(UninstallHelperLimits::isValidRequestSize(0));
  // Both ends of the range, 1 and 16384, are themselves allowed.
  EXPECT_TRUE(UninstallHelperLimits::isValidRequestSize(1));
  EXPECT_TRUE(UninstallHelperLimits::isValidRequestSize(16384));
  EXPECT_FALSE(UninstallHelperLimits::isValidRequestSize(16385));
}

}  // namespace
}  // namespace corvane
