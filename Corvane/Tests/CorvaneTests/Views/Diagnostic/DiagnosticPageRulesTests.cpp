// What the health page computes: the verdict and tint of each score band, what the score rests
// on, the live hints, the cards of findings, the summary line, secondary actions and copy text.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tests/CorvaneTests/Services/Diagnostic/DiagnosticTestSupport.hpp"
#include "Views/Diagnostic/DiagnosticPageRules.hpp"

namespace corvane {
namespace {

using testing::diskVolume;
using testing::healthySnapshot;
namespace Rules = DiagnosticPageRules;

// Sets only what the rules sort and count by. Action, metric and detail keep their defaults, so
// each test adds just the parts it is about.
DiagnosticFinding finding(std::string id, FindingKind kind,
                          FindingSeverity severity = FindingSeverity::warn) {
  DiagnosticFinding made;
  made.id = std::move(id);
  made.kind = kind;
  made.severity = severity;
  made.title = "T";
  return made;
}

class DiagnosticPageRulesTests : public ::testing::Test {
 protected:
  testing::DiagnosticFixture fixture;
  // Starts without findings, never scanned and not partial. The hints helper reads this member, so
  // a test changes its results by editing the report first.
  DiagnosticReport report;

  // The samples are stamped with the fixture's current time, so they count as fresh; a test makes
  // one stale by setting its time to distantPast.
  [[nodiscard]] MonitorSnapshot snapshot() const { return healthySnapshot(fixture.now()); }
  std::vector<std::string> hints(const MonitorSnapshot& snapshot) {
    return Rules::liveHints(snapshot, report, fixture.now(), fixture.language.localizer);
  }
};

TEST_F(DiagnosticPageRulesTests, ScoreBandsGiveTheirVerdictAndTint) {
  struct Case {
    std::optional<std::int64_t> total;
    std::string_view key;
    Rules::Tint tint;
  };
  // The pairs 85/84, 65/64 and 40/39 sit on both sides of each limit, so the lower bound belongs
  // to the better band. The tint changes only at 85 and 40: 65 and 64 differ in verdict but share
  // the warning tint.
  const std::vector<Case> cases = {
      {std::nullopt, "diag.status.incomplete", Rules::Tint::secondary},
      {100, "diag.status.good", Rules::Tint::success},
      {85, "diag.status.good", Rules::Tint::success},
      {84, "diag.status.ok", Rules::Tint::warning},
      {65, "diag.status.ok", Rules::Tint::warning},
      {64, "diag.status.tight", Rules::Tint::warning},
      {40, "diag.status.tight", Rules::Tint::warning},
      {39, "diag.status.attention", Rules::Tint::danger},
      {10, "diag.status.attention", Rules::Tint::danger},
  };
  for (const Case& c : cases) {
    // The -1 only labels a missing total in the failure text; the rule itself receives the empty
    // optional.
    EXPECT_EQ(Rules::statusKey(c.total), c.key) << c.total.value_or(-1);
    EXPECT_EQ(Rules::tint(c.total), c.tint) << c.total.value_or(-1);
  }
}

TEST_F(DiagnosticPageRulesTests, TheScoreBasisTakesTheFirstRuleThatApplies) {
  MonitorSnapshot stale = snapshot();
  // Only the age of the disk samples changes; the volumes themselves stay healthy.
  stale.disksSampledAt = distantPast;
  DiagnosticScoreBreakdown scored{90, 90, 90, 90, false, {}};
  DiagnosticScoreBreakdown full = scored;
  // The two breakdowns differ in this flag alone, and it decides between the full and the partial
  // wording.
  full.includesCleanupScan = true;
  const DiagnosticScoreBreakdown none{};
  DiagnosticReport partial;
  partial.cleanupIsPartial = true;
  const Clock::WallTime now = fixture.now();
  // A partial measurement wins over a stale system volume, which wins over a missing total.
  EXPECT_EQ(Rules::scoreBasisKey(partial, stale, none, now), "diag.find.cleanup_partial_detail");
  EXPECT_EQ(Rules::scoreBasisKey(report, stale, none, now), "diag.find.storage_unknown_detail");
  EXPECT_EQ(Rules::scoreBasisKey(report, snapshot(), none, now),
            "diag.find.metrics_unknown_detail");
  // With nothing partial or stale and a total present, the basis is told by whether the cleanup
  // scan went into the score.
  EXPECT_EQ(Rules::scoreBasisKey(report, snapshot(), full, now), "diag.score.meta_full");
  EXPECT_EQ(Rules::scoreBasisKey(report, snapshot(), scored, now), "diag.score.meta_partial");
}

TEST_F(DiagnosticPageRulesTests, LiveHintsFollowTheReadings) {
  using Hints = std::vector<std::string>;
  EXPECT_EQ(hints(snapshot()), Hints{"diag.live.calm"});

  MonitorSnapshot busy = snapshot();
  // The limit itself is still calm: the hint needs more than 0.7, as 0.71 shows below.
  busy.cpu->totalUsage = 0.7;
  EXPECT_EQ(hints(busy), Hints{"diag.live.calm"});
  busy.cpu->totalUsage = 0.71;
  EXPECT_EQ(hints(busy), Hints{"diag.live.cpu"});
  // A stale processor sample gives no processor line whatever its value.
  busy.cpu->sampledAt = distantPast;
  // The usage is still 0.71, but the old sample replaces the processor line with the one for
  // unknown readings, so it is not reported as calm either.
  EXPECT_EQ(hints(busy), Hints{"diag.find.metrics_unknown"});

  for (const auto& [pressure, expected] : std::vector<std::pair<MemoryPressure, Hints>>{
           {MemoryPressure::warning, {"diag.live.ram_pressure(memory.pressure.warning)"}},
           {MemoryPressure::critical, {"diag.live.ram_pressure(memory.pressure.critical)"}},
           {MemoryPressure::normal, {"diag.live.calm"}}}) {
    MonitorSnapshot memory = snapshot();
    memory.ram->pressure.value = pressure;
    EXPECT_EQ(hints(memory), expected) << rawValue(pressure);
  }
  MonitorSnapshot unknown = snapshot();
  unknown.ram->pressure.value = MemoryPressure::unknown;
  // An unknown pressure gives exactly one line.
  EXPECT_EQ(hints(unknown).size(), 1u);
  EXPECT_NE(hints(unknown).front(), "diag.live.ram_pressure(warning)");
}

TEST_F(DiagnosticPageRulesTests, VolumeHintsCountOnlyPhysicalVolumesAbove85Percent) {
  MonitorSnapshot disks = snapshot();
  // The last two numbers are total and free space. Root uses 850 of 1000, which is 85 % and not
  // above it; Data uses 851 and USB 990, so both are named. Image and Share are nearly full but
  // left out by their kind. Empty has no total to divide by, and Odd reports more free than total,
  // so neither gives a hint.
  disks.disks = {
      diskVolume("Root", "/", DiskVolumeKind::system, 1000, 150),           // exactly 85 %
      diskVolume("Data", "/data", DiskVolumeKind::internalVol, 1000, 149),  // 85.1 %
      diskVolume("Image", "/img", DiskVolumeKind::diskImage, 1000, 1),
      diskVolume("Share", "/net", DiskVolumeKind::network, 1000, 1),
      diskVolume("Empty", "/e", DiskVolumeKind::external, 0, 0),
      diskVolume("Odd", "/o", DiskVolumeKind::external, 1000, 2000),
      diskVolume("USB", "/usb", DiskVolumeKind::external, 1000, 10),
  };
  // The hints keep the order of the volume list.
  EXPECT_EQ(hints(disks), (std::vector<std::string>{"diag.live.disk(Data,disk.kind.internal)",
                                                    "diag.live.disk(USB,disk.kind.external)"}));
}

TEST_F(DiagnosticPageRulesTests, APartialMeasurementIsTheLastLineAndNeverTheCalmOne) {
  report.cleanupIsPartial = true;
  // All readings are healthy, yet the partial line takes the place of the calm one.
  EXPECT_EQ(hints(snapshot()), std::vector<std::string>{"diag.find.cleanup_partial"});
  // A default snapshot has no readings, so the lines for processor and storage both appear, in
  // that order, before the partial one.
  MonitorSnapshot empty;
  EXPECT_EQ(hints(empty),
            (std::vector<std::string>{"diag.find.metrics_unknown", "diag.find.storage_unknown",
                                      "diag.find.cleanup_partial"}));
  MonitorSnapshot busy = snapshot();
  busy.cpu->totalUsage = 0.9;
  EXPECT_EQ(hints(busy), (std::vector<std::string>{"diag.live.cpu", "diag.find.cleanup_partial"}));
}

TEST_F(DiagnosticPageRulesTests, FindingsAreGroupedByKindMostSevereCardFirst) {
  using Kinds = std::vector<FindingKind>;
  // Reduces the groups to their kinds, so the cases compare only the order of the cards.
  const auto kindsOf = [](const std::vector<DiagnosticFinding>& findings) {
    Kinds kinds;
    for (const Rules::FindingGroup& group : Rules::groupedFindings(findings)) {
      kinds.push_back(group.kind);
    }
    return kinds;
  };
  struct Case {
    std::vector<DiagnosticFinding> findings;
    Kinds expected;
  };
  // In the first case the warning outranks the info although it came later. In the second both are
  // warnings, and monitor precedes software whatever the report order. In the third a high
  // software finding overturns that order. No findings give no cards.
  const std::vector<Case> cases = {
      {{finding("ok", FindingKind::ok, FindingSeverity::info), finding("c", FindingKind::cleanup)},
       {FindingKind::cleanup, FindingKind::ok}},
      {{finding("s", FindingKind::software), finding("m", FindingKind::monitor)},
       {FindingKind::monitor, FindingKind::software}},
      {{finding("m", FindingKind::monitor),
        finding("s", FindingKind::software, FindingSeverity::high)},
       {FindingKind::software, FindingKind::monitor}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kindsOf(c.findings), c.expected);
  }

  // Rows keep report order whatever their severities.
  const std::vector<DiagnosticFinding> mixed = {
      finding("a", FindingKind::monitor, FindingSeverity::info),
      finding("x", FindingKind::cleanup, FindingSeverity::info),
      finding("b", FindingKind::monitor, FindingSeverity::high),
      finding("c", FindingKind::monitor, FindingSeverity::warn)};
  const std::vector<Rules::FindingGroup> groups = Rules::groupedFindings(mixed);
  // The three monitor findings share one card. It comes first because "b" is high, while the
  // cleanup card holds only an info.
  ASSERT_EQ(groups.size(), 2u);
  std::vector<std::string> ids;
  for (const DiagnosticFinding& item : groups.front().items) {
    ids.push_back(item.id);
  }
  // The rows stay a, b, c even though "b" is the most severe; severity orders the cards, not the
  // rows inside them.
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(DiagnosticPageRulesTests, TheSummaryLineCountsWhatIsNotAllClear) {
  Localizer& texts = fixture.language.localizer;
  // The report has no scan time yet, so the running scan is all there is to say.
  EXPECT_EQ(Rules::summaryLine(report, true, std::nullopt, texts), "common.scanning");
  // Never scanned and no scan running: the missing total gives the incomplete verdict.
  EXPECT_EQ(Rules::summaryLine(report, false, std::nullopt, texts), "diag.status.incomplete");
  report.scannedAt = fixture.now();
  report.findings = {finding("ok", FindingKind::ok, FindingSeverity::info)};
  // A later scan keeps the earlier report's verdict.
  EXPECT_EQ(Rules::summaryLine(report, true, 90, texts), "diag.status.good");
  report.findings.push_back(finding("m1", FindingKind::monitor));
  report.findings.push_back(finding("m2", FindingKind::monitor));
  // Three findings are listed, but the one of kind ok is not counted, which leaves 2. The count
  // replaces the verdict even with a score of 90.
  EXPECT_EQ(Rules::summaryLine(report, false, 90, texts), "workbench.diagnosis_count(2)");
}

TEST_F(DiagnosticPageRulesTests, SecondaryActionsNeedATitleAndADifferentAction) {
  DiagnosticFinding quit = finding("proc-1", FindingKind::monitor);
  quit.action = FindingAction::quitProcess;
  EXPECT_TRUE(Rules::secondaryActions(quit).empty());
  quit.secondaryAction = FindingAction::openMonitor;
  // An action without a title is not offered, since the optional title is still unset.
  EXPECT_TRUE(Rules::secondaryActions(quit).empty());
  // An empty title is present all the same, so the action is offered; the rule asks whether a
  // title is set, not whether it has text.
  quit.secondaryActionTitle = "";
  EXPECT_EQ(Rules::secondaryActions(quit),
            (std::vector<Rules::RowAction>{{"", FindingAction::openMonitor}}));
  quit.secondaryActionTitle = "Open";
  EXPECT_EQ(Rules::secondaryActions(quit),
            (std::vector<Rules::RowAction>{{"Open", FindingAction::openMonitor}}));
  // The secondary action now equals the primary one, so it is dropped despite its title.
  quit.secondaryAction = FindingAction::quitProcess;
  EXPECT_TRUE(Rules::secondaryActions(quit).empty());
}

TEST_F(DiagnosticPageRulesTests, CopyTextJoinsThePresentParts) {
  DiagnosticFinding item = finding("f", FindingKind::monitor);
  item.title = "Busy";
  item.detail = "Very busy";
  // The metric is absent, so title and detail are joined by a single separator and no gap is left
  // for it.
  EXPECT_EQ(Rules::copyText(item), "Busy \u00b7 Very busy");
  item.metric = "93%";
  // The metric goes between title and detail, whatever order the fields were set in.
  EXPECT_EQ(Rules::copyText(item), "Busy \u00b7 93% \u00b7 Very busy");
  item.detail = "";
  EXPECT_EQ(Rules::copyText(item), "Busy \u00b7 93%");
  // An empty string counts as absent, just like an unset metric, so no trailing separator remains.
  item.metric = "";
  EXPECT_EQ(Rules::copyText(item), "Busy");
}

TEST_F(DiagnosticPageRulesTests, TheAssistantIsOfferedOnlyWhenUsable) {
  // A complete cloud setup serves as the starting point. Each copy below spoils it in one respect,
  // so a false result can be traced to that change.
  AISettings settings;
  settings.mode = AISettings::Mode::cloud;
  settings.baseURL = "https://api.example.com/v1";
  settings.apiKey = "key";
  settings.cloudModel = "M";
  settings.cloudPrivacyAcknowledged = true;
  EXPECT_TRUE(Rules::aiConfigured(settings));
  AISettings off = settings;
  off.mode = AISettings::Mode::off;
  EXPECT_FALSE(Rules::aiConfigured(off));
  AISettings disabled = settings;
  // The enabled switch is separate from the mode: the mode is still cloud here, and the assistant
  // is not offered all the same.
  disabled.enabled = false;
  EXPECT_FALSE(Rules::aiConfigured(disabled));
  AISettings noEndpoint = settings;
  // Address and key are cleared together, while the model name and the privacy consent stay, so
  // those alone do not make the assistant usable.
  noEndpoint.baseURL = "";
  noEndpoint.apiKey = "";
  EXPECT_FALSE(Rules::aiConfigured(noEndpoint));
}

}  // namespace
}  // namespace corvane
