// The monitor service on virtual time: demand steps start, stop and re-time the right samplers,
// stale publications are dropped, results are committed once per 50 ms burst, and the host
// summary is refreshed on identity changes and at most every 30 seconds.

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "MonitorServiceHarness.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::ServiceHarness;
using Kind = MonitorSamplingMode::Kind;
using ID = MonitorSamplerID;

// Each test gets a newly built harness and works in the same rhythm: change the demand or deliver
// a reading by hand, then advance the virtual clock so that posted hops and due commits run. The
// connection is declared after the harness, so it is destroyed first and cannot outlive the
// service it listens to.
class MonitorServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { harness.build(); }

  [[nodiscard]] Sampling& sampler(ID key) { return *harness.samplers.view().sampling(key); }
  // Asks the samplers themselves instead of the service, so a wrong demand step cannot hide behind
  // the service's own bookkeeping. The cast is to a reference: a sampler that is no SamplerCore
  // throws std::bad_cast and fails the test instead of being left out of the set.
  [[nodiscard]] MonitorSamplerSet running() {
    MonitorSamplerSet set;
    for (const ID key : allCases<ID>()) {
      if (dynamic_cast<SamplerCore&>(sampler(key)).isRunning()) {
        set.insert(key);
      }
    }
    return set;
  }
  // The reading is stamped with virtual time, so its age is 0 at the moment a test delivers it.
  [[nodiscard]] CPULoad cpu(double usage) const {
    CPULoad load;
    load.totalUsage = usage;
    load.sampledAt = harness.time.clock->now();
    return load;
  }
  // Counts the snapshot publications from now on.
  void countPublications() {
    // Commits made before this call are not counted, so a test first advances past the commit
    // caused by its own setup.
    connection = harness.service->snapshotChanged.connect(
        [this](const MonitorSnapshot&) { ++publications; });
  }

  ServiceHarness harness;
  Connection connection;
  int publications = 0;
};

TEST(MonitorServiceCreationTests, ThereIsNoServiceWithoutAHistoryRecorder) {
  // The default environment and the null recorder go in together; creation has to throw instead of
  // returning a service.
  EXPECT_THROW((void)MonitorService::create(MonitorServiceEnvironment{}, nullptr),
               std::invalid_argument);
}

TEST_F(MonitorServiceTest, StartsIdleWithOnlyTheHostRead) {
  MonitorService& service = *harness.service;
  EXPECT_TRUE(running().empty());
  EXPECT_FALSE(service.isRunning());
  EXPECT_EQ(service.samplingMode(), MonitorSamplingMode::of(Kind::stopped));
  EXPECT_EQ(service.snapshot().host.storageLabel, "0 volumes");
  // The expected value borrows the actual time and host, so the comparison below is about the
  // remaining fields: each must still have its empty value.
  MonitorSnapshot expected = MonitorSnapshot::empty(service.snapshot().updatedAt);
  expected.host = service.snapshot().host;
  EXPECT_EQ(service.snapshot(), expected);
}

