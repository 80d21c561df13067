/*
 * Checks the snapshot as a plain value: when its parts count as fresh, when two snapshots are
 * equal, and how chart series grow. The freshness questions take the time as an argument, so a
 * fixed instant replaces the real clock. One list of predicates is run against the empty snapshot,
 * which must fail them all, and against a fully fresh one, which must pass them all. The case
 * table then starts from that fresh snapshot and applies one small change per row, so a wrong
 * answer points at the rule the row is about.
 */
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Service/MonitorSnapshot.hpp>

#include "SnapshotFixtures.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// These constants stand at namespace scope so that the lambdas in the case table can use them
// without capturing; a capturing lambda would not convert to the plain function pointer stored
// there.
const Clock::WallTime now = referenceDate + std::chrono::seconds(790'000'000);
const double nan = std::nan("");
const double infinity = std::numeric_limits<double>::infinity();

using Predicate = bool (MonitorSnapshot::*)(Clock::WallTime) const;

// Pairs the predicate with a name, because a member function pointer says nothing useful in a
// failure message.
struct NamedPredicate {
  const char* name;
  Predicate predicate;
};

// Both whole-snapshot tests walk this list. A predicate missing here is not noticed by the
// compiler, so a new one has to be added by hand.
const NamedPredicate allPredicates[] = {
    {"cpuIsFresh", &MonitorSnapshot::cpuIsFresh},
    {"ramIsFresh", &MonitorSnapshot::ramIsFresh},
    {"hasFreshCoreMetrics", &MonitorSnapshot::hasFreshCoreMetrics},
    {"systemDiskIsFresh", &MonitorSnapshot::systemDiskIsFresh},
    {"hasFreshDiagnosticMetrics", &MonitorSnapshot::hasFreshDiagnosticMetrics},
    {"topCPUIsFresh", &MonitorSnapshot::topCPUIsFresh},
    {"topRAMIsFresh", &MonitorSnapshot::topRAMIsFresh},
    {"gpusAreFresh", &MonitorSnapshot::gpusAreFresh},
    {"sensorsAreFresh", &MonitorSnapshot::sensorsAreFresh},
    {"networkIsFresh", &MonitorSnapshot::networkIsFresh},
    {"batteryIsFresh", &MonitorSnapshot::batteryIsFresh},
};

using testing::graphics;
using testing::processorLoad;
using testing::volume;

// Everything is sampled one second before the question, well inside the usual limit of 15 s and
// not in the future. Tests change copies of this.
MonitorSnapshot freshSnapshot() {
  return testing::freshSnapshot(now - 1s);
}

TEST(MonitorSnapshotTests, TheEmptySnapshotIsFreshNowhere) {
  const MonitorSnapshot empty = MonitorSnapshot::empty(now);
  EXPECT_EQ(empty.updatedAt, now);
  // Sensors count as available until told otherwise, yet their predicate fails below: availability
  // alone makes nothing fresh.
  EXPECT_TRUE(empty.sensorsAvailable);
  EXPECT_EQ(empty.host, HostSummary::empty());
  EXPECT_EQ(empty.host.modelName, "—");
  EXPECT_EQ(empty.networkOverview, NetworkOverview::empty());
  EXPECT_EQ(empty.topCPUFreshnessLimit, 15);
  EXPECT_EQ(empty.sensorsFreshnessLimit, 15);
  EXPECT_EQ(empty.topCPUSampledAt, distantPast);
  for (const NamedPredicate& item : allPredicates) {
    EXPECT_FALSE((empty.*item.predicate)(now)) << item.name;
  }
  // Not even an empty top list with an absurd limit counts once its time is the distant past.
  MonitorSnapshot generous = empty;
  // An empty list passes the value check, and this limit exceeds the age of any time. Only a
  // separate rule that rejects the distant past can give false here.
  generous.topCPUFreshnessLimit = 1e300;
  EXPECT_FALSE(generous.topCPUIsFresh(now));
}

