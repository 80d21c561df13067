// Confirming a cleanup preview over a fixture machine with a real Trash executor: what moves, what
// is refused before anything moves, what the result says, and the preview left afterwards.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/Model/CleanupRiskPolicy.hpp>
#include <CleanupKit/PathRules/PathReclaimDeduper.hpp>

#include "CleanupExecutionFixture.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::present;
using ::testing::UnorderedElementsAre;

// Tests put real files under the fixture's home, hand matching items to the scripted scanner
// through preview, select by id and then confirm. Files must exist before the preview is scanned,
// and interference must come after it, because confirmation compares the disk with what the
// preview showed.
class CleanupServiceExecutionTests : public testing::CleanupExecutionFixture {
 protected:
  // A scanned item for a file of 8 KiB under the home.
  CleanableItem scannedFile(const std::string& id, const std::string& relative,
                            CleanupCategory category) {
    const std::string file = home(relative);
    // The parent folder comes first so the write has somewhere to land. The 8192 characters
    // written agree with the size the item reports below.
    EXPECT_TRUE(FileSystem::createDirectories(Path::deletingLastComponent(file), 0755).hasValue());
    EXPECT_TRUE(FileSystem::writeAtomically(file, std::string(8192, 'x')).hasValue()) << file;
    return CleanableItem::make({.id = id,
                                .name = Path::lastComponent(file),
                                .path = file,
                                .bytes = 8192,
                                .category = category},
                               context);
  }

  // Scans `groups` into a fresh preview.
  void preview(std::vector<CleanupCategoryGroup> groups) {
    // The groups become the steps of a single scripted scan, delivered in the given order. The
    // assertions below end just this helper when they fail, so a calling test carries on after a
    // failed scan.
    std::vector<testing::ScriptedScanner::Step> steps(groups.begin(), groups.end());
    scanner.add({steps});
    ASSERT_TRUE(scan());
    ASSERT_TRUE(service().hasFreshPreview());
  }
};