// Walks the demand up and down again: window only (workbench, four samplers), window and page
// (foreground, eleven), back to the window alone, then nothing. The mode signal is recorded beside
// it to show that only real changes are announced.
TEST_F(MonitorServiceTest, DemandStartsStopsAndRetimesTheRightSamplers) {
  MonitorService& service = *harness.service;
  std::vector<MonitorSamplingMode> modes;
  const Connection modeWatch =
      service.samplingModeChanged.connect([&](MonitorSamplingMode mode) { modes.push_back(mode); });

  service.setMainWindowVisible(true);
  EXPECT_EQ(running(), (MonitorSamplerSet{ID::cpuLoad, ID::ram, ID::disks, ID::network}));
  for (const ID key : running()) {
    EXPECT_EQ(sampler(key).interval(), 5) << rawValue(key);
  }
  // The generation identifies one run of a sampler. It is kept here to show below that the disks
  // run on through the next step instead of being stopped and started.
  const auto diskGeneration = dynamic_cast<SamplerCore&>(sampler(ID::disks)).generation();

  service.setMonitorPageVisible(true);
  EXPECT_EQ(running().size(), 11U);
  // Only these three drop from 5 s to the refresh interval of 1 s; the disks were already running
  // at 5 s and stay there.
  EXPECT_EQ(sampler(ID::cpuLoad).interval(), 1);
  EXPECT_EQ(sampler(ID::ram).interval(), 1);
  EXPECT_EQ(sampler(ID::network).interval(), 1);
  EXPECT_EQ(sampler(ID::disks).interval(), 5);
  // Re-timing is not a restart.
  EXPECT_EQ(dynamic_cast<SamplerCore&>(sampler(ID::disks)).generation(), diskGeneration);
  EXPECT_EQ(modes, (std::vector{MonitorSamplingMode::of(Kind::workbench),
                                MonitorSamplingMode::of(Kind::foreground)}));
  EXPECT_TRUE(service.isRunning());

  service.setMainWindowVisible(true);  // unchanged: no step
  EXPECT_EQ(modes.size(), 2U);

  service.setRefreshInterval(0);  // 0 means 1, the current value
  service.setRefreshInterval(5);
  EXPECT_EQ(service.refreshInterval(), 5);
  for (const ID key : allCases<ID>()) {
    // The chosen interval of 5 s does not apply to every sampler: the memory top list runs at 10 s
    // and the battery at 15 s, the others at 5 s.
    const int expected = key == ID::topRAM ? 10 : key == ID::battery ? 15 : 5;
    EXPECT_EQ(sampler(key).interval(), expected) << rawValue(key);
  }

  // Stopping withdraws the page's demand but not the window's, so the service falls back to the
  // four workbench samplers and not to none. Only hiding the window empties the set.
  service.stop();
  EXPECT_EQ(running(), (MonitorSamplerSet{ID::cpuLoad, ID::ram, ID::disks, ID::network}));
  EXPECT_EQ(service.samplingMode(), MonitorSamplingMode::of(Kind::workbench));
  service.stop();  // the page is no longer visible: nothing
  service.setMainWindowVisible(false);
  EXPECT_TRUE(running().empty());
  EXPECT_FALSE(service.isRunning());
  EXPECT_EQ(service.samplingMode(), MonitorSamplingMode::of(Kind::stopped));
}

// On the virtual time line the window appears at 0 s and the page at 2 s. On their old grid the
// disks would read at 5 s; moved to the processor's new grid they read at 7 s, together with it.
// Nothing may happen at 6.99 s, and both counters rise by one at 7 s.
TEST_F(MonitorServiceTest, ADemandStepPutsTheSamplersItKeepsOnTheGridOfThoseItRetimes) {
  MonitorService& service = *harness.service;
  auto& disks = dynamic_cast<SamplerCore&>(sampler(ID::disks));
  auto& cpuLoad = dynamic_cast<SamplerCore&>(sampler(ID::cpuLoad));
  service.setMainWindowVisible(true);
  harness.advance(2s);
  // Reads run on the sampler's own queue, so advancing the clock only triggers them. Without this
  // wait the counter could be taken while a read is still under way.
  disks.waitUntilIdle();
  const int diskReads = harness.samplers.disks->reads;

  // The disks keep their 5 s but tick with the processor's 1 s from here, not 3 s on.
  service.setMonitorPageVisible(true);
  harness.advance(4990ms);
  disks.waitUntilIdle();
  // The processor's read of the last whole second may still be running on its own queue.
  cpuLoad.waitUntilIdle();
  EXPECT_EQ(harness.samplers.disks->reads, diskReads);
  const int cpuReads = harness.samplers.cpuLoad->reads;
  harness.advance(10ms);
  disks.waitUntilIdle();
  cpuLoad.waitUntilIdle();
  EXPECT_EQ(harness.samplers.disks->reads, diskReads + 1);
  EXPECT_EQ(harness.samplers.cpuLoad->reads, cpuReads + 1);

  // A step that re-times nothing leaves every grid alone.
  service.setMenuBarPanelVisible(true);
  // The panel opens at 7 s, so the disks are due at 12 s as before: nothing at 11.99 s, one read
  // at 12 s. A grid moved by this step could not be told apart by a sampler that was not already
  // ticking.
  harness.advance(4990ms);
  disks.waitUntilIdle();
  EXPECT_EQ(harness.samplers.disks->reads, diskReads + 1);
  harness.advance(10ms);
  disks.waitUntilIdle();
  EXPECT_EQ(harness.samplers.disks->reads, diskReads + 2);
}

