/*
 * Tests how processor load is worked out from the kernel's cumulative tick counters, and how load
 * averages are read. The sampler tests write a /proc/stat text into a fake kernel tree, read it
 * once as a baseline, write a later text and read again, so the published shares come from the
 * difference of the two. A start publishes an absent value first, which is why the publication
 * counts begin at one. Other tests call the parsers and the share calculation directly, and one
 * runs against the real machine.
 */
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <MonitorKit/Processor/CPUAverageLoadSampler.hpp>
#include <MonitorKit/Processor/CPULoadSampler.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ::testing::DoubleNear;
using ::testing::ElementsAre;

// The column order is the kernel's own, and the parser depends on it. The two trailing numbers
// stand in the guest time columns. They are the same in every line, so they never add to a
// difference.
std::string statLine(const std::string& name, const CpuTimes& times) {
  return name + " " + std::to_string(times.user) + " " + std::to_string(times.nice) + " " +
         std::to_string(times.system) + " " + std::to_string(times.idle) + " " +
         std::to_string(times.iowait) + " " + std::to_string(times.irq) + " " +
         std::to_string(times.softirq) + " " + std::to_string(times.steal) + " 7 3\n";
}

// /proc/stat with the machine line and one line per processor id.
std::string statText(const CpuTimes& total, const std::map<int, CpuTimes>& processors) {
  std::string text = statLine("cpu", total);
  for (const auto& [id, times] : processors) {
    text += statLine("cpu" + std::to_string(id), times);
  }
  // The lines after the processors are there to be skipped, as in a real file.
  return text + "intr 12345 0 0\nctxt 999\nbtime 1700000000\nprocesses 42\n";
}

// A processor that spent `busy` of 100 ticks busy since the previous one.
CpuTimes advanced(const CpuTimes& times, std::uint64_t busy) {
  // The total always grows by 100 ticks, so `busy` reads directly as a percentage. It must not
  // exceed 100, or the unsigned subtraction would wrap.
  CpuTimes next = times;
  next.user += busy;
  next.idle += 100 - busy;
  return next;
}

// Joins a fake kernel tree, a virtual clock and a recorder. The processors have to be described
// before the sampler is made, and a stat text written before it is started.
class CPULoadSamplerTests : public ::testing::Test {
 protected:
  testing::KernelTree tree;
  testing::VirtualTime time;
  testing::PublicationRecorder<CPULoad> recorder;

  // Processors 0..count-1, each a core of its own unless `siblings` pairs them.
  void describeProcessors(int count, const std::map<int, std::string>& siblings = {}) const {
    tree.writeSys("devices/system/cpu/online", "0-" + std::to_string(count - 1) + "\n");
    for (int id = 0; id < count; ++id) {
      const auto pair = siblings.find(id);
      tree.writeSys("devices/system/cpu/cpu" + std::to_string(id) + "/topology/core_cpus_list",
                    (pair == siblings.end() ? std::to_string(id) : pair->second) + "\n");
    }
  }

  std::shared_ptr<CPULoadSampler> makeSampler(int interval = 1) {
    // The qualified name is needed, because the fixture's own method would otherwise hide the free
    // function of the same name.
    return corvane::makeSampler<CPULoadSampler>(interval, "test.cpu", recorder.callback(),
                                                time.environment(), tree.roots());
  }

  void read(CPULoadSampler& sampler) {
    // A requested read does not depend on the interval, so a test can read again without moving
    // the clock.
    sampler.requestRead();
    sampler.waitUntilIdle();
  }
};