TEST(MonitorSnapshotTests, AFullyFreshSnapshotPassesEveryPredicate) {
  const MonitorSnapshot fresh = freshSnapshot();
  for (const NamedPredicate& item : allPredicates) {
    EXPECT_TRUE((fresh.*item.predicate)(now)) << item.name;
  }
}

TEST(MonitorSnapshotTests, PredicatesJudgeValuesAndTimes) {
  // One row of the table: the change is applied to a fresh snapshot, then the predicate must
  // answer as stated in the last field.
  struct Case {
    const char* name;
    Predicate predicate;
    void (*change)(MonitorSnapshot&);
    bool fresh;
  };
  // The rows come in groups by part, mostly as pairs on either side of a border. Age equal to the
  // limit still counts, one nanosecond more does not; a share of exactly 1 counts, 1.0001 does
  // not. NaN and infinity have rows of their own because a NaN makes ordinary comparisons false,
  // so a check written as "reject if above 1" would let it through.
  const Case cases[] = {
      // Processor.
      {"cpu usage exactly 1", &MonitorSnapshot::cpuIsFresh, [](auto& s) { s.cpu->totalUsage = 1; },
       true},
      {"cpu usage above 1", &MonitorSnapshot::cpuIsFresh,
       [](auto& s) { s.cpu->totalUsage = 1.0001; }, false},
      {"cpu usage negative", &MonitorSnapshot::cpuIsFresh,
       [](auto& s) { s.cpu->totalUsage = -0.01; }, false},
      {"cpu usage NaN", &MonitorSnapshot::cpuIsFresh, [](auto& s) { s.cpu->totalUsage = nan; },
       false},
      {"cpu absent", &MonitorSnapshot::cpuIsFresh, [](auto& s) { s.cpu.reset(); }, false},
      {"cpu sampled 1 s after the question", &MonitorSnapshot::cpuIsFresh,
       [](auto& s) { s.cpu->sampledAt = now + 1s; }, false},
      {"cpu age equal to its limit", &MonitorSnapshot::cpuIsFresh,
       [](auto& s) { s.cpu->sampledAt = now - 15s; }, true},
      {"cpu age just over its limit", &MonitorSnapshot::cpuIsFresh,
       [](auto& s) { s.cpu->sampledAt = now - 15s - 1ns; }, false},
      {"cpu limit of its own", &MonitorSnapshot::cpuIsFresh,
       [](auto& s) {
         // Twenty seconds would fail the usual 15 s limit. It passes because the limit is read
         // from the reading itself, and again the border is included.
         s.cpu->sampledAt = now - 20s;
         s.cpu->freshnessLimit = 20;
       },
       true},
      // Memory.
      {"ram used equal to total", &MonitorSnapshot::ramIsFresh,
       [](auto& s) { s.ram->used = s.ram->total; }, true},
      {"ram used above total", &MonitorSnapshot::ramIsFresh,
       [](auto& s) { s.ram->used = s.ram->total + 1; }, false},
      {"ram total 0", &MonitorSnapshot::ramIsFresh,
       [](auto& s) {
         // Used is set to 0 as well, so that used is not above total and only the demand for a
         // positive total can reject the reading.
         s.ram->total = 0;
         s.ram->used = 0;
       },
       false},
      {"ram total infinite", &MonitorSnapshot::ramIsFresh, [](auto& s) { s.ram->total = infinity; },
       false},
      {"ram used NaN", &MonitorSnapshot::ramIsFresh, [](auto& s) { s.ram->used = nan; }, false},
      {"ram used negative", &MonitorSnapshot::ramIsFresh, [](auto& s) { s.ram->used = -1; }, false},
      {"ram limit 0", &MonitorSnapshot::ramIsFresh, [](auto& s) { s.ram->freshnessLimit = 0; },
       false},
      {"pressure unknown", &MonitorSnapshot::hasFreshCoreMetrics,
       [](auto& s) { s.ram->pressure = MemoryPressureInfo::forLevel(0); }, false},
      {"swap not available", &MonitorSnapshot::hasFreshCoreMetrics,
       [](auto& s) { s.ram->swap.isAvailable = false; }, false},
      {"pressure critical", &MonitorSnapshot::hasFreshCoreMetrics,
       [](auto& s) { s.ram->pressure = MemoryPressureInfo::forLevel(4); }, true},
      {"core metrics without cpu", &MonitorSnapshot::hasFreshCoreMetrics,
       [](auto& s) { s.cpu.reset(); }, false},
      // System volume.
      {"disk image first, / second", &MonitorSnapshot::systemDiskIsFresh,
       [](auto& s) {
         // The image's own numbers are implausible, with 5 free of 0. The result is true because
         // the image is passed over and the volume at / is the one judged.
         s.disks = {volume("/media/image", DiskVolumeKind::diskImage, 0, 5),
                    volume("/", DiskVolumeKind::internalVol, 100, 50)};
       },
       true},
      {"implausible system kind before a good /", &MonitorSnapshot::systemDiskIsFresh,
       [](auto& s) {
         // The volume of system kind is met first and is the one judged. Its 101 free of 100
         // fails, and there is no falling back to the good volume behind it.
         s.disks = {volume("/sys-root", DiskVolumeKind::system, 100, 101),
                    volume("/", DiskVolumeKind::internalVol, 100, 50)};
       },
       false},
      {"no system volume", &MonitorSnapshot::systemDiskIsFresh,
       [](auto& s) { s.disks = {volume("/home", DiskVolumeKind::internalVol, 100, 50)}; }, false},
      {"no volumes", &MonitorSnapshot::systemDiskIsFresh, [](auto& s) { s.disks.clear(); }, false},
      {"system volume full", &MonitorSnapshot::systemDiskIsFresh,
       [](auto& s) { s.disks[0].free = 0; }, true},
      {"system volume free NaN", &MonitorSnapshot::systemDiskIsFresh,
       [](auto& s) { s.disks[0].free = nan; }, false},
      {"system volume total 0", &MonitorSnapshot::systemDiskIsFresh,
       [](auto& s) {
         // With both at 0, free is not above total, so this row tests the total alone. A full
         // volume, free 0 but total positive, passes in the row further up.
         s.disks[0].total = 0;
         s.disks[0].free = 0;
       },
       false},
      {"volumes stale", &MonitorSnapshot::systemDiskIsFresh,
       [](auto& s) { s.disksSampledAt = now - 16s; }, false},
      {"volumes with a longer limit", &MonitorSnapshot::systemDiskIsFresh,
       [](auto& s) {
         // The same age fails in the row above with the usual limit; only the longer limit, kept
         // in the snapshot beside the volumes, makes the difference.
         s.disksSampledAt = now - 16s;
         s.disksFreshnessLimit = 20;
       },
       true},
      {"diagnostics without a system volume", &MonitorSnapshot::hasFreshDiagnosticMetrics,
       [](auto& s) { s.disks.clear(); }, false},
      {"diagnostics without pressure", &MonitorSnapshot::hasFreshDiagnosticMetrics,
       [](auto& s) { s.ram->pressure = {}; }, false},
      // Top lists.
      {"empty top list", &MonitorSnapshot::topCPUIsFresh, [](auto& s) { s.topCPU.clear(); }, true},
      {"row with pid 0", &MonitorSnapshot::topCPUIsFresh,
       [](auto& s) { s.topCPU.push_back(TopProcess(0, "idle", 1)); }, false},
      {"row with negative usage", &MonitorSnapshot::topCPUIsFresh,
       [](auto& s) { s.topCPU[0].usage = -1; }, false},
      {"row with usage -0", &MonitorSnapshot::topCPUIsFresh,
       [](auto& s) { s.topCPU[0].usage = -0.0; }, true},
      {"row with infinite usage", &MonitorSnapshot::topRAMIsFresh,
       [](auto& s) { s.topRAM[0].usage = infinity; }, false},
      {"top list limit 0", &MonitorSnapshot::topRAMIsFresh,
       [](auto& s) { s.topRAMFreshnessLimit = 0; }, false},
      {"top list limit NaN", &MonitorSnapshot::topRAMIsFresh,
       [](auto& s) { s.topRAMFreshnessLimit = nan; }, false},
      {"top list sampled later", &MonitorSnapshot::topCPUIsFresh,
       [](auto& s) { s.topCPUSampledAt = now + 1s; }, false},
      // GPUs.
      {"no GPUs", &MonitorSnapshot::gpusAreFresh, [](auto& s) { s.gpus.clear(); }, false},
      {"GPU without utilization", &MonitorSnapshot::gpusAreFresh,
       [](auto& s) { s.gpus.push_back(graphics("Intel")); }, true},
      {"GPU utilization above 1", &MonitorSnapshot::gpusAreFresh,
       [](auto& s) { s.gpus[0].utilization = 1.5; }, false},
      {"GPU utilization NaN", &MonitorSnapshot::gpusAreFresh,
       [](auto& s) { s.gpus[0].utilization = nan; }, false},
      // Sensors.
      {"sensors unavailable", &MonitorSnapshot::sensorsAreFresh,
       [](auto& s) { s.sensorsAvailable = false; }, false},
      {"one infinite sensor", &MonitorSnapshot::sensorsAreFresh,
       [](auto& s) {
         // The other sensors stay good: one value that is not finite spoils the whole list.
         s.sensors.push_back(SensorReading{"F0Ac", "Fan 1", infinity, "RPM", "Fans"});
       },
       false},
      {"no sensors", &MonitorSnapshot::sensorsAreFresh, [](auto& s) { s.sensors.clear(); }, false},
      // Network.
      {"network age from its companion time", &MonitorSnapshot::networkIsFresh,
       [](auto& s) { s.networkOverview.sampledAt = distantPast; }, true},
      {"network limit from the overview", &MonitorSnapshot::networkIsFresh,
       [](auto& s) {
         // Time and limit come from different places: the age of 25 s from the snapshot's
         // companion time, the limit of 30 s from the overview. The row above shows that the
         // overview's own time is not consulted.
         s.networkSampledAt = now - 25s;
         s.networkOverview.freshnessLimit = 30;
       },
       true},
      {"network companion time stale", &MonitorSnapshot::networkIsFresh,
       [](auto& s) { s.networkSampledAt = now - 16s; }, false},
      {"no primary interface", &MonitorSnapshot::networkIsFresh,
       [](auto& s) { s.networkOverview.primary.reset(); }, false},
      {"negative receive rate", &MonitorSnapshot::networkIsFresh,
       [](auto& s) { s.networkOverview.primary->bytesInPerSec = -1; }, false},
      {"send rate NaN", &MonitorSnapshot::networkIsFresh,
       [](auto& s) { s.networkOverview.primary->bytesOutPerSec = nan; }, false},
      // Battery.
      {"battery without charge", &MonitorSnapshot::batteryIsFresh,
       [](auto& s) { s.battery->charge.reset(); }, true},
      {"battery not present in the machine", &MonitorSnapshot::batteryIsFresh,
       [](auto& s) { s.battery->isPresent = false; }, true},
      {"charge above 1", &MonitorSnapshot::batteryIsFresh, [](auto& s) { s.battery->charge = 1.2; },
       false},
      {"charge NaN", &MonitorSnapshot::batteryIsFresh, [](auto& s) { s.battery->charge = nan; },
       false},
      {"battery stale", &MonitorSnapshot::batteryIsFresh,
       [](auto& s) { s.battery->sampledAt = now - 1min; }, false},
  };
  for (const Case& item : cases) {
    // Built anew for each row, so no change carries over into the next.
    MonitorSnapshot snapshot = freshSnapshot();
    item.change(snapshot);
    EXPECT_EQ((snapshot.*item.predicate)(now), item.fresh) << item.name;
  }
}

