// The service with the real sampler set built over fixture sources: a health scan's demand starts
// the diagnostic samplers, and every reading in the snapshot is the fixture machine's.

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include <MonitorTestSupport/FixtureMonitorMachine.hpp>
#include <TestSupport/Eventually.hpp>

namespace corvane {
namespace {

using ID = MonitorSamplerID;
using Machine = testing::FixtureMonitorMachine;

class MonitorServiceFixtureMachineTests : public ::testing::Test {
 protected:
  testing::TemporaryDirectory folder;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  // Declared last because it is built from the folder, clock and queue above, and is therefore
  // destroyed before them.
  Machine machine{clock, queue,
                  PlatformContext::forHome(folder / "home", {}, folder.makeFolder("tmp"))};
};

TEST_F(MonitorServiceFixtureMachineTests, DiagnosticSamplingReadsOnlyTheFixtureMachine) {
  // The recorder becomes ready through work on the main queue, so each poll has to drain that
  // queue for the wait to end.
  ASSERT_TRUE(testing::eventually([&] {
    queue.drain();
    return machine.recorder().ready();
  }));
  MonitorService& service = machine.service();
  const UUID token = service.beginDiagnosticSampling();
  EXPECT_EQ(service.activeSamplers(),
            (MonitorSamplerSet{ID::cpuLoad, ID::ram, ID::topCPU, ID::disks, ID::network}));
  // The primary interface is waited for as well, because a check below dereferences it.
  ASSERT_TRUE(machine.runUntil([&] {
    return service.snapshot().hasFreshDiagnosticMetrics(clock->now()) &&
           service.snapshot().networkOverview.primary;
  }));

  const MonitorSnapshot& snapshot = service.snapshot();
  EXPECT_NEAR(snapshot.cpu->totalUsage, Machine::busyTicks / 100.0, 0.01);
  // The fixture's total is in units of 1024 bytes: 16,777,216 of them make 17,179,869,184 bytes,
  // or 16 GiB.
  EXPECT_EQ(snapshot.ram->total, 16777216.0 * 1024);
  ASSERT_EQ(snapshot.disks.size(), 1U);
  EXPECT_EQ(snapshot.disks[0].path, "/");
  EXPECT_EQ(snapshot.disks[0].bsdName, "vda");
  EXPECT_EQ(snapshot.disks[0].total, Machine::systemVolumeBytes);
  EXPECT_EQ(snapshot.disks[0].free, Machine::systemVolumeAvailableBytes);
  EXPECT_EQ(snapshot.networkOverview.primary->interface, "eth0");
  EXPECT_TRUE(snapshot.topCPU.empty()) << "the fixture runs no processes";

  // The token was the only demand on the service, so giving it back must leave no sampler active.
  service.endDiagnosticSampling(token);
  EXPECT_TRUE(service.activeSamplers().empty());
}

}  // namespace
}  // namespace corvane
