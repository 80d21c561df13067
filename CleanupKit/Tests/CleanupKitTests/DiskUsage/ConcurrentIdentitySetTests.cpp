/*
 * Eight threads insert the same identities into one set, and the atomic count of successful
 * inserts must equal the number of distinct identities, however the threads interleave.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/Detail/ConcurrentIdentitySet.hpp>

namespace corvane {
namespace {

TEST(ConcurrentIdentitySetTests, EachIdentityIsNewForExactlyOneOfManyThreads) {
  Detail::ConcurrentIdentitySet set;
  constexpr std::uint64_t identities = 20'000;
  std::atomic<std::uint64_t> firsts = 0;
  std::vector<std::thread> threads;
  for (std::uint64_t thread = 0; thread < 8; ++thread) {
    threads.emplace_back([&, thread] {
      // Every thread inserts all of them, starting at a different place; two devices share
      // inode numbers.
      for (std::uint64_t step = 0; step < identities; ++step) {
        // Starts lie 2,500 apart and wrap round. Numbers 6 and 7 become {0, 3} and {1, 3}: same
        // inode, different device.
        const std::uint64_t number = (step + thread * 2'500) % identities;
        if (set.insert(FileIdentity{number % 2, number / 2})) {
          ++firsts;
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(firsts.load(), identities);
  EXPECT_FALSE(set.insert(FileIdentity{1, 0}));
  // Inode 0 is already present for devices 0 and 1, yet it is new for device 2.
  EXPECT_TRUE(set.insert(FileIdentity{2, 0}));
}

}  // namespace
}  // namespace corvane