// Covers a run that succeeds in part: a folder with a selected item inside it, an item with two
// locations of which one fails, an item already in the Trash, and one left unselected.
TEST_F(CleanupServiceExecutionTests, ARunMovesTheSelectionAndLeavesTheRestUnselected) {
  // One location of the pair disappears after the confirmation's checks, as the executor takes
  // its turn.
  const std::string vanishing = home("Library/Caches/Pair2");
  TrashExecutor::Configuration configuration =
      testing::quietTrashConfiguration(context, coordinator, center);
  // The guard serves as a hook into the moment before a move. It deletes Pair2, which the
  // confirmation has already checked, and returns an empty optional so that it objects to nothing
  // itself. Deleting again on a later call is harmless, because remove_all accepts a missing path.
  configuration.occupancyGuard = [vanishing](const std::string&) {
    std::filesystem::remove_all(vanishing);
    return std::optional<std::string>();
  };
  executor = std::make_unique<TrashExecutor>(std::move(configuration));
  const CleanableItem app = scanned("app", "Library/Caches/App", CleanupCategory::userCache, 4000);
  const CleanableItem inner =
      scanned("inner", "Library/Caches/App/Sub", CleanupCategory::userCache, 1000);
  // One item with two locations. Pair can be moved while Pair2 fails, which makes the item neither
  // fully cleaned nor untouched.
  CleanableItem pair = scanned("pair", "Library/Caches/Pair", CleanupCategory::userCache, 300);
  pair.extraPaths = {scanned("pair2", "Library/Caches/Pair2", CleanupCategory::userCache, 0).path};
  const CleanableItem kept = scanned("kept", "Library/Caches/Kept", CleanupCategory::userCache, 7);
  const CleanableItem old =
      scanned("old", ".local/share/Trash/files/old", CleanupCategory::trash, 4096, "gone for good");
  preview({group(CleanupCategory::userCache, {app, inner, pair, kept}),
           group(CleanupCategory::trash, {old})});
  // Both the folder and the item inside it are selected, so the run has to cope with overlapping
  // selections. The item called kept is left out on purpose.
  for (const char* id : {"app", "inner", "pair", "old"}) {
    service().setSelected(id, true);
  }
  service().confirmTrash();
  // The phase changes within confirmTrash itself, before the queue is pumped. From here until Done
  // even a forced scan is turned away, so the groups cannot be replaced under a running cleanup.
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Cleaning{0}));
  EXPECT_TRUE(service().isDestructiveBusy());
  EXPECT_FALSE(service().startScan({.force = true}));
  ASSERT_TRUE(pumpUntil([&] { return service().phase().as<CleanupPhase::Done>() != nullptr; }));

  EXPECT_FALSE(present(app.path));
  // The inner folder arrives inside App, which shows that App was moved whole and Sub was not
  // moved separately.
  EXPECT_TRUE(present(trash("App/Sub/content")));
  EXPECT_FALSE(present(pair.path));
  EXPECT_TRUE(present(kept.path));
  // Items already in the Trash are removed for good.
  EXPECT_FALSE(present(old.path));
  // The run ends in one notification naming the three locations that left their place. Pair is
  // among them although its item failed in part, because listeners need to know what changed on
  // disk, not which items succeeded.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_THAT(posted.front(), UnorderedElementsAre(app.path, pair.path, old.path));

  const CleanupResult& result = *service().lastResult();
  // Two of the four selected items count: app and old. The inner item is covered by app, and pair
  // does not count because one of its locations failed. For the same reason Pair is missing from
  // trashedPaths although it was moved, while failedPaths names just Pair2.
  EXPECT_EQ(result.cleanedCount, 2);
  EXPECT_THAT(result.trashedPaths, ElementsAre(app.path, old.path));
  EXPECT_THAT(result.failedPaths, ElementsAre(pair.extraPaths.front()));
  const auto* done = service().phase().as<CleanupPhase::Done>();
  // The Done phase carries its own copy of the figures, which must agree with the stored result.
  EXPECT_EQ(done->freed, result.freedBytes);
  EXPECT_GT(done->freed, 0u);
  EXPECT_EQ(done->count, 2);
  EXPECT_EQ(done->errors, result.errors);
  EXPECT_FALSE(service().isDestructiveBusy());

  // Left: the rest of the pair (size unknown) and the unselected item, nothing selected; the item
  // inside the moved folder went with it.
  EXPECT_THAT(groupIDs(), ElementsAre("pair", "kept"));
  // The surviving location moves up from extraPaths to path. The 300 bytes were given for the pair
  // as a whole and cannot be split, so the size becomes 0 and is marked as a lower bound. That is
  // why the total below is 0 + 7 = 7.
  const CleanableItem& rest = *find("pair");
  EXPECT_EQ(rest.path, pair.extraPaths.front());
  EXPECT_THAT(rest.extraPaths, IsEmpty());
  EXPECT_EQ(rest.bytes, 0u);
  EXPECT_TRUE(rest.sizeIsLowerBound);
  EXPECT_EQ(service().selectedCount(), 0);
  EXPECT_EQ(service().totalBytes(), 7u);
  // The remaining preview keeps the scan's completion time.
  EXPECT_EQ(service().lastScanCompletedAt(), clock->now());

  // With a failed path on record, review leads from the summary back to the remaining preview.
  // Finishing after that changes nothing, since the summary has already been left and the preview
  // is still fresh.
  service().reviewFailedItems();
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
  service().finishSummary();
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
  EXPECT_THAT(groupIDs(), ElementsAre("pair", "kept"));
}

