#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/Detail/AppendOnlyTable.hpp>

namespace corvane {
namespace {

using Detail::AppendOnlyTable;

TEST(AppendOnlyTableTests, ThreadsClaimingRunsAtOnceGetDistinctIndicesAndElementsStayPut) {
  struct Element {
    std::string writer;
    std::size_t sequence = 0;
  };
  AppendOnlyTable<Element> table;
  const std::size_t first = table.claim(1);
  ASSERT_EQ(first, 0u);
  const Element* const earliest = &table.construct(first, Element{"set-up", 0});
  constexpr int threadCount = 8;
  // Runs of 1 to 600 elements, so runs cross the boundaries of the doubling segments (1,024,
  // 3,072, 7,168 …) and one run can span a whole segment.
  std::vector<std::thread> threads;
  for (int thread = 0; thread < threadCount; ++thread) {
    threads.emplace_back([&table, thread] {
      for (std::size_t run = 0; run < 60; ++run) {
        const std::size_t length = 1 + (run * 37 + static_cast<std::size_t>(thread) * 101) % 600;
        const std::size_t start = table.claim(length);
        for (std::size_t offset = 0; offset < length; ++offset) {
          table.construct(start + offset,
                          Element{"thread " + std::to_string(thread), start + offset});
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::size_t expected = 1;
  for (int thread = 0; thread < threadCount; ++thread) {
    for (std::size_t run = 0; run < 60; ++run) {
      expected += 1 + (run * 37 + static_cast<std::size_t>(thread) * 101) % 600;
    }
  }
  ASSERT_EQ(table.size(), expected);
  // Each index was written once, by the claimer of its run.
  for (std::size_t index = 1; index < table.size(); ++index) {
    ASSERT_EQ(table[index].sequence, index);
  }
  EXPECT_EQ(&table[0], earliest);
  EXPECT_EQ(table[0].writer, "set-up");
}

}  // namespace
}  // namespace corvane