TEST_F(MonitorServiceTest, AServiceShutDownStopsEverySamplerAndStartsNoneAfterwards) {
  MonitorService& service = *harness.service;
  service.setMainWindowVisible(true);
  service.setMonitorPageVisible(true);
  ASSERT_EQ(running().size(), 11U);
  service.shutDown();
  EXPECT_TRUE(running().empty());
  // Hiding the page first makes the next call a real change. Setting an already visible page
  // visible again is no step and would prove nothing about the shutdown.
  service.setMonitorPageVisible(false);
  service.setMonitorPageVisible(true);
  service.setRefreshInterval(2);
  EXPECT_TRUE(running().empty()) << "the process is ending: demand starts nothing";
}

// Demand is held per token, not as a bare counter: two tokens are taken, and ending one leaves the
// sampling running for the other.
TEST_F(MonitorServiceTest, DiagnosticTokensCountAndUnknownTokensDoNothing) {
  MonitorService& service = *harness.service;
  const UUID first = service.beginDiagnosticSampling();
  EXPECT_EQ(service.demand().diagnosticDemandCount, 1);
  const UUID second = service.beginDiagnosticSampling();
  EXPECT_EQ(service.demand().diagnosticDemandCount, 2);
  service.endDiagnosticSampling(first);
  EXPECT_EQ(service.demand().diagnosticDemandCount, 1);
  EXPECT_EQ(service.samplingMode(), MonitorSamplingMode::of(Kind::diagnostic));
  const MonitorSamplerSet diagnostic = running();
  EXPECT_FALSE(diagnostic.empty());
  // Neither a token that was never handed out nor one that has already ended may lower the count.
  // If the repeated end of the first token counted, it would take away the demand the second still
  // holds.
  service.endDiagnosticSampling(UUID());
  service.endDiagnosticSampling(first);
  EXPECT_EQ(service.demand().diagnosticDemandCount, 1);
  EXPECT_EQ(running(), diagnostic);
  service.endDiagnosticSampling(second);
  EXPECT_TRUE(running().empty());
}

TEST_F(MonitorServiceTest, ABurstOfPublicationsIsCommittedOnceAfterFiftyMilliseconds) {
  harness.service->setMenuBarPanelVisible(true);
  // Lets the commit caused by opening the panel pass, so the count starts from a quiet service.
  harness.advance(100ms);
  countPublications();
  // The first write into the staged snapshot happens when its hop runs on the main queue; the
  // commit is due 50 ms after that write, whatever arrives in between.
  for (int index = 0; index < 10; ++index) {
    harness.samplers.cpuLoad->deliver(cpu(0.1 * index));
    // Draining runs the hop now, which fixes the first write at 0 ms of this burst; the following
    // ones come at 4, 8 and so on up to 36 ms.
    harness.mainQueue.drain();
    harness.advance(4ms, 4ms);
  }
  // The ten rounds took 40 ms, and 9 more make 49. The delay runs from the first write and is not
  // restarted by later ones; counted from the last write at 36 ms, the commit would only come at
  // 86 ms.
  harness.advance(9ms, 1ms);
  EXPECT_EQ(publications, 0);  // 49 ms after the first write
  harness.advance(1ms);
  ASSERT_EQ(publications, 1);
  const MonitorSnapshot& snapshot = harness.service->snapshot();
  ASSERT_TRUE(snapshot.cpu.has_value());
  // The published value is the last of the burst, 0.1 * 9, while the series below holds all ten: a
  // commit merges publications, but no chart point is lost.
  EXPECT_DOUBLE_EQ(snapshot.cpu->totalUsage, 0.9);
  EXPECT_EQ(snapshot.dashCPUSeries.size(), 10U);
  EXPECT_EQ(snapshot.updatedAt, harness.time.clock->now());

  // A write after the commit started schedules the next one, again 50 ms later.
  harness.samplers.cpuLoad->deliver(cpu(0.95));
  harness.mainQueue.drain();
  harness.advance(49ms, 1ms);
  EXPECT_EQ(publications, 1);
  harness.advance(1ms);
  EXPECT_EQ(publications, 2);
  EXPECT_DOUBLE_EQ(harness.service->snapshot().cpu->totalUsage, 0.95);

  // The same values again: the staged snapshot equals the published one.
  const Clock::WallTime stamped = harness.service->snapshot().updatedAt;
  // The battery part was empty already, so staging an empty one changes nothing. Such a commit
  // neither signals nor moves updatedAt.
  harness.samplers.battery->deliver(std::nullopt);
  harness.advance(100ms);
  EXPECT_EQ(publications, 2);
  EXPECT_EQ(harness.service->snapshot().updatedAt, stamped);
}

