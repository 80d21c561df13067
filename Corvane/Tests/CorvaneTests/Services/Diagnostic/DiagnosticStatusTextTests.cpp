// The renderings of a report: the status line's word and counts, the evidence fingerprint, and
// the context text the assistant receives.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiagnosticTestSupport.hpp"
#include "Foundation/Format/Format.hpp"
#include "Services/AI/AIClient.hpp"
#include "Services/Diagnostic/DiagnosticScanEngine.hpp"

namespace corvane {
namespace {

using testing::diskVolume;
using testing::healthySnapshot;

// The default title "Title" holds neither "disk" nor "space", so a case that does not set a title
// is decided by its id, kind and severity. The detail is a fixed filler, which the context test
// overwrites because that text prints it.
DiagnosticFinding made(std::string id, FindingKind kind, FindingSeverity severity,
                       std::string title = "Title") {
  DiagnosticFinding finding;
  finding.id = std::move(id);
  finding.kind = kind;
  finding.severity = severity;
  finding.title = std::move(title);
  finding.detail = "Detail";
  return finding;
}

TEST(DiagnosticStatusTextTests, TheStatusLineNamesTheStateAndCountsUrgentFindings) {
  // With the echoing table a result such as "status.summary.warn(status.slow,2)" shows the outer
  // key, the state text nested in it and the count, all without depending on real wording.
  testing::LanguageFixture language{{{"en", testing::echoStringTable()}}};
  using Kind = FindingKind;
  using Severity = FindingSeverity;
  struct Case {
    const char* name;
    std::vector<DiagnosticFinding> findings;
    std::int64_t high;
    std::int64_t warn;
    std::string line;
  };
  // The counts are passed beside the findings and are not derived from them, so a case may combine
  // values no scan would give: an empty list with a high count of 1 still reads as slow. With both
  // counts at 0 the state stands alone, as in "status.space". Where a processor finding and a
  // cleanup finding compete, slow wins over space.
  const std::vector<Case> cases = {
      {"nothing at all", {}, 0, 0, "status.summary.ok"},
      {"no findings but a high count", {}, 1, 0, "status.summary.priority(status.slow,1)"},
      {"only missing evidence",
       {made("monitor-incomplete", Kind::monitor, Severity::info),
        made("storage-incomplete", Kind::monitor, Severity::info)},
       0,
       0,
       "status.incomplete"},
      {"an external volume",
       {made("disk-ext-sdb1:/media/b", Kind::monitor, Severity::info)},
       0,
       0,
       "status.space"},
      {"junk whose title names neither disk nor space",
       {made("junk-high", Kind::cleanup, Severity::high, "Lots of junk")},
       1,
       0,
       "status.summary.priority(status.slow,1)"},
      {"disk and processor together",
       {made("disk-warn-/", Kind::cleanup, Severity::warn),
        made("cpu-warn", Kind::monitor, Severity::warn)},
       0,
       2,
       "status.summary.warn(status.slow,2)"},
      {"a cleanup title naming disk space in any case",
       {made("ai-1", Kind::cleanup, Severity::warn, "Free some DISK room")},
       0,
       1,
       "status.summary.warn(status.space,1)"},
      {"a Chinese cleanup title",
       {made("ai-2", Kind::cleanup, Severity::warn, "磁盘空间告急")},
       0,
       1,
       "status.summary.warn(status.space,1)"},
      {"space in another kind does not count",
       {made("ai-3", Kind::software, Severity::warn, "Space hog")},
       0,
       1,
       "status.summary.warn(status.ok,1)"},
      {"high and warn",
       {made("cpu-high", Kind::monitor, Severity::high),
        made("trash-bin", Kind::cleanup, Severity::warn)},
       1,
       1,
       "status.summary.priority_warn(status.slow,1,1)"},
      {"a partial measurement",
       {made("cleanup-incomplete", Kind::cleanup, Severity::info)},
       0,
       0,
       "status.incomplete"},
  };
  // One test runs the whole table, so the name is streamed to tell which row failed.
  for (const Case& example : cases) {
    EXPECT_EQ(DiagnosticScanEngine::statusSummaryLine(example.findings, example.high, example.warn,
                                                      language.localizer),
              example.line)
        << example.name;
  }
}

TEST(DiagnosticStatusTextTests, TheBuiltInTextsFillTheStatusLineInBothLanguages) {
  // The real tables replace the echoing ones here, so the format strings themselves are exercised,
  // including the separator and the order of the two counts.
  testing::LanguageFixture language(testing::builtInTables());
  const std::vector<DiagnosticFinding> findings = {
      made("cpu-high", FindingKind::monitor, FindingSeverity::high)};
  language.setLanguage("en");
  EXPECT_EQ(DiagnosticScanEngine::statusSummaryLine({}, 0, 0, language.localizer),
            language.localizer.string("status.summary.ok"));
  EXPECT_EQ(DiagnosticScanEngine::statusSummaryLine(findings, 1, 0, language.localizer),
            language.localizer.string("status.slow") + " · 1 urgent");
  // The same localizer is switched in place. The counts 1 and 2 go with a list of one finding,
  // which shows again that the numbers printed are the arguments.
  language.setLanguage("zh-Hans");
  EXPECT_EQ(DiagnosticScanEngine::statusSummaryLine(findings, 1, 2, language.localizer),
            "运行偏慢 · 1 项紧急，2 项需留意");
}

class DiagnosticFingerprintTests : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so the clock must stay above `now`,
  // which reads it.
  ManualClock clock;
  Clock::WallTime now = clock.now();