TEST_F(CPULoadSamplerTests, FirstReadOnlyRecordsTheBaselineAndTheSecondPublishesTheInterval) {
  describeProcessors(2);
  const CpuTimes boot{.user = 1000, .nice = 50, .system = 300, .idle = 9000, .iowait = 100};
  tree.writeProc("stat", statText(boot, {{0, boot}, {1, boot}}));
  const auto sampler = makeSampler();
  sampler->start();
  sampler->waitUntilIdle();
  EXPECT_EQ(recorder.values(), (std::vector<std::optional<CPULoad>>{std::nullopt}))
      << "only the start's absent value";

  // The differences add up to 100 ticks: 30 + 10 for user, 10 + 5 + 3 + 2 for system and 35 + 5
  // for idle. That gives shares of 0.4, 0.2 and 0.4.
  CpuTimes now = boot;
  now.user += 30;
  now.nice += 10;
  now.system += 10;
  now.irq += 5;
  now.softirq += 3;
  now.steal += 2;
  now.idle += 35;
  now.iowait += 5;
  // The processor lines do not add up to the machine line on purpose: the shares per core come
  // from their own lines and the overall ones from the machine line.
  tree.writeProc("stat", statText(now, {{0, advanced(boot, 25)}, {1, advanced(boot, 75)}}));
  time.clock->advance(1s);
  read(*sampler);

  ASSERT_EQ(recorder.count(), 2u);
  const CPULoad load = *recorder.last();
  EXPECT_DOUBLE_EQ(load.userLoad, 0.4) << "user and nice";
  EXPECT_DOUBLE_EQ(load.systemLoad, 0.2) << "system, interrupts and steal";
  EXPECT_DOUBLE_EQ(load.idleLoad, 0.4) << "idle and I/O wait";
  EXPECT_DOUBLE_EQ(load.totalUsage, 0.6);
  EXPECT_THAT(load.usagePerCore, ElementsAre(0.25, 0.75));
  EXPECT_EQ(load.sampledAt, time.clock->now());
  EXPECT_EQ(load.freshnessLimit, 15);
  // The processors described here have no performance levels, so the usages by core kind stay
  // absent instead of being zero.
  EXPECT_FALSE(load.usageECores || load.usagePCores || load.usageSCores);
}

TEST_F(CPULoadSamplerTests, UnchangedCountersPublishAnAbsentValue) {
  describeProcessors(2);
  const CpuTimes boot{.user = 500, .idle = 500};
  tree.writeProc("stat", statText(boot, {{0, boot}, {1, boot}}));
  const auto sampler = makeSampler();
  sampler->start();
  sampler->waitUntilIdle();
  // No tick has passed between the two reads, so there is no total to divide by and the value is
  // absent, not a load of zero.
  read(*sampler);
  EXPECT_EQ(recorder.values(), (std::vector<std::optional<CPULoad>>{std::nullopt, std::nullopt}));

  // A processor that did not move has no entry, so the list is one shorter.
  const CpuTimes later = advanced(boot, 40);
  tree.writeProc("stat", statText(later, {{0, boot}, {1, later}}));
  read(*sampler);
  ASSERT_TRUE(recorder.last());
  EXPECT_THAT(recorder.last()->usagePerCore, ElementsAre(0.4));
}

TEST_F(CPULoadSamplerTests, ACounterThatWentDownAddsNothingForThatInterval) {
  describeProcessors(1);
  const CpuTimes boot{.user = 100, .idle = 1000, .iowait = 500};
  tree.writeProc("stat", statText(boot, {{0, boot}}));
  const auto sampler = makeSampler();
  sampler->start();
  sampler->waitUntilIdle();

  CpuTimes now = boot;
  now.user += 50;
  now.idle += 50;
  // Taken as a difference, minus 400 would swamp the other 100 ticks. Counted as nothing, it
  // leaves 50 user and 50 idle ticks, which is 0.5 each.
  now.iowait -= 400;  // the kernel's iowait figure can go back
  tree.writeProc("stat", statText(now, {{0, now}}));
  read(*sampler);
  ASSERT_TRUE(recorder.last());
  EXPECT_DOUBLE_EQ(recorder.last()->userLoad, 0.5);
  EXPECT_DOUBLE_EQ(recorder.last()->idleLoad, 0.5);
  EXPECT_THAT(recorder.last()->usagePerCore, ElementsAre(0.5));
}