// Checks how the preview is pruned after a run: by what actually left the disk, including
// unselected items that lay inside a moved folder.
TEST_F(CleanupServiceExecutionTests, WhatWentWithAMovedFolderLeavesThePreview) {
  const CleanableItem app = scanned("app", "Library/Caches/App", CleanupCategory::userCache, 4000);
  // Inside the moved folder: one selected (never handed over on its own), one not.
  const CleanableItem selectedInside =
      scanned("selectedInside", "Library/Caches/App/A", CleanupCategory::userCache, 100);
  const CleanableItem unselectedInside =
      scanned("unselectedInside", "Library/Caches/App/B", CleanupCategory::userCache, 200);
  // One location inside the moved folder, one elsewhere that nothing touched.
  CleanableItem straddling =
      scanned("straddling", "Library/Caches/App/C", CleanupCategory::userCache, 300);
  // The item's main path goes away with App while this second location stays, so the item must
  // survive in reduced form instead of being dropped or kept whole.
  straddling.extraPaths = {
      scanned("elsewhere", "Library/Caches/Elsewhere", CleanupCategory::userCache, 0).path};
  // A name that only begins like the moved folder's.
  const CleanableItem sibling =
      scanned("sibling", "Library/Caches/App2", CleanupCategory::userCache, 5);
  // Removed for good with the Trash entry holding it.
  const CleanableItem old =
      scanned("old", ".local/share/Trash/files/old", CleanupCategory::trash, 4096);
  const CleanableItem oldInside =
      scanned("oldInside", ".local/share/Trash/files/old/x", CleanupCategory::trash, 10);
  preview({group(CleanupCategory::userCache,
                 {app, selectedInside, unselectedInside, straddling, sibling}),
           group(CleanupCategory::trash, {old, oldInside})});
  // The items unselectedInside, straddling and oldInside are not selected, yet the run affects
  // them through the folders that hold them.
  for (const char* id : {"app", "selectedInside", "old"}) {
    service().setSelected(id, true);
  }
  ASSERT_TRUE(confirmAndWait());
  ASSERT_NE(service().phase().as<CleanupPhase::Done>(), nullptr);
  // The item selectedInside is in neither list: App already covers it, so it is not reported as a
  // separate success and not as a failure for having vanished.
  EXPECT_THAT(service().lastResult()->trashedPaths, ElementsAre(app.path, old.path));
  EXPECT_THAT(service().lastResult()->failedPaths, IsEmpty());
  EXPECT_TRUE(present(trash("App/B/content")));

  // Five of the seven items are gone, of which two were never selected. The item straddling
  // remains through its second location, and sibling because App2 is a different folder from App
  // despite the shared beginning.
  EXPECT_THAT(groupIDs(), ElementsAre("straddling", "sibling"));
  const CleanableItem& rest = *find("straddling");
  EXPECT_EQ(rest.path, straddling.extraPaths.front());
  EXPECT_THAT(rest.extraPaths, IsEmpty());
  // The 300 bytes described the location that is gone, so they must not be carried over to the one
  // that is left.
  EXPECT_EQ(rest.bytes, 0u);
  EXPECT_TRUE(rest.sizeIsLowerBound);
  EXPECT_EQ(find("sibling")->bytes, 5u);

  // Nothing listed is missing.
  for (const CleanupCategoryGroup& left : service().groups()) {
    for (const CleanableItem& item : left.items) {
      for (const std::string& path : item.allPaths()) {
        EXPECT_TRUE(present(path)) << path;
      }
    }
  }
}

TEST_F(CleanupServiceExecutionTests, ConfirmationsThatStartNothing) {
  const CleanableItem app = scanned("app", "Library/Caches/App", CleanupCategory::userCache, 10);
  // The copy keeps the fields of app but gets its own id, folder and the risk skip, which bars it
  // from being selected.
  CleanableItem busy = app;
  busy.id = "busy";
  busy.path = scanned("x", "Library/Caches/Busy", CleanupCategory::userCache, 1).path;
  busy.risk = CleanupRisk::skip;

  // Idle: nothing at all.
  service().confirmTrash();
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Idle{}));

  // Nothing selectable selected: nothing, and no reason.
  preview({group(CleanupCategory::userCache, {app, busy})});
  service().confirmTrash();
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
  // Confirming an empty selection is not treated as a failed preparation, so no reason is
  // recorded. The expired case below does record one.
  EXPECT_FALSE(service().preparationFailure().has_value());

  // Expired: the reason, the preview as it was.
  service().setSelected("app", true);
  // At exactly 600 s the preview counts as expired. The queue has not been drained since, so it is
  // the confirmation that notices the age, not the scheduled expiry.
  clock->advance(600s);
  service().confirmTrash();
  EXPECT_EQ(service().preparationFailure(), CleanupPreparationFailure::expiredPreview);
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
  EXPECT_TRUE(service().isItemSelected("app"));
  EXPECT_TRUE(present(app.path));
  // Running whatever is still queued proves that the refused confirmations left no cleanup behind
  // to start late.
  queue.drain();
  EXPECT_TRUE(posted.empty());
}