TEST(MonitorSnapshotTests, EqualityComparesEveryFieldAndNaNNeverMatches) {
  const MonitorSnapshot fresh = freshSnapshot();
  EXPECT_EQ(fresh, freshSnapshot());

  MonitorSnapshot later = fresh;
  // The smallest step the clock type can be given here; equality on times has no tolerance.
  later.updatedAt += 1ns;
  EXPECT_NE(fresh, later) << "updatedAt counts";

  MonitorSnapshot limit = fresh;
  limit.gpusFreshnessLimit = 16;
  EXPECT_NE(fresh, limit);

  // A NaN is unequal even to itself, and the comparison goes field by field without a shortcut for
  // copies. Code that skips work when two snapshots are equal will therefore never skip it for one
  // that holds a NaN.
  MonitorSnapshot withNaN = fresh;
  withNaN.cpu->totalUsage = nan;
  const MonitorSnapshot copy = withNaN;
  EXPECT_NE(withNaN, copy) << "a NaN makes a snapshot unequal to its own copy";

  MonitorSnapshot nanSeries = fresh;
  // The same holds inside a series, since vectors compare their elements.
  nanSeries.dashRAMSeries = {nan};
  EXPECT_NE(nanSeries, MonitorSnapshot(nanSeries));

  MonitorSnapshot activity = fresh;
  activity.diskActivity = DiskActivity{};
  EXPECT_NE(fresh, activity);
}

