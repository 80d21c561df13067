/*
 * Checks that a cached link target is reused until its entry reaches the cache's lifetime, with a
 * fake resolver and a hand-moved clock.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Processes/ProgramPathCache.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(ProgramPathCacheTests, ALinkIsResolvedAgainOnlyOnceItsEntryIsOld) {
  std::vector<std::string> resolvedLinks;
  std::chrono::steady_clock::time_point now{};
  // The resolver numbers its calls, so the suffix of a result tells which call produced it.
  ProgramPathCache cache(
      [&](const std::string& link) {
        resolvedLinks.push_back(link);
        return link + "-resolved" + std::to_string(resolvedLinks.size());
      },
      [&] { return now; });

  EXPECT_EQ(cache.resolved("/usr/bin/a"), "/usr/bin/a-resolved1");
  now += ProgramPathCache::lifetime - 1s;
  EXPECT_EQ(cache.resolved("/usr/bin/a"), "/usr/bin/a-resolved1") << "still young";
  EXPECT_EQ(cache.resolved("/usr/bin/b"), "/usr/bin/b-resolved2");
  // The entry for a is now exactly one lifetime old, which already counts as old.
  now += 1s;
  EXPECT_EQ(cache.resolved("/usr/bin/a"), "/usr/bin/a-resolved3") << "old: resolved afresh";
  EXPECT_EQ(resolvedLinks, (std::vector<std::string>{"/usr/bin/a", "/usr/bin/b", "/usr/bin/a"}));
}

}  // namespace
}  // namespace corvane