TEST_F(MonitorServiceTest, StoppedSamplersKeepTheirPartsAndRestartFresh) {
  MonitorService& service = *harness.service;
  service.setMenuBarPanelVisible(true);
  harness.samplers.cpuLoad->waitUntilIdle();  // its first read, before sleep can overtake it
  harness.samplers.cpuLoad->deliver(cpu(0.5));
  // One row is enough to tell a kept list from a reset one later in the test.
  std::vector<TopProcess> rows(1);
  rows[0].pid = 42;
  harness.samplers.topCPU->deliver(rows);
  harness.advance(100ms);
  // The top list carries no time of its own; the snapshot keeps it beside the list, so both have
  // to survive sleep and be reset together on waking.
  const Clock::WallTime topTime = service.snapshot().topCPUSampledAt;
  EXPECT_NE(topTime, distantPast);
  EXPECT_EQ(service.snapshot().topCPUFreshnessLimit, 15);

  // Sleep stops everything; the published parts stay with their times.
  harness.notifications.post(std::string(MonitorHistoryRecorder::willSleepNotification));
  harness.advance(100ms);
  EXPECT_TRUE(running().empty());
  EXPECT_EQ(service.samplingMode(), MonitorSamplingMode::of(Kind::stopped));
  EXPECT_TRUE(service.demand().sleeping);
  EXPECT_EQ(service.snapshot().topCPUSampledAt, topTime);
  EXPECT_TRUE(service.snapshot().cpu.has_value());

  // Waking restarts them afresh, each reading at once, with their parts reset until new
  // readings arrive.
  auto& cpuSampler = *harness.samplers.cpuLoad;
  // Taken while asleep, when nothing reads, so the single extra read after waking can only come
  // from the restart.
  const int readsAsleep = cpuSampler.reads;
  EXPECT_EQ(cpuSampler.freshStarts, 1);
  harness.notifications.post(std::string(MonitorHistoryRecorder::didWakeNotification));
  harness.advance(100ms);
  EXPECT_EQ(running().size(), 11U);
  cpuSampler.waitUntilIdle();
  EXPECT_EQ(cpuSampler.reads, readsAsleep + 1);
  EXPECT_EQ(cpuSampler.freshStarts, 2);
  // The parts are reset on waking and not on falling asleep. Otherwise a reading from before the
  // sleep would stand next to new ones, and the chart would join points that lie hours apart.
  EXPECT_FALSE(service.snapshot().cpu.has_value());
  EXPECT_TRUE(service.snapshot().dashCPUSeries.empty());
  EXPECT_TRUE(service.snapshot().topCPU.empty());
  // The time returns to the distant past, while the limit stays at 15 because it follows from the
  // interval, not from a reading.
  EXPECT_EQ(service.snapshot().topCPUSampledAt, distantPast);
  EXPECT_EQ(service.snapshot().topCPUFreshnessLimit, 15);
}