TEST(MonitorSnapshotTests, ChartSeriesAreClampedAndKeepTheNewestSixty) {
  std::vector<double> series;
  // Infinities go to the nearer end of the range, but a NaN has no nearer end and plain clamping
  // would return it unchanged; it is charted as 0.
  for (const double value : {0.5, -1.0, 2.0, nan, infinity, -infinity}) {
    MonitorSnapshot::pushSeries(series, value);
  }
  EXPECT_EQ(series, (std::vector<double>{0.5, 0, 1, 0, 1, 0}));

  series.clear();
  // Pushes 0.00 to 0.60, 61 values, so exactly the first one falls out and 0.01 becomes the front.
  for (int index = 0; index < 61; ++index) {
    MonitorSnapshot::pushSeries(series, index / 100.0);
  }
  ASSERT_EQ(series.size(), 60u);
  EXPECT_EQ(series.front(), 0.01) << "the oldest value went";
  EXPECT_EQ(series.back(), 0.6);
  // The third argument is the capacity. With 60 values present and one added, 58 have to go at
  // once to leave three, so trimming cannot be limited to a single value per push.
  MonitorSnapshot::pushSeries(series, 0.7, 3);
  EXPECT_EQ(series, (std::vector<double>{0.59, 0.6, 0.7}));
}