  // Processor 0.37, normal pressure with swap, memory 36 % free, system volume disk3s1 at 72 %
  // with 180 GB free, top process 912 at 48 %.
  MonitorSnapshot example() const {
    // healthySnapshot() fills both the processor and the memory reading, so the dereferences below
    // have a value to work on.
    MonitorSnapshot snapshot = healthySnapshot(now);
    snapshot.cpu->totalUsage = 0.37;
    snapshot.ram->total = 100e9;
    // Total less free is 64 % while `used` is 50 %, so the two ways of measuring memory give
    // different shares. The 6 in the fingerprint fits 64 % cut to steps of ten.
    snapshot.ram->free = 36e9;
    snapshot.ram->used = 50e9;
    // The total is derived from the free bytes: 180e9 / 0.28 is about 643 GB, which leaves 72 %
    // used. In steps of five percent that is 14.4, cut to the 14 expected below.
    snapshot.disks = {
        diskVolume("Root", "/", DiskVolumeKind::system, 180e9 / 0.28, 180e9, "disk3s1")};
    snapshot.topCPU = {TopProcess(912, "worker", 48)};
    return snapshot;
  }
};

TEST_F(DiagnosticFingerprintTests, TheDocumentedExampleAndNoEvidence) {
  // The bars separate processor, memory, volumes and busiest process. 37 % in steps of five is
  // 7.4, cut to 7, and process 912 at 48 % in steps of ten is cut to 4.
  EXPECT_EQ(DiagnosticScanEngine::evidenceFingerprint(example(), now),
            "7|normal:true:6|disk3s1:/:14:false|912:4");
  EXPECT_EQ(DiagnosticScanEngine::evidenceFingerprint(MonitorSnapshot::empty(now), now), "?|?|?|");
  // The readings are present but an hour old, and they give the same text as a snapshot with no
  // readings at all.
  EXPECT_EQ(DiagnosticScanEngine::evidenceFingerprint(example(), now + std::chrono::hours(1)),
            "?|?|?|");
}

TEST_F(DiagnosticFingerprintTests, SmallChangesKeepItAndRealOnesChangeIt) {
  const std::string base = DiagnosticScanEngine::evidenceFingerprint(example(), now);
  // Both values move within their steps: 39.9 % is still 7 in steps of five, and 41 % is 4 in
  // steps of ten, as 48 % was. Rounding to the nearest step instead of cutting would change both.
  MonitorSnapshot sameStep = example();
  sameStep.cpu->totalUsage = 0.399;
  sameStep.topCPU.front().usage = 41;
  EXPECT_EQ(DiagnosticScanEngine::evidenceFingerprint(sameStep, now), base);
  MonitorSnapshot pressure = example();
  pressure.ram->pressure.value = MemoryPressure::warning;
  EXPECT_NE(DiagnosticScanEngine::evidenceFingerprint(pressure, now), base);
  // The usage is unchanged, so the process id alone has to alter the text.
  MonitorSnapshot otherTop = example();
  otherTop.topCPU.front().pid = 913;
  EXPECT_NE(DiagnosticScanEngine::evidenceFingerprint(otherTop, now), base);
  // Free and total shrink together, so the volume stays 72 % used and keeps its 14. Only the last
  // volume field turns to true, which ties it to the absolute room left, here 24 GB.
  MonitorSnapshot lowRoom = example();
  lowRoom.disks.front().free = 24e9;
  lowRoom.disks.front().total = 24e9 / 0.28;
  EXPECT_EQ(DiagnosticScanEngine::evidenceFingerprint(lowRoom, now),
            "7|normal:true:6|disk3s1:/:14:true|912:4");
}

TEST_F(DiagnosticFingerprintTests, VolumeEntriesComeInTextOrder) {
  MonitorSnapshot snapshot = example();
  // The list is given as sdc1, nvme0n1p2, sdb1 and comes out sorted, so the order in which volumes
  // are reported cannot change the fingerprint. Half used gives 10, and a volume that is wholly
  // free gives 0.
  snapshot.disks = {diskVolume("Z", "/media/z", DiskVolumeKind::external, 100e9, 50e9, "sdc1"),
                    diskVolume("Root", "/", DiskVolumeKind::system, 100e9, 50e9, "nvme0n1p2"),
                    diskVolume("A", "/media/a", DiskVolumeKind::external, 100e9, 100e9, "sdb1")};
  EXPECT_EQ(DiagnosticScanEngine::evidenceFingerprint(snapshot, now),
            "7|normal:true:6|nvme0n1p2:/:10:false,sdb1:/media/a:0:false,sdc1:/media/z:10:false|"
            "912:4");
}

TEST(DiagnosticContextTextTests, TheContextHoldsEvidenceAppsAndTheFirstTwelveFindings) {
  testing::DiagnosticFixture fixture;
  const MonitorSnapshot snapshot = healthySnapshot(fixture.now());
  DiagnosticReport report;
  report.junkBytes = 3'200'000'000;
  report.cleanupIsPartial = true;
  report.largeApps = {{"Editor", 9'000'000'000}, {"Player", 2'000'000'000}};
  // Twenty findings exceed the twelve that are printed. Odd ones are info and even ones high, so
  // the cut drops high findings such as T14 while T1 stays: the list's order decides, not
  // severity.
  for (int index = 1; index <= 20; ++index) {
    DiagnosticFinding finding =
        made("f" + std::to_string(index), index % 2 == 0 ? FindingKind::cleanup : FindingKind::ok,
             index % 2 == 0 ? FindingSeverity::high : FindingSeverity::info,
             "T" + std::to_string(index));
    finding.detail = "D" + std::to_string(index);
    report.findings.push_back(finding);
  }
  const std::vector<std::string> expected = {
      AIClient::monitorSnapshotTextSync(snapshot, fixture.now()),
      "可清理粗算（缓存/日志等可再生；不含大体积应用数据盘点）：" + Format::bytes(3.2e9),
      "清理盘点未完成：以上体积仅为下限，不能据此判断无垃圾或空间正常。",
      "大体积应用：Editor " + Format::bytes(9e9) + "；Player " + Format::bytes(2e9),
      "规则发现：",
  };
  const std::string text = DiagnosticScanEngine::contextText(report, snapshot, fixture.environment);
  const std::string monitor = AIClient::monitorSnapshotTextSync(snapshot, fixture.now());
  // This must stop the test on failure, since substr() below throws when the text is shorter than
  // the monitor part and its line break.
  ASSERT_TRUE(text.starts_with(monitor + "\n"));
  const std::vector<std::string> rest = testing::textLines(text.substr(monitor.size() + 1));
  // Four lines come before the findings: the junk estimate, the note on a partial cleanup, the
  // large apps and the heading.
  ASSERT_EQ(rest.size(), 4U + 12U);
  // Entry 0 is the monitor text, already matched as a prefix because it may span several lines.
  // That shifts the rest by one, so expected[1] is compared with rest[0].
  for (std::size_t index = 1; index < expected.size(); ++index) {
    EXPECT_EQ(rest[index - 1], expected[index]);
  }
  EXPECT_EQ(rest[4], "- [finding.sev.info/finding.kind.ok] T1：D1");
  EXPECT_EQ(rest[5], "- [finding.sev.high/finding.kind.cleanup] T2：D2");
  EXPECT_EQ(rest.back(), "- [finding.sev.high/finding.kind.cleanup] T12：D12");

  // Without the partial flag and the apps, their two lines must vanish entirely rather than stay
  // behind empty.
  report.cleanupIsPartial = false;
  report.largeApps.clear();
  report.findings.resize(1);
  EXPECT_EQ(
      testing::textLines(DiagnosticScanEngine::contextText(report, snapshot, fixture.environment))
          .back(),
      "- [finding.sev.info/finding.kind.ok] T1：D1");
  // Comparing the whole text also pins that no line break follows the last finding.
  EXPECT_EQ(
      DiagnosticScanEngine::contextText(report, snapshot, fixture.environment),
      monitor + "\n" + expected[1] + "\n规则发现：\n- [finding.sev.info/finding.kind.ok] T1：D1");
}

}  // namespace
}  // namespace corvane