TEST_F(MonitorServiceTest, APublicationOfAnEarlierGenerationIsDropped) {
  MonitorService& service = *harness.service;
  service.setMenuBarPanelVisible(true);
  harness.samplers.cpuLoad->deliver(cpu(0.7));  // posted, not yet run
  service.setMenuBarPanelVisible(false);
  service.setMenuBarPanelVisible(true);  // restarted meanwhile
  harness.advance(100ms);
  EXPECT_FALSE(service.snapshot().cpu.has_value());
  harness.samplers.cpuLoad->deliver(cpu(0.3));
  harness.advance(100ms);
  EXPECT_DOUBLE_EQ(service.snapshot().cpu->totalUsage, 0.3);
}

TEST_F(MonitorServiceTest, PartsAreWrittenWithTheirTimesLimitsAndSeries) {
  MonitorService& service = *harness.service;
  service.setMonitorPageVisible(true);
  service.setMainWindowVisible(true);
  service.setRefreshInterval(10);
  // Set before the sensors deliver, because the availability is taken over when their part is
  // written.
  harness.samplers.sensorsAvailable = false;
  RAMUsage empty;
  harness.samplers.ram->deliver(empty);  // total 0 charts as 0
  RAMUsage half;
  half.total = 100;
  // The chart value is the share in use, (100 - 25) / 100 = 0.75.
  half.free = 25;
  harness.samplers.ram->deliver(half);
  GPUInfo gpu;
  gpu.model = "GPU";
  // Out of range on purpose: the chart point is clamped to 1.0.
  gpu.utilization = 1.7;
  harness.samplers.gpus->deliver(std::vector{gpu});
  // An empty list is still a reading, so it gets a sampling time like a full one.
  harness.samplers.sensors->deliver(std::vector<SensorReading>{});
  NetworkOverview overview;
  // Three seconds old on arrival, which separates the reading's own time from the time of
  // delivery; the snapshot must take the former.
  overview.sampledAt = harness.time.clock->now() - 3s;
  overview.interfaces.resize(2);
  harness.samplers.network->deliver(overview);
  harness.advance(100ms);

  const MonitorSnapshot& snapshot = service.snapshot();
  EXPECT_EQ(snapshot.dashRAMSeries, (std::vector{0.0, 0.75}));
  EXPECT_EQ(snapshot.dashGPUSeries, (std::vector{1.0}));
  EXPECT_EQ(snapshot.gpusFreshnessLimit, 20);
  EXPECT_FALSE(snapshot.sensorsAvailable);
  EXPECT_NE(snapshot.sensorsSampledAt, distantPast);
  EXPECT_EQ(snapshot.network.size(), 2U);
  EXPECT_EQ(snapshot.networkSampledAt, overview.sampledAt);

  // No overview at all resets the part, time included, so the old addresses cannot pass as
  // current.
  harness.samplers.network->deliver(std::nullopt);
  harness.advance(100ms);
  EXPECT_EQ(service.snapshot().networkOverview, NetworkOverview::empty());
  EXPECT_EQ(service.snapshot().networkSampledAt, distantPast);
}

