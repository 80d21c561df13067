// The navigator: both route orders, the monitor tab chosen for a health finding, the one-shot
// requests between pages and the order in which an operation's assignments are announced.
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Services/Navigation/AppNavigator.hpp"
#include "Services/Navigation/AppRoute.hpp"

namespace corvane {
namespace {

using Property = AppNavigator::Property;
using ::testing::ElementsAre;

// Fills in just the two fields that decide the monitor tab; tests that need more set it on the
// result.
DiagnosticFinding finding(std::string id, std::optional<std::int64_t> pid = std::nullopt) {
  DiagnosticFinding result;
  result.id = std::move(id);
  result.processPID = pid;
  return result;
}

// Records every announced assignment.
struct Recorder {
  // The connected lambda captures this, so a recorder must stay where it was built while
  // connected. Assignments made before it exists are not recorded, which is why tests set up their
  // starting state first.
  explicit Recorder(AppNavigator& navigator)
      : connection(navigator.changed().connect([this](Property p) { changes.push_back(p); })) {}
  // Declared before connection so that the vector exists before the callback can run and outlives
  // the connection on destruction.
  std::vector<Property> changes;
  Connection connection;
};

// The two orders differ in one place: software comes before diskMap in the declaration and after
// it on screen. Code that needs the visible order has to use pageOrder, not allCases.
TEST(AppRouteTests, DeclarationOrderAndPageOrderDiffer) {
  std::vector<std::string_view> declared;
  for (const AppRoute route : allCases<AppRoute>()) {
    declared.push_back(rawValue(route));
  }
  EXPECT_THAT(declared, ElementsAre("diagnostic", "cleanup", "aiTools", "software", "diskMap",
                                    "monitor", "settings"));
  std::vector<std::string_view> shown;
  for (const AppRoute route : pageOrder) {
    shown.push_back(rawValue(route));
  }
  EXPECT_THAT(shown, ElementsAre("diagnostic", "cleanup", "aiTools", "diskMap", "software",
                                 "monitor", "settings"));
}

// Raw values match by exact case and an empty string is no route. The disk map's title key does
// not follow the route. pattern of aiTools, so keys cannot be built from the raw value alone.
TEST(AppRouteTests, RawValuesAndTitleKeys) {
  EXPECT_EQ(fromRaw<AppRoute>("diskMap"), AppRoute::diskMap);
  EXPECT_EQ(fromRaw<AppRoute>("diskmap"), std::nullopt);
  EXPECT_EQ(fromRaw<AppRoute>(""), std::nullopt);
  EXPECT_EQ(titleKey(AppRoute::diskMap), "diskmap.title");
  EXPECT_EQ(titleKey(AppRoute::aiTools), "route.aiTools");
  EXPECT_EQ(titleKey(MonitorTab::cpu), "monitor.tab.cpu");
  for (const MonitorTab tab : allCases<MonitorTab>()) {
    EXPECT_EQ(titleKey(tab), "monitor.tab." + std::string(rawValue(tab)));
  }
  EXPECT_EQ(fromRaw<MonitorTab>("History"), std::nullopt);
}

// Stepping is circular over eight tabs. A step of 8 from ram comes back to ram, and -17 is two
// full rounds back plus one more step, which lands on gpu. In C++ -17 % 8 is -1, so a bare
// remainder would not be a valid index for every negative step.
TEST(AppRouteTests, MonitorTabsStepAndWrap) {
  struct Case {
    MonitorTab from;
    int delta;
    MonitorTab to;
  };
  for (const Case& c : std::vector<Case>{{MonitorTab::dashboard, -1, MonitorTab::history},
                                         {MonitorTab::history, 1, MonitorTab::dashboard},
                                         {MonitorTab::cpu, 1, MonitorTab::gpu},
                                         {MonitorTab::gpu, -1, MonitorTab::cpu},
                                         {MonitorTab::ram, 8, MonitorTab::ram},
                                         {MonitorTab::ram, -17, MonitorTab::gpu}}) {
    EXPECT_EQ(steppedMonitorTab(c.from, c.delta), c.to) << rawValue(c.from) << " by " << c.delta;
  }
}

TEST(AppNavigatorTests, StartsOnTheHealthPageWithNothingPending) {
  const AppNavigator navigator;
  EXPECT_EQ(navigator.route(), AppRoute::diagnostic);
  EXPECT_EQ(navigator.monitorTab(), MonitorTab::dashboard);
  EXPECT_FALSE(navigator.assistantPanelOpen());
  EXPECT_FALSE(navigator.monitorFocusPID());
  EXPECT_FALSE(navigator.cleanupFocusCategory());
  EXPECT_FALSE(navigator.softwareFocusPath());
  EXPECT_FALSE(navigator.pendingUninstallPath());
  EXPECT_FALSE(navigator.shouldStartCleanupScan());
}

// The tab is chosen from the process id first and then from the finding's id, with the dashboard
// for everything that matches no rule.
TEST(AppNavigatorTests, TheMonitorTabFollowsTheFinding) {
  struct Case {
    std::optional<DiagnosticFinding> finding;
    MonitorTab tab;
  };
  // Near misses mark the edges of the id rules: proc-311 matches but a bare proc does not, an
  // upper-case RAM does not match, and storage-incomplete has to match whole, so the same text
  // with -2 added falls back to the dashboard.
  const std::vector<Case> cases = {
      {std::nullopt, MonitorTab::dashboard},
      // A process wins over any id.
      {finding("ram-critical", 42), MonitorTab::cpu},
      {finding("trash-bin", 7), MonitorTab::cpu},
      {finding("cpu-high"), MonitorTab::cpu},
      {finding("proc-311"), MonitorTab::cpu},
      {finding("proc"), MonitorTab::dashboard},
      {finding("ram-pressure"), MonitorTab::ram},
      {finding("RAM-pressure"), MonitorTab::dashboard},
      {finding("disk-warn-volume"), MonitorTab::disk},
      {finding("storage-incomplete"), MonitorTab::disk},
      {finding("storage-incomplete-2"), MonitorTab::dashboard},
      {finding("ai-network-slow"), MonitorTab::network},
      {finding("trash-bin"), MonitorTab::dashboard},
      {finding("gpu-hot"), MonitorTab::dashboard},
  };
  for (const Case& c : cases) {
    // The message tests the optional first, because the case without a finding has no id to print.
    EXPECT_EQ(AppNavigator::monitorTab(c.finding), c.tab) << (c.finding ? c.finding->id : "none");
  }
}

TEST(AppNavigatorTests, OpenMonitorSetsTheFocusThenTheTabThenTheRoute) {
  AppNavigator navigator;
  // Set before the recorder is connected, so it stays out of the recorded list. The panel must
  // still be open at the end: openMonitor leaves it alone, while handling an openMonitor action
  // closes it.
  navigator.setAssistantPanelOpen(true);
  Recorder recorder(navigator);
  DiagnosticFinding hot = finding("proc-311", 311);
  hot.processName = "builder";
  navigator.openMonitor(hot);
  EXPECT_THAT(recorder.changes, ElementsAre(Property::monitorFocusPID, Property::monitorFocusName,
                                            Property::monitorTab, Property::route));
  EXPECT_EQ(navigator.monitorFocusPID(), 311);
  EXPECT_EQ(navigator.monitorFocusName(), "builder");
  EXPECT_EQ(navigator.monitorTab(), MonitorTab::cpu);
  EXPECT_EQ(navigator.route(), AppRoute::monitor);
  EXPECT_TRUE(navigator.assistantPanelOpen());

  // Plainly, without a finding: the earlier focus is gone.
  navigator.openMonitor(std::nullopt);
  EXPECT_FALSE(navigator.monitorFocusPID());
  EXPECT_FALSE(navigator.monitorFocusName());
  EXPECT_EQ(navigator.monitorTab(), MonitorTab::dashboard);
}

// Only the exact id trash-bin selects a category; a longer id that merely starts with it does not.
TEST(AppNavigatorTests, OpenCleanupFocusesTheTrashOnlyForTheTrashFinding) {
  struct Case {
    std::optional<DiagnosticFinding> finding;
    std::optional<CleanupCategory> focus;
  };
  const std::vector<Case> cases = {
      {finding("trash-bin"), CleanupCategory::trash},
      {finding("trash-bin-large"), std::nullopt},
      {finding("junk-large"), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // A new navigator for each case keeps a focus set by one case from leaking into the next.
    AppNavigator navigator;
    // Starts with a scan requested, to show that openCleanup withdraws the request and does not
    // just leave the default of false.
    navigator.setShouldStartCleanupScan(true);
    Recorder recorder(navigator);
    navigator.openCleanup(c.finding);
    EXPECT_EQ(navigator.cleanupFocusCategory(), c.focus);
    EXPECT_FALSE(navigator.shouldStartCleanupScan());
    EXPECT_EQ(navigator.route(), AppRoute::cleanup);
    EXPECT_THAT(recorder.changes, ElementsAre(Property::cleanupFocusCategory,
                                              Property::shouldStartCleanupScan, Property::route));
  }
}

// Consuming returns the three fields together and clears them, so a page that asks twice acts
// once. One known field is enough for a focus to count as pending, here the bundle identifier.
TEST(AppNavigatorTests, ASoftwareFocusIsTakenOnce) {
  AppNavigator navigator;
  navigator.focusSoftware(std::nullopt, "org.example.editor", std::nullopt);
  EXPECT_EQ(navigator.route(), AppRoute::software);
  const auto first = navigator.consumeSoftwareFocus();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first,
            (AppNavigator::SoftwareFocus{std::nullopt, "org.example.editor", std::nullopt}));
  // Connected after the first consume, so only what the second, empty one announces would be
  // recorded.
  Recorder recorder(navigator);
  EXPECT_FALSE(navigator.consumeSoftwareFocus());
  EXPECT_TRUE(recorder.changes.empty()) << "nothing pending, nothing announced";

  navigator.focusSoftware("/opt/Editor.app", "org.example.editor", "Editor");
  EXPECT_EQ(navigator.softwareFocusPath(), "/opt/Editor.app");
  EXPECT_EQ(navigator.softwareFocusName(), "Editor");
  ASSERT_TRUE(navigator.consumeSoftwareFocus());
  EXPECT_FALSE(navigator.softwareFocusPath());
  EXPECT_FALSE(navigator.softwareFocusBundleID());
  EXPECT_FALSE(navigator.softwareFocusName());
}

// Nothing is pending here, yet all three assignments are announced. This differs from
// consumeSoftwareFocus, which stays silent when it finds nothing.
TEST(AppNavigatorTests, ClearingThePendingUninstallAnnouncesTheThreeFieldsInOrder) {
  AppNavigator navigator;
  Recorder recorder(navigator);
  navigator.clearPendingUninstall();
  EXPECT_THAT(recorder.changes,
              ElementsAre(Property::pendingUninstallPath, Property::pendingUninstallBundleID,
                          Property::pendingUninstallName));
}

// Consuming the flag clears it whatever the answer is. The answer is true only when a request was
// pending and no preview is ready.
TEST(AppNavigatorTests, AScanRequestIsAnsweredOnceAndDroppedWhenAPreviewIsReady) {
  bool ready = false;
  AppNavigator navigator;
  navigator.setPreviewReadiness([&ready] { return ready; });

  EXPECT_FALSE(navigator.consumeCleanupScanFlag()) << "no request pending";

  navigator.setShouldStartCleanupScan(true);
  EXPECT_TRUE(navigator.consumeCleanupScanFlag());
  EXPECT_FALSE(navigator.shouldStartCleanupScan());
  EXPECT_FALSE(navigator.consumeCleanupScanFlag()) << "answered only once";

  navigator.setShouldStartCleanupScan(true);
  ready = true;
  // The readiness check sees the changed local variable. The request is refused and also removed,
  // so it cannot start a scan later once the preview has gone.
  EXPECT_FALSE(navigator.consumeCleanupScanFlag());
  EXPECT_FALSE(navigator.shouldStartCleanupScan()) << "a request that meets a preview is gone";
}

// No readiness check is installed, which counts as no preview, so the pending request is granted.
TEST(AppNavigatorTests, WithoutACleanupServiceNoPreviewIsReady) {
  AppNavigator navigator;
  navigator.setShouldStartCleanupScan(true);
  EXPECT_TRUE(navigator.consumeCleanupScanFlag());
}

// Scanning and cleaning count as ready by their phase alone, and enrichment counts even when the
// phase is Done. Groups count only in the Preview phase: with groups a stale preview is ready,
// while Done with the same groups is not.
TEST(CleanupPreviewReadinessTests, BusyEnrichingFreshOrAFilledPreviewCountsAsReady) {
  struct Case {
    const char* name;
    CleanupPreviewFacts facts;
    bool ready;
  };
  const std::vector<Case> cases = {
      {"idle", {.phase = CleanupPhase::Idle{}}, false},
      {"scanning", {.phase = CleanupPhase::Scanning{0.3, "scan.cache"}}, true},
      {"cleaning", {.phase = CleanupPhase::Cleaning{0.5}}, true},
      {"enriching while done", {.phase = CleanupPhase::Done{}, .isAIEnriching = true}, true},
      {"fresh preview", {.phase = CleanupPhase::Preview{}, .hasFreshPreview = true}, true},
      {"stale preview with groups", {.phase = CleanupPhase::Preview{}, .hasGroups = true}, true},
      {"empty stale preview", {.phase = CleanupPhase::Preview{}}, false},
      {"done with groups", {.phase = CleanupPhase::Done{}, .hasGroups = true}, false},
      {"failed", {.phase = CleanupPhase::Failed{"cleanup_failed"}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cleanupPreviewReady(c.facts), c.ready) << c.name;
  }
}

// Severities convert from integers, with 2 as the highest valid value, so 3 and -1 give no
// severity. The comparison operators follow the same rising order from info to high.
TEST(DiagnosticFindingTests, RawValuesAndSeverityOrder) {
  EXPECT_EQ(fromRaw<FindingKind>("monitor"), FindingKind::monitor);
  EXPECT_EQ(fromRaw<FindingKind>("Monitor"), std::nullopt);
  EXPECT_EQ(fromRaw<FindingAction>("openCleanupAndScan"), FindingAction::openCleanupAndScan);
  EXPECT_EQ(fromRaw<FindingAction>("openvavavo"), std::nullopt);
  EXPECT_EQ(findingSeverityFromRaw(2), FindingSeverity::high);
  EXPECT_EQ(findingSeverityFromRaw(3), std::nullopt);
  EXPECT_EQ(findingSeverityFromRaw(-1), std::nullopt);
  EXPECT_LT(FindingSeverity::info, FindingSeverity::warn);
  EXPECT_LT(FindingSeverity::warn, FindingSeverity::high);

  DiagnosticFinding a = finding("cpu-high");
  DiagnosticFinding b = a;
  EXPECT_EQ(a, b);
  // Changes a field that the helper never fills, so an equality that looked only at the id and the
  // process would fail here.
  b.secondaryActionTitle = "Quit";
  EXPECT_NE(a, b) << "every field counts";
}

}  // namespace
}  // namespace corvane
