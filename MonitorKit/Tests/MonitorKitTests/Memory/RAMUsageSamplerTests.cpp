/*
 * Runs the RAM sampler against made-up kernel files and a clock the tests move by hand, then
 * checks the pressure rules, their JSON form and the text parsers on their own. The fixture writes
 * calm files first; startSampler() takes one reading and waits for it, so a test can look at the
 * recorder at once. Later steps rewrite a file, advance the time and look at the last publication.
 * The sampler carries state between readings, namely the previous swap counters and the memory
 * size taken at setup, so the order of these steps decides the outcome.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Memory/Detail/MemoryPressureJson.hpp>
#include <MonitorKit/Memory/RAMUsageSampler.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The kernel's kB are units of 1024 bytes, while readings are in bytes. The products are whole
// numbers far below 2^53, so the doubles are exact and can be compared with EXPECT_EQ.
constexpr double kiB = 1024;

// A machine with 16 GiB, 4 GiB of swap of which 1 GiB is used, and calm pressure figures.
std::string memInfoText(const std::string& swapLines =
                            "SwapTotal:       4194304 kB\n"
                            "SwapFree:        3145728 kB\n") {
  // The swap lines are a parameter so that a test can change or drop them while the other figures
  // stay as they are.
  return "MemTotal:       16777216 kB\n"
         "MemFree:         8388608 kB\n"
         "MemAvailable:   10485760 kB\n"
         "Buffers:           10012 kB\n"
         "Active:          3000000 kB\n"
         "Inactive:        2000000 kB\n"
         "Active(anon):    1000000 kB\n"
         "Inactive(anon):   500000 kB\n"
         "Active(file):    2000000 kB\n"
         "Inactive(file):  1500000 kB\n"
         "Unevictable:       20000 kB\n" +
         swapLines +
         "Zswap:              1000 kB\n"
         "SUnreclaim:        30000 kB\n"
         "KernelStack:        4000 kB\n"
         "PageTables:         6000 kB\n"
         "HugePages_Total:       0\n";
}

// The counters are running totals in pages. The unrelated lines around them make sure they are
// found by name and not by position.
std::string vmStatText(std::uint64_t in, std::uint64_t out) {
  return "nr_free_pages 123\npswpin " + std::to_string(in) + "\npswpout " + std::to_string(out) +
         "\npgfault 99\n";
}

std::string stallText(double some, double full) {
  return "some avg10=" + std::to_string(some) + " avg60=0.00 avg300=0.00 total=10\n" +
         "full avg10=" + std::to_string(full) + " avg60=0.00 avg300=0.00 total=5\n";
}

class RAMUsageSamplerTests : public ::testing::Test {
 protected:
  // Tests keep the sampler in a local variable, so it is destroyed before these members, which its
  // callback, environment and roots come from.
  testing::KernelTree tree;
  testing::VirtualTime time;
  testing::PublicationRecorder<RAMUsage> recorder;

  void SetUp() override {
    tree.writeProc("meminfo", memInfoText());
    tree.writeProc("vmstat", vmStatText(100, 200));
    tree.writeProc("pressure/memory", stallText(0, 0));
  }

  // Waiting until idle puts the first reading into the recorder before this returns. The 4096 is
  // the page size that turns swap counters into bytes, fixed here so that the expected rates do
  // not depend on the machine.
  std::shared_ptr<RAMUsageSampler> startSampler(int interval = 1) {
    auto sampler = makeSampler<RAMUsageSampler>(interval, "test.ram", recorder.callback(),
                                                time.environment(), tree.roots(), 4096);
    sampler->start();
    sampler->waitUntilIdle();
    return sampler;
  }
};

TEST_F(RAMUsageSamplerTests, MapsTheKernelsFiguresOntoTheReading) {
  startSampler();
  ASSERT_TRUE(recorder.last());
  const RAMUsage usage = *recorder.last();
  // In kB, wired is 60,000, used is 5,001,000 + 60,000 - 3,500,000 = 1,561,000, and app is
  // 1,561,000 - 60,000 - 1,000 = 1,500,000, which equals the two anon lines together. Free is the
  // total less used, 15,216,216, and not the MemFree figure of 8,388,608.
  const double wired = (20000 + 30000 + 4000 + 6000) * kiB;
  const double used = (3000000 + 2000000 + 1000) * kiB + wired - 3500000 * kiB;
  EXPECT_EQ(usage.total, 16777216 * kiB);
  EXPECT_EQ(usage.active, 3000000 * kiB);
  EXPECT_EQ(usage.inactive, 2000000 * kiB);
  EXPECT_EQ(usage.wired, wired);
  EXPECT_EQ(usage.compressed, 1000 * kiB);
  EXPECT_EQ(usage.cache, 3500000 * kiB) << "file-backed pages";
  EXPECT_EQ(usage.used, used);
  EXPECT_EQ(usage.free, usage.total - used);
  EXPECT_EQ(usage.app, used - wired - 1000 * kiB);
  EXPECT_EQ(usage.swap, (SwapUsage{true, 4194304 * kiB, 1048576 * kiB, 3145728 * kiB}));
  EXPECT_EQ(usage.pressure, (MemoryPressureInfo{1, MemoryPressure::normal}));
  EXPECT_EQ(usage.swapins, 100);
  EXPECT_EQ(usage.swapouts, 200);
  EXPECT_FALSE(usage.swapRate) << "the first reading of a run has no rate";
  EXPECT_EQ(usage.sampledAt, time.clock->now());
  EXPECT_EQ(usage.freshnessLimit, 15);
  EXPECT_DOUBLE_EQ(usage.usage(), used / usage.total);
}

TEST_F(RAMUsageSamplerTests, SwapRatesNeedAGapOfAtMostThirtySeconds) {
  const auto sampler = startSampler();
  // The counters rise by 300 and 600 pages in 30 seconds, which is 10 and 20 pages per second,
  // each page being 4096 bytes.
  tree.writeProc("vmstat", vmStatText(400, 800));
  time.advance(30s, *sampler);  // one tick for the whole stretch
  ASSERT_TRUE(recorder.last());
  EXPECT_EQ(recorder.last()->swapRate, (IORate{10 * 4096.0, 20 * 4096.0}))
      << "pages per second as bytes";

  time.advance(1s, *sampler);
  EXPECT_EQ(recorder.last()->swapRate, (IORate{0, 0})) << "unchanged counters: a rate of 0";

  // The clock is moved by itself and the read is requested by hand, so there is one single gap of
  // 31 seconds. Both counters did rise by 100, yet no rate may come out of a baseline that old.
  tree.writeProc("vmstat", vmStatText(500, 900));
  time.clock->advance(31s);
  sampler->requestRead();
  sampler->waitUntilIdle();
  EXPECT_FALSE(recorder.last()->swapRate) << "a 31-second gap";

  // No time passes across the restart, so it is the new run, not the length of the gap, that
  // removes the baseline. The reading one second later has one again.
  sampler->stop();
  sampler->start();
  sampler->waitUntilIdle();
  EXPECT_FALSE(recorder.last()->swapRate) << "every run starts without a baseline";
  time.advance(1s, *sampler);
  EXPECT_TRUE(recorder.last()->swapRate);
}

TEST_F(RAMUsageSamplerTests, AMachineWithoutSwapHasSwapAvailableWithZeroFigures) {
  // Zero totals are a valid answer. The first member stays true, which keeps a machine without
  // swap apart from one whose swap figures cannot be used.
  tree.writeProc("meminfo",
                 memInfoText("SwapTotal:             0 kB\nSwapFree:              0 kB\n"));
  startSampler();
  ASSERT_TRUE(recorder.last());
  EXPECT_EQ(recorder.last()->swap, (SwapUsage{true, 0, 0, 0}));
}

TEST_F(RAMUsageSamplerTests, InconsistentOrMissingSwapFiguresAreUnavailable) {
  // More free than total would make the used part negative, so swap as a whole becomes unavailable
  // while the rest of the reading is still published.
  tree.writeProc("meminfo",
                 memInfoText("SwapTotal:          1000 kB\nSwapFree:           2000 kB\n"));
  const auto sampler = startSampler();
  ASSERT_TRUE(recorder.last());
  EXPECT_EQ(recorder.last()->swap, SwapUsage{});

  tree.writeProc("meminfo", memInfoText(""));
  time.advance(1s, *sampler);
  EXPECT_EQ(recorder.last()->swap, SwapUsage{});
}

TEST_F(RAMUsageSamplerTests, WithoutStallFiguresThePressureComesFromAvailableMemory) {
  tree.removeProc("pressure/memory");
  const auto sampler = startSampler();
  EXPECT_EQ(recorder.last()->pressure, (MemoryPressureInfo{1, MemoryPressure::normal}));

  // 800,000 of 16,777,216 kB is about 4.8 %, just under the 5 % limit; the figure it replaces is
  // 62.5 %. The search text is 24 characters long, and so is its replacement, which keeps the
  // columns aligned.
  std::string scarce = memInfoText();
  scarce.replace(scarce.find("MemAvailable:   10485760"), 24, "MemAvailable:     800000");
  tree.writeProc("meminfo", scarce);
  time.advance(1s, *sampler);
  EXPECT_EQ(recorder.last()->pressure, (MemoryPressureInfo{4, MemoryPressure::critical}))
      << "under 5 % available";
}

TEST_F(RAMUsageSamplerTests, MissingSourcesPublishAnAbsentValue) {
  const auto sampler = startSampler(8);
  // The limit does not grow in step with the interval: it is 15 at an interval of 1 and 16 at an
  // interval of 8.
  EXPECT_EQ(recorder.last()->freshnessLimit, 16);
  tree.removeProc("meminfo");
  time.advance(8s, *sampler);
  EXPECT_FALSE(recorder.last());

  tree.writeProc("meminfo", "MemTotal: 16777216 kB\nActive: 1 kB\n");
  time.advance(8s, *sampler);
  EXPECT_FALSE(recorder.last()) << "required figures missing";
  // A failed reading is published even when the one before it was absent too: one good value and
  // two absent ones make three.
  EXPECT_EQ(recorder.count(), 3u);
}

TEST_F(RAMUsageSamplerTests, APhysicalMemorySizeOfZeroIsNeverPublished) {
  tree.writeProc("meminfo", "MemTotal: 0 kB\n");
  const auto sampler = startSampler();
  // The complete file arrives after setup has already taken the size of zero, so it cannot bring
  // the reading back within this run.
  tree.writeProc("meminfo", memInfoText());
  time.advance(1s, *sampler);
  EXPECT_EQ(recorder.values(), (std::vector<std::optional<RAMUsage>>{std::nullopt, std::nullopt}))
      << "the size is read once, at setup";
}

TEST(RAMUsageMachineTests, ThisMachineGivesAPlausibleReading) {
  testing::PublicationRecorder<RAMUsage> recorder;
  const testing::VirtualTime time;
  const auto sampler = makeSampler<RAMUsageSampler>(1, "test.ram", recorder.callback(),
                                                    time.environment(), SystemRoots::machine());
  sampler->start();
  sampler->waitUntilIdle();
  ASSERT_TRUE(recorder.last());
  const RAMUsage usage = *recorder.last();
  // Only relations are checked, since the figures differ between machines. Swap has to be
  // available even where none is configured.
  EXPECT_GT(usage.total, 0);
  EXPECT_GT(usage.used, 0);
  EXPECT_LE(usage.used, usage.total);
  EXPECT_TRUE(usage.swap.isAvailable);
  EXPECT_NE(usage.pressure.value, MemoryPressure::unknown);
}

// An empty optional stands for a source that gave nothing. The level is the expected result, with
// 0 for the case where neither source allows a judgement.
struct PressureCase {
  std::string name;
  std::optional<MemoryPressureStall> stall;
  std::optional<std::uint64_t> available;
  std::optional<std::uint64_t> total;
  int level;
};

class MemoryPressureLevelTests : public ::testing::TestWithParam<PressureCase> {};

TEST_P(MemoryPressureLevelTests, CombinesStallFiguresAndAvailableMemory) {
  const PressureCase& example = GetParam();
  EXPECT_EQ(memoryPressureLevel(example.stall, example.available, example.total), example.level);
}

// The level is the worse of two judgements. For stalls, a some figure of 10 or more gives 2 and a
// full figure of 10 or more gives 4. For memory, less than 10 % available gives 2 and less than 5
// % gives 4, so 100 of 1000 is still calm, 99 is a warning and 49 is critical. A source that is
// absent, or a total of zero, takes no part.
INSTANTIATE_TEST_SUITE_P(
    Levels, MemoryPressureLevelTests,
    ::testing::Values(
        PressureCase{"calm", MemoryPressureStall{0, 0}, 500, 1000, 1},
        PressureCase{"someStalled", MemoryPressureStall{10, 0}, 500, 1000, 2},
        PressureCase{"someJustBelow", MemoryPressureStall{9.99, 9.99}, 500, 1000, 1},
        PressureCase{"fullStalled", MemoryPressureStall{40, 10}, 500, 1000, 4},
        PressureCase{"tenPercentAvailable", MemoryPressureStall{0, 0}, 100, 1000, 1},
        PressureCase{"underTenPercent", MemoryPressureStall{0, 0}, 99, 1000, 2},
        PressureCase{"underFivePercent", MemoryPressureStall{0, 0}, 49, 1000, 4},
        PressureCase{"stallWithoutFullLine", MemoryPressureStall{50, std::nullopt}, 500, 1000, 2},
        PressureCase{"stallOnly", MemoryPressureStall{0, 12}, std::nullopt, std::nullopt, 4},
        PressureCase{"memoryOnly", std::nullopt, 80, 1000, 2},
        PressureCase{"zeroTotalOnly", std::nullopt, 0, 0, 0},
        PressureCase{"nothing", std::nullopt, std::nullopt, std::nullopt, 0}),
    [](const auto& info) { return info.param.name; });

// An unclassified level keeps its number beside the unknown value, so 3 stays 3 and is not moved
// to a neighbouring level.
TEST(MemoryPressureInfoTests, OnlyLevelsOneTwoAndFourAreClassified) {
  const std::vector<std::pair<int, MemoryPressure>> table = {
      {1, MemoryPressure::normal},   {2, MemoryPressure::warning}, {4, MemoryPressure::critical},
      {0, MemoryPressure::unknown},  {3, MemoryPressure::unknown}, {5, MemoryPressure::unknown},
      {-1, MemoryPressure::unknown},
  };
  for (const auto& [level, value] : table) {
    EXPECT_EQ(MemoryPressureInfo::forLevel(level), (MemoryPressureInfo{level, value})) << level;
  }
}

// Text outside the known set and values of another type throw instead of turning into unknown, so
// code that reads stored pressures has to expect exceptions.
TEST(MemoryPressureInfoTests, ThePressureIsStoredAsItsRawText) {
  EXPECT_EQ(nlohmann::json(MemoryPressure::warning).dump(), R"("warning")");
  EXPECT_EQ(nlohmann::json::parse(R"("critical")").get<MemoryPressure>(), MemoryPressure::critical);
  EXPECT_THROW((void)nlohmann::json::parse(R"("severe")").get<MemoryPressure>(),
               nlohmann::json::exception);
  EXPECT_THROW((void)nlohmann::json::parse("2").get<MemoryPressure>(), nlohmann::json::exception);
}

// A bad line empties only its own field. The stall parser is stricter: without the some line there
// is no result at all, whereas a missing full line leaves just that half empty.
TEST(MemoryStatisticsTests, ParsersSkipWhatTheyDoNotKnow) {
  const MemInfo info = parseMemInfo("MemTotal: 10 kB\nActive: x kB\nZswap: 3 MB\nbroken line\n");
  EXPECT_EQ(info.memTotal, 10240u);
  EXPECT_FALSE(info.active);
  EXPECT_FALSE(info.zswap) << "only kB figures are memory sizes";
  EXPECT_EQ(parseVmStat("pswpin 5\npswpout\n"), (VmStat{5, std::nullopt}));
  EXPECT_FALSE(parseMemoryPressureStall("full avg10=1.00\n"));
  EXPECT_EQ(parseMemoryPressureStall("some avg10=12.50 avg60=1 total=3\n"),
            (MemoryPressureStall{12.5, std::nullopt}));
}

}  // namespace
}  // namespace corvane
