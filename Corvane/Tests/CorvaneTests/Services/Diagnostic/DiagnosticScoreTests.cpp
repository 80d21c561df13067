// The live health score: deductions per domain, which domains have a score, the order of the
// deductions and the cleanup evidence a report lends the score.
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "DiagnosticTestSupport.hpp"
#include "Services/Diagnostic/DiagnosticScore.hpp"

namespace corvane {
namespace {

using testing::diskVolume;
using testing::healthySnapshot;

// Keeps the order of the deductions, so comparing two key lists also checks how they are sorted.
std::vector<std::string> keysOf(const DiagnosticScoreBreakdown& breakdown) {
  std::vector<std::string> keys;
  for (const DiagnosticScoreDeduction& deduction : breakdown.deductions) {
    keys.push_back(deduction.reasonKey);
  }
  return keys;
}

class DiagnosticScoreTests : public ::testing::Test {
 protected:
  testing::DiagnosticFixture fixture;

  // Leaving out `cleanup` means that there is no cleanup evidence at all. That differs from
  // DiagnosticScoreCleanupInput{}, a complete scan that found nothing and sets
  // includesCleanupScan.
  DiagnosticScoreBreakdown evaluate(const MonitorSnapshot& snapshot,
                                    std::optional<DiagnosticScoreCleanupInput> cleanup = {}) {
    return DiagnosticScore::evaluate(snapshot, cleanup, fixture.now(), fixture.environment);
  }
  // Returns a new snapshot at each call, stamped with the fixture's time, so a test can change its
  // own without touching another.
  MonitorSnapshot snapshot() const { return healthySnapshot(fixture.now()); }
};

TEST_F(DiagnosticScoreTests, AHealthyMachineScoresFullMarks) {
  const DiagnosticScoreBreakdown breakdown = evaluate(snapshot(), DiagnosticScoreCleanupInput{});
  // The numbers are the total, then load, space and memory.
  EXPECT_EQ(breakdown, (DiagnosticScoreBreakdown{100, 100, 100, 100, true, {}}));
  EXPECT_TRUE(breakdown.topReasonKeys().empty());
}

TEST_F(DiagnosticScoreTests, TheWorstCaseReachesTheLowestScores) {
  // The process has to be registered as an application, or its 250% would not count as a busy
  // process.
  fixture.processes.bundleProcess(300, "Render.app", "org.example.Render");
  MonitorSnapshot worst = snapshot();
  worst.disks = {diskVolume("Root", "/", DiskVolumeKind::system, 1e12, 10e9)};
  worst.ram->pressure.value = MemoryPressure::critical;
  worst.cpu->totalUsage = 0.9;
  worst.topCPU = {TopProcess(300, "Render", 250)};
  // 13 GB of junk beside a 6 GB Trash: 7 GB outside it.
  const DiagnosticScoreBreakdown breakdown =
      evaluate(worst, DiagnosticScoreCleanupInput{13'000'000'000, 6'000'000'000, false});
  // Sorted by points, largest first, which mixes the domains: cpu_hog belongs to load but comes
  // after the two cleanup deductions.
  EXPECT_EQ(keysOf(breakdown), (std::vector<std::string>{"disk_high", "ram_critical", "cpu_high",
                                                         "junk_high", "trash_high", "cpu_hog"}));
  // Load loses 16, space 49 and memory 25. The total is 100 minus their sum of 90, not an average
  // of the three scores.
  EXPECT_EQ(breakdown.loadScore, 84);
  EXPECT_EQ(breakdown.spaceScore, 51);
  EXPECT_EQ(breakdown.memoryScore, 75);
  EXPECT_EQ(breakdown.total, 10);
  EXPECT_EQ(breakdown.topReasonKeys(), (std::vector<std::string>{"disk_high", "ram_critical"}));
  // The id joins the domain, the reason key and the points.
  EXPECT_EQ(breakdown.deductions.front().id(), "space-disk_high-35");
}

TEST_F(DiagnosticScoreTests, EqualPointsKeepTheOrderOfMaking) {
  fixture.processes.bundleProcess(300, "Render.app", "org.example.Render");
  MonitorSnapshot ties = snapshot();
  ties.ram->pressure.value = MemoryPressure::warning;
  ties.cpu->totalUsage = 0.85;
  const DiagnosticScoreBreakdown twelve = evaluate(ties);
  EXPECT_EQ(keysOf(twelve), (std::vector<std::string>{"ram_warn", "cpu_high"}));
  // Memory goes back to normal, so the second round holds load and cleanup deductions only.
  ties.ram->pressure.value = MemoryPressure::normal;
  ties.cpu->totalUsage = 0.65;
  ties.topCPU = {TopProcess(300, "Render", 70)};
  // The Trash is part of the junk figure: 3 GB less 1 GB leaves 2 GB outside it, enough for
  // junk_warn, while 1 GB of Trash already gives trash_high.
  const DiagnosticScoreBreakdown sixes =
      evaluate(ties, DiagnosticScoreCleanupInput{3'000'000'000, 1'000'000'000, false});
  EXPECT_EQ(keysOf(sixes),
            (std::vector<std::string>{"cpu_warn", "trash_high", "cpu_hog", "junk_warn"}));
  EXPECT_EQ(sixes.topReasonKeys(), (std::vector<std::string>{"cpu_warn", "trash_high"}));
}

TEST_F(DiagnosticScoreTests, JunkAndTrashThresholdsCountTheTrashOnce) {
  struct Case {
    std::uint64_t junk;
    std::uint64_t trash;
    std::vector<std::string> keys;
  };
  // Junk is judged after subtracting the Trash: 6.2 GB less 1.2 GB is exactly 5 GB, which gives
  // junk_high, and one byte under 5 GB gives junk_warn. Trash starts to count at exactly 200 MB.
  // In the last row the Trash exceeds the junk; a plain unsigned subtraction would wrap to a huge
  // number and report junk_high.
  const std::vector<Case> cases = {
      {6'000'000'000, 6'000'000'000, {"trash_high"}},
      {5'000'000'000, 0, {"junk_high"}},
      {4'999'999'999, 0, {"junk_warn"}},
      {999'999'999, 0, {}},
      {200'000'000, 200'000'000, {"trash_warn"}},
      {199'999'999, 199'999'999, {}},
      {6'200'000'000, 1'200'000'000, {"junk_high", "trash_high"}},
      {1'000, 9'000, {}},
  };
  for (const Case& example : cases) {
    // A partial scan costs the same points as a complete one; only includesCleanupScan differs.
    for (const bool partial : {false, true}) {
      const DiagnosticScoreBreakdown breakdown =
          evaluate(snapshot(), DiagnosticScoreCleanupInput{example.junk, example.trash, partial});
      EXPECT_EQ(keysOf(breakdown), example.keys) << example.junk << " / " << example.trash;
      EXPECT_EQ(breakdown.includesCleanupScan, !partial);
    }
  }
}

TEST_F(DiagnosticScoreTests, SystemVolumeDeductions) {
  struct Case {
    double total;
    double free;
    std::vector<std::string> keys;
  };
  // Free space counts both in bytes and as a share. 20 GB free at 14% is a warning, 80 GB free is
  // high because it is only 8% of the disk, and 15.1% costs nothing.
  const std::vector<Case> cases = {
      {10e12, 19'999'999'999, {"disk_high"}},
      {20e9 / 0.14, 20e9, {"disk_warn"}},
      {1e12, 80e9, {"disk_high"}},
      {1e12, 151e9, {}},
  };
  for (const Case& example : cases) {
    MonitorSnapshot disk = snapshot();
    disk.disks = {diskVolume("Root", "/", DiskVolumeKind::system, example.total, example.free)};
    EXPECT_EQ(keysOf(evaluate(disk)), example.keys) << example.free;
  }
}

TEST_F(DiagnosticScoreTests, MissingOrStaleEvidenceLeavesItsDomainWithoutAScore) {
  fixture.processes.bundleProcess(300, "Render.app", "org.example.Render");
  MonitorSnapshot staleProcessor = snapshot();
  // Only the processor sample is old. Its 95% and the 200% process must then cost nothing, and
  // load and total have no score, while space and memory keep theirs.
  staleProcessor.cpu->sampledAt = fixture.now() - std::chrono::minutes(5);
  staleProcessor.cpu->totalUsage = 0.95;
  staleProcessor.topCPU = {TopProcess(300, "Render", 200)};
  DiagnosticScoreBreakdown breakdown = evaluate(staleProcessor);
  EXPECT_EQ(breakdown, (DiagnosticScoreBreakdown{std::nullopt, std::nullopt, 100, 100, false, {}}));

  MonitorSnapshot noSystem = snapshot();
  // Nearly full, but not the system volume, so it brings no disk deduction and space stays without
  // a score.
  noSystem.disks = {diskVolume("Data", "/data", DiskVolumeKind::internalVol, 1e12, 1e9)};
  breakdown = evaluate(noSystem, DiagnosticScoreCleanupInput{2'000'000'000, 300'000'000, false});
  // These are optionals, so the checks ask whether a score exists, not whether it is zero. The
  // cleanup deductions are still listed.
  EXPECT_FALSE(breakdown.spaceScore);
  EXPECT_FALSE(breakdown.total);
  EXPECT_EQ(keysOf(breakdown), (std::vector<std::string>{"junk_warn", "trash_warn"}));

  MonitorSnapshot noSwap = snapshot();
  // Without swap figures memory has no score, although its pressure still brings a deduction. Load
  // is unaffected, but the total needs every domain.
  noSwap.ram->swap.isAvailable = false;
  noSwap.ram->pressure.value = MemoryPressure::warning;
  breakdown = evaluate(noSwap);
  EXPECT_EQ(keysOf(breakdown), std::vector<std::string>{"ram_warn"});
  EXPECT_FALSE(breakdown.memoryScore);
  EXPECT_FALSE(breakdown.total);
  EXPECT_EQ(breakdown.loadScore, 100);
}

TEST_F(DiagnosticScoreTests, OnlyTheBusiestRowOfAUserApplicationIsABusyProcess) {
  fixture.processes.bundleProcess(300, "Render.app", "org.example.Render");
  // The capitals show that the identifier is compared without regard to case.
  fixture.processes.bundleProcess(301, "Finder.app", "COM.APPLE.finder");
  fixture.processes.bundleProcess(302, "NoId.app", "");
  fixture.processes.bundleProcess(303, "Own.app", "zir.oruziru.rod");
  fixture.processes.bundleProcess(::getpid(), "Me.app", "org.example.me");
  struct Case {
    std::vector<TopProcess> rows;
    bool hog;
  };
  // 70% is the lowest use that counts. With Finder at 90 and Render at 80 there is no deduction:
  // the first row is excluded and the next is not tried in its place. An application without an
  // identifier counts, but an unknown process or the test's own does not.
  const std::vector<Case> cases = {
      {{TopProcess(300, "Render", 70)}, true},
      {{TopProcess(300, "Render", 69.9)}, false},
      {{TopProcess(301, "Finder", 70)}, false},
      {{TopProcess(301, "Finder", 90), TopProcess(300, "Render", 80)}, false},
      {{TopProcess(302, "NoId", 70)}, true},
      {{TopProcess(303, "Own", 70)}, true},  // the narrower test keeps the product's identifier
      {{TopProcess(404, "gone", 99)}, false},
      {{TopProcess(::getpid(), "me", 99)}, false},
  };
  for (const Case& example : cases) {
    MonitorSnapshot hog = snapshot();
    hog.topCPU = example.rows;
    EXPECT_EQ(keysOf(evaluate(hog)),
              example.hog ? std::vector<std::string>{"cpu_hog"} : std::vector<std::string>{})
        << example.rows.front().name;
  }
}

TEST_F(DiagnosticScoreTests, TheLiveScoreTakesCleanupEvidenceFromAScannedReport) {
  const MonitorSnapshot live = snapshot();
  DiagnosticReport report;
  report.junkBytes = 8'000'000'000;
  report.trashBytes = 2'000'000'000;
  // The third argument says whether the result is fresh. An unscanned report lends nothing,
  // whatever that argument or its byte counts say.
  EXPECT_TRUE(
      DiagnosticScore::evaluateLive(live, report, true, fixture.environment).deductions.empty())
      << "never scanned";
  report.cleanupIsPartial = true;
  EXPECT_TRUE(
      DiagnosticScore::evaluateLive(live, report, false, fixture.environment).deductions.empty())
      << "never scanned, even when partial";
  report.scannedAt = fixture.now() - std::chrono::hours(3);
  // A partial result counts even when it is not fresh, but it does not set includesCleanupScan.
  DiagnosticScoreBreakdown breakdown =
      DiagnosticScore::evaluateLive(live, report, false, fixture.environment);
  EXPECT_EQ(keysOf(breakdown), (std::vector<std::string>{"junk_high", "trash_high"}));
  EXPECT_FALSE(breakdown.includesCleanupScan);
  report.cleanupIsPartial = false;
  EXPECT_TRUE(
      DiagnosticScore::evaluateLive(live, report, false, fixture.environment).deductions.empty())
      << "a complete result counts only while fresh";
  // The scan time is still three hours back; it is the caller's argument that makes the result
  // count as fresh.
  breakdown = DiagnosticScore::evaluateLive(live, report, true, fixture.environment);
  EXPECT_EQ(keysOf(breakdown), (std::vector<std::string>{"junk_high", "trash_high"}));
  EXPECT_TRUE(breakdown.includesCleanupScan);
  // 8 GB less 2 GB of Trash leaves 6 GB of junk. junk_high and trash_high together cost 14 points.
  EXPECT_EQ(breakdown.total, 86);
}

}  // namespace
}  // namespace corvane
