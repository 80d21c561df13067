// The sizes of a step's targets come back in the order they were handed in, whichever thread
// measured them, and once a thread may not start another target no further one is started.
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Junk/Detail/SizePipeline.hpp>

namespace corvane {
namespace {

using Detail::SizePipeline;

// The expected size follows from the path alone, so a result stored in the wrong place shows up.
// For example "/7" has length 2 and gives 7 with true, while "/12" has length 3 and gives 12 with
// false.
SizePipeline::Size sizeNamed(const std::string& path) {
  return {std::stoull(path.substr(1)), path.size() % 2 == 0, 1};
}

TEST(SizePipelineTests, SizesComeBackInOrderFromBothThreadsWithTheirRecords) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<bool> handingIn{true};
  std::atomic<int> measuredWhileHandingIn{0};
  SizePipeline pipeline(
      200, 1,
      [&](const std::string& path, MeasuredFolders& records) {
        {
          // The measuring callback runs on two threads at once, so the set needs the lock, while
          // the counter and the flag are atomic.
          const std::lock_guard lock(mutex);
          threads.insert(std::this_thread::get_id());
        }
        measuredWhileHandingIn += handingIn ? 1 : 0;
        MeasuredFolder folder;
        // Each target gets an identity of its own, so the 200 records expected at the end are 200
        // different folders.
        folder.identity = {1, std::stoull(path.substr(1))};
        records.record(std::move(folder));
        // The pause makes it unlikely that one thread finishes all the targets before the other
        // takes a share, which the check for two thread ids relies on.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return sizeNamed(path);
      },
      [](bool) { return true; });
  pipeline.add("/0");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits until the helper has measured the first target before handing in the rest. The deadline
  // keeps a helper that does not start from hanging the test; the count then fails below.
  while (measuredWhileHandingIn == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int index = 1; index < 200; ++index) {
    pipeline.add("/" + std::to_string(index));
  }
  // Cleared before finish, so that targets measured from then on do not count as measured during
  // the handing in.
  handingIn = false;
  MeasuredFolders records(1);
  const std::vector<std::optional<SizePipeline::Size>> sizes = pipeline.finish(records);
  ASSERT_EQ(sizes.size(), 200U);
  for (int index = 0; index < 200; ++index) {
    ASSERT_TRUE(sizes[index]) << index;
    EXPECT_EQ(*sizes[index], sizeNamed("/" + std::to_string(index)));
  }
  EXPECT_EQ(records.size(), 200U) << "the records of both threads are kept";
  EXPECT_GT(measuredWhileHandingIn, 0) << "the helper measures while targets are handed in";
  EXPECT_EQ(threads.size(), 2U);
}

TEST(SizePipelineTests, NoTargetStartsOnceAThreadMayNotStartAnother) {
  std::atomic<int> started{0};
  SizePipeline pipeline(
      50, 1,
      [&](const std::string& path, MeasuredFolders&) {
        ++started;
        return sizeNamed(path);
      },
      [&](bool isFirst) { return isFirst && started < 3; });
  for (int index = 0; index < 50; ++index) {
    pipeline.add("/" + std::to_string(index));
  }
  MeasuredFolders records(1);
  const std::vector<std::optional<SizePipeline::Size>> sizes = pipeline.finish(records);
  ASSERT_EQ(sizes.size(), 50U);
  int measured = 0;
  for (const std::optional<SizePipeline::Size>& size : sizes) {
    measured += size ? 1 : 0;
  }
  // A target that was not started leaves an empty entry, so the filled entries must match the
  // number of calls.
  EXPECT_EQ(measured, started.load());
  EXPECT_LE(measured, 2) << "each thread measures its first target at most";
  EXPECT_GE(measured, 1);
}

TEST(SizePipelineTests, NothingHandedInGivesNothing) {
  for (const std::size_t capacity : {0U, 1U, 5U}) {
    SizePipeline pipeline(
        capacity, 1, [](const std::string& path, MeasuredFolders&) { return sizeNamed(path); },
        [](bool) { return true; });
    MeasuredFolders records(1);
    EXPECT_TRUE(pipeline.finish(records).empty()) << capacity;
  }
}

}  // namespace
}  // namespace corvane