// Covers a change above the selected item: the item's own folder is untouched, but its path now
// leads somewhere else.
TEST_F(CleanupServiceExecutionTests, AFolderSwappedForALinkRefusesTheWholeRun) {
  const CleanableItem app =
      scanned("app", "Library/Caches/Vendor/App", CleanupCategory::userCache, 10);
  const CleanableItem other =
      scanned("other", "Library/Caches/Other", CleanupCategory::userCache, 5);
  // Elsewhere, something with the same name the swapped folder will lead to.
  const std::string decoy = root.makeFolder("home/Projects/App");
  preview({group(CleanupCategory::userCache, {app, other})});
  service().setAllSelected(true);

  const std::string vendor = home("Library/Caches/Vendor");
  // Vendor is set aside and a link to Projects takes its name. The path Library/Caches/Vendor/App
  // still exists, but it now resolves to Projects/App, the decoy. A check that merely asked
  // whether the path exists would pass and the run would move the wrong folder.
  ASSERT_EQ(::rename(vendor.c_str(), (vendor + ".moved").c_str()), 0);
  ASSERT_EQ(::symlink(home("Projects").c_str(), vendor.c_str()), 0);
  ASSERT_TRUE(confirmAndWait());

  EXPECT_EQ(service().preparationFailure(), CleanupPreparationFailure::changedTargets);
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
  // Clearing the completion time is what marks the preview as stale. The groups may stay on the
  // page, but the selection is emptied, so the same choice cannot simply be confirmed again.
  EXPECT_FALSE(service().lastScanCompletedAt().has_value());
  EXPECT_TRUE(service().hasStalePreview());
  EXPECT_EQ(service().selectedCount(), 0);
  EXPECT_FALSE(service().isDestructiveBusy());
  EXPECT_TRUE(present(decoy));
  // The second item was in order and still stays put: one changed target stops the run before
  // anything is moved.
  EXPECT_TRUE(present(other.path));
  EXPECT_TRUE(posted.empty());
  EXPECT_FALSE(service().lastResult().has_value());
}

