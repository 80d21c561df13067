/*
 * Exercises the budget that bounds a size measurement by time, by number of nodes and by
 * cancellation, and that turns file status records into allocated bytes. The fixture hands each
 * budget an environment driven by a manual clock, so time moves only when a test advances it.
 * Status records are made up in memory, so no files are measured. The tests follow two separate
 * flags: a stopped budget does no more work, while an incomplete one may still go on, and together
 * with whether anything was measured they decide the reported state.
 */
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Apps/SizeBudget.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

class SizeBudgetTests : public ::testing::Test {
 protected:
  // Shared with the environments made below, so advancing it also moves time for budgets that
  // already exist.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

  // The limit is passed on unchanged, even when negative or too large, so that the clamping seen
  // in the tests is the budget's own.
  SizeEnvironment environment(std::int64_t nodeLimit = SizeEnvironment::defaultNodeLimit) const {
    PlatformContext context = PlatformContext::forHome("/home/someone");
    // Must be set before `forContext`, which takes its time source from the context.
    context.clock = clock;
    SizeEnvironment result = SizeEnvironment::forContext(context);
    result.nodeLimit = nodeLimit;
    return result;
  }
};

// The device is fixed, so the inode alone tells files apart; calls that leave it at the default
// describe the same file.
struct stat fileStatus(std::int64_t blocks, ino_t inode = 1) {
  struct stat status {};
  status.st_dev = 7;
  status.st_ino = inode;
  status.st_mode = S_IFREG | 0644;
  status.st_blocks = blocks;
  return status;
}

