// Readings that are not finite numbers (not-a-number, either infinity) in the processor, memory,
// volume and process figures pass every rule, the fingerprint and the score without a number
// being made from them. Run also in a build with the float-cast-overflow checker.
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiagnosticTestSupport.hpp"
#include "Services/Diagnostic/DiagnosticScanEngine.hpp"
#include "Services/Diagnostic/DiagnosticScore.hpp"

namespace corvane {
namespace {

using testing::diskVolume;
using testing::healthySnapshot;

// Puts each non-finite value into one part of a healthy snapshot at a time and sends the result
// through the report, the refresh and the score. A case is a name for failure messages and a
// function that changes the snapshot. The first test asks for general properties in all cases: no
// such number in a text, a well-formed fingerprint and scores in range. The second fixes the exact
// findings and fingerprints for chosen readings.
struct Case {
  std::string name;
  std::function<void(MonitorSnapshot&)> change;
};

// Nine changes for each of three values, 27 cases in all.
std::vector<Case> cases() {
  std::vector<Case> made;
  for (const double value :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    const std::string text = std::to_string(value);
    // The value is captured by copy, as in the other cases, because the functions run after this
    // loop and its variable are gone.
    made.push_back({"processor " + text, [=](MonitorSnapshot& s) { s.cpu->totalUsage = value; }});
    made.push_back({"memory total " + text, [=](MonitorSnapshot& s) { s.ram->total = value; }});
    made.push_back({"memory used " + text, [=](MonitorSnapshot& s) { s.ram->used = value; }});
    // The raised pressure gives the memory rule a reason to report, so the unusable free figure is
    // put to use and not just passed over.
    made.push_back({"memory free " + text, [=](MonitorSnapshot& s) {
                      s.ram->free = value;
                      s.ram->pressure.value = MemoryPressure::critical;
                    }});
    made.push_back({"system total " + text, [=](MonitorSnapshot& s) { s.disks[0].total = value; }});
    made.push_back({"system free " + text, [=](MonitorSnapshot& s) { s.disks[0].free = value; }});
    // Covers both figures unusable, then the total alone, then the free space alone, since a used
    // share needs both.
    made.push_back(
        {"other volume " + text, [=](MonitorSnapshot& s) {
           s.disks.push_back(diskVolume("Ext", "/media/e", DiskVolumeKind::external, value, value));
           s.disks.push_back(diskVolume("Ext2", "/media/f", DiskVolumeKind::external, value, 1e9));
           s.disks.push_back(diskVolume("Ext3", "/media/g", DiskVolumeKind::external, 1e12, value));
         }});
    // The first system volume stays healthy, so this shows whether a second, unusable one disturbs
    // the result.
    made.push_back({"second system volume " + text, [=](MonitorSnapshot& s) {
                      s.disks.push_back(
                          diskVolume("Sys2", "/sys2", DiskVolumeKind::system, 1e12, value));
                    }});
    // The total load of 0.99 is high, so the processor rule does report while the process's own
    // share cannot be used.
    made.push_back({"busiest process " + text, [=](MonitorSnapshot& s) {
                      s.cpu->totalUsage = 0.99;
                      s.topCPU = {TopProcess(500, "Player", value)};
                    }});
  }
  return made;
}

TEST(DiagnosticNonFiniteReadingsTests, EveryRuleTheFingerprintAndTheScorePassThem) {
  testing::DiagnosticFixture fixture;
  // Same process number as in the busiest process case, so that entry belongs to a known
  // application.
  fixture.processes.bundleProcess(500, "Player.app", "org.example.Player");
  // Four parts split by bars: processor step, memory, volumes, top process. A question mark stands
  // for a part that could not be read, and the last part may be empty. Memory is the pressure, a
  // flag and a whole number, as in "normal:true:3".
  const std::regex fingerprintShape(
      R"(^(\?|\d+)\|(\?|[a-z]+:(true|false):-?\d+)\|(\?|.*)\|(\d+:-?\d+)?$)");
  for (const Case& example : cases()) {
    // A new snapshot for each case, so changes do not add up.
    MonitorSnapshot snapshot = healthySnapshot(fixture.now());
    example.change(snapshot);
    const DiagnosticReport report = DiagnosticScanEngine::buildReport(
        snapshot, 0, 0, {}, false, false, fixture.now(), fixture.environment);
    // With no findings, the text checks below would pass without having looked at anything.
    ASSERT_FALSE(report.findings.empty()) << example.name;
    for (const DiagnosticFinding& finding : report.findings) {
      // An absent metric is checked as an empty text. The test localizer writes out keys with
      // their arguments, so a number passed to a message would be visible here.
      for (const std::string& text : {finding.title, finding.detail, finding.metric.value_or("")}) {
        EXPECT_EQ(text.find("nan"), std::string::npos) << example.name << ": " << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << example.name << ": " << text;
      }
      // A process or external volume finding would have to rest on the unusable figure, so neither
      // may appear in any case.
      EXPECT_FALSE(finding.id.starts_with("proc-")) << example.name;
      EXPECT_FALSE(finding.id.starts_with("disk-ext-")) << example.name;
    }
    EXPECT_TRUE(std::regex_match(report.monitorEvidenceFingerprint, fingerprintShape))
        << example.name << ": " << report.monitorEvidenceFingerprint;
    // The same snapshot at the same time must give the same fingerprint. Otherwise an unusable
    // reading would look like new evidence at each refresh.
    const DiagnosticReport refreshed = DiagnosticScanEngine::refreshReport(
        report, snapshot, {}, true, fixture.now(), fixture.environment);
    EXPECT_EQ(refreshed.monitorEvidenceFingerprint, report.monitorEvidenceFingerprint);

    const DiagnosticScoreBreakdown score = DiagnosticScore::evaluate(
        snapshot, DiagnosticScoreCleanupInput{}, fixture.now(), fixture.environment);
    for (const std::optional<std::int64_t> value :
         {score.total, score.loadScore, score.spaceScore, score.memoryScore}) {
      // A score may be missing when its readings are unusable, but one that is given must lie
      // within 10 to 100.
      if (value) {
        EXPECT_GE(*value, 10) << example.name;
        EXPECT_LE(*value, 100) << example.name;
      }
    }
    for (const DiagnosticScoreDeduction& deduction : score.deductions) {
      EXPECT_NE(deduction.reasonKey, "cpu_hog") << example.name;
    }
  }
}

TEST(DiagnosticNonFiniteReadingsTests, UnusableReadingsCountAsMissingEvidence) {
  testing::DiagnosticFixture fixture;
  MonitorSnapshot snapshot = healthySnapshot(fixture.now());
  snapshot.cpu->totalUsage = std::numeric_limits<double>::quiet_NaN();
  snapshot.disks[0].free = std::numeric_limits<double>::infinity();
  const DiagnosticReport report = DiagnosticScanEngine::buildReport(
      snapshot, 0, 0, {}, false, false, fixture.now(), fixture.environment);
  EXPECT_EQ(report.findings.size(), 2U);
  EXPECT_EQ(report.findings[0].id, "monitor-incomplete");
  EXPECT_EQ(report.findings[1].id, "storage-incomplete");
  // The processor and volume parts become question marks, memory keeps its normal reading, and the
  // part after the last bar is empty because no process is listed.
  EXPECT_EQ(report.monitorEvidenceFingerprint, "?|normal:true:3|?|");

  MonitorSnapshot freeUnknown = healthySnapshot(fixture.now());
  freeUnknown.ram->free = std::numeric_limits<double>::quiet_NaN();
  freeUnknown.ram->pressure.value = MemoryPressure::warning;
  const DiagnosticReport memory = DiagnosticScanEngine::buildReport(
      freeUnknown, 0, 0, {}, false, false, fixture.now(), fixture.environment);
  // The pressure level is a reading of its own, so the finding is still raised and loses just its
  // percentage.
  ASSERT_EQ(memory.findings.front().id, "ram-warning");
  EXPECT_FALSE(memory.findings.front().metric) << "no percentage from an unusable free figure";
  // Unlike the processor, memory does not become a question mark as a whole: the pressure is kept,
  // and the number is 0 where the healthy snapshot has 3.
  EXPECT_EQ(DiagnosticScanEngine::evidenceFingerprint(freeUnknown, fixture.now()),
            "6|warning:true:0|/:10:false|");
}

}  // namespace
}  // namespace corvane
