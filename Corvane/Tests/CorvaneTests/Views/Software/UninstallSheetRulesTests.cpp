// The application uninstall sheet's rules: the default selection under the keep-user-data switch,
// select-all and its enabling, the summary in both languages, the helper-needed test with each
// condition failing in turn, the size banner's thresholds and the outcome with a real bundle.
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "Views/Software/UninstallSheetRules.hpp"

namespace corvane {
namespace {

namespace Rules = UninstallSheetRules;
using Items = Rules::Items;

// Builds a row from an id and a kind, with the other values defaulted. An empty path becomes
// "/home/u/Library/" plus the id, plain text with no file created behind it, so tests that need a
// file on disk pass its path. A retention text marks the row as one to be kept.
ResidualItem item(const std::string& id, ResidualKind kind, std::uint64_t bytes = 10,
                  bool selected = false, const std::string& path = "",
                  std::optional<std::string> retention = std::nullopt) {
  ResidualItem made(id, path.empty() ? "/home/u/Library/" + id : path, kind, bytes, selected, "",
                    std::move(retention));
  // Assigned again after construction so that the row starts with exactly the flag the caller
  // asked for, whatever the constructor makes of its arguments.
  made.isSelected = selected;
  return made;
}

// Lists the flags in row order, so that one comparison checks both which rows are selected and
// which are not.
std::vector<bool> flags(const Items& items) {
  std::vector<bool> out;
  for (const ResidualItem& each : items) {
    out.push_back(each.isSelected);
  }
  return out;
}

// Runs each row alone through the four combinations of switch and bundle. The last three rows
// start with selected set to true in the table, yet must come out unselected in every combination:
// a path under Group Containers, a media library and a retention text each override what the
// switch would give.
TEST(UninstallSheetRulesTests, KeepUserDataSetsEveryRowFromTheTable) {
  const std::string group = "/home/u/Library/Group Containers/group.example/prefs";
  struct Case {
    ResidualItem row;
    // Selected with the switch off and on, for a movable and an unmovable bundle.
    bool offMovable, onMovable, offFixed, onFixed;
  };
  const std::vector<Case> cases = {
      {item("bundle", ResidualKind::appBundle), true, true, false, false},
      {item("cache", ResidualKind::cache), true, true, true, true},
      {item("logs", ResidualKind::logs), true, true, true, true},
      {item("saved", ResidualKind::savedState), true, true, true, true},
      {item("other", ResidualKind::other), true, true, true, true},
      {item("support", ResidualKind::support), true, false, true, false},
      {item("prefs", ResidualKind::preferences), true, false, true, false},
      {item("containers", ResidualKind::containers), true, false, true, false},
      {item("grouped", ResidualKind::preferences, 10, true, group), false, false, false, false},
      {item("media", ResidualKind::mediaLibrary, 10, true), false, false, false, false},
      {item("kept", ResidualKind::cache, 10, true, "", "container_shared"), false, false, false,
       false},
  };
  for (const Case& each : cases) {
    // The order must match the nesting of the loops below: movable before fixed, and within each
    // the switch off before on. Index 2, for instance, is an unmovable bundle with the switch off.
    const bool expected[4] = {each.offMovable, each.onMovable, each.offFixed, each.onFixed};
    int index = 0;
    for (const bool movable : {true, false}) {
      for (const bool keep : {false, true}) {
        Items items = {each.row};
        // Starting from the opposite of the expected flag makes a call that leaves the row
        // untouched fail. For the support row at index 1 the flag starts true and keeping user
        // data has to clear it.
        items[0].isSelected = !expected[index];
        Rules::applyKeepUserData(items, keep, movable);
        EXPECT_EQ(items[0].isSelected, expected[index])
            << each.row.id << " keep " << keep << " movable " << movable;
        ++index;
      }
    }
  }
}

// The second argument of selectAll says whether the bundle can be moved and the third is the
// switch as it stands; the result is the switch afterwards. The rows are changed in place.
TEST(UninstallSheetRulesTests, SelectAllSelectsWhatItMayAndTurnsTheSwitchOff) {
  const std::string group = "/home/u/Library/Group Containers/group.example/prefs";
  Items items = {item("bundle", ResidualKind::appBundle), item("cache", ResidualKind::cache),
                 item("grouped", ResidualKind::preferences, 10, false, group),
                 item("media", ResidualKind::mediaLibrary, 10, true),
                 item("kept", ResidualKind::containers, 10, true, "", "container_in_use")};
  // Bundle and cache are still unselected here, so there is something left for select-all to do.
  EXPECT_TRUE(Rules::canSelectAll(items, true));
  EXPECT_TRUE(Rules::selectAll(items, true, true) == false) << "media stays selected";
  // Three rows show the limits: grouped stays unselected, media keeps the flag it came with, and
  // kept loses its flag because of its retention text.
  EXPECT_EQ(flags(items), (std::vector<bool>{true, true, false, true, false}));
  // The grouped row is still unselected, but as select-all passes over it, it does not keep the
  // button enabled.
  EXPECT_FALSE(Rules::canSelectAll(items, true));

  // An unmovable bundle is never selected; with only caches the switch stays on.
  Items fixed = {item("bundle", ResidualKind::appBundle), item("cache", ResidualKind::cache)};
  EXPECT_TRUE(Rules::canSelectAll(fixed, false));
  EXPECT_TRUE(Rules::selectAll(fixed, false, true));
  EXPECT_EQ(flags(fixed), (std::vector<bool>{false, true}));
  // The same holds for the unmovable bundle: it stays unselected, and with the cache ticked
  // nothing selectable remains.
  EXPECT_FALSE(Rules::canSelectAll(fixed, false));

  // A support row selected by select-all turns the switch off without reapplying the defaults.
  Items data = {item("support", ResidualKind::support), item("logs", ResidualKind::logs)};
  EXPECT_FALSE(Rules::selectAll(data, true, true));

  // Deselect-all clears every flag; a row of a retained or locked item cannot be ticked by hand.
  Rules::clearSelection(items);
  EXPECT_EQ(Rules::selectedCount(items), 0);
  // The refusals have different grounds: a retention text, a bundle that cannot be moved, and an
  // id that no row has.
  EXPECT_FALSE(Rules::setSelected(items, "kept", true, true));
  EXPECT_FALSE(Rules::setSelected(fixed, "bundle", true, false));
  EXPECT_FALSE(Rules::setSelected(items, "nope", true, true));
  // Select-all and the defaults leave a Group Containers row out, but the user may still tick it
  // by hand.
  EXPECT_TRUE(Rules::setSelected(items, "grouped", true, true));
  // A count of one also shows that the refused calls for kept and nope changed nothing in this
  // list.
  EXPECT_EQ(Rules::selectedCount(items), 1);
}

// The title depends on which kinds of rows are selected, and there is none when nothing counts.
// The kept row is flagged as selected but has a retention text, so alone it gives no title and
// beside the bundle it leaves "App only" unchanged.
TEST(UninstallSheetRulesTests, SummaryTitlesInBothLanguages) {
  const ResidualItem bundle = item("bundle", ResidualKind::appBundle, 10, true);
  const ResidualItem cache = item("cache", ResidualKind::cache, 10, true);
  const ResidualItem kept = item("kept", ResidualKind::cache, 10, true, "", "container_shared");
  struct Case {
    Items items;
    std::optional<std::string> english, chinese;
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt, std::nullopt},
      {{kept}, std::nullopt, std::nullopt},
      {{bundle}, "App only", "仅删除应用"},
      {{bundle, kept}, "App only", "仅删除应用"},
      {{cache}, "Selected app data only", "仅处理已选关联数据"},
      {{bundle, cache}, "App and selected data", "应用及已选关联数据"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(Rules::summaryTitle(each.items, AppLanguage::english), each.english);
    EXPECT_EQ(Rules::summaryTitle(each.items, AppLanguage::chinese), each.chinese);
  }
}

// Starts from an app for which the helper is needed, then changes one condition in a copy at a
// time, so that a failure points to that condition.
TEST(UninstallSheetRulesTests, HelperIsNeededOnlyWhenEveryConditionHolds) {
  const testing::TemporaryDirectory root;
  // The trailing slash is part of the folder text; the path of the missing app below is made by
  // appending its name directly.
  const std::string applications = root.makeFolder("Applications") + "/";
  // The /opt folder is left empty and the may-move answer is fixed to no, so the differences
  // between the calls come from the app, the user id and the enabled flag.
  const auto needsHelper = [&](const InstalledApp& app, uid_t uid, bool enabled) {
    return Rules::needsPrivilegedHelper(app, {applications, {}}, uid, enabled,
                                        [](const std::string&) { return false; });
  };
  const std::string bundle = root.makeFolder("Applications/Foo.app");
  const std::string elsewhere = root.makeFolder("Other/Foo.app");
  const uid_t owner = ::getuid();
  // The user id is an argument, so a number that differs from the owner's is enough; the process
  // need not change user.
  const uid_t other = owner + 1;
  InstalledApp app;
  app.path = bundle;
  app.canTrashAppBundle = true;
  EXPECT_TRUE(needsHelper(app, other, false));
  EXPECT_FALSE(needsHelper(app, other, true)) << "enabled";
  EXPECT_FALSE(needsHelper(app, owner, false)) << "own bundle";
  InstalledApp fixed = app;
  fixed.canTrashAppBundle = false;
  EXPECT_FALSE(needsHelper(fixed, other, false));
  InstalledApp outside = app;
  outside.path = elsewhere;
  EXPECT_FALSE(needsHelper(outside, other, false));
  InstalledApp missing = app;
  missing.path = applications + "Gone.app";
  // With nothing at the path there is no owner to compare, and the answer is no.
  EXPECT_FALSE(needsHelper(missing, other, false));
  // The owner is the link's own, not its target's.
  const std::string link = root.makeLink("Applications/Link.app", bundle);
  // lchown changes the link itself, where chown would follow it and change Foo.app. A group of -1
  // leaves the group as it is.
  ASSERT_EQ(::lchown(link.c_str(), other, static_cast<gid_t>(-1)), 0);
  InstalledApp linked = app;
  linked.path = link;
  // Link and target now have different owners. Were the target's owner used, both answers would be
  // reversed.
  EXPECT_FALSE(needsHelper(linked, other, false));
  EXPECT_TRUE(needsHelper(linked, owner, false));
}

// An application folder directly in /opt that no package owns needs the helper exactly when this
// user may not move it: root may, the unprivileged user may not, and a folder the user may change
// needs no helper either.
TEST(UninstallSheetRulesTests, AnUnpackagedOptFolderNeedsTheHelperWhenTheUserMayNotMoveIt) {
  const testing::TemporaryDirectory root = testing::TemporaryDirectory::forUnprivilegedUser();
  // With mode 0755 just the owner may write to the folder, and moving an entry out of it takes
  // write permission on it.
  const std::string opt = root.makeFolder("opt", 0755) + "/";
  InstalledApp app;
  app.path = root.makeFolder("opt/toolbox", 0755);
  app.canTrashAppBundle = true;
  app.source.kind = AppSourceKind::systemFolder;
  // The may-move answer is passed in, so these checks give the same result for whichever user runs
  // the tests.
  const auto needsHelper = [&](const InstalledApp& tested, bool enabled, bool mayMove) {
    return Rules::needsPrivilegedHelper(tested, {{}, opt}, ::getuid(), enabled,
                                        [mayMove](const std::string&) { return mayMove; });
  };
  EXPECT_TRUE(needsHelper(app, false, false));
  EXPECT_FALSE(needsHelper(app, true, false)) << "enabled";
  EXPECT_FALSE(needsHelper(app, false, true)) << "the user may move it";
  InstalledApp nested = app;
  nested.path = root.makeFolder("opt/toolbox/bin");
  EXPECT_FALSE(needsHelper(nested, false, false)) << "not directly in /opt";
  InstalledApp gone = app;
  gone.path = opt + "gone";
  EXPECT_FALSE(needsHelper(gone, false, false));
  InstalledApp packaged = app;
  packaged.source.kind = AppSourceKind::debianPackage;
  EXPECT_FALSE(needsHelper(packaged, false, false)) << "its package manager removes it";

  // Uses the real permission check. getuid is evaluated at each call, so a call made within the
  // child uses the child's user id.
  const auto live = [&](const InstalledApp& tested) {
    return Rules::needsPrivilegedHelper(tested, {{}, opt}, ::getuid(), false, Rules::userMayMove);
  };
  // Handing folders to another user below takes root. For other users the test ends here, with the
  // checks above done.
  if (::geteuid() != 0) {
    return;
  }
  EXPECT_FALSE(live(app)) << "root moves it itself";
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    return live(app) ? "" : "a folder of root's in /opt asks for no helper";
  }));
  // The user's own folder in an /opt the user may change.
  ASSERT_EQ(::chown(opt.c_str(), testing::UnprivilegedChild::uid, testing::UnprivilegedChild::gid),
            0);
  // The app folder is handed over as well: moving a directory to another parent also takes write
  // permission on the directory itself.
  ASSERT_EQ(
      ::chown(app.path.c_str(), testing::UnprivilegedChild::uid, testing::UnprivilegedChild::gid),
      0);
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    return live(app) ? "a folder the user may move asks for the helper" : "";
  }));
}

