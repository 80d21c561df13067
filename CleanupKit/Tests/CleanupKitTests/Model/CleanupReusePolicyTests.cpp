/*
 * Pins when an earlier result may be reused: its age must be strictly below the limit for its
 * kind. Dates are computed from one `now`, so the outcome does not depend on how long the test
 * takes.
 */
#include <chrono>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Model/CleanupReusePolicy.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using CleanupReusePolicy::isFresh;

TEST(CleanupReusePolicyTests, AResultIsFreshStrictlyBeforeItsLimit) {
  const Clock::WallTime now = ManualClock().now();
  struct Case {
    CleanupReusePolicy::Seconds ttl;
    Clock::Duration age;
    bool fresh;
  };
  for (const auto& [ttl, age, fresh] : std::vector<Case>{
           {CleanupReusePolicy::cleanupTTL, 599s, true},
           {CleanupReusePolicy::cleanupTTL, 600s - 1ns, true},
           {CleanupReusePolicy::cleanupTTL, 600s, false},
           {CleanupReusePolicy::cleanupTTL, 601s, false},
           {CleanupReusePolicy::aiNarrativeTTL, 600s, false},
           {CleanupReusePolicy::softwareTTL, 899s, true},
           {CleanupReusePolicy::softwareTTL, 900s, false},
           {CleanupReusePolicy::cleanupTTL, 0s, true},
           // A date in the future is fresh.
           {CleanupReusePolicy::cleanupTTL, -3600s, true},
       }) {
    // The date is built backwards from the age: 600s - 1ns must pass and 600s must not, so an age
    // cannot be rounded to whole seconds. An age of -3600s puts the date one hour ahead.
    EXPECT_EQ(isFresh(now - age, ttl, now), fresh)
        << ttl.count() << " s limit, age " << age.count() << " ns";
  }
}

TEST(CleanupReusePolicyTests, NoDateOrTheDistantPastIsNeverFresh) {
  const Clock::WallTime now = ManualClock().now();
  EXPECT_FALSE(isFresh(std::nullopt, CleanupReusePolicy::softwareTTL, now));
  EXPECT_FALSE(isFresh(CleanupReusePolicy::distantPast, CleanupReusePolicy::softwareTTL, now));
  // Far apart dates do not overflow into a bogus age.
  const Clock::WallTime early = CleanupReusePolicy::distantPast + 1s;
  // A plain subtraction of such distant dates can exceed the range of the clock's count and turn
  // into a negative age, which would pass for a fresh future date.
  EXPECT_FALSE(isFresh(early, CleanupReusePolicy::softwareTTL, Clock::WallTime::max()));
  EXPECT_TRUE(isFresh(Clock::WallTime::max(), CleanupReusePolicy::softwareTTL, early));
}

}  // namespace
}  // namespace corvane