TEST_F(CPULoadSamplerTests, ThreadsOfOneCoreAreAveragedEvenWhenNumberedApart) {
  // cpu0 and cpu2 share a core, as do cpu1 and cpu3.
  describeProcessors(4, {{0, "0,2"}, {2, "0,2"}, {1, "1,3"}, {3, "1,3"}});
  const CpuTimes boot{.user = 0, .idle = 1000};
  tree.writeProc("stat", statText(boot, {{0, boot}, {1, boot}, {2, boot}, {3, boot}}));
  const auto sampler = makeSampler();
  sampler->start();
  sampler->waitUntilIdle();

  const std::map<int, CpuTimes> processors = {{0, advanced(boot, 10)},
                                              {1, advanced(boot, 50)},
                                              {2, advanced(boot, 30)},
                                              {3, advanced(boot, 90)}};
  tree.writeProc("stat", statText(advanced(boot, 45), processors));
  read(*sampler);
  ASSERT_TRUE(recorder.last());
  // The core of cpu0 and cpu2 averages 10 and 30 to 0.2, the other one 50 and 90 to 0.7. Pairing
  // neighbours by number would give 0.3 and 0.6 instead.
  EXPECT_THAT(recorder.last()->usagePerCore, ElementsAre(DoubleNear(0.2, 1e-12), 0.7));

  // The setting takes effect on the running sampler, and the baseline from the previous read stays
  // usable.
  sampler->setShowHyperthreadedCores(true);
  std::map<int, CpuTimes> later;
  for (const auto& [id, times] : processors) {
    // The ticks build on the previous state, because the counters are cumulative. Processor 0 gets
    // 20 busy ticks, 1 gets 40, 2 gets 60 and 3 gets 80.
    later[id] = advanced(times, 20 * static_cast<std::uint64_t>(id + 1));
  }
  tree.writeProc("stat", statText(advanced(advanced(boot, 45), 50), later));
  read(*sampler);
  ASSERT_TRUE(recorder.last());
  // The order is cpu0, cpu2, cpu1, cpu3, so the list must not be indexed by processor id.
  EXPECT_THAT(recorder.last()->usagePerCore, ElementsAre(0.2, 0.6, 0.4, 0.8))
      << "one entry per logical processor, siblings side by side";
}

TEST_F(CPULoadSamplerTests, PairAveragesDropAnOddLastEntry) {
  // Entries are taken two by two: 0.1 and 0.3 give 0.2, 0.9 and 0.2 give 0.55. The caller has to
  // put siblings next to each other first, and a last entry without a partner yields nothing.
  EXPECT_THAT(CPULoadSampler::pairAverages({0.1, 0.3, 0.5, 0.7, 0.9, 0.2, 0.4, 0.6}),
              ElementsAre(DoubleNear(0.2, 1e-12), 0.6, DoubleNear(0.55, 1e-12), 0.5));
  EXPECT_THAT(CPULoadSampler::pairAverages({0.1, 0.3, 0.5, 0.7, 0.9, 0.2, 0.4}),
              ElementsAre(DoubleNear(0.2, 1e-12), 0.6, DoubleNear(0.55, 1e-12)));
  EXPECT_TRUE(CPULoadSampler::pairAverages({0.5}).empty());
}

