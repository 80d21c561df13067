// Re-deriving a published report from a newer snapshot: what the scan measured stays, the rule
// findings follow the live readings, and the assistant's work stays only while the memory and
// volume evidence it was given still holds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiagnosticTestSupport.hpp"
#include "Services/Diagnostic/DiagnosticScanEngine.hpp"

namespace corvane {
namespace {

using testing::diskVolume;
using testing::findingIds;
using testing::healthySnapshot;

// Builds a report at scan time, moves the clock on and refreshes the report against a newer
// snapshot. Most tests start from assistedReport, which adds two assistant findings and a
// narrative and then advances the clock itself, so a snapshot made after that call is newer than
// the scan. Refreshing returns a new report and leaves the old one as it was, which lets one test
// refresh the same report several times.
class DiagnosticRefreshTests : public ::testing::Test {
 protected:
  testing::DiagnosticFixture fixture;
  // Read once when the fixture is built, so it keeps the moment of the scan while the clock moves
  // on. It must be declared after the fixture.
  Clock::WallTime scanTime = fixture.now();

  // A scanned report with processor load 0.7 and an assistant finding that carries the rule
  // finding's title, and one of its own.
  DiagnosticReport assistedReport(const MonitorSnapshot& snapshot) {
    // 2 GB of junk gives junk-warn, and a busy snapshot adds cpu-warn.
    DiagnosticReport report = DiagnosticScanEngine::buildReport(
        snapshot, 2'000'000'000, 0, {}, false, false, scanTime, fixture.environment);
    DiagnosticFinding sameTitle;
    sameTitle.id = "ai-1";
    sameTitle.kind = FindingKind::monitor;
    sameTitle.severity = FindingSeverity::info;
    sameTitle.title = "diag.find.cpu_high";
    DiagnosticFinding own = sameTitle;
    own.id = "ai-2";
    own.title = "Close some tabs";
    // The findings are put in front without removing cpu-warn, so the report still holds both
    // findings of that title and the refresh has to settle it.
    report.findings.insert(report.findings.begin(), {sameTitle, own});
    report.aiNarrative = "Narrative";
    // Comes after the build, so the scan itself is dated at scanTime.
    laterOn();
    return report;
  }
  // Dated at the moment of the call, with the same figures each time. Two calls around a clock
  // step therefore give the same evidence at different times.
  MonitorSnapshot busy() const {
    MonitorSnapshot snapshot = healthySnapshot(fixture.now());
    snapshot.cpu->totalUsage = 0.7;
    snapshot.topCPU = {TopProcess(4242, "indexer", 64)};
    return snapshot;
  }
  // Snapshots made from now on are newer than the scan.
  void laterOn() { fixture.clock.advance(std::chrono::seconds(30)); }
  // Asking to keep the assistant's work is a request only: changed evidence or a partial
  // measurement overrules it.
  DiagnosticReport refresh(const DiagnosticReport& report, const MonitorSnapshot& snapshot,
                           bool preserveAI = true) {
    return DiagnosticScanEngine::refreshReport(report, snapshot, {}, preserveAI, fixture.now(),
                                               fixture.environment);
  }
};

TEST_F(DiagnosticRefreshTests, AnUnchangedEvidenceKeepsTheAssistantFindingsFirst) {
  const DiagnosticReport report = assistedReport(busy());
  const DiagnosticReport refreshed = refresh(report, busy());
  EXPECT_EQ(findingIds(refreshed), (std::vector<std::string>{"ai-1", "ai-2", "junk-warn"}))
      << "the rule finding with the assistant's title gives way";
  EXPECT_EQ(refreshed.aiNarrative, "Narrative");
  // One warning is left, junk-warn, because cpu-warn gave way to ai-1. The closing numbers are 2
  // assistant findings and 1 rule finding.
  EXPECT_EQ(refreshed.summaryLine, "diag.summary.ai_rules(status.summary.warn(status.ok,1),2,1)");
  EXPECT_EQ(refreshed.scannedAt, scanTime);
}

TEST_F(DiagnosticRefreshTests, AnotherTopProcessAndProcessorStepKeepTheAssistantsWork) {
  const DiagnosticReport report = assistedReport(busy());
  MonitorSnapshot moved = busy();
  moved.cpu->totalUsage = 0.93;  // the model server itself loads the processor
  moved.topCPU = {TopProcess(77, "model-server", 390)};
  const DiagnosticReport refreshed = refresh(report, moved);
  EXPECT_EQ(findingIds(refreshed), (std::vector<std::string>{"ai-1", "ai-2", "junk-warn"}));
  EXPECT_EQ(refreshed.aiNarrative, "Narrative");
  // The whole fingerprints differ here, so comparing them as plain text would have dropped the
  // assistant's work.
  EXPECT_NE(refreshed.monitorEvidenceFingerprint, report.monitorEvidenceFingerprint)
      << "the fingerprint itself still records every part";
}

TEST_F(DiagnosticRefreshTests, NewMemoryOrVolumeEvidenceDropsTheAssistantsWork) {
  const DiagnosticReport report = assistedReport(busy());
  MonitorSnapshot pressure = busy();
  pressure.ram->pressure.value = MemoryPressure::warning;
  MonitorSnapshot fuller = busy();
  fuller.disks.front().free = 400e9;  // 50 % → 60 % used
  MonitorSnapshot partialEvidence = busy();
  // The pressure level stays normal. Losing the swap reading is enough to count as other evidence.
  partialEvidence.ram->swap.isAvailable = false;
  // Each snapshot differs from the scanned one in a single reading, and each refresh starts from
  // the same report.
  for (const MonitorSnapshot& snapshot : {pressure, fuller, partialEvidence}) {
    const DiagnosticReport refreshed = refresh(report, snapshot);
    EXPECT_FALSE(refreshed.aiNarrative);
    for (const DiagnosticFinding& finding : refreshed.findings) {
      EXPECT_FALSE(finding.id.starts_with("ai-")) << finding.id;
    }
    EXPECT_EQ(refreshed.scannedAt, scanTime);
  }
  // The evidence is unchanged here, so the flag alone drops the narrative.
  EXPECT_FALSE(refresh(report, busy(), false).aiNarrative) << "not asked to keep it";
}

TEST_F(DiagnosticRefreshTests, APartialMeasurementNeverKeepsTheAssistantsWork) {
  DiagnosticReport report = assistedReport(busy());
  report.cleanupIsPartial = true;
  const DiagnosticReport refreshed = refresh(report, busy());
  EXPECT_FALSE(refreshed.aiNarrative);
  // With ai-1 gone, nothing hides cpu-warn any more. The partial measurement is reported as
  // cleanup-incomplete in place of junk-warn.
  EXPECT_EQ(findingIds(refreshed), (std::vector<std::string>{"cpu-warn", "cleanup-incomplete"}));
}

TEST_F(DiagnosticRefreshTests, TheScanMeasurementsStayWhileTheRuleFindingsFollowTheSnapshot) {
  MonitorSnapshot tight = healthySnapshot(fixture.now());
  // 50 GB free of 1 TB is 95 % used, which gives the high disk finding and makes the large
  // application worth naming.
  tight.disks = {diskVolume("Root", "/", DiskVolumeKind::system, 1e12, 50e9)};
  const std::vector<InstalledApp> apps = {InstalledApp("Editor", "org.example.Editor",
                                                       "/Applications/Editor.app", "1",
                                                       9'000'000'000, 0, false, true)};
  // 7 GB of junk is rated high, where the 2 GB of the other tests gave a warning.
  const DiagnosticReport report = DiagnosticScanEngine::buildReport(
      tight, 7'000'000'000, 1'200'000'000, apps, true, false, scanTime, fixture.environment);
  ASSERT_EQ(findingIds(report), (std::vector<std::string>{"disk-high-/", "junk-high", "trash-bin",
                                                          "app-space-org.example.Editor"}));
  laterOn();
  MonitorSnapshot calm = healthySnapshot(fixture.now());
  // The disk is roomy again and the processor is now the problem, so the two kinds of rule
  // findings move in opposite directions.
  calm.cpu->totalUsage = 0.99;
  const DiagnosticReport refreshed = refresh(report, calm);
  // The junk and trash findings come from the byte counts stored in the report, since a refresh
  // measures no files. The disk and application findings go with the tight disk.
  EXPECT_EQ(findingIds(refreshed),
            (std::vector<std::string>{"junk-high", "trash-bin", "cpu-high"}));
  EXPECT_EQ(refreshed.scannedAt, scanTime);
  EXPECT_EQ(refreshed.junkBytes, 7'000'000'000U);
  EXPECT_EQ(refreshed.trashBytes, 1'200'000'000U);
  EXPECT_FALSE(refreshed.cleanupIsPartial);
  // The old report's application list is not carried over, and the next check shows that the old
  // report itself still has it.
  EXPECT_TRUE(refreshed.largeApps.empty());
  EXPECT_FALSE(report.largeApps.empty());
}

TEST_F(DiagnosticRefreshTests, AReportWithoutAssistantFindingsIsRebuiltPlainly) {
  DiagnosticReport report = DiagnosticScanEngine::buildReport(busy(), 0, 0, {}, false, false,
                                                              scanTime, fixture.environment);
  report.aiNarrative = "Only a narrative";
  laterOn();
  const DiagnosticReport refreshed = refresh(report, busy());
  // A narrative can be kept without any assistant finding beside it.
  EXPECT_EQ(refreshed.aiNarrative, "Only a narrative");
  EXPECT_EQ(findingIds(refreshed), std::vector<std::string>{"cpu-warn"});
  // The plain rule summary, without the form that counts assistant findings, since there are none.
  EXPECT_EQ(refreshed.summaryLine, "status.summary.warn(status.slow,1)");
}

}  // namespace
}  // namespace corvane