// Confirmation holds every selected location to the object the preview showed: a location
// replaced since refuses the whole run before anything moves, one that only changed inside does
// not, and unselected items are not asked.
TEST_F(CleanupServiceExecutionTests, ASelectedLocationReplacedSinceThePreviewRefusesTheRun) {
  struct Case {
    std::string name;
    // Runs after the preview is complete and before the confirmation, with the path of the
    // selected item.
    std::function<void(const std::string& location)> change;
    bool refused;
    // The selected location is a file rather than a folder.
    bool isFile = false;
  };
  // Renaming the original instead of deleting it keeps it in existence, so the file system cannot
  // give its inode number to the replacement and make the two look alike. The inner lambda
  // captures make by value because it outlives this call.
  const auto replaceWith = [](const std::function<void(const std::string&)>& make) {
    return [make](const std::string& location) {
      ASSERT_EQ(::rename(location.c_str(), (location + ".old").c_str()), 0);
      make(location);
    };
  };
  const std::vector<Case> cases = {
      {"a folder swapped for a new folder", replaceWith([](const std::string& location) {
         ASSERT_TRUE(FileSystem::createDirectories(location, 0755).hasValue());
         ASSERT_TRUE(FileSystem::writeAtomically(location + "/just-written", "mine").hasValue());
       }),
       true},
      {"a folder swapped for a file", replaceWith([](const std::string& location) {
         ASSERT_TRUE(FileSystem::writeAtomically(location, "mine").hasValue());
       }),
       true},
      {"a file swapped for another file", replaceWith([](const std::string& location) {
         ASSERT_TRUE(FileSystem::writeAtomically(location, "mine").hasValue());
       }),
       true, true},
      {"a folder swapped for a link", replaceWith([](const std::string& location) {
         // The link leads back to the original folder, so the same contents are reachable through
         // the path. The run is still refused, because the object at the location is now a link.
         ASSERT_EQ(::symlink((location + ".old").c_str(), location.c_str()), 0);
       }),
       true},
      {"a folder gone", [](const std::string& location) { std::filesystem::remove_all(location); },
       true},
      {"a folder that gained files",
       [](const std::string& location) {
         // A new file alters the folder's contents and modification time but not which folder it
         // is, so this must not count as a replacement.
         ASSERT_TRUE(FileSystem::writeAtomically(location + "/grown", "more").hasValue());
       },
       false},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    // The cases share one home. Emptying the caches removes the replacements and the .old
    // leftovers of the previous case before the same names are created again.
    std::filesystem::remove_all(home("Library/Caches"));
    const CleanableItem npm =
        entry.isFile ? scannedFile("npm", "Library/Caches/npm.bin", CleanupCategory::userCache)
                     : scanned("npm", "Library/Caches/npm", CleanupCategory::node, 8192);
    const CleanableItem other =
        scanned("other", "Library/Caches/Other", CleanupCategory::userCache, 5);
    posted.clear();
    preview({group(CleanupCategory::userCache, {other}), group(CleanupCategory::node, {npm})});
    service().setAllSelected(true);
    entry.change(npm.path);
    ASSERT_TRUE(confirmAndWait());

    if (entry.refused) {
      EXPECT_EQ(service().preparationFailure(), CleanupPreparationFailure::changedTargets);
      EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
      EXPECT_TRUE(service().hasStalePreview());
      EXPECT_TRUE(present(other.path));
      EXPECT_TRUE(posted.empty());
      // The Trash folder may not exist when nothing was ever moved, and its contents cannot be
      // listed then. A missing folder therefore counts as an empty list.
      EXPECT_THAT(std::filesystem::exists(trash())
                      ? FileSystem::contentsOfDirectory(trash()).value()
                      : std::vector<std::string>{},
                  IsEmpty());
    } else {
      ASSERT_NE(service().phase().as<CleanupPhase::Done>(), nullptr);
      EXPECT_EQ(service().lastResult()->cleanedCount, 2);
      // The file added after the preview goes along, because the folder is moved as a whole.
      EXPECT_TRUE(present(trash("npm/grown")));
    }
    // Leaves the summary or the stale preview before the next case scans. The Trash is emptied
    // too, otherwise an earlier npm could affect the checks of a later case.
    service().finishSummary();
    std::filesystem::remove_all(trash());
  }
}

TEST_F(CleanupServiceExecutionTests, AnUnselectedReplacedItemDoesNotHoldUpTheRun) {
  const CleanableItem npm = scanned("npm", ".npm", CleanupCategory::node, 8192);
  const CleanableItem app = scanned("app", "Library/Caches/App", CleanupCategory::userCache, 10);
  preview({group(CleanupCategory::userCache, {app}), group(CleanupCategory::node, {npm})});
  service().setSelected("app", true);
  // The same kind of swap that refuses a run when the item is selected. Here npm is not selected,
  // so its location is not compared and app is cleaned as usual.
  ASSERT_EQ(::rename(npm.path.c_str(), (npm.path + ".old").c_str()), 0);
  ASSERT_TRUE(FileSystem::createDirectories(npm.path, 0755).hasValue());
  ASSERT_TRUE(confirmAndWait());
  ASSERT_NE(service().phase().as<CleanupPhase::Done>(), nullptr);
  EXPECT_THAT(service().lastResult()->trashedPaths, ElementsAre(app.path));
  EXPECT_TRUE(present(npm.path));
}