TEST_F(CPULoadSamplerTests, AnUnreadableSourcePublishesAbsentAndDropsTheBaseline) {
  describeProcessors(1);
  CpuTimes times{.user = 10, .idle = 90};
  tree.writeProc("stat", statText(times, {{0, times}}));
  const auto sampler = makeSampler(8);
  sampler->start();
  sampler->waitUntilIdle();
  // The failure is published as an absent value, so that an old load is not left standing as the
  // current one.
  tree.removeProc("stat");
  read(*sampler);
  EXPECT_EQ(recorder.values(), (std::vector<std::optional<CPULoad>>{std::nullopt, std::nullopt}));

  times = advanced(times, 20);
  tree.writeProc("stat", statText(times, {{0, times}}));
  read(*sampler);
  // Had the old baseline survived, this read would already publish a load that also spans the time
  // of the failure.
  EXPECT_EQ(recorder.count(), 2u) << "the first read after the failure is a new baseline";
  times = advanced(times, 20);
  tree.writeProc("stat", statText(times, {{0, times}}));
  read(*sampler);
  ASSERT_TRUE(recorder.last());
  EXPECT_EQ(recorder.last()->freshnessLimit, 16) << "twice an interval of 8 seconds";
}

TEST_F(CPULoadSamplerTests, EveryStartResetsTheBaseline) {
  describeProcessors(1);
  CpuTimes times{.user = 10, .idle = 90};
  tree.writeProc("stat", statText(times, {{0, times}}));
  const auto sampler = makeSampler();
  sampler->start();
  sampler->waitUntilIdle();
  times = advanced(times, 30);
  tree.writeProc("stat", statText(times, {{0, times}}));
  read(*sampler);
  ASSERT_EQ(recorder.count(), 2u);

  sampler->stop();
  // These ticks pass while the sampler is stopped. With the old baseline they would show up as a
  // load of 0.6 right after the restart.
  times = advanced(times, 60);
  tree.writeProc("stat", statText(times, {{0, times}}));
  sampler->start();
  sampler->waitUntilIdle();
  // One publication from the first start, one from the read and one from the second start:
  // stopping adds none.
  EXPECT_EQ(recorder.count(), 3u);
  EXPECT_FALSE(recorder.last().has_value()) << "a restart publishes an absent value, no reading";
}

TEST(CPULoadMachineTests, ThisMachineGivesPlausibleReadings) {
  testing::PublicationRecorder<CPULoad> recorder;
  // The virtual clock never moves here, so no timed reads come and the loop requests each one
  // itself.
  const testing::VirtualTime time;
  const auto sampler = makeSampler<CPULoadSampler>(1, "test.cpu", recorder.callback(),
                                                   time.environment(), SystemRoots::machine());
  sampler->start();
  // Readings need clock ticks to pass between two reads.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // Two reads within the same clock tick publish an absent value, so the loop goes on until a real
  // one arrives or 30 s are over.
  while (!recorder.last() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    sampler->requestRead();
    sampler->waitUntilIdle();
  }
  ASSERT_TRUE(recorder.last());
  const CPULoad load = *recorder.last();
  EXPECT_GE(load.totalUsage, 0);
  // The small tolerance covers rounding in the sum of the shares.
  EXPECT_LE(load.totalUsage, 1 + 1e-9);
  EXPECT_NEAR(load.totalUsage + load.idleLoad, 1, 1e-9);
  EXPECT_FALSE(load.usagePerCore.empty());
  for (const double share : load.usagePerCore) {
    EXPECT_GE(share, 0);
    EXPECT_LE(share, 1);
  }
}

TEST(CPULoadDeltaTests, SharesOfTheTicksThatPassed) {
  EXPECT_FALSE(CPULoadSampler::deltaLoad(CpuTimes{.user = 5}, CpuTimes{.user = 5}));
  // The later reading comes first. User and nice grew by 10 + 5 and idle by 25, so the shares of
  // the 40 ticks are 0.375 and 0.625.
  const auto load = CPULoadSampler::deltaLoad(CpuTimes{.user = 15, .nice = 5, .idle = 35},
                                              CpuTimes{.user = 5, .idle = 10});
  ASSERT_TRUE(load);
  EXPECT_DOUBLE_EQ(load->userLoad, 0.375);
  EXPECT_DOUBLE_EQ(load->idleLoad, 0.625);
  // The calculation knows neither the time nor the cores, and leaves these fields at their empty
  // values.
  EXPECT_EQ(load->sampledAt, distantPast);
  EXPECT_TRUE(load->usagePerCore.empty());
}

