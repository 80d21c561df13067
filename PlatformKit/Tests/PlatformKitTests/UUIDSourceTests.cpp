/*
 * Generates identifiers on four threads, with a separate source in each, then checks them on the
 * main thread once the workers have ended. A second test feeds fixed bytes to the constructor
 * function and shows which bits it overwrites.
 */
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/UUIDSource.hpp>

namespace corvane {
namespace {

// Several sources on several threads, each past more than one draw of random bytes: every id
// is the canonical version 4 text, and none repeats across draws, sources or threads.
TEST(UUIDSourceTests, IdentifiersStayWellFormedAndUniqueAcrossDrawsAndThreads) {
  constexpr int threadCount = 4;
  constexpr int idsPerThread = 300;
  // Sized before the threads start, so the outer vector does not move and each worker appends to
  // its own slot without a lock.
  std::vector<std::vector<std::string>> made(threadCount);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < threadCount; ++thread) {
    // The index is captured by value because the loop changes it while the workers run.
    threads.emplace_back([&made, thread] {
      UUIDSource source;
      for (int count = 0; count < idsPerThread; ++count) {
        made[static_cast<std::size_t>(thread)].push_back(source.next().uuidString());
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::set<std::string> seen;
  for (const std::vector<std::string>& texts : made) {
    for (const std::string& text : texts) {
      const std::optional<UUID> parsed = UUID::fromString(text);
      ASSERT_TRUE(parsed.has_value()) << text;
      EXPECT_EQ(parsed->uuidString(), text);
      EXPECT_EQ(text[14], '4') << text;
      EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
      EXPECT_TRUE(seen.insert(text).second) << "repeated " << text;
    }
  }
  EXPECT_EQ(seen.size(), std::size_t{threadCount * idsPerThread});
}

TEST(UUIDSourceTests, RandomBytesKeepAllButTheVersionAndVariantBits) {
  UUID::Bytes bytes{};
  bytes.fill(0xFF);
  // The high half of byte 6 becomes 4, and the top two bits of byte 8 become binary 10: FF turns
  // into BF, and 00 into 80.
  EXPECT_EQ(UUID::fromRandomBytes(bytes).uuidString(), "FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF");
  bytes.fill(0x00);
  EXPECT_EQ(UUID::fromRandomBytes(bytes).uuidString(), "00000000-0000-4000-8000-000000000000");
}

}  // namespace
}  // namespace corvane