// The gap between expected and listed must reach both 50 MiB (52,428,800 bytes) and 5 % of the
// expected size.
TEST(UninstallSheetRulesTests, SizeBannerThresholds) {
  struct Case {
    std::uint64_t listed, expected;
    bool shows;
  };
  // The first row's gap is exactly 5 % but too few bytes. At 1,900,000,001 of 2,000,000,000 the
  // gap of 99,999,999 is well over 50 MiB but one byte short of 5 %. A listed size above the
  // expected one must not show the banner, although an unsigned subtraction would wrap to a huge
  // gap.
  const std::vector<Case> cases = {
      {950'000'000, 1'000'000'000, false},  // gap 50,000,000 under 50 MiB
      {947'571'200, 1'000'000'000, true},   // gap exactly 50 MiB
      {1'899'999'999, 2'000'000'000, true},
      {1'900'000'000, 2'000'000'000, true},  // gap exactly 5 %
      {1'900'000'001, 2'000'000'000, false},
      {2'000'000'000, 2'000'000'000, false},
      {3'000'000'000, 2'000'000'000, false},
      {0, 0, false},
      {0, 52'428'800, true},
      {0, 52'428'799, false},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(Rules::showsSizeBanner(each.listed, each.expected), each.shows)
        << each.listed << " of " << each.expected;
  }
}

TEST(UninstallSheetRulesTests, OutcomeFollowsTheResultAndTheBundleOnDisk) {
  CleanupResult moved;
  moved.cleanedCount = 2;
  CleanupResult movedWithErrors = moved;
  movedWithErrors.errors = {"uninstall_locked:/x"};
  CleanupResult nothing;
  using Rules::Outcome;
  // Both flags are passed in directly, so no disk is touched. A bundle still present makes the
  // outcome partial if it was movable; if it was not, its presence is expected and the outcome can
  // be complete.
  struct Case {
    bool movable, present;
    std::optional<CleanupResult> result;
    Outcome outcome;
  };
  const std::vector<Case> cases = {
      {true, false, std::nullopt, Outcome::failed},     {true, false, nothing, Outcome::failed},
      {true, false, moved, Outcome::complete},          {true, true, moved, Outcome::partial},
      {true, false, movedWithErrors, Outcome::partial}, {false, true, moved, Outcome::complete},
      {false, true, movedWithErrors, Outcome::partial},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(Rules::outcome(each.movable, each.present, each.result), each.outcome);
  }
}

// Each excluded row tests one condition. The moved file is still on disk, so its entry in
// trashedPaths must exclude it; the gone file is not in trashedPaths, so its absence from disk
// must.
TEST(UninstallSheetRulesTests, KeptDataIsWhatStayedAndStillExists) {
  const testing::TemporaryDirectory root;
  const std::string moved = root.writeFile("moved", "x");
  const std::string stays = root.writeFile("stays", "x");
  const Items retained = {item("moved", ResidualKind::support, 5, false, moved),
                          item("stays", ResidualKind::support, 7, false, stays),
                          item("gone", ResidualKind::support, 9, false, root / "gone")};
  CleanupResult result;
  result.trashedPaths = {moved};
  const Items kept = Rules::keptData(retained, result);
  // Has to stop the test on a mismatch, since the next line reads the first element.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].path, stays);
  // Two of equal size: the first is the largest.
  const Items tie = {item("a", ResidualKind::cache, 9), item("b", ResidualKind::cache, 9)};
  EXPECT_EQ(Rules::largest(tie)->id, "a");
}

}  // namespace
}  // namespace corvane