TEST(CPULoadDeltaTests, FreshnessLimitIsTwiceTheIntervalButAtLeastFifteenSeconds) {
  EXPECT_EQ(freshnessLimit(1), 15);
  // Twice 7 is 14, which the minimum raises to 15. From 8 on, the doubled interval decides.
  EXPECT_EQ(freshnessLimit(7), 15);
  EXPECT_EQ(freshnessLimit(8), 16);
  EXPECT_EQ(freshnessLimit(30), 60);
}

TEST(ProcStatTests, ParsesMachineAndProcessorLinesAndSkipsMalformedOnes) {
  // Four numbers are enough and the missing ones count as zero, as for cpu0. A line with a word
  // among its numbers, with only three of them, or with no digits after "cpu" is dropped without
  // spoiling the others.
  const ProcStat stat = parseProcStat(
      "cpu  10 1 2 3 4 5 6 7 8 9\n"
      "cpu0 1 2 3 4\n"
      "cpu1 1 2 x 4\n"
      "cpu2 1 2 3\n"
      "cpu12 9 8 7 6 5 4 3 2\n"
      "cpufreq 1 2 3 4\n"
      "intr 1 2 3\n");
  ASSERT_TRUE(stat.total);
  EXPECT_EQ(*stat.total, (CpuTimes{10, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(stat.processors, (std::vector<ProcessorTimes>{{0, CpuTimes{1, 2, 3, 4}},
                                                          {12, CpuTimes{9, 8, 7, 6, 5, 4, 3, 2}}}));
  EXPECT_FALSE(parseProcStat("").total);
}

class CPUAverageLoadSamplerTests : public ::testing::Test {
 protected:
  testing::KernelTree tree;
  testing::VirtualTime time;
  testing::PublicationRecorder<CPUAverageLoad> recorder;
};

TEST_F(CPUAverageLoadSamplerTests, AnUnreadableSourcePublishesNothingAndKeepsTheLastValue) {
  tree.writeProc("loadavg", "0.52 0.58 0.59 1/467 12345\n");
  const auto sampler = makeSampler<CPUAverageLoadSampler>(2, "test.load", recorder.callback(),
                                                          time.environment(), tree.roots());
  sampler->start();
  sampler->waitUntilIdle();
  // A load average needs no earlier reading, so the first read publishes a value at once.
  EXPECT_EQ(recorder.last(), (CPUAverageLoad{0.52, 0.58, 0.59}));

  tree.removeProc("loadavg");
  time.advance(2s, *sampler);
  tree.writeProc("loadavg", "garbage\n");
  time.advance(2s, *sampler);
  // Neither the missing file nor the unparsable one published anything. This differs from the
  // processor load, where a failure publishes an absent value.
  EXPECT_EQ(recorder.count(), 1u);

  tree.writeProc("loadavg", "3.00 2.5 12 5/500 1\n");
  time.advance(2s, *sampler);
  EXPECT_EQ(recorder.last(), (CPUAverageLoad{3, 2.5, 12}));
}

TEST(LoadAverageParserTests, NeedsThreeNumbers) {
  // Three numbers suffice, so the task counts that follow in the real file are optional. Fewer, a
  // word among them or a leading line break reject the text.
  EXPECT_EQ(parseLoadAverage("1.5 2 3"), (CPUAverageLoad{1.5, 2, 3}));
  EXPECT_FALSE(parseLoadAverage("1.5 2"));
  EXPECT_FALSE(parseLoadAverage("1.5 two 3 1/2 3"));
  EXPECT_FALSE(parseLoadAverage("\n1 2 3"));
}

}  // namespace
}  // namespace corvane
