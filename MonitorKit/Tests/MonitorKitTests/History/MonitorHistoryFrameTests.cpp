/*
 * Checks which readings of a monitor snapshot a history frame keeps and which it drops. The tests
 * take a fixture snapshot dated at or shortly before the fixed `tick`, alter some of its parts,
 * build a frame for that tick and look at the frame's values together with its `sampledAt` map. A
 * processor, memory or disk reading dropped as stale or implausible must leave no key in that map.
 * The last test sends a frame through the archive's JSON text and back.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <MonitorKit/History/MonitorHistoryArchive.hpp>
#include <MonitorKit/History/MonitorHistoryFrame.hpp>
#include <MonitorKit/Service/MonitorSnapshot.hpp>

#include "SnapshotFixtures.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A whole number of seconds from the reference date, which the round trip at the end needs to get
// equal times back from the JSON text.
const Clock::WallTime tick = referenceDate + std::chrono::seconds(790'000'000);

// Gives the keys in the map's own iteration order, so an expected list must name them in that
// order; the first test lists them alphabetically.
std::vector<std::string> keysOf(const MonitorHistoryFrame& frame) {
  std::vector<std::string> keys;
  for (const auto& [key, date] : frame.sampledAt) {
    keys.push_back(key);
  }
  return keys;
}

TEST(MonitorHistoryFrameTests, AFreshSnapshotGivesEveryReadingWithItsSamplingTime) {
  MonitorSnapshot snapshot = testing::freshSnapshot(tick - 2s);
  // One second newer than the fixture's date, so the times checked at the end show that a key
  // carries its own reading's time and not one time for the whole snapshot.
  snapshot.cpu->sampledAt = tick - 1s;
  snapshot.ram->swapRate = IORate{4096, 0};
  const MonitorHistoryFrame frame(snapshot, tick, false);

  EXPECT_EQ(frame.time, tick);
  EXPECT_FALSE(frame.gap);
  EXPECT_EQ(frame.cpu, 0.4);
  EXPECT_EQ(frame.memoryPressure, MemoryPressure::normal);
  EXPECT_EQ(frame.swapUsed, 1e9);
  EXPECT_EQ(frame.swapRate, (IORate{4096, 0}));
  EXPECT_EQ(frame.disk, (IORate{100, 200}));
  EXPECT_EQ(frame.diskProcesses, snapshot.diskActivity->processes);
  EXPECT_EQ(frame.topCPU, snapshot.topCPU);
  EXPECT_EQ(frame.topRAM, snapshot.topRAM);
  EXPECT_EQ(frame.sensors, snapshot.sensors);
  EXPECT_EQ(frame.gpu, snapshot.gpus);
  // Swap figures and disk processes get no keys of their own: they come with the memory and disk
  // readings and share `ram` and `disk`.
  EXPECT_EQ(keysOf(frame),
            (std::vector<std::string>{"cpu", "disk", "gpu", "ram", "sensors", "topCPU", "topRAM"}));
  EXPECT_EQ(frame.sampledAt.at("cpu"), tick - 1s) << "each reading's own time";
  EXPECT_EQ(frame.sampledAt.at("gpu"), tick - 2s);
}

TEST(MonitorHistoryFrameTests, AGapFrameHoldsNothingWhateverTheSnapshot) {
  // The snapshot is as recent as it can be, so only the gap flag can be what empties the frame.
  const MonitorHistoryFrame frame(testing::freshSnapshot(tick), tick, true);
  MonitorHistoryFrame expected;
  expected.time = tick;
  expected.gap = true;
  EXPECT_EQ(frame, expected);
}

TEST(MonitorHistoryFrameTests, StaleOrImplausiblePartsAreLeftOut) {
  // `change` alters a fresh snapshot and `check` looks at the frame built from it. Both are plain
  // function pointers, so the lambdas cannot capture; `tick` is reachable because it has namespace
  // scope.
  struct Case {
    const char* name;
    void (*change)(MonitorSnapshot&);
    void (*check)(const MonitorHistoryFrame&);
  };
  const Case cases[] = {
      {"disk activity 16 s old", [](MonitorSnapshot& s) { s.diskActivity->sampledAt = tick - 16s; },
       [](const MonitorHistoryFrame& f) {
         EXPECT_FALSE(f.disk);
         EXPECT_TRUE(f.diskProcesses.empty());
         EXPECT_FALSE(f.sampledAt.contains("disk"));
       }},
      {"disk activity from after the tick",
       [](MonitorSnapshot& s) { s.diskActivity->sampledAt = tick + 1s; },
       [](const MonitorHistoryFrame& f) {
         EXPECT_FALSE(f.disk);
         EXPECT_TRUE(f.diskProcesses.empty());
         EXPECT_FALSE(f.sampledAt.contains("disk"));
       }},
      {"disk activity exactly 15 s old",
       [](MonitorSnapshot& s) {
         // A reading may be 15 s old but no older: disk sits on the limit and stays, while the
         // processor at 15.001 s goes.
         s.diskActivity->sampledAt = tick - 15s;
         s.cpu->sampledAt = tick - 15s - 1ms;
       },
       [](const MonitorHistoryFrame& f) {
         EXPECT_TRUE(f.disk);
         EXPECT_EQ(f.diskProcesses.size(), 1u);
         EXPECT_EQ(f.sampledAt.at("disk"), tick - 15s);
         EXPECT_FALSE(f.cpu) << "the processor reading is past its own 15 s";
       }},
      {"disk activity without device rates",
       [](MonitorSnapshot& s) { s.diskActivity->devices[0].rate.reset(); },
       [](const MonitorHistoryFrame& f) {
         // Missing rates remove only the rate. The reading itself is still fresh, so its processes
         // and its key stay.
         EXPECT_FALSE(f.disk);
         EXPECT_EQ(f.diskProcesses.size(), 1u);
         EXPECT_TRUE(f.sampledAt.contains("disk"));
       }},
      {"swap not available", [](MonitorSnapshot& s) { s.ram->swap.isAvailable = false; },
       [](const MonitorHistoryFrame& f) {
         EXPECT_EQ(f.memoryPressure, MemoryPressure::normal);
         EXPECT_FALSE(f.swapUsed);
         EXPECT_TRUE(f.sampledAt.contains("ram"));
       }},
      {"memory stale",
       [](MonitorSnapshot& s) {
         s.ram->sampledAt = tick - 1min;
         // Set so that the check can tell that a stale memory reading takes the swap rate with it.
         s.ram->swapRate = IORate{1, 1};
       },
       [](const MonitorHistoryFrame& f) {
         EXPECT_FALSE(f.memoryPressure || f.swapUsed || f.swapRate);
         EXPECT_FALSE(f.sampledAt.contains("ram"));
       }},
      {"processor usage implausible", [](MonitorSnapshot& s) { s.cpu->totalUsage = 1.5; },
       [](const MonitorHistoryFrame& f) {
         EXPECT_FALSE(f.cpu);
         EXPECT_FALSE(f.sampledAt.contains("cpu"));
       }},
      {"fresh but empty lists",
       [](MonitorSnapshot& s) {
         s.topCPU.clear();
         s.gpus.clear();
       },
       [](const MonitorHistoryFrame& f) {
         EXPECT_TRUE(f.topCPU.empty());
         EXPECT_TRUE(f.gpu.empty());
         // An empty list leaves no key even when it is fresh, so the map alone does not tell it
         // from a stale one.
         EXPECT_FALSE(f.sampledAt.contains("topCPU"));
         EXPECT_FALSE(f.sampledAt.contains("gpu"));
         EXPECT_TRUE(f.sampledAt.contains("topRAM"));
       }},
      {"sensors unavailable and a bad top row",
       [](MonitorSnapshot& s) {
         s.sensorsAvailable = false;
         s.topRAM.push_back(TopProcess(0, "kernel", 1));
       },
       [](const MonitorHistoryFrame& f) {
         EXPECT_TRUE(f.sensors.empty());
         // One bad row empties the whole list, not just that row, while the other list is judged
         // by itself.
         EXPECT_TRUE(f.topRAM.empty());
         EXPECT_EQ(f.topCPU.size(), 1u);
       }},
      {"the empty snapshot", [](MonitorSnapshot& s) { s = MonitorSnapshot::empty(tick); },
       [](const MonitorHistoryFrame& f) {
         MonitorHistoryFrame expected;
         // Only the time is set and `gap` keeps its default: a snapshot without readings does not
         // make a gap frame.
         expected.time = tick;
         EXPECT_EQ(f, expected);
       }},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    // Built anew for each case, so one case's change cannot reach the next.
    MonitorSnapshot snapshot = testing::freshSnapshot(tick - 1s);
    item.change(snapshot);
    item.check(MonitorHistoryFrame(snapshot, tick, false));
  }
}

TEST(MonitorHistoryFrameTests, AFrameFromASnapshotRoundTripsThroughTheFile) {
  MonitorHistoryArchive archive;
  archive.recent = {MonitorHistoryFrame(testing::freshSnapshot(tick - 1s), tick, false)};
  const Result<MonitorHistoryArchive> decoded =
      MonitorHistoryArchive::fromJSON(archive.jsonText().value());
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(decoded->recent, archive.recent) << "whole seconds since 2001 read back exactly";
}

}  // namespace
}  // namespace corvane