// Shows both outcomes of the gate: a refused item beside an accepted one becomes a failure in the
// result, while a selection with nothing left to run is refused as a whole.
TEST_F(CleanupServiceExecutionTests, PathsTheGateRefusesAreReportedAndStayListed) {
  const CleanableItem app = scanned("app", "Library/Caches/App", CleanupCategory::userCache, 10);
  // Offered as a Trash item, but it lies outside the Trash.
  const CleanableItem stray = scanned("stray", "Library/Caches/Stray", CleanupCategory::trash, 20);
  preview({group(CleanupCategory::userCache, {app}), group(CleanupCategory::trash, {stray})});
  service().setSelected("app", true);
  service().setSelected("stray", true);
  ASSERT_TRUE(confirmAndWait());

  const CleanupResult& result = *service().lastResult();
  EXPECT_THAT(result.trashedPaths, ElementsAre(app.path));
  EXPECT_THAT(result.failedPaths, ElementsAre(stray.path));
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].path, stray.path);
  EXPECT_EQ(result.failures[0].name, "Stray");
  // The stray folder itself did not change. The kind changed is also what a path gets when the
  // check before execution turns it down.
  EXPECT_EQ(result.failures[0].kind, CleanupFailureKind::changed);
  EXPECT_THAT(result.errors, ElementsAre("未处理，执行前检查未通过：" + stray.path));
  EXPECT_TRUE(present(stray.path));
  EXPECT_THAT(groupIDs(), ElementsAre("stray"));
  EXPECT_FALSE(find("stray")->isSelected);

  // Only the refused item selected: the run is refused.
  scanner.add({{group(CleanupCategory::trash, {stray})}});
  ASSERT_TRUE(scan());
  service().setSelected("stray", true);
  ASSERT_TRUE(confirmAndWait());
  // Unlike changedTargets, this refusal keeps the selection. The preview still becomes stale, and
  // the count of one notification below belongs to the first run.
  EXPECT_EQ(service().preparationFailure(), CleanupPreparationFailure::noEligibleItems);
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
  EXPECT_TRUE(service().isItemSelected("stray"));
  EXPECT_TRUE(service().hasStalePreview());
  EXPECT_EQ(posted.size(), 1u);

  // A stale preview is not shown again: finishing resets.
  service().finishSummary();
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Idle{}));
  EXPECT_FALSE(service().preparationFailure().has_value());
}

TEST_F(CleanupServiceExecutionTests, ReviewNeedsFailedPathsAndRevealUsesTheHook) {
  const CleanableItem app = scanned("app", "Library/Caches/App", CleanupCategory::userCache, 10);
  const CleanableItem other =
      scanned("other", "Library/Caches/Other", CleanupCategory::userCache, 1);
  preview({group(CleanupCategory::userCache, {app, other})});
  service().setSelected("app", true);
  ASSERT_TRUE(confirmAndWait());
  ASSERT_NE(service().phase().as<CleanupPhase::Done>(), nullptr);
  EXPECT_THAT(service().lastResult()->failedPaths, IsEmpty());

  // Without failed paths there is nothing to review, so the summary stays. Finishing it then
  // discards the whole preview, including the item other that was never cleaned.
  service().reviewFailedItems();
  EXPECT_NE(service().phase().as<CleanupPhase::Done>(), nullptr);
  service().finishSummary();
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Idle{}));
  EXPECT_THAT(groupIDs(), IsEmpty());
  EXPECT_FALSE(service().lastResult().has_value());

  std::vector<std::string> revealed;
  // No handler is set yet, so this call has no effect. The check at the end expects a single path,
  // which also shows that the earlier request was not kept and delivered once a handler appeared.
  service().revealInFinder("/not/checked");
  service().setRevealHandler([&](const std::string& path) { revealed.push_back(path); });
  service().revealInFinder(trash("App"));
  EXPECT_THAT(revealed, ElementsAre(trash("App")));
}

// The execution gate on its own, case by case.
class ExecutionGateTests : public testing::CleanupExecutionFixture {
 protected:
  // Builds the expected targets from the items' own paths, so the identity comparison agrees by
  // construction and a refusal comes from the category rules. The id "unknown" is removed again to
  // give the one case where an item has no expected entry.
  std::vector<CleanableItem> gate(const std::vector<CleanableItem>& items) {
    CleanupService::ExpectedTargets expected;
    for (const CleanableItem& entry : items) {
      std::set<std::string> keys;
      for (const std::string& path : entry.allPaths()) {
        keys.insert(PathReclaimDeduper::unitKey(path));
      }
      expected.emplace(entry.id, keys);
    }
    expected.erase("unknown");
    return CleanupService::gatedExecutableItems(items, expected, std::vector<InstalledApp>(1),
                                                context.homeDirectory, context);
  }
};