TEST_F(MonitorServiceTest, SeriesAreClampedAndCapped) {
  std::vector<double> series;
  MonitorSnapshot::pushSeries(series, 1.7);
  MonitorSnapshot::pushSeries(series, -0.2);
  MonitorSnapshot::pushSeries(series, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(series, (std::vector{1.0, 0.0, 0.0}));
  // With the three values above and the one after the loop, 62 values go in and 60 stay. The first
  // two, 1.0 and 0.0, fall out, which leaves the 0.0 made from the NaN at the front.
  for (int index = 0; index < 58; ++index) {
    MonitorSnapshot::pushSeries(series, 0.5);
  }
  MonitorSnapshot::pushSeries(series, 0.25);
  ASSERT_EQ(series.size(), 60U);
  EXPECT_EQ(series.front(), 0.0);
  EXPECT_EQ(series.back(), 0.25);
}

// Counts host reads through the harness. The service has already read the host once on creation,
// so the first commit brings the count to 2.
TEST_F(MonitorServiceTest, HostIsRereadOnIdentityChangesAndEveryThirtySecondsOfCommits) {
  MonitorService& service = *harness.service;
  service.setMenuBarPanelVisible(true);
  harness.advance(100ms);  // the first commit reads the host: its last read lies in the past
  EXPECT_EQ(harness.hostReads, 2);

  DiskVolume root;
  root.bsdName = "sda1";
  root.path = "/";
  root.total = 1e12;
  root.free = 4e11;
  // The identity goes from no volumes to one, so the host is read again although 30 seconds have
  // not passed.
  harness.samplers.disks->deliver(std::vector{root});
  harness.advance(100ms);
  EXPECT_EQ(harness.hostReads, 3);
  EXPECT_EQ(service.snapshot().host.storageLabel, "1 volumes");

  root.free = 3e11;  // free space alone: same identity
  harness.samplers.disks->deliver(std::vector{root});
  harness.advance(100ms);
  EXPECT_EQ(harness.hostReads, 3);

  DiskVolume stick = root;
  stick.bsdName = "sdb1";
  stick.path = "/media/stick";
  harness.samplers.disks->deliver(std::vector{root, stick});
  harness.advance(100ms);
  EXPECT_EQ(harness.hostReads, 4);

  // Commits within 30 seconds of the last read leave the host alone; the first after re-reads it.
  harness.advance(29s, 1s);
  harness.samplers.cpuLoad->deliver(cpu(0.2));
  harness.advance(100ms);
  EXPECT_EQ(harness.hostReads, 4);
  // The last read was at the commit of the second volume. The commit before this line came a
  // little over 29 s after it, the next one comes a little over 30 s after it, so only the latter
  // reads again.
  harness.advance(1s);
  harness.samplers.cpuLoad->deliver(cpu(0.4));
  harness.advance(100ms);
  EXPECT_EQ(harness.hostReads, 5);

  // The hardware identity's update, from any thread, re-reads it on the main queue.
  ASSERT_TRUE(harness.identityCallback);
  // The thread has been joined, so the callback has returned, and still the count is 5: it only
  // posts to the main queue. Reading on the calling thread would race with the service's state.
  std::thread([callback = harness.identityCallback] { callback(); }).join();
  EXPECT_EQ(harness.hostReads, 5);
  harness.advance(100ms);
  EXPECT_EQ(harness.hostReads, 6);
}

// A volume gives name, path and whole total, a GPU vendor, model and cores, joined by bars and
// separated by semicolons. The total is cut, not rounded (512.9 gives 512), and an infinite one
// gives 0, since converting it to an integer is undefined. Missing names leave their place empty,
// so the fields keep their positions.
TEST(MonitorServiceIdentity, FingerprintsVolumesAndGPUs) {
  DiskVolume volume;
  volume.bsdName = "nvme0n1p2";
  volume.path = "/";
  volume.total = 512.9;
  DiskVolume other;
  other.path = "/home";
  other.total = std::numeric_limits<double>::infinity();
  EXPECT_EQ(MonitorService::diskIdentity({}), "");
  EXPECT_EQ(MonitorService::diskIdentity({volume, other}), "nvme0n1p2|/|512;|/home|0");
  GPUInfo gpu;
  gpu.model = "Xe";
  GPUInfo named;
  named.vendor = "AMD";
  named.model = "RX";
  named.cores = 32;
  EXPECT_EQ(MonitorService::gpuIdentity({gpu, named}), "|Xe|0;AMD|RX|32");
}

TEST_F(MonitorServiceTest, ForwardsThePublicAddressCommands) {
  // Switched on and off again, so that the recorded list shows both the values and their order.
  harness.service->applyPublicIPLookupPreference(true);
  harness.service->applyPublicIPLookupPreference(false);
  harness.service->clearIPHistory();
  EXPECT_EQ(harness.samplers.lookupPreferences, (std::vector{true, false}));
  EXPECT_EQ(harness.samplers.ipHistoryClears, 1);
}

}  // namespace
}  // namespace corvane
