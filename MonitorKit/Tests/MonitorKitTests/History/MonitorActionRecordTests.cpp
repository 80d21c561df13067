/*
 * Checks how an action record averages the frames stored on either side of an action, and when
 * both sides hold enough values to compare. The tests fill `before` and `after` by hand and read
 * the derived values directly, so neither the engine nor the file format is involved.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/History/MonitorActionRecord.hpp>

#include "HistoryFixtures.hpp"

namespace corvane {
namespace {

MonitorHistoryFrame withDisk(double seconds, double read, double write) {
  MonitorHistoryFrame built = testing::frame(seconds);
  built.disk = IORate{read, write};
  return built;
}

TEST(MonitorActionRecordTests, ProcessorMeansUseEveryFrameThatHasAValue) {
  MonitorActionRecord record = testing::action(0);
  EXPECT_EQ(record.cpuBefore(), std::nullopt);
  // Only the frame at 5 has a value, so the mean is 0.25 rather than 0.25 / 3: empty frames and
  // gaps do not enter the divisor.
  record.before = {testing::frame(0), testing::frame(5, 0.25), testing::gapFrame(10)};
  EXPECT_EQ(record.cpuBefore(), 0.25) << "one value is enough";
  record.after = {testing::frame(35, 0.5), testing::frame(40, 0.1), testing::frame(45, 0.3)};
  EXPECT_DOUBLE_EQ(*record.cpuAfter(), 0.3);
}

TEST(MonitorActionRecordTests, DiskMeansNeedFourRates) {
  MonitorActionRecord record = testing::action(0);
  // Four frames but three rates, one short. The rate at 20 then gives 100 / 4 = 25 read and 24 / 4
  // = 6 written.
  record.before = {withDisk(0, 10, 0), withDisk(5, 20, 4), testing::frame(10), withDisk(15, 30, 8)};
  EXPECT_EQ(record.diskBefore(), std::nullopt);
  record.before.push_back(withDisk(20, 40, 12));
  EXPECT_EQ(record.diskBefore(), (IORate{25, 6}));
  record.after = record.before;
  EXPECT_EQ(record.diskAfter(), (IORate{25, 6}));
}

TEST(MonitorActionRecordTests, AComparisonNeedsFourProcessorFramesOnEachSide) {
  MonitorActionRecord record = testing::action(0);
  // Five frames, yet only three values, so the side falls short despite its length.
  record.before = {testing::frame(0, 0.9), testing::frame(5, 0.9), testing::frame(10, 0.9),
                   testing::gapFrame(15), testing::gapFrame(20)};
  record.after = {testing::frame(30, 0.1), testing::frame(35, 0.1), testing::frame(40, 0.1),
                  testing::frame(45, 0.1)};
  EXPECT_FALSE(record.hasComparison()) << "gaps do not count";
  record.before.push_back(testing::frame(25, 0.9));
  EXPECT_TRUE(record.hasComparison());
  record.after.back().cpu.reset();
  EXPECT_FALSE(record.hasComparison()) << "frames without a value do not count";
}

}  // namespace
}  // namespace corvane
