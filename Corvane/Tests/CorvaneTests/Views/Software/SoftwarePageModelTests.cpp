// The software page model over a real software service: the deep-link routines for every state
// of the list and every kind of match, a focus request into a collapsed tier, the appearance and
// list-kind routines, the focus-search and refresh commands, the picker, the sheets' close
// callbacks, and leaving the page while sizing runs.
#include <QSignalSpy>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SoftwarePageFixture.hpp"
#include "Views/Software/SoftwarePageRules.hpp"

namespace corvane {
namespace {

using testing::listedApp;

TovikAction uninstallRequest(std::optional<std::string> path, std::optional<std::string> bundleID,
                             std::optional<std::string> name) {
  TovikAction action;
  action.kind = TovikAction::Kind::uninstall;
  action.title = "Uninstall";
  action.appPath = std::move(path);
  action.bundleID = std::move(bundleID);
  action.appName = std::move(name);
  return action;
}

class SoftwarePageModelTest : public testing::SoftwarePageFixture {
 protected:
  std::vector<InstalledApp> threeApps() {
    return {listedApp("Editor", 300'000'000), listedApp("Game", 20'000'000'000),
            listedApp("Notes", 5'000'000)};
  }
  bool pending() const {
    return navigator.pendingUninstallPath() || navigator.pendingUninstallBundleID() ||
           navigator.pendingUninstallName();
  }
  std::string targetName() { return model().targetApp() ? model().targetApp()->name : ""; }
  // A bundle folder on disk, as the navigator takes only paths that exist.
  std::string bundleOnDisk(const std::string& name) {
    root.makeFolder("Applications/" + name + ".app");
    return root / ("Applications/" + name + ".app");
  }
};

// Requests against a settled, non-empty list, delivered while the page is shown.
TEST_F(SoftwarePageModelTest, UninstallRequestsAgainstALoadedList) {
  struct Case {
    const char* what;
    std::optional<std::string> path, bundleID, name;
    std::string target;
    std::vector<std::string> pickerLabels;
    std::string query;
    std::string hint;
    bool stillPending;
  };
  const std::string gamePath = bundleOnDisk("Game");
  const std::string ghostPath = bundleOnDisk("Ghost");
  const std::vector<Case> cases = {
      {"exact by identifier", {}, "com.example.Notes", {}, "Notes", {}, "", "", false},
      {"exact by path", gamePath, {}, {}, "Game", {}, "", "", false},
      {"ambiguous identifier",
       {},
       "com.example.shared",
       {},
       "",
       {"Twin · com.example.shared", "Twin 2 · com.example.shared"},
       "",
       "",
       true},
      {"no match by name",
       {},
       "com.example.ghost",
       "Ghost",
       "",
       {},
       "Ghost",
       "“Ghost” is not among the installed applications.",
       false},
      {"no match by identifier",
       {},
       "com.example.ghost",
       {},
       "",
       {},
       "com.example.ghost",
       "“com.example.ghost” is not among the installed applications.",
       false},
      {"no match by path only",
       ghostPath,
       {},
       {},
       "",
       {},
       "",
       "“" + ghostPath + "” is not among the installed applications.",
       false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    std::vector<InstalledApp> apps = threeApps();
    apps[1].path = gamePath;
    apps.push_back(listedApp("Twin", 1'000'000, "com.example.shared"));
    InstalledApp twin = listedApp("Twin 2", 2'000'000, "com.example.shared");
    apps.push_back(twin);
    publish(apps);
    model().pageOpened();
    pumpIdle();
    navigator.handle(uninstallRequest(each.path, each.bundleID, each.name));
    pumpIdle();
    EXPECT_EQ(targetName(), each.target);
    std::vector<std::string> labels;
    for (const QString& label : model().deepLinkLabels()) {
      labels.push_back(label.toStdString());
    }
    EXPECT_EQ(labels, each.pickerLabels);
    EXPECT_EQ(model().showDeepLinkPicker(), !each.pickerLabels.empty());
    EXPECT_EQ(service().query(), each.query);
    EXPECT_EQ(model().unmatchedHint().toStdString(), each.hint);
    EXPECT_EQ(pending(), each.stillPending);
    EXPECT_FALSE(service().isLoading());
    model().closeAppSheet(std::nullopt);
    model().cancelPicker();
    service().setQuery("");
    model().pageClosed();
  }
}

// A blank request never leaves anything pending: the navigator turns it into opening the page.
TEST_F(SoftwarePageModelTest, BlankRequestChangesNothing) {
  publish(threeApps());
  model().pageOpened();
  navigator.handle(uninstallRequest("", " ", ""));
  pumpIdle();
  EXPECT_FALSE(model().targetApp());
  EXPECT_FALSE(model().showDeepLinkPicker());
  EXPECT_TRUE(model().unmatchedHint().isEmpty());
  EXPECT_FALSE(pending());
}

// A request before any inventory: an empty idle list starts a forced inventory and the request
// waits for the first applications; a listing already under way is only waited for.
class SoftwarePageFirstInventoryTest : public SoftwarePageModelTest,
                                       public ::testing::WithParamInterface<bool> {};

TEST_P(SoftwarePageFirstInventoryTest, RequestWaitsForTheFirstInventory) {
  const bool alreadyLoading = GetParam();
  install(threeApps(), /*holds=*/true);
  model().pageOpened();
  if (alreadyLoading) {
    service().refresh(true);
    ASSERT_TRUE(service().isLoading());
  }
  navigator.handle(uninstallRequest({}, "com.example.Editor", "Editor"));
  pumpIdle();
  EXPECT_TRUE(service().isLoading());
  EXPECT_TRUE(pending());
  EXPECT_FALSE(model().targetApp());
  EXPECT_TRUE(model().unmatchedHint().isEmpty());
  listingGate->open();
  ASSERT_TRUE(pumpUntil([&] { return model().targetApp().has_value(); }));
  EXPECT_EQ(targetName(), "Editor");
  EXPECT_FALSE(pending());
}

INSTANTIATE_TEST_SUITE_P(LoadingOrNot, SoftwarePageFirstInventoryTest, ::testing::Bool());

// A reload with the old list on show: no match waits for the new list instead of giving up.
TEST_F(SoftwarePageModelTest, NoMatchDuringAReloadStaysPending) {
  publish(threeApps());
  model().pageOpened();
  std::vector<InstalledApp> more = threeApps();
  more.push_back(listedApp("Fresh"));
  install(more, /*holds=*/true);
  service().refresh(true);
  navigator.handle(uninstallRequest({}, "com.example.Fresh", {}));
  pumpIdle();
  EXPECT_TRUE(pending());
  EXPECT_TRUE(model().unmatchedHint().isEmpty());
  listingGate->open();
  ASSERT_TRUE(pumpUntil([&] { return model().targetApp().has_value(); }));
  EXPECT_EQ(targetName(), "Fresh");
}

// A request left while another page was shown is taken when the page opens: a fresh list is not
// listed again, and the sheet opens when the refresh completes.
TEST_F(SoftwarePageModelTest, AppearanceTakesALeftRequest) {
  publish(threeApps());
  service().setListKind(SoftwareListKind::cli);
  navigator.handle(uninstallRequest({}, "com.example.Game", {}));
  model().pageOpened();
  EXPECT_EQ(service().listKind(), SoftwareListKind::apps);
  EXPECT_FALSE(service().isLoading());
  pumpIdle();
  EXPECT_EQ(targetName(), "Game");
  EXPECT_FALSE(pending());
  EXPECT_EQ(enrichedRuns, 0);
}

TEST_F(SoftwarePageModelTest, PickerAnswers) {
  std::vector<InstalledApp> apps = threeApps();
  apps.push_back(listedApp("Twin", 1'000'000, "com.example.shared"));
  apps.push_back(listedApp("Twin 2", 2'000'000, "com.example.shared"));
  publish(apps);
  model().pageOpened();
  navigator.handle(uninstallRequest({}, "com.example.shared", {}));
  pumpIdle();
  ASSERT_TRUE(model().showDeepLinkPicker());
  model().pickCandidate(1);
  EXPECT_EQ(targetName(), "Twin 2");
  EXPECT_FALSE(pending());
  EXPECT_TRUE(model().deepLinkCandidates().empty());
  model().closeAppSheet(std::nullopt);

  // Cancelling puts the name, else the identifier, into the search.
  navigator.handle(uninstallRequest({}, "com.example.shared", "Twin"));
  pumpIdle();
  ASSERT_TRUE(model().showDeepLinkPicker());  // the identifier decides before the name
  model().cancelPicker();
  EXPECT_EQ(service().query(), "Twin");
  EXPECT_FALSE(pending());
  navigator.handle(uninstallRequest({}, "com.example.shared", {}));
  pumpIdle();
  ASSERT_TRUE(model().showDeepLinkPicker());
  model().cancelPicker();
  EXPECT_EQ(service().query(), "com.example.shared");
  EXPECT_FALSE(pending());
  EXPECT_FALSE(model().targetApp());
}

TEST_F(SoftwarePageModelTest, FocusOpensTheCollapsedTierAndScrolls) {
  publish(threeApps());
  model().pageOpened();
  model().toggleTier("major");
  model().toggleTier("medium");
  service().setQuery("Notes");
  navigator.focusSoftware("/Applications/Game.app", std::nullopt, std::nullopt);
  pumpIdle();
  EXPECT_FALSE(model().collapsedTiers().contains(SoftwareSizeTier::major));
  EXPECT_TRUE(model().collapsedTiers().contains(SoftwareSizeTier::medium));
  EXPECT_EQ(service().query(), "");
  EXPECT_EQ(model().focusedAppID().toStdString(), "/Applications/Game.app");
  EXPECT_EQ(model().scrollTargetAppID().toStdString(), "/Applications/Game.app");
  EXPECT_FALSE(navigator.softwareFocusPath());
  EXPECT_GE(model().appRows()->indexOf("/Applications/Game.app"), 0);
  model().clearScrollTarget();
  EXPECT_TRUE(model().scrollTargetAppID().isEmpty());

  // A second request for an application that is not installed clears the highlight.
  navigator.focusSoftware(std::nullopt, "com.example.ghost", "Ghost");
  pumpIdle();
  EXPECT_TRUE(model().focusedAppID().isEmpty());
  EXPECT_EQ(service().query(), "Ghost");
  EXPECT_EQ(model().unmatchedHint().toStdString(),
            "“Ghost” is not among the installed applications.");
  EXPECT_FALSE(navigator.softwareFocusBundleID());
}

// The appearance routine's branches without a request.
TEST_F(SoftwarePageModelTest, AppearanceBranches) {
  // Nothing listed: the entry card waits, nothing starts.
  model().pageOpened();
  pumpIdle();
  EXPECT_FALSE(service().isLoading());
  EXPECT_EQ(enrichedRuns, 0);
  EXPECT_TRUE(model().showsEntry());
  model().pageClosed();

  // A fresh application list only resumes sizing; a stale one is listed again with the review.
  publish(threeApps());
  model().pageOpened();
  EXPECT_FALSE(service().isLoading());
  EXPECT_EQ(enrichedRuns, 0);
  model().pageClosed();
  advance(std::chrono::seconds(901));
  model().pageOpened();
  EXPECT_EQ(enrichedRuns, 1);
  EXPECT_TRUE(service().isLoading());
  ASSERT_TRUE(pumpUntil([&] { return !service().isLoading() && !service().isSizingApps(); }));
  model().pageClosed();

  // A stale tool list is listed again, a fresh one is not.
  installTools({CliTool{.id = "npm:a", .displayName = "a", .packageId = "a"}});
  bool listed = false;
  service().refreshCLI(true, [&listed] { listed = true; });
  ASSERT_TRUE(pumpUntil([&] { return listed; }));
  service().setListKind(SoftwareListKind::cli);
  installTools({CliTool{.id = "npm:a", .displayName = "a", .packageId = "a"},
                CliTool{.id = "npm:b", .displayName = "b", .packageId = "b"}});
  model().pageOpened();
  pumpIdle();
  EXPECT_EQ(service().cliTools().size(), 1U);
  model().pageClosed();
  advance(std::chrono::seconds(901));
  model().pageOpened();
  ASSERT_TRUE(pumpUntil([&] { return service().cliTools().size() == 2; }));
}

TEST_F(SoftwarePageModelTest, ListKindSwitchStartsAStaleToolInventoryOnly) {
  model().pageOpened();
  model().setListKind(SoftwareListChoice::Tools);
  pumpIdle();
  EXPECT_FALSE(service().isCLILoading());
  EXPECT_TRUE(model().showsEntry());
  EXPECT_EQ(model().entryDetail().toStdString(),
            "Finds command-line tools installed with npm, Homebrew, uv or by hand, with their "
            "data and background services");
  model().setListKind(SoftwareListChoice::Apps);
  EXPECT_EQ(model().entryDetail().toStdString(),
            "Lists the installed applications by size and finds what each one leaves behind; "
            "nothing is removed until you confirm");
}

TEST_F(SoftwarePageModelTest, FocusSearchAndRefreshCommands) {
  model().pageOpened();
  EXPECT_FALSE(model().focusSearch());  // the entry card is shown
  publish(threeApps());
  EXPECT_TRUE(model().focusSearch());

  // The application list always lists again with the review, also when fresh.
  model().refresh();
  EXPECT_EQ(enrichedRuns, 1);
  // Nothing while a scan runs.
  model().refresh();
  EXPECT_EQ(enrichedRuns, 1);
  ASSERT_TRUE(pumpUntil([&] { return !service().isLoading() && !service().isSizingApps(); }));

  // A fresh tool list is kept.
  installTools({CliTool{.id = "npm:a", .displayName = "a", .packageId = "a"}});
  model().setListKind(SoftwareListChoice::Tools);
  model().startCurrentScan();
  ASSERT_TRUE(pumpUntil([&] { return service().cliTools().size() == 1; }));
  installTools({});
  model().refresh();
  EXPECT_FALSE(service().isCLILoading());
}

TEST_F(SoftwarePageModelTest, SheetCloseCallbacks) {
  publish(threeApps());
  model().pageOpened();
  navigator.handle(uninstallRequest({}, "com.example.Notes", {}));
  pumpIdle();
  ASSERT_EQ(targetName(), "Notes");
  model().closeAppSheet(std::nullopt);
  EXPECT_FALSE(model().targetApp());
  EXPECT_TRUE(service().cleanedAppPaths().empty());

  model().openPreview("/Applications/Notes.app");
  ASSERT_EQ(targetName(), "Notes");
  // What the sheet reads of its target.
  EXPECT_EQ(model().target(),
            (SoftwareAppTargetValue{"Notes", "/Applications/Notes.app", "com.example.Notes"}));
  CleanupResult result;
  result.succeededPaths = {"/Applications/Notes.app"};
  result.cleanedCount = 1;
  model().closeAppSheet(result);
  EXPECT_TRUE(service().isAppCleaned(listedApp("Notes", 5'000'000)));
  EXPECT_EQ(model().target(), SoftwareAppTargetValue{});

  // A preview of an application that is gone does nothing.
  model().openPreview("/Applications/Gone.app");
  EXPECT_FALSE(model().targetApp());

  // A protected tool opens no sheet.
  installTools({CliTool{.id = "npm:a", .displayName = "a", .packageId = "a"},
                CliTool{.id = "npm:p", .displayName = "p", .packageId = "p", .isProtected = true}});
  bool listed = false;
  service().refreshCLI(true, [&listed] { listed = true; });
  ASSERT_TRUE(pumpUntil([&] { return listed; }));
  model().requestCliUninstall("npm:p");
  EXPECT_FALSE(model().targetTool());
  EXPECT_EQ(model().cliTarget(), SoftwareToolTargetValue{});
  model().requestCliUninstall("npm:a");
  ASSERT_TRUE(model().targetTool());
  EXPECT_EQ(model().cliTarget(), (SoftwareToolTargetValue{"a", "npm:a"}));
  CliUninstallResult removed;
  removed.programUninstalled = true;
  model().closeCliSheet(removed);
  EXPECT_FALSE(model().targetTool());
  EXPECT_EQ(model().cliTarget(), SoftwareToolTargetValue{});
  EXPECT_TRUE(service().cleanedCLIToolIDs().contains("npm:a"));
}

// A change the page makes itself notifies its own group only, and a repeat notifies nothing.
TEST_F(SoftwarePageModelTest, LocalChangesNotifyTheirGroupOnly) {
  publish(threeApps());
  model().pageOpened();
  pumpIdle();
  const auto focusGame = [this] {
    navigator.focusSoftware("/Applications/Game.app", std::nullopt, std::nullopt);
    pumpIdle();
    ASSERT_FALSE(model().scrollTargetAppID().isEmpty());
  };
  enum Group { choice, workbench, header, assistant, lists, sheets };
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::function<void()> change;
    std::array<int, 6> emitted;
  };
  const std::vector<Case> cases = {
      {"review shown", [] {}, [this] { model().setShowAIReview(true); }, {0, 0, 0, 1, 0, 0}},
      {"review shown again", [] {}, [this] { model().setShowAIReview(true); }, {}},
      {"scroll target cleared",
       focusGame,
       [this] { model().clearScrollTarget(); },
       {0, 0, 0, 0, 1, 0}},
      {"no scroll target to clear", [] {}, [this] { model().clearScrollTarget(); }, {}},
      {"a preview for no application", [] {}, [this] { model().openPreview("/nowhere.app"); }, {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    each.prepare();
    std::array<std::unique_ptr<QSignalSpy>, 6> spies;
    spies[choice] = std::make_unique<QSignalSpy>(&model(), &SoftwarePageModel::choiceChanged);
    spies[workbench] = std::make_unique<QSignalSpy>(&model(), &SoftwarePageModel::workbenchChanged);
    spies[header] = std::make_unique<QSignalSpy>(&model(), &SoftwarePageModel::headerChanged);
    spies[assistant] = std::make_unique<QSignalSpy>(&model(), &SoftwarePageModel::assistantChanged);
    spies[lists] = std::make_unique<QSignalSpy>(&model(), &SoftwarePageModel::listsChanged);
    spies[sheets] = std::make_unique<QSignalSpy>(&model(), &SoftwarePageModel::sheetsChanged);
    each.change();
    for (std::size_t group = 0; group < spies.size(); ++group) {
      EXPECT_EQ(spies[group]->count(), each.emitted[group]) << "group " << group;
    }
  }
}

// Leaving the page stops sizing; an uninstall sheet over the page does not.
TEST_F(SoftwarePageModelTest, LeavingStopsSizingASheetDoesNot) {
  install(threeApps());
  model().pageOpened();
  model().startCurrentScan();
  ASSERT_TRUE(pumpUntil([&] { return service().isSizingApps(); }));
  model().openPreview("/Applications/Editor.app");
  ASSERT_TRUE(model().targetApp());
  EXPECT_TRUE(service().isSizingApps());
  model().pageClosed();
  EXPECT_FALSE(service().isSizingApps());
  EXPECT_TRUE(SoftwarePageRules::canResumeSizes(service()));
  EXPECT_EQ(model().activityTitle().toStdString(), "Resume Scan");
}

}  // namespace
}  // namespace corvane