TEST_F(SizeBudgetTests, EnvironmentComesFromTheContext) {
  PlatformContext context = PlatformContext::forHome("/home/someone", "/fixture");
  context.clock = clock;
  const SizeEnvironment fromContext = SizeEnvironment::forContext(context);
  EXPECT_EQ(fromContext.home, "/home/someone");
  EXPECT_EQ(fromContext.sharedRoot, "/fixture/Users/Shared");
  EXPECT_EQ(fromContext.nodeLimit, 400'000);
  // Only the difference is checked, so the manual clock's starting value does not matter; 1500 ms
  // must read as 1.5 seconds.
  const double before = fromContext.now();
  clock->advance(1500ms);
  EXPECT_DOUBLE_EQ(fromContext.now() - before, 1.5);
}

TEST_F(SizeBudgetTests, TimeLimitIsCutToEightSecondsAndOddLimitsRunOutAtOnce) {
  struct Case {
    double limit;
    double effective;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  // Infinity and NaN become zero instead of meaning unlimited, and a finite limit is cut to 8, so
  // 20 gives 8 while 2.5 stays.
  for (const auto& [limit, effective] : std::vector<Case>{
           {0, 0},
           {-1, 0},
           {infinity, 0},
           {-infinity, 0},
           {std::numeric_limits<double>::quiet_NaN(), 0},
           {20, 8},
           {8, 8},
           {2.5, 2.5},
       }) {
    SizeBudget budget(limit, environment());
    // The clock stands still between the two calls, so the difference is exactly the limit in
    // effect.
    EXPECT_DOUBLE_EQ(budget.deadline() - budget.now(), effective) << limit;
    EXPECT_EQ(budget.canContinue({}), effective > 0) << limit;
  }
}

TEST_F(SizeBudgetTests, DeadlineStopsTheBudgetForGood) {
  SizeBudget budget(8, environment());
  EXPECT_TRUE(budget.consume({}));
  clock->advance(7999ms);
  EXPECT_TRUE(budget.canContinue({}));
  EXPECT_FALSE(budget.incomplete());
  // The deadline itself is already too late: 7999 ms passes, 8000 ms does not.
  clock->advance(1ms);
  EXPECT_FALSE(budget.canContinue({}));
  EXPECT_TRUE(budget.incomplete());
  EXPECT_TRUE(budget.stopped());
  // Stopped never clears.
  EXPECT_FALSE(budget.consume({}));
  EXPECT_FALSE(budget.canContinue({}));
  // Only the first `consume` counted; refused calls and `canContinue` add no nodes.
  EXPECT_EQ(budget.nodes(), 1);
}

TEST_F(SizeBudgetTests, NodeLimitIsClampedAndCountedByConsume) {
  // Limits are clamped to the range from 0 to 400,000.
  EXPECT_EQ(SizeBudget(8, environment(-3)).nodeLimit(), 0);
  EXPECT_EQ(SizeBudget(8, environment(1'000'000)).nodeLimit(), 400'000);
  SizeBudget budget(8, environment(2));
  EXPECT_TRUE(budget.canContinue({}));
  EXPECT_EQ(budget.nodes(), 0);
  EXPECT_TRUE(budget.consume({}));
  EXPECT_TRUE(budget.consume({}));
  EXPECT_EQ(budget.nodes(), 2);
  // With a limit of 2 the third node is refused and stops the budget, leaving the count at 2.
  EXPECT_FALSE(budget.consume({}));
  EXPECT_TRUE(budget.stopped());
  EXPECT_EQ(budget.nodes(), 2);
}

TEST_F(SizeBudgetTests, CancellationStopsAndLeavesTheBudgetIncomplete) {
  SizeBudget budget(8, environment());
  int polls = 0;
  // Counts its own calls, which shows that each `consume` polls once: the first gets false, the
  // second true.
  const auto cancelledOnSecondPoll = [&] { return ++polls >= 2; };
  EXPECT_TRUE(budget.consume(cancelledOnSecondPoll));
  EXPECT_FALSE(budget.consume(cancelledOnSecondPoll));
  EXPECT_TRUE(budget.stopped());
  EXPECT_TRUE(budget.incomplete());
  // Once stopped the callback is not even asked.
  EXPECT_FALSE(budget.canContinue(cancelledOnSecondPoll));
  EXPECT_EQ(polls, 2);
}

TEST_F(SizeBudgetTests, OnlyMissingNonFolderAndLinkRootsAreNoFailure) {
  struct Case {
    SizeReadFailure failure;
    bool incomplete;
  };
  // A root that is missing, not a folder or a link has nothing to measure, so the result stays
  // complete; other failures may hide data.
  for (const auto& [failure, incomplete] : std::vector<Case>{
           {SizeReadFailure::system(ENOENT), false},
           {SizeReadFailure::system(ENOTDIR), false},
           {SizeReadFailure::system(ELOOP), false},
           {SizeReadFailure::system(EACCES), true},
           {SizeReadFailure::system(EINVAL), true},
           {SizeReadFailure::stopped(), true},
       }) {
    SizeBudget budget(8, environment());
    budget.noteOptionalRootFailure(failure);
    EXPECT_EQ(budget.incomplete(), incomplete) << failure.errorNumber;
    // Even a failure that marks the result incomplete leaves the budget running for other roots.
    EXPECT_FALSE(budget.stopped());
  }
}

TEST_F(SizeBudgetTests, AllocatedBytesCountsBlocksOnceAndFlagsAbsurdCounts) {
  const std::uint64_t saturated = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::int64_t blocks;
    std::uint64_t bytes;
    bool incomplete;
  };
  // Blocks are 512 bytes, so 8 give 4096. A negative count yields 0 bytes, and a count at the
  // absurd threshold yields the largest value; both mark the result incomplete, while one block
  // below the threshold is still multiplied normally.
  for (const auto& [blocks, bytes, incomplete] : std::vector<Case>{
           {8, 4096, false},
           {0, 0, false},
           {-1, 0, true},
           {SizeBudget::absurdBlockCount - 1,
            static_cast<std::uint64_t>(SizeBudget::absurdBlockCount - 1) * 512, false},
           {SizeBudget::absurdBlockCount, saturated, true},
       }) {
    // Each row needs a new budget, because all rows share one device and inode and would otherwise
    // count as repeats.
    SizeBudget budget(8, environment());
    EXPECT_EQ(budget.allocatedBytes(fileStatus(blocks)), bytes) << blocks;
    EXPECT_EQ(budget.incomplete(), incomplete) << blocks;
    EXPECT_TRUE(budget.hasMeasurement());
    // The same (device, inode) again counts nothing, without any incompleteness.
    EXPECT_EQ(budget.allocatedBytes(fileStatus(blocks)), 0u);
    EXPECT_EQ(budget.incomplete(), incomplete);
  }
  SizeBudget budget(8, environment());
  // Same device but different inodes, so both files count.
  EXPECT_EQ(budget.allocatedBytes(fileStatus(1, 1)), 512u);
  EXPECT_EQ(budget.allocatedBytes(fileStatus(1, 2)), 512u);
}

// Incompleteness alone does not decide the state: with a measurement it is partial, while a budget
// stopped before measuring anything is unavailable.
TEST_F(SizeBudgetTests, FlagsGiveTheApplicationsSizeState) {
  SizeBudget measured(8, environment());
  EXPECT_EQ(measured.resultingState(), AppSizeState::measured);
  SizeBudget partial(8, environment());
  partial.noteMeasurement();
  partial.markIncomplete();
  EXPECT_EQ(partial.resultingState(), AppSizeState::partial);
  SizeBudget unavailable(8, environment());
  unavailable.stop();
  EXPECT_EQ(unavailable.resultingState(), AppSizeState::unavailable);
}

}  // namespace
}  // namespace corvane