TEST(MonitorSnapshotTests, EachSeriesTakesItsReadingsValue) {
  MonitorSnapshot snapshot = MonitorSnapshot::empty(now);
  snapshot.appendToCPUSeries(processorLoad(0.25));
  EXPECT_EQ(snapshot.dashCPUSeries, std::vector<double>{0.25});

  RAMUsage ram;
  // The chart takes the share in use, (8 - 2) / 8 = 0.75.
  ram.total = 8;
  ram.free = 2;
  snapshot.appendToRAMSeries(ram);
  // A total of 0 would mean dividing by zero. The point is still appended, as 0, so the series
  // grows by one per reading.
  ram.total = 0;
  snapshot.appendToRAMSeries(ram);
  EXPECT_EQ(snapshot.dashRAMSeries, (std::vector<double>{0.75, 0}));

  // Neither call adds a point. The first has no GPU; in the second the leading one has no
  // utilization, and the 0.9 of the one behind it is not used in its place.
  snapshot.appendToGPUSeries({});
  snapshot.appendToGPUSeries({graphics("Intel"), graphics("AMD", 0.9)});
  EXPECT_TRUE(snapshot.dashGPUSeries.empty()) << "only the first GPU counts, and only with a value";
  snapshot.appendToGPUSeries({graphics("AMD", 0.9)});
  EXPECT_EQ(snapshot.dashGPUSeries, std::vector<double>{0.9});
}

}  // namespace
}  // namespace corvane