TEST_F(ExecutionGateTests, EachItemKeepsOnlyThePathsItsCategoryAllows) {
  struct Case {
    std::string name;
    CleanableItem item;
    std::vector<std::string> paths;  // empty: refused
  };
  const std::string cache = scanned("c", "Library/Caches/App", CleanupCategory::userCache, 1).path;
  const std::string document = scanned("d", "Documents/Report", CleanupCategory::userCache, 1).path;
  const std::string inTrash =
      scanned("t", ".local/share/Trash/files/old", CleanupCategory::trash, 1).path;
  // Differs from the real Trash path just in the lower-case t. The gate must compare the letters
  // exactly, or a different folder would be treated as the Trash.
  const std::string otherCase =
      scanned("o", ".local/share/trash/files/old", CleanupCategory::trash, 1).path;
  const auto make = [&](std::string id, std::string path, CleanupCategory category,
                        std::vector<std::string> extra = {}) {
    CleanableItem made = CleanableItem::make({.id = std::move(id),
                                              .name = Path::lastComponent(path),
                                              .path = path,
                                              .bytes = 1,
                                              .category = category,
                                              .extraPaths = std::move(extra)},
                                             context);
    return made;
  };
  // The refused rows share paths with accepted ones: the cache folder passes as userCache and
  // fails as trash. In the narrowed row the document is dropped and the cache folder, given as an
  // extra path, becomes the item's main path.
  const std::vector<Case> cases = {
      {"cache", make("a", cache, CleanupCategory::userCache), {cache}},
      {"unknown to the index", make("unknown", cache, CleanupCategory::userCache), {}},
      {"document", make("b", document, CleanupCategory::userCache), {}},
      {"narrowed to its allowed extra path",
       make("c", document, CleanupCategory::userCache, {cache}),
       {cache}},
      {"in the Trash", make("d", inTrash, CleanupCategory::trash), {inTrash}},
      {"the Trash folder itself", make("e", trash(), CleanupCategory::trash), {}},
      {"outside the Trash", make("f", cache, CleanupCategory::trash), {}},
      {"the Trash in another letter case", make("g", otherCase, CleanupCategory::trash), {}},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    const std::vector<CleanableItem> gated = gate({entry.item});
    if (entry.paths.empty()) {
      EXPECT_THAT(gated, IsEmpty());
      continue;
    }
    ASSERT_EQ(gated.size(), 1u);
    // Compares order as well as content. The items were not selected by the test, so the selection
    // flag checked next is set on the way through the gate.
    EXPECT_EQ(gated[0].allPaths(), entry.paths);
    EXPECT_TRUE(gated[0].isSelected);
  }
}

// When the main path is refused and an extra path takes its place, details that described the old
// path must not be passed on to the executor.
TEST_F(ExecutionGateTests, ANarrowedItemIsJudgedAgainForItsNewPath) {
  const std::string document = scanned("d", "Documents/Report", CleanupCategory::userCache, 1).path;
  const std::string file = root.writeFile("home/Library/Caches/App/blob.bin", "x");
  CleanableItem item = CleanableItem::make({.id = "i",
                                            .name = "Report",
                                            .path = document,
                                            .bytes = 9,
                                            .category = CleanupCategory::userCache,
                                            .extraPaths = {file},
                                            .browserKind = BrowserDataKind::cache,
                                            .browserProfile = "Default"},
                                           context);
  // True of the document folder but wrong for blob.bin, so the check below can tell a fresh look
  // at the disk from a copied flag.
  item.isDirectory = true;
  const std::vector<CleanableItem> gated = gate({item});
  ASSERT_EQ(gated.size(), 1u);
  EXPECT_EQ(gated[0].path, file);
  // The gate keeps the size of 9 although the path changed, whereas the kind of file, the browser
  // details and the risk are settled anew. The risk is refined from the item's previous one using
  // the new path.
  EXPECT_EQ(gated[0].bytes, 9u);
  EXPECT_FALSE(gated[0].isDirectory);
  EXPECT_FALSE(gated[0].browserKind.has_value());
  EXPECT_FALSE(gated[0].browserProfile.has_value());
  EXPECT_EQ(gated[0].risk,
            CleanupRiskPolicy::refine("Report", file, CleanupCategory::userCache, item.risk));
}

}  // namespace
}  // namespace corvane
