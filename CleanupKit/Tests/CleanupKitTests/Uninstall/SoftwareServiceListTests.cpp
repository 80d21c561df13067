// The software service's derived lists, cleaned marks, published setters and its reaction to
// the resource-change notification.
#include <thread>

#include <gtest/gtest.h>

#include <CleanupKit/Execution/CleanupResourceEvents.hpp>

#include "SoftwareServiceTestSupport.hpp"

namespace corvane {
namespace {

using testing::app;
using testing::tool;

// Fills the service through scripted listings and then compares its derived lists by name. Both
// helpers wait until the refresh has called back, so a test can read the lists right after them.
class SoftwareServiceListTests : public testing::SoftwareServiceFixture {
 protected:
  // Publishes `apps` as the inventory and stops the sizing pass before it measures anything, so
  // the records stay as listed.
  void show(std::vector<InstalledApp> apps) {
    appListing.add(AppScript{{}, std::move(apps)});
    bool done = false;
    service().refresh(true, [&] {
      // The cancel belongs in the callback: earlier it would stop the listing itself, and later a
      // sizing pass could already have changed states that the tests rely on, such as pending.
      service().cancelInventoryWork();
      done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
  }

  void showTools(std::vector<CliTool> tools) {
    toolListing.add(ToolScript{{}, std::move(tools)});
    bool done = false;
    service().refreshCLI(true, [&] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
  }

  // Keeps the order of the tools, since most callers check the sorting as well as the selection.
  [[nodiscard]] std::vector<std::string> toolNames(const std::vector<CliTool>& tools) const {
    std::vector<std::string> out;
    for (const CliTool& each : tools) {
      out.push_back(each.displayName);
    }
    return out;
  }

  // Every property announced from now on.
  std::vector<SoftwareService::Property> announced;
  // Declared after the vector it writes to and therefore destroyed before it.
  Connection recording;
  // Recording starts only when a test asks for it, so changes made while setting up do not appear
  // in the list.
  void record() {
    recording = service().changed().connect(
        [this](SoftwareService::Property property) { announced.push_back(property); });
  }
};

// A service that was never refreshed must already answer every query below, with size order and
// the application list as defaults and no inventory time at all.
TEST_F(SoftwareServiceListTests, StartsEmptyWithEveryDerivedListEmpty) {
  SoftwareService& software = service();
  EXPECT_TRUE(software.apps().empty());
  EXPECT_TRUE(software.cliTools().empty());
  EXPECT_FALSE(software.isLoading() || software.isSizingApps() || software.isCLILoading());
  EXPECT_EQ(software.appScanJourney(), ScanJourney());
  EXPECT_EQ(software.cliScanJourney(), ScanJourney());
  EXPECT_EQ(software.sort(), SoftwareSort::sizeDesc);
  EXPECT_EQ(software.listKind(), SoftwareListKind::apps);
  EXPECT_FALSE(software.lastInventoryAt() || software.lastCLIInventoryAt());
  EXPECT_TRUE(software.filtered().empty());
  EXPECT_TRUE(software.filteredCLITools().empty());
  EXPECT_TRUE(software.tierGroups().empty());
  EXPECT_TRUE(software.topBySize().empty());
  EXPECT_TRUE(software.unmeasuredApps().empty());
  EXPECT_EQ(software.completedSizeCount(), 0u);
}

// The query is trimmed, compared without regard to case and searched as one piece in name,
// identifier and path. Results keep the default size order, so an unfiltered list reads Viewer 30,
// Game 20, Editor 10.
TEST_F(SoftwareServiceListTests, TheQueryFiltersApplicationsByNameIdentifierOrPath) {
  InstalledApp editor = app("Editor", 10, AppSizeState::measured);
  // The extra folder gives the path a part that the name and identifier lack, so "/tools/" can
  // match only through the path.
  editor.path = "/Applications/Tools/Editor.app";
  InstalledApp game = app("Game", 20, AppSizeState::measured);
  // With a different identifier prefix, Game is found by "org.fun" and drops out of the results
  // for "com.example".
  game.bundleIdentifier = "org.fun.Game";
  InstalledApp viewer = app("Viewer", 30, AppSizeState::measured);
  show({editor, game, viewer});

  struct Case {
    std::string query;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"", {"Viewer", "Game", "Editor"}},
      {" \n\t ", {"Viewer", "Game", "Editor"}},
      {"  edit ", {"Editor"}},  // surrounding blanks do not count
      {"EDITOR", {"Editor"}},   // case is ignored
      {"org.fun", {"Game"}},    // by identifier
      {"/tools/", {"Editor"}},  // by path
      {"com.example", {"Viewer", "Editor"}},
      {"ed it", {}},  // inner spaces stay: one piece of text
      {"nothing", {}},
  };
  for (const Case& each : cases) {
    // The filtered list follows the query at once; no refresh is needed in between.
    service().setQuery(each.query);
    EXPECT_EQ(names(service().filtered()), each.expected) << '"' << each.query << '"';
  }
}

// Name, command names, detail and channel word are searched, but not the id. The sizes 5, 4, 3 and
// 2 fix the order of the results.
TEST_F(SoftwareServiceListTests, TheQueryFindsToolsByTheirChannelWord) {
  CliTool brewed = tool("wget", CliToolChannel::brew, 5);
  CliTool uvTool = tool("ruff", CliToolChannel::uv, 4);
  CliTool npmTool = tool("prettier", CliToolChannel::npm, 3);
  npmTool.bins = {"prettierd"};
  // This is the only field containing "node_modules", so that query proves the detail is searched.
  npmTool.detail = "/home/u/.npm-global/lib/node_modules/prettier";
  CliTool named = tool("brewer", CliToolChannel::manual, 2);
  // Puts "standalone" into the id and nowhere else, so a match for that word would mean the id had
  // been searched.
  named.id = "standalone:brewer";
  showTools({brewed, uvTool, npmTool, named});

  struct Case {
    std::string query;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"", {"wget", "ruff", "prettier", "brewer"}},
      {"brew", {"wget", "brewer"}},  // the channel of wget, the name of brewer
      {"BREW", {"wget", "brewer"}},
      {"uv", {"ruff"}},
      {"prettierd", {"prettier"}},  // a command name
      {"node_modules", {"prettier"}},
      {"standalone", {}},  // the id is not searched
      {"manual", {"brewer"}},
  };
  for (const Case& each : cases) {
    service().setQuery(each.query);
    EXPECT_EQ(toolNames(service().filteredCLITools()), each.expected) << each.query;
  }
}

TEST_F(SoftwareServiceListTests, EqualSizesOrderAppsByPathAndKeepToolsInInventoryOrder) {
  InstalledApp second = app("b", 100, AppSizeState::measured);
  // The expected order for the tie at 100 follows the numbers in the paths, 9 before 10. Comparing
  // character by character would put "App 10" first, because '1' sorts before '9'.
  second.path = "/Applications/App 10.app";
  InstalledApp first = app("a", 100, AppSizeState::measured);
  first.path = "/Applications/App 9.app";
  InstalledApp larger = app("Z", 200, AppSizeState::measured);
  InstalledApp lower = app("c", 50, AppSizeState::measured);
  show({second, lower, first, larger});
  EXPECT_EQ(names(service().filtered()), (std::vector<std::string>{"Z", "a", "b", "c"}));

  service().setSort(SoftwareSort::nameAsc);
  // Letter case is ignored: by character codes, the capital Z would come before the small letters.
  EXPECT_EQ(names(service().filtered()), (std::vector<std::string>{"a", "b", "c", "Z"}));

  // The two tools of size 7 are listed with "later" first. A tie broken by name would swap them,
  // so the expected result shows that inventory order is kept.
  showTools({tool("later", CliToolChannel::npm, 7), tool("Alpha", CliToolChannel::npm, 7),
             tool("big", CliToolChannel::npm, 9)});
  // Applications and tools share one sort setting, which is still nameAsc from the check above and
  // has to be set back first.
  service().setSort(SoftwareSort::sizeDesc);
  EXPECT_EQ(toolNames(service().filteredCLITools()),
            (std::vector<std::string>{"big", "later", "Alpha"}));
  service().setSort(SoftwareSort::nameAsc);
  EXPECT_EQ(toolNames(service().filteredCLITools()),
            (std::vector<std::string>{"Alpha", "big", "later"}));
}

TEST_F(SoftwareServiceListTests, TiersTakeSizedAppsAndUnmeasuredTakesTheRest) {
  // The sizes sit on and just below the limits. AlmostHuge is one byte short of 10 × 1024³ and
  // lands in large, with its partial size taken as it stands. Empty was measured at 0 bytes and so
  // belongs to light, because the state and not the size decides whether an application counts as
  // unmeasured.
  show({app("Huge", 10'737'418'240, AppSizeState::measured),
        app("AlmostHuge", 10'737'418'239, AppSizeState::partial),
        app("Gig", 1'073'741'824, AppSizeState::measured),
        app("Mid", 104'857'600, AppSizeState::measured),
        app("Small", 104'857'599, AppSizeState::measured), app("Empty", 0, AppSizeState::measured),
        app("Waiting"), app("Unreadable", 0, AppSizeState::unavailable),
        app("Saturated", UINT64_MAX, AppSizeState::partial, 1)});

  struct Expected {
    SoftwareSizeTier tier;
    std::vector<std::string> names;
  };
  const std::vector<Expected> expected = {
      {SoftwareSizeTier::major, {"Saturated", "Huge"}},
      {SoftwareSizeTier::large, {"AlmostHuge", "Gig"}},
      {SoftwareSizeTier::medium, {"Mid"}},
      {SoftwareSizeTier::light, {"Small", "Empty"}},
  };
  const std::vector<SoftwareTierGroup> groups = service().tierGroups();
  // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(groups.size(), expected.size());
  for (std::size_t index = 0; index < groups.size(); ++index) {
    EXPECT_EQ(groups[index].tier, expected[index].tier);
    EXPECT_EQ(names(groups[index].apps), expected[index].names) << groups[index].id();
  }
  // The saturated application keeps its tier's total at the top instead of wrapping it.
  EXPECT_EQ(groups.front().totalBytes(), UINT64_MAX);
  // Waiting comes before Unreadable in the inventory, so this list is sorted and not merely
  // filtered.
  EXPECT_EQ(names(service().unmeasuredApps()), (std::vector<std::string>{"Unreadable", "Waiting"}));
  // Eight of nine: only Waiting is still open, while partial and unreadable applications count as
  // finished.
  EXPECT_EQ(service().completedSizeCount(), 8u);

  // The query narrows tiers and unmeasured, never the count.
  service().setQuery("ing");
  EXPECT_EQ(names(service().unmeasuredApps()), (std::vector<std::string>{"Waiting"}));
  EXPECT_TRUE(service().tierGroups().empty());
  service().setQuery("mid");
  EXPECT_EQ(service().tierGroups().size(), 1u);
  EXPECT_EQ(service().completedSizeCount(), 8u);
  // The query is still "mid", yet the largest application of the whole inventory comes first.
  EXPECT_EQ(names(service().topBySize()).front(), "Saturated");
}

// At 5 bytes each, b stays ahead of a because it was listed first, unlike in the filtered list,
// where ties go by path. The pending application is not left out but comes last.
TEST_F(SoftwareServiceListTests, TopBySizeIgnoresTheQueryAndKeepsInventoryOrderOnTies) {
  show({app("b", 5, AppSizeState::measured), app("a", 5, AppSizeState::measured),
        app("c", 9, AppSizeState::measured), app("d")});
  service().setQuery("zzz");
  EXPECT_EQ(names(service().topBySize()), (std::vector<std::string>{"c", "b", "a", "d"}));
}

// A result marks the application only through a cleaned count or a succeeded path. Trashed paths
// alone do not count, even if the application's own path is among them.
TEST_F(SoftwareServiceListTests, MarkingAnAppCleanedNeedsSomethingCleaned) {
  const InstalledApp viewer = app("Viewer", 5, AppSizeState::measured);
  struct Case {
    std::string name;
    CleanupResult result;
    bool marks;
  };
  CleanupResult nothing;
  nothing.trashedPaths = {viewer.path};
  nothing.failedPaths = {"/elsewhere"};
  CleanupResult counted;
  counted.cleanedCount = 1;
  CleanupResult succeeded;
  succeeded.succeededPaths = {viewer.path};
  const std::vector<Case> cases = {
      {"only trashed and failed paths", nothing, false},
      {"a cleaned item", counted, true},
      {"a succeeded path", succeeded, true},
  };
  for (const Case& each : cases) {
    // Each case needs its own service, because a mark set by one case would otherwise still be
    // there for the next.
    SoftwareService fresh(context, queue, center, permit, inventory());
    // The preview names the application's own path, so its removal shows whether the mark took
    // effect. It is set before the listener connects and so does not add to the count.
    fresh.setAIPreviewActions({{"t", viewer.path, std::nullopt, "r"}});
    int announcements = 0;
    const Connection counting =
        fresh.changed().connect([&](SoftwareService::Property) { ++announcements; });
    fresh.markAppCleaned(viewer, each.result);
    EXPECT_EQ(fresh.isAppCleaned(viewer), each.marks) << each.name;
    EXPECT_EQ(fresh.aiPreviewActions().empty(), each.marks) << each.name;
    // A mark is announced three times, twice for the cleaned paths and once for the previews; a
    // result that cleans nothing must stay silent.
    EXPECT_EQ(announcements, each.marks ? 3 : 0) << each.name;
  }
}

// Marking stores both the path as written and the target of its symbolic link. A later lookup then
// succeeds through the link, through the link with a trailing slash, or through the real folder.
TEST_F(SoftwareServiceListTests, ACleanedMarkHoldsForEveryWrittenFormOfThePath) {
  const std::string real = root.makeFolder("Applications/Real.app");
  root.makeLink("Linked.app", real);
  InstalledApp linked = app("Linked");
  linked.path = root / "Linked.app";
  CleanupResult result;
  result.cleanedCount = 1;
  service().markAppCleaned(linked, result);
  EXPECT_EQ(service().cleanedAppPaths(), (std::set<std::string>{root / "Linked.app", real}));

  InstalledApp slashed = linked;
  slashed.path = root / "Linked.app/";
  EXPECT_TRUE(service().isAppCleaned(slashed));
  InstalledApp direct = linked;
  direct.path = real;
  EXPECT_TRUE(service().isAppCleaned(direct));
  // Shares everything with the marked application except the path, so the mark depends on the path
  // and not on the identifier.
  InstalledApp other = linked;
  other.path = root / "Other.app";
  EXPECT_FALSE(service().isAppCleaned(other));
}

// A preview goes if its path matches, here despite the trailing slash, or if its identifier
// matches, even at another location. Without an identifier only the path can decide, so the third
// one stays although it points to the same place as the second.
TEST_F(SoftwareServiceListTests, MarkingAnAppCleanedDropsItsPreviewsByPathOrIdentifier) {
  const InstalledApp viewer = app("Viewer", 5, AppSizeState::measured);
  service().setAIPreviewActions({
      {"same path", viewer.path + "/", std::nullopt, "r1"},
      {"same id elsewhere", "/Users/Shared/Viewer.app", viewer.bundleIdentifier, "r2"},
      {"no id elsewhere", "/Users/Shared/Viewer.app", std::nullopt, "r3"},
      {"other", "/Applications/Other.app", std::string("com.example.Other"), "r4"},
  });
  // Starts after the previews are set, so the setter's own announcement is not in the expected
  // list.
  record();
  CleanupResult result;
  result.cleanedCount = 1;
  service().markAppCleaned(viewer, result);
  std::vector<std::string> left;
  for (const SoftwareAIPreviewAction& action : service().aiPreviewActions()) {
    left.push_back(action.title);
  }
  EXPECT_EQ(left, (std::vector<std::string>{"no id elsewhere", "other"}));
  using Property = SoftwareService::Property;
  // Listeners hear about the cleaned paths twice for a single mark, and about the previews last.
  EXPECT_EQ(announced, (std::vector<Property>{Property::cleanedAppPaths, Property::cleanedAppPaths,
                                              Property::aiPreviewActions}));

  // The previews are announced even when none goes.
  announced.clear();
  service().markAppCleaned(viewer, result);
  EXPECT_EQ(announced.back(), Property::aiPreviewActions);
}

// Looser than for applications: a trashed path alone is enough, and so is a stopped agent. A
// result that holds only errors leaves the tool unmarked.
TEST_F(SoftwareServiceListTests, ToolsAreMarkedCleanedByAnyVisibleEffect) {
  const CliTool wget = tool("wget");
  struct Case {
    std::string name;
    CliUninstallResult result;
    bool marks;
  };
  const std::vector<Case> cases = {
      {"nothing done", CliUninstallResult{.errors = {"uninstall_failed"}}, false},
      {"program removed", CliUninstallResult{.programUninstalled = true}, true},
      {"a path trashed", CliUninstallResult{.trashedPaths = {"/x"}}, true},
      {"only agents stopped", CliUninstallResult{.agentsStopped = 1}, true},
  };
  for (const Case& each : cases) {
    SoftwareService fresh(context, queue, center, permit, inventory());
    fresh.markCLIToolCleaned(wget, each.result);
    EXPECT_EQ(fresh.isCLIToolCleaned(wget), each.marks) << each.name;
  }
}

// Each setter announces its own property once, in call order.
TEST_F(SoftwareServiceListTests, SettersStoreAndAnnounceOnly) {
  record();
  service().setQuery("abc");
  service().setSort(SoftwareSort::nameAsc);
  service().setListKind(SoftwareListKind::cli);
  service().setAINarrative(std::string("n"));
  service().setLastAIError(std::string("e"));
  service().setAIPreviewActions({{"t", "/p", std::nullopt, "r"}});
  using Property = SoftwareService::Property;
  EXPECT_EQ(announced, (std::vector<Property>{Property::query, Property::sort, Property::listKind,
                                              Property::aiNarrative, Property::lastAIError,
                                              Property::aiPreviewActions}));
  EXPECT_EQ(service().query(), "abc");
  EXPECT_EQ(service().listKind(), SoftwareListKind::cli);
  // Neither count can be negative, so a sum of 0 proves that no setter started a listing of either
  // kind.
  EXPECT_EQ(appListing.calls() + toolListing.calls(), 0);
}

// The state is filled first with an inventory, a cleaned mark, previews, an error and the used
// flag, so that a reaction clearing more than the narrative would be noticed.
TEST_F(SoftwareServiceListTests, AResourceChangeFromAnotherThreadClearsOnlyTheNarrative) {
  show({app("Viewer", 5, AppSizeState::measured)});
  const InstalledApp viewer = service().apps().front();
  CleanupResult result;
  result.cleanedCount = 1;
  service().markAppCleaned(app("Gone"), result);
  service().beginAIEnrichment("");
  service().finishAIEnrichment(std::string("narrative"), std::string("error"),
                               {{"t", "/p", std::nullopt, "r"}});
  // make_tuple copies the values, so the first result is a real snapshot that later changes cannot
  // reach. The narrative is left out because it is the one value expected to change.
  const auto before = [this] {
    const SoftwareService& software = service();
    return std::make_tuple(software.apps(), software.appScanJourney(), software.cleanedAppPaths(),
                           software.aiPreviewActions(), software.usedAI(), software.lastAIError(),
                           software.lastInventoryAt());
  };
  const auto kept = before();

  std::thread poster(
      [this] { CleanupResourceEvents::publish({"/somewhere/unrelated.txt"}, center); });
  // After the join the notification has certainly been posted, so the next check cannot pass
  // merely because the other thread was late.
  poster.join();
  EXPECT_TRUE(service().aiNarrative().has_value());  // nothing before the main queue runs
  ASSERT_TRUE(pumpUntil([this] { return !service().aiNarrative().has_value(); }));
  EXPECT_EQ(before(), kept);
}

// Covers both moments at which the service can be gone: after its reaction was queued, and before
// the notification is posted at all.
TEST_F(SoftwareServiceListTests, AResourceChangeAfterTheServiceWentTouchesNothing) {
  {
    // A local service is used here because its lifetime has to end in the middle of the test, at
    // the closing brace.
    SoftwareService gone(context, queue, center, permit, inventory());
    gone.setAINarrative(std::string("n"));
    CleanupResourceEvents::publish({"/x"}, center);
  }
  // The reaction was queued while the service lived; it finds the service gone.
  EXPECT_EQ(queue.drain(), 1u);
  // The connection ended with the service, so this second notification queues nothing and the
  // drain count is 0.
  CleanupResourceEvents::publish({"/x"}, center);
  EXPECT_EQ(queue.drain(), 0u);
}

}  // namespace
}  // namespace corvane
