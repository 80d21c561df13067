// The finding rules: which evidence makes which finding, with which keys, arguments, metric and
// action, and the order the findings come out in.
#include <clocale>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <TestSupport/CommaDecimalLocale.hpp>

#include "App/ApplicationSetup.hpp"
#include "DiagnosticTestSupport.hpp"
#include "Foundation/Format/Format.hpp"
#include "Services/Diagnostic/DiagnosticScanEngine.hpp"

namespace corvane {
namespace {

using testing::diskVolume;
using testing::findingIds;
using testing::healthySnapshot;

class DiagnosticFindingRulesTests : public ::testing::Test {
 protected:
  testing::DiagnosticFixture fixture;

  // Runs the engine on a snapshot with defaults that describe no junk, no trash, a complete
  // measurement and no applications, so a test names only the evidence it is about.
  DiagnosticReport build(const MonitorSnapshot& snapshot, std::uint64_t junk = 0,
                         std::uint64_t trash = 0, bool partial = false,
                         const std::vector<InstalledApp>& apps = {}, bool sizes = false) {
    // The order differs from the helper's own parameters: here the applications and the sizes flag
    // come before the partial flag. The two flags are both bool, so swapping them would compile
    // without a complaint.
    return DiagnosticScanEngine::buildReport(snapshot, junk, trash, apps, sizes, partial,
                                             fixture.now(), fixture.environment);
  }
  // The usage is a fraction, so 0.65 means 65%. The usage of a single process in topCPU is given
  // in percent instead, and may exceed 100.
  MonitorSnapshot withProcessor(double usage) {
    MonitorSnapshot snapshot = healthySnapshot(fixture.now());
    snapshot.cpu->totalUsage = usage;
    return snapshot;
  }
};

TEST_F(DiagnosticFindingRulesTests, NoFreshEvidenceGivesTheTwoEvidenceFindingsOnly) {
  // The snapshot holds healthy readings but is two hours old, which is enough for them to be
  // ignored. Its age alone must turn healthy data into missing evidence, with no all-clear
  // finding.
  const DiagnosticReport report = build(healthySnapshot(fixture.now() - std::chrono::hours(2)));
  EXPECT_EQ(findingIds(report),
            (std::vector<std::string>{"monitor-incomplete", "storage-incomplete"}));
  for (const DiagnosticFinding& finding : report.findings) {
    EXPECT_EQ(finding.severity, FindingSeverity::info);
    EXPECT_EQ(finding.kind, FindingKind::monitor);
    EXPECT_EQ(finding.action, FindingAction::openMonitor);
    EXPECT_EQ(finding.actionTitle, "diag.act.open_monitor");
    EXPECT_FALSE(finding.metric);
  }
  EXPECT_EQ(report.findings[0].title, "diag.find.metrics_unknown");
  EXPECT_EQ(report.findings[1].detail, "diag.find.storage_unknown_detail");
  EXPECT_FALSE(report.monitorEvidenceIsComplete);
  EXPECT_EQ(report.scannedAt, fixture.now());
  EXPECT_EQ(report.summaryLine, "status.incomplete");
  // Stale readings do not enter the fingerprint; question marks stand in their places.
  EXPECT_EQ(report.monitorEvidenceFingerprint, "?|?|?|");
}

TEST_F(DiagnosticFindingRulesTests, NothingFoundGivesTheAllClearFindingAlone) {
  // The all-clear finding is made when nothing else was found, so the tests below use its presence
  // as proof that a rule stayed silent.
  const DiagnosticReport report = build(healthySnapshot(fixture.now()));
  ASSERT_EQ(report.findings.size(), 1U);
  const DiagnosticFinding& clear = report.findings[0];
  EXPECT_EQ(clear.id, "ok-all-clear");
  EXPECT_EQ(clear.kind, FindingKind::ok);
  EXPECT_EQ(clear.title, "diag.find.ok");
  EXPECT_EQ(clear.detail, "diag.find.ok_detail");
  EXPECT_EQ(clear.action, FindingAction::openVavavo);
  EXPECT_EQ(clear.actionTitle, "diag.act.ask_vavavo");
  EXPECT_TRUE(report.monitorEvidenceIsComplete);
  EXPECT_EQ(report.summaryLine, "status.summary.ok");
}

TEST_F(DiagnosticFindingRulesTests, ProcessorThresholdsMetricAndWholePercent) {
  // A row with an empty detail checks the ids alone, since the loop skips the text checks for it.
  struct Case {
    double usage;
    std::vector<std::string> ids;
    std::string detail;
    std::string metric;
  };
  // Both limits are inclusive: 0.65 already warns and 0.85 is already high. The detail cuts the
  // percentage down while the metric rounds it, so 0.8466 reads 84 in one and 85% in the other.
  // The severity follows the raw value, which is why 0.849 still warns although its metric shows
  // 85%.
  const std::vector<Case> cases = {
      {0.649, {"ok-all-clear"}, "", ""},
      {0.65, {"cpu-warn"}, "diag.find.cpu_warn_detail(65)", "65%"},
      {0.8466, {"cpu-warn"}, "diag.find.cpu_warn_detail(84)", "85%"},
      {0.849, {"cpu-warn"}, "diag.find.cpu_warn_detail(84)", "85%"},
      {0.85, {"cpu-high"}, "diag.find.cpu_high_detail(85)", "85%"},
      {1.0, {"cpu-high"}, "diag.find.cpu_high_detail(100)", "100%"},
  };
  // The cases run under a locale that writes a decimal comma, so that number formatting which
  // follows the process locale would show up in the texts. The assertion stops the test if no such
  // locale is active, because it would then prove nothing.
  const testing::CommaDecimalLocale comma(LC_ALL);
  ASSERT_TRUE(comma.isActive()) << "no de_DE.UTF-8 locale could be installed or built";
  // Called after the comma locale is in place, so the process setup has to cope with it and not
  // the other way round.
  ApplicationSetup::prepareProcess();
  for (const Case& example : cases) {
    const DiagnosticReport report = build(withProcessor(example.usage));
    EXPECT_EQ(findingIds(report), example.ids) << example.usage;
    if (example.detail.empty()) {
      continue;
    }
    const DiagnosticFinding& finding = report.findings.front();
    // The warning and the high finding share one title key; the id and the detail key tell them
    // apart.
    EXPECT_EQ(finding.title, "diag.find.cpu_high") << example.usage;
    EXPECT_EQ(finding.detail, example.detail) << example.usage;
    EXPECT_EQ(finding.metric, example.metric) << example.usage;
    EXPECT_EQ(finding.kind, FindingKind::monitor);
    EXPECT_EQ(finding.action, FindingAction::openMonitor);
  }
}

TEST_F(DiagnosticFindingRulesTests, HighProcessorDetailListsTheThreeBusiestInTheLanguagesWay) {
  MonitorSnapshot snapshot = withProcessor(0.9);
  // Four processes are given and the fourth must be dropped. Their percentages are rounded, not
  // cut: 55.6 becomes 56, and the tie 2.5 goes to the even 2. None of these processes is
  // registered as an application, so they add no findings of their own.
  snapshot.topCPU = {TopProcess(1, "ffmpeg", 380.4), TopProcess(2, "Web Content", 55.6),
                     TopProcess(3, "kworker", 2.5), TopProcess(4, "bash", 1)};
  EXPECT_EQ(build(snapshot).findings.front().detail,
            "diag.find.cpu_high_detail_top(90,ffmpeg 380%, Web Content 56%, kworker 2%)");
  // Only the separator changes with the language. The order of the processes and their percentages
  // stay as they were.
  fixture.language.setLanguage("zh-Hans");
  EXPECT_EQ(build(snapshot).findings.front().detail,
            "diag.find.cpu_high_detail_top(90,ffmpeg 380%\u3001Web Content 56%\u3001kworker 2%)");
}

TEST_F(DiagnosticFindingRulesTests, MemoryPressureDecidesTheMemoryFinding) {
  MonitorSnapshot snapshot = healthySnapshot(fixture.now());
  // Free and used do not add up to the total, which makes visible which one a text is based on.
  // The metric comes from what is not free: (16 - 2) / 16 is 87.5%, shown as 88%. Used over total
  // would give 75%. The detail, in contrast, names the used and total amounts.
  snapshot.ram->total = 16e9;
  snapshot.ram->free = 2e9;
  snapshot.ram->used = 12e9;
  const std::string texts = "(" + Format::memoryBytes(12e9) + "," + Format::memoryBytes(16e9) + ")";
  struct Case {
    MemoryPressure pressure;
    std::string id;
    FindingSeverity severity;
    std::string title;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {MemoryPressure::warning, "ram-warning", FindingSeverity::warn, "diag.find.ram_warn",
       "diag.find.ram_warn_detail" + texts},
      {MemoryPressure::critical, "ram-critical", FindingSeverity::high, "diag.find.ram_crit",
       "diag.find.ram_crit_detail" + texts},
  };
  for (const Case& example : cases) {
    // The amounts stay the same in both rounds, so the pressure value alone decides between
    // warning and critical.
    snapshot.ram->pressure.value = example.pressure;
    const DiagnosticReport report = build(snapshot);
    ASSERT_EQ(findingIds(report), std::vector<std::string>{example.id});
    const DiagnosticFinding& finding = report.findings.front();
    EXPECT_EQ(finding.severity, example.severity);
    EXPECT_EQ(finding.title, example.title);
    EXPECT_EQ(finding.detail, example.detail);
    EXPECT_EQ(finding.metric, "88%");
  }
  // Unknown pressure is treated as missing evidence. It gives the incomplete finding and no memory
  // finding, even though the amounts are present.
  snapshot.ram->pressure.value = MemoryPressure::unknown;
  EXPECT_EQ(findingIds(build(snapshot)), (std::vector<std::string>{"monitor-incomplete"}));
}

TEST_F(DiagnosticFindingRulesTests, SystemVolumeWarnsOrIsHighNeverBoth) {
  MonitorSnapshot snapshot = healthySnapshot(fixture.now());
  // Chosen so that 100e9 bytes are 14% of the volume, which makes 86% used. The total, about
  // 714.3e9, is not a whole number of bytes, so it also shows how the detail treats the fraction.
  const double total = 100e9 / 0.14;
  snapshot.disks = {diskVolume("Root", "/", DiskVolumeKind::system, total, 100e9, "sda2")};
  DiagnosticReport report = build(snapshot);
  // The id joins the device name and the mount path. Volumes built without a device name, as in
  // later tests, have the path alone after the prefix.
  ASSERT_EQ(findingIds(report), std::vector<std::string>{"disk-warn-sda2:/"});
  const DiagnosticFinding& warn = report.findings.front();
  EXPECT_EQ(warn.kind, FindingKind::cleanup);
  EXPECT_EQ(warn.severity, FindingSeverity::warn);
  EXPECT_EQ(warn.title, "diag.find.disk_warn(Root (disk.kind.system))");
  // The arguments are used, total and free. The total is cut to whole bytes before formatting,
  // while the used amount is worked out from the uncut value, and the expected text repeats
  // exactly that.
  EXPECT_EQ(warn.detail, "diag.find.disk_warn_detail(" + Format::bytes(total - 100e9) + "," +
                             Format::bytes(static_cast<double>(static_cast<std::int64_t>(total))) +
                             "," + Format::bytes(100e9) + ")");
  EXPECT_EQ(warn.metric, "86%");
  EXPECT_EQ(warn.action, FindingAction::openCleanupAndScan);
  EXPECT_EQ(warn.actionTitle, "diag.act.cleanup_scan");
  EXPECT_EQ(report.summaryLine, "status.summary.warn(status.space,1)");

  // Now 7% is free, which makes the finding high. It must replace the warning, so exactly one id
  // is expected.
  snapshot.disks = {diskVolume("Root", "/", DiskVolumeKind::system, 1e12, 70e9, "sda2")};
  report = build(snapshot);
  ASSERT_EQ(findingIds(report), std::vector<std::string>{"disk-high-sda2:/"});
  EXPECT_EQ(report.findings.front().severity, FindingSeverity::high);
  EXPECT_EQ(report.findings.front().title, "diag.find.disk_tight(Root (disk.kind.system))");
  EXPECT_EQ(report.findings.front().metric, "93%");
}

TEST_F(DiagnosticFindingRulesTests, OtherVolumesAreInfoFromNinetyPercent) {
  MonitorSnapshot snapshot = healthySnapshot(fixture.now());
  struct Case {
    double freeBytes;
    std::string title;
  };
  // On a volume of 1e12 bytes these leave 96%, 92% and 89% used. The first two are reported under
  // different titles but at the same info severity, and the last one is below the limit and gives
  // nothing.
  for (const Case& example :
       std::vector<Case>{{40e9, "diag.find.disk_external(Backup (disk.kind.external))"},
                         {80e9, "diag.find.disk_external_warn(Backup (disk.kind.external))"},
                         {110e9, ""}}) {
    // The new list is built before the assignment replaces the old one, so the first volume can be
    // copied from the vector being overwritten. It stays in place through the rounds while Backup
    // is exchanged.
    snapshot.disks = {
        snapshot.disks.front(),
        diskVolume("Backup", "/media/b", DiskVolumeKind::external, 1e12, example.freeBytes)};
    const DiagnosticReport report = build(snapshot);
    if (example.title.empty()) {
      EXPECT_EQ(findingIds(report), std::vector<std::string>{"ok-all-clear"});
      continue;
    }
    ASSERT_EQ(findingIds(report), std::vector<std::string>{"disk-ext-/media/b"});
    const DiagnosticFinding& finding = report.findings.front();
    EXPECT_EQ(finding.title, example.title);
    EXPECT_EQ(finding.kind, FindingKind::monitor);
    EXPECT_EQ(finding.severity, FindingSeverity::info);
    EXPECT_EQ(finding.action, FindingAction::openMonitor);
    EXPECT_TRUE(finding.detail.starts_with("diag.find.disk_external_detail("));
  }
}

TEST_F(DiagnosticFindingRulesTests, DiskImagesAndNetworkVolumesCountOnlyWithoutPhysicalVolumes) {
  MonitorSnapshot snapshot = healthySnapshot(fixture.now());
  // The image is 99% full, so it would be reported if it counted. Silence in the first check can
  // only come from its kind.
  const DiskVolume image = diskVolume("Image", "/mnt/img", DiskVolumeKind::diskImage, 1e11, 1e9);
  const DiskVolume networkRoot = diskVolume("NFS", "/", DiskVolumeKind::network, 1e12, 500e9);
  snapshot.disks = {snapshot.disks.front(), image};
  EXPECT_EQ(findingIds(build(snapshot)), std::vector<std::string>{"ok-all-clear"});
  // With the healthy volume gone, neither remaining volume is physical, and the image is now
  // judged like any other. The network root is half full and so adds nothing itself.
  snapshot.disks = {networkRoot, image};
  EXPECT_EQ(findingIds(build(snapshot)), std::vector<std::string>{"disk-ext-/mnt/img"});
}

TEST_F(DiagnosticFindingRulesTests, JunkOutsideTheTrashAndTheTrashEachHaveAFinding) {
  const MonitorSnapshot snapshot = healthySnapshot(fixture.now());
  struct Case {
    std::uint64_t junk;
    std::uint64_t trash;
    std::vector<std::string> ids;
  };
  // The trash is part of the junk total, so the junk rule looks at the difference: 6e9 less 1.5e9
  // leaves 4.5e9, a warning, while the full 6e9 with no trash is high. If everything is trash, no
  // junk finding remains. The trash limit is inclusive at 200'000'000. In the last row the trash
  // exceeds the junk total, and the unsigned difference must not wrap round to a huge amount.
  const std::vector<Case> cases = {
      {6'000'000'000, 1'500'000'000, {"trash-bin", "junk-warn"}},
      {6'000'000'000, 0, {"junk-high"}},
      {6'000'000'000, 6'000'000'000, {"trash-bin"}},
      {999'999'999, 199'999'999, {"ok-all-clear"}},
      {200'000'000, 200'000'000, {"trash-bin"}},
      {1'000, 5'000, {"ok-all-clear"}},
  };
  for (const Case& example : cases) {
    EXPECT_EQ(findingIds(build(snapshot, example.junk, example.trash)), example.ids)
        << example.junk << " / " << example.trash;
  }
  const DiagnosticReport report = build(snapshot, 6'000'000'000, 1'500'000'000);
  // The trash comes first because it is high and the junk is a warning. The same order gives the
  // counts 1 and 1 in the summary line below.
  const DiagnosticFinding& trash = report.findings[0];
  EXPECT_EQ(trash.severity, FindingSeverity::high);
  EXPECT_EQ(trash.title, "diag.find.trash_high");
  EXPECT_EQ(trash.detail, "diag.find.trash_high_detail(" + Format::bytes(1.5e9) + ")");
  EXPECT_EQ(trash.metric, Format::bytes(1.5e9));
  const DiagnosticFinding& junk = report.findings[1];
  EXPECT_EQ(junk.severity, FindingSeverity::warn);
  EXPECT_EQ(junk.title, "diag.find.junk_some");
  // Detail and metric name the 4.5e9 bytes outside the trash and not the 6e9 measured in total, so
  // the two findings never count the same bytes twice.
  EXPECT_EQ(junk.detail, "diag.find.junk_some_detail(" + Format::bytes(4.5e9) + ")");
  EXPECT_EQ(junk.metric, Format::bytes(4.5e9));
  EXPECT_EQ(report.summaryLine, "status.summary.priority_warn(status.slow,1,1)");
  // Trash above its lower limit but still small gives a warning with its own title key. The id
  // stays trash-bin at both severities.
  const DiagnosticFinding small = build(snapshot, 300'000'000, 300'000'000).findings.front();
  EXPECT_EQ(small.severity, FindingSeverity::warn);
  EXPECT_EQ(small.title, "diag.find.trash_warn");
}

TEST_F(DiagnosticFindingRulesTests, APartialMeasurementGivesALowerBoundAndNoJunkFindings) {
  const DiagnosticReport report =
      build(healthySnapshot(fixture.now()), 9'000'000'000, 8'000'000'000, true);
  ASSERT_EQ(findingIds(report), std::vector<std::string>{"cleanup-incomplete"});
  const DiagnosticFinding& finding = report.findings.front();
  EXPECT_EQ(finding.kind, FindingKind::cleanup);
  EXPECT_EQ(finding.severity, FindingSeverity::info);
  EXPECT_EQ(finding.title, "diag.find.cleanup_partial");
  // The lower bound is the whole measured total of 9e9, with the trash included, unlike the junk
  // metric, which leaves the trash out.
  EXPECT_EQ(finding.metric, "diag.metric.at_least(" + Format::bytes(9e9) + ")");
  EXPECT_TRUE(report.cleanupIsPartial);
  EXPECT_EQ(report.summaryLine, "status.incomplete");
}

TEST_F(DiagnosticFindingRulesTests, TheLargestApplicationOnATightDisk) {
  MonitorSnapshot snapshot = healthySnapshot(fixture.now());
  // Leaves 10% free, which makes the disk tight. The application finding depends on this, as the
  // last check shows with half the disk free.
  snapshot.disks = {diskVolume("Root", "/", DiskVolumeKind::system, 1e12, 100e9)};
  const std::uint64_t eightGiB = 8'589'934'592;
  std::vector<InstalledApp> apps;
  // Editor's two sizes add up to exactly eight GiB, so it ties with Tie only if the related data
  // is counted. Six applications are given so that the list of the largest has one to leave out.
  for (const auto& [name, bytes, related] :
       std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t>>{
           {"Small", 1, 0},
           {"Editor", eightGiB - 100'000'000, 100'000'000},
           {"Tie", eightGiB, 0},
           {"A", 10, 0},
           {"B", 20, 0},
           {"C", 30, 0}}) {
    apps.emplace_back(name, "org.example." + name, "/Applications/" + name + ".app", "1", bytes,
                      related, false, true);
  }
  const DiagnosticReport report = build(snapshot, 0, 0, false, apps, true);
  // Editor and Tie are equally large: the input order decides.
  ASSERT_EQ(findingIds(report),
            (std::vector<std::string>{"disk-warn-/", "app-space-org.example.Editor"}));
  const DiagnosticFinding& finding = report.findings.back();
  const std::string size = Format::bytes(static_cast<double>(eightGiB));
  EXPECT_EQ(finding.kind, FindingKind::software);
  EXPECT_EQ(finding.severity, FindingSeverity::info);
  EXPECT_EQ(finding.title, "diag.find.big_app(Editor)");
  // Editor has related data, so the detail also carries the split of its size. An application
  // without any, like Lean below, takes the plain detail key.
  EXPECT_EQ(finding.detail, "diag.find.big_app_detail_split(Editor," + size + "," +
                                *apps[1].formattedSizeDetail(true) + ")");
  EXPECT_EQ(finding.metric, size);
  EXPECT_EQ(finding.action, FindingAction::openSoftware);
  EXPECT_EQ(finding.actionTitle, "diag.act.open_software");
  EXPECT_EQ(finding.appPath, "/Applications/Editor.app");
  EXPECT_EQ(finding.appBundleID, "org.example.Editor");
  std::vector<std::string> largest;
  for (const DiagnosticLargeApp& app : report.largeApps) {
    largest.push_back(app.name);
  }
  // Sorted from large to small and limited to five, so Small drops out. The tie at the top keeps
  // the input order here too.
  EXPECT_EQ(largest, (std::vector<std::string>{"Editor", "Tie", "C", "B", "A"}));
  EXPECT_EQ(report.largeApps.front().bytes, eightGiB);

  apps = {InstalledApp("Lean", "org.example.Lean", "/Applications/Lean.app", "1", eightGiB, 0,
                       false, true)};
  EXPECT_EQ(build(snapshot, 0, 0, false, apps, true).findings.back().detail,
            "diag.find.big_app_detail(Lean," + size + ")");
  // When the sizes are not marked as measured, the application finding and the list of large
  // applications are both left out, even though the byte counts are present.
  EXPECT_EQ(findingIds(build(snapshot, 0, 0, false, apps, false)),
            std::vector<std::string>{"disk-warn-/"});
  EXPECT_TRUE(build(snapshot, 0, 0, false, apps, false).largeApps.empty());
  // The sizes count as measured again but the disk is half free, so a large application is no
  // longer worth a finding.
  snapshot.disks = {diskVolume("Root", "/", DiskVolumeKind::system, 1e12, 500e9)};
  EXPECT_EQ(findingIds(build(snapshot, 0, 0, false, apps, true)),
            std::vector<std::string>{"ok-all-clear"});
}

TEST_F(DiagnosticFindingRulesTests, ABusyUserApplicationCanBeQuit) {
  // Registers the process as belonging to an application bundle. Process 501 below is not
  // registered, so it is passed over although it is busier.
  fixture.processes.bundleProcess(500, "Player.app", "org.example.Player");
  MonitorSnapshot snapshot = healthySnapshot(fixture.now());
  // High starts at 85 inclusive and is decided on the raw value. For 84.9 the detail is rounded
  // and also reads 85, so the two rounds have the same text but different severities.
  for (const auto& [usage, severity] : std::vector<std::pair<double, FindingSeverity>>{
           {84.9, FindingSeverity::warn}, {85, FindingSeverity::high}}) {
    snapshot.topCPU = {TopProcess(500, "Player", usage), TopProcess(501, "other", 99)};
    const DiagnosticReport report = build(snapshot);
    ASSERT_EQ(findingIds(report), std::vector<std::string>{"proc-500"}) << usage;
    const DiagnosticFinding& finding = report.findings.front();
    EXPECT_EQ(finding.severity, severity);
    EXPECT_EQ(finding.kind, FindingKind::monitor);
    EXPECT_EQ(finding.title, "diag.find.proc_hog(Player)");
    EXPECT_EQ(finding.detail, "diag.find.proc_hog_detail(85,500)");
    EXPECT_EQ(finding.action, FindingAction::quitProcess);
    EXPECT_EQ(finding.actionTitle, "diag.act.quit_proc");
    EXPECT_EQ(finding.secondaryAction, FindingAction::openMonitor);
    EXPECT_EQ(finding.secondaryActionTitle, "diag.act.open_monitor");
    EXPECT_EQ(finding.processPID, 500);
    EXPECT_EQ(finding.processName, "Player");
  }
  // Just below the level at which a busy application is reported; 75 is enough in the sorting test
  // further down.
  snapshot.topCPU = {TopProcess(500, "Player", 69.9)};
  EXPECT_EQ(findingIds(build(snapshot)), std::vector<std::string>{"ok-all-clear"});

  // These processes are known by a desktop entry and not by a bundle. Such an application can be
  // proposed as well, unless the entry is the program's own.
  fixture.processes.desktopEntryProcess(510, "org.example.Viewer");
  fixture.processes.desktopEntryProcess(511, "zir.oruziru.rod");
  snapshot.topCPU = {TopProcess(510, "Viewer", 90)};
  EXPECT_EQ(findingIds(build(snapshot)), std::vector<std::string>{"proc-510"})
      << "an ordinary Linux application started from its desktop entry";
  snapshot.topCPU = {TopProcess(511, "Corvane", 90)};
  EXPECT_EQ(findingIds(build(snapshot)), std::vector<std::string>{"ok-all-clear"})
      << "Corvane's own desktop entry";
}

TEST_F(DiagnosticFindingRulesTests, SystemAndOwnApplicationsAndThisProcessAreNeverProposed) {
  struct Case {
    const char* bundle;
    const char* identifier;
  };
  // The rows cover separate reasons to refuse: the system vendor's identifier prefix in any letter
  // case, the program's own identifier and those that extend it, its older identifier prefix, and
  // the bundle name in any letter case even when the identifier looks unrelated.
  const std::vector<Case> refused = {
      {"Safari.app", "com.apple.Safari"},     {"Music.app", "COM.Apple.Music"},
      {"Own.app", "zir.oruziru.rod"},         {"Helper.app", "zir.oruziru.rod.x"},
      {"Legacy.app", "com.corvane.helper"},   {"Corvane.app", "org.example.renamed"},
      {"CORVANE.APP", "org.example.shouted"},
  };
  MonitorSnapshot snapshot = healthySnapshot(fixture.now());
  int pid = 600;
  for (const Case& example : refused) {
    // A new process id is used for each row, so the registration from an earlier row cannot decide
    // the result. The usage of 150 is far above the high limit, which leaves the identity as the
    // reason for silence.
    fixture.processes.bundleProcess(++pid, example.bundle, example.identifier);
    snapshot.topCPU = {TopProcess(pid, "busy", 150)};
    EXPECT_EQ(findingIds(build(snapshot)), std::vector<std::string>{"ok-all-clear"})
        << example.identifier;
  }
  // The bundle and identifier are the ones accepted for process 500 in the test above. Only the
  // process id is different, so this checks that the program never offers to quit itself.
  fixture.processes.bundleProcess(::getpid(), "Player.app", "org.example.Player");
  snapshot.topCPU = {TopProcess(::getpid(), "me", 150)};
  EXPECT_EQ(findingIds(build(snapshot)), std::vector<std::string>{"ok-all-clear"})
      << "this process";
  // Nothing was registered for this id. High usage alone is not enough; the process must be known
  // as an application.
  snapshot.topCPU = {TopProcess(999, "not an application", 150)};
  EXPECT_EQ(findingIds(build(snapshot)), std::vector<std::string>{"ok-all-clear"});
  fixture.processes.bundleProcess(700, "NoId.app", "");
  snapshot.topCPU = {TopProcess(700, "anonymous", 150)};
  EXPECT_EQ(findingIds(build(snapshot)), std::vector<std::string>{"proc-700"});
}

TEST_F(DiagnosticFindingRulesTests, FindingsAreSortedBySeverityThenKindText) {
  fixture.processes.bundleProcess(500, "Player.app", "org.example.Player");
  MonitorSnapshot snapshot = healthySnapshot(fixture.now());
  snapshot.ram->swap.isAvailable = false;  // monitor info, made first
  snapshot.disks = {diskVolume("Root", "/", DiskVolumeKind::system, 1e12, 10e9)};  // cleanup high
  snapshot.topCPU = {TopProcess(500, "Player", 75)};  // monitor warn, made last
  // The evidence is arranged so that the findings are made in the opposite order to the one
  // expected. High, warn and info must then come out in that order by sorting alone.
  EXPECT_EQ(findingIds(build(snapshot)),
            (std::vector<std::string>{"disk-high-/", "proc-500", "monitor-incomplete"}));

  // The findings in this second part are all high, so severity cannot order them and the kind text
  // decides: the trash comes before the two monitor findings. The processor and memory findings
  // tie on both severity and kind.
  snapshot = withProcessor(0.95);
  snapshot.ram->pressure.value = MemoryPressure::critical;
  // The junk total is zero while the trash is 2e9, so the trash is judged by its own amount and
  // not as a share of the junk.
  EXPECT_EQ(findingIds(build(snapshot, 0, 2'000'000'000)),
            (std::vector<std::string>{"trash-bin", "cpu-high", "ram-critical"}));
}

}  // namespace
}  // namespace corvane
