// The cleanup page model over a real cleanup service: what the page shows in each state of the
// service, which requests start scans, the preview list's rows and selection actions, the split
// of a confirmed selection, and the run to the Trash with its summary.
#include <QSignalSpy>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CleanupPageFixture.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// The ids of the preview's rows; the list view's row model holds the same rows.
QStringList rowIDs(CleanupPageModel& page) {
  // Reads the rows twice, from the page's list and from the row model, and expects the same ids in
  // the same order. Each test that calls this therefore also checks that the two stay in step.
  QStringList ids;
  for (const QVariant& row : page.rows()) {
    ids.push_back(row.toMap().value(QStringLiteral("id")).toString());
  }
  const CleanupPreviewRowModel& model = *page.rowModel();
  QStringList modelIDs;
  for (int position = 0; position < model.rowCount(); ++position) {
    modelIDs.push_back(model.data(model.index(position), CleanupPreviewRowModel::rowRole)
                           .toMap()
                           .value(QStringLiteral("id"))
                           .toString());
  }
  EXPECT_EQ(modelIDs, ids);
  return ids;
}

// Gives an empty map when no row has the id, so tests can use isEmpty() to check that a row is
// gone.
QVariantMap rowWithID(const CleanupPageModel& page, const QString& id) {
  for (const QVariant& row : page.rows()) {
    if (row.toMap().value(QStringLiteral("id")).toString() == id) {
      return row.toMap();
    }
  }
  return {};
}

class CleanupPageModelTests : public testing::CleanupPageFixture {
 protected:
  // A preview of a cache group (two safe items, one skipped in use) and a Trash group.
  void standardPreview() {
    // The skip risk keeps this item from being ticked, and the reason in ifCleaned is what its row
    // later shows as the "in use" tag.
    CleanableItem busy =
        item("busy", "Library/Caches/Busy", CleanupCategory::userCache, 10, CleanupRisk::skip);
    busy.ifCleaned = "cleanup_blocked:inUse";
    scanner.add({group(CleanupCategory::userCache,
                       {item("app", "Library/Caches/App", CleanupCategory::userCache, 4000),
                        item("web", "Library/Caches/Web", CleanupCategory::userCache, 3000), busy}),
                 group(CleanupCategory::trash, {item("old", ".local/share/Trash/files/old",
                                                     CleanupCategory::trash, 500)})});
    page().runScan();
    ASSERT_TRUE(scanned());
  }

  // A scan that finds an application cache and then holds, until released, before it delivers an
  // item of the Trash.
  void startScanHeldAfterTheCaches() {
    // The scanner's answer has to be queued before the scan starts. Waiting for hasGroups()
    // afterwards makes sure the caches have arrived, so callers begin in the middle of a scan,
    // with the Trash still to come.
    scanner.add({group(CleanupCategory::userCache,
                       {item("app", "Library/Caches/App", CleanupCategory::userCache)}),
                 group(CleanupCategory::trash,
                       {item("old", ".local/share/Trash/files/old", CleanupCategory::trash)})},
                /*holds=*/true);
    page().runScan();
    ASSERT_TRUE(pumpUntil([&] { return page().hasGroups(); }));
  }
};

TEST_F(CleanupPageModelTests, ContentFollowsTheServiceThroughScanStopResumeAndPreview) {
  EXPECT_EQ(page().content(), "idle");
  ASSERT_NO_FATAL_FAILURE(startScanHeldAfterTheCaches());
  EXPECT_EQ(page().content(), "scanning");
  EXPECT_EQ(page().journeyStatus(), "running");
  EXPECT_EQ(page().scanHint(), "userCache");

  page().cancelScan();
  ASSERT_TRUE(pumpUntil([&] { return page().content() == "stopped"; }));
  EXPECT_TRUE(page().hasGroups()) << "a stopped scan keeps what it found";

  // Resuming skips the finished category.
  scanner.add({group(CleanupCategory::userCache, {}),
               group(CleanupCategory::trash,
                     {item("old", ".local/share/Trash/files/old", CleanupCategory::trash)})});
  // The resumed scan reports no caches, yet two items are found: "app" kept from the stopped scan
  // and "old" from this one.
  page().resumeScan();
  ASSERT_TRUE(scanned());
  EXPECT_EQ(page().content(), "preview");
  EXPECT_EQ(page().foundCount(), 2);

  // Moves the test clock past the preview's freshness limit without a real wait; the page then
  // asks for a new scan and hides its action bar.
  clock->advance(601s);
  ASSERT_TRUE(pumpUntil([&] { return !service().hasFreshPreview(); }));
  EXPECT_EQ(page().content(), "rescan");
  EXPECT_FALSE(page().showsActionBar());
}

TEST_F(CleanupPageModelTests, AChangedPreviewAsksForARescanAndClosesTheSheet) {
  standardPreview();
  page().setItemSelected(QStringLiteral("app"), true);
  page().requestConfirmation();
  ASSERT_TRUE(page().confirmTrash());

  // Discarding takes effect within the call, so the page's state is checked without running the
  // event loop. The sheet has to close because its selection belongs to a preview that is gone.
  service().discardPreview(CleanupPreparationFailure::changedTargets);
  EXPECT_EQ(page().content(), "rescan");
  EXPECT_EQ(page().preparationFailure(), "changedTargets");
  EXPECT_FALSE(page().confirmTrash());
}

TEST_F(CleanupPageModelTests, ScanRequestsKeepAFreshPreviewButRefreshRescansWithoutSelection) {
  standardPreview();
  page().setItemSelected(QStringLiteral("app"), true);
  ASSERT_EQ(scanner.calls(), 1);

  // The preview is still fresh, so this request starts nothing: the scanner's count stays at 1 and
  // the selection survives.
  page().runScanIfNeeded();
  EXPECT_EQ(scanner.calls(), 1);
  EXPECT_TRUE(service().isItemSelected("app"));

  scanner.add({group(CleanupCategory::userCache,
                     {item("app", "Library/Caches/App", CleanupCategory::userCache)})});
  page().refresh();
  // Both conditions are needed: the call count alone rises when the scan starts, before its
  // preview is there to be checked.
  ASSERT_TRUE(pumpUntil([&] { return scanner.calls() == 2 && service().hasFreshPreview(); }));
  EXPECT_FALSE(service().isItemSelected("app"));

  // The summary bar's rescan keeps the selection.
  page().setItemSelected(QStringLiteral("app"), true);
  scanner.add({group(CleanupCategory::userCache,
                     {item("app", "Library/Caches/App", CleanupCategory::userCache)})});
  page().runScan(/*preservingSelection=*/true);
  ASSERT_TRUE(pumpUntil([&] { return scanner.calls() == 3 && service().hasFreshPreview(); }));
  EXPECT_TRUE(service().isItemSelected("app"));

  // Past the freshness limit a scan request scans again.
  clock->advance(601s);
  queue.drain();
  page().runScanIfNeeded();
  // Only the start of the fourth scan matters here, so no result is queued for it.
  EXPECT_TRUE(pumpUntil([&] { return scanner.calls() == 4; }));
}

TEST_F(CleanupPageModelTests, RefreshIsIgnoredWhileAScanRuns) {
  scanner.add({group(CleanupCategory::userCache,
                     {item("app", "Library/Caches/App", CleanupCategory::userCache)})},
              /*holds=*/true);
  page().runScan();
  ASSERT_TRUE(pumpUntil([&] { return page().hasGroups(); }));
  // The scan is held at this point, so both requests meet a running one. They must be dropped, not
  // queued: after the release the scanner has still been called just once.
  page().refresh();
  page().runScanIfNeeded();
  scanner.release();
  ASSERT_TRUE(scanned());
  EXPECT_EQ(scanner.calls(), 1);
}

TEST_F(CleanupPageModelTests, EveryScanThePageStartsRunsTheReviewAfterIt) {
  int reviews = 0;
  // The callback is set before standardPreview starts its scan, so that scan is the one counted.
  page().setReviewAfterScan([&reviews] { ++reviews; });
  standardPreview();
  EXPECT_EQ(reviews, 1);
}

TEST_F(CleanupPageModelTests, RowsListOpenCategoriesUpToTheirLimitWithCautionAndMoreRows) {
  std::vector<CleanableItem> many;
  // With 85 items the paging shows in full: 40 rows at first leave 45, a second step to 80 leaves
  // 5, and a third shows them all.
  for (int index = 0; index < 85; ++index) {
    const std::string id = "c" + std::to_string(index);
    many.push_back(item(id, "Library/Caches/" + id, CleanupCategory::userCache, 10));
  }
  scanner.add({group(CleanupCategory::userCache, many),
               group(CleanupCategory::trash,
                     {item("old", ".local/share/Trash/files/old", CleanupCategory::trash, 1)})});
  page().runScan();
  ASSERT_TRUE(scanned());
  // Categories start closed, so only their headers are listed.
  EXPECT_EQ(rowIDs(page()), QStringList({"header:userCache", "header:trash"}));

  page().toggleCategory(QStringLiteral("trash"));
  EXPECT_EQ(rowIDs(page()),
            QStringList({"header:userCache", "header:trash", "caution:trash", "item:trash:old"}));
  // The only item of its group is also its last one, so it has no separator below it.
  EXPECT_TRUE(rowWithID(page(), "item:trash:old").value("last").toBool());
  EXPECT_FALSE(rowWithID(page(), "item:trash:old").value("separator").toBool());

  page().toggleCategory(QStringLiteral("userCache"));
  QVariantMap more = rowWithID(page(), "more:userCache");
  EXPECT_EQ(more.value("remaining").toInt(), 45);
  EXPECT_EQ(more.value("limit").toInt(), 40);
  // c39 is the 40th item and the lowest one shown. It has no separator, but it is not marked last
  // either, because the "more" row still follows it in the group.
  EXPECT_TRUE(rowWithID(page(), "item:userCache:c39").value("separator").toBool() == false);
  EXPECT_FALSE(rowWithID(page(), "item:userCache:c39").value("last").toBool());

  // The second argument is the limit shown so far, taken from the "more" row. Passing 40 raises it
  // to 80 and leaves 85 - 80 = 5; passing 80 next covers all 85, so the "more" row goes away.
  page().showMore(QStringLiteral("userCache"), 40);
  EXPECT_EQ(rowWithID(page(), "more:userCache").value("remaining").toInt(), 5);
  page().showMore(QStringLiteral("userCache"), 80);
  EXPECT_TRUE(rowWithID(page(), "more:userCache").isEmpty());
  EXPECT_TRUE(rowWithID(page(), "item:userCache:c84").value("last").toBool());

  // A new scan forgets the limits but keeps the open categories.
  scanner.add({group(CleanupCategory::userCache, many)});
  page().runScan(true);
  // The "more" row exists only in an open category, so finding it with 45 remaining shows both
  // that userCache stayed open and that its limit went back to 40.
  ASSERT_TRUE(pumpUntil([&] { return scanner.calls() == 2 && service().hasFreshPreview(); }));
  EXPECT_EQ(rowWithID(page(), "more:userCache").value("remaining").toInt(), 45);
}

TEST_F(CleanupPageModelTests, HeaderAndItemRowsShowSelectionTagsAndPaths) {
  standardPreview();
  page().toggleCategory(QStringLiteral("userCache"));
  QVariantMap header = rowWithID(page(), "header:userCache");
  EXPECT_EQ(header.value("count").toInt(), 3) << "skipped items are counted";
  EXPECT_FALSE(header.value("checked").toBool());

  // "app" and "web" are the only two of the three items that can be ticked, so together they tick
  // the header.
  page().setItemSelected(QStringLiteral("app"), true);
  page().setItemSelected(QStringLiteral("web"), true);
  EXPECT_TRUE(rowWithID(page(), "header:userCache").value("checked").toBool())
      << "a category is ticked once every item but the skipped ones is";

  const QVariantMap busy = rowWithID(page(), "item:userCache:busy");
  EXPECT_EQ(busy.value("tagKey").toString(), "cleanup.tag.in_use");
  EXPECT_EQ(busy.value("tagColour").toString(), "warning");
  // A blocked item cannot be ticked, and its row carries a refusal text to explain that. Its path
  // is shown with the home folder shortened to "~".
  EXPECT_FALSE(busy.value("checkEnabled").toBool());
  EXPECT_FALSE(busy.value("refusal").toString().isEmpty());
  EXPECT_EQ(busy.value("paths").toStringList(), QStringList({"~/Library/Caches/Busy"}));

  // Takes the item's own id, not the row id "item:userCache:app" under which the result is looked
  // up.
  page().toggleItemPaths(QStringLiteral("app"));
  EXPECT_TRUE(rowWithID(page(), "item:userCache:app").value("pathsExpanded").toBool());
}

TEST_F(CleanupPageModelTests, TickingACategoryOpensItAndSelectionActionsOpenWhatTheySelect) {
  standardPreview();
  page().setCategorySelected(QStringLiteral("trash"), true);
  EXPECT_TRUE(page().isExpanded(QStringLiteral("trash")));
  EXPECT_TRUE(service().isItemSelected("old"));
  page().setCategorySelected(QStringLiteral("trash"), false);
  EXPECT_TRUE(page().isExpanded(QStringLiteral("trash"))) << "unticking leaves it open";

  // Selecting by risk passes over "busy" because of its skip risk, and opens userCache so that the
  // user sees what was ticked. Clearing the selection afterwards leaves the category open.
  page().selectLowRisk();
  EXPECT_TRUE(page().isExpanded(QStringLiteral("userCache")));
  EXPECT_FALSE(service().isItemSelected("busy"));
  page().clearSelection();
  EXPECT_EQ(page().selectedCount(), 0);
  EXPECT_TRUE(page().isExpanded(QStringLiteral("userCache")));

  // While the preview cannot be edited nothing changes.
  clock->advance(601s);
  // Lets the page catch up with the moved clock. The preview is now stale, so selectAll and the
  // single tick are both ignored and the count stays at 0.
  queue.drain();
  page().selectAll();
  page().setItemSelected(QStringLiteral("app"), true);
  EXPECT_EQ(page().selectedCount(), 0);
}

TEST_F(CleanupPageModelTests, AFocusRequestWaitsForItsCategoryThenOpensAndScrollsOnce) {
  QSignalSpy scrolls(&page(), &CleanupPageModel::scrollToRow);
  // No scan has run yet, so the request is remembered. It must survive the arrival of the caches
  // and be used up when the Trash group comes, giving exactly one scroll.
  page().focusCategory(QStringLiteral("trash"));
  EXPECT_EQ(scrolls.count(), 0);

  ASSERT_NO_FATAL_FAILURE(startScanHeldAfterTheCaches());
  EXPECT_EQ(scrolls.count(), 0) << "the category has not arrived yet";
  scanner.release();
  ASSERT_TRUE(scanned());
  ASSERT_EQ(scrolls.count(), 1);
  EXPECT_EQ(scrolls.at(0).at(0).toString(), "header:trash");
  EXPECT_TRUE(page().isExpanded(QStringLiteral("trash")));
  EXPECT_FALSE(page().isExpanded(QStringLiteral("userCache")));
}

TEST_F(CleanupPageModelTests, TheConfirmationSplitsTrashItemsFromItemsMovedToTheTrash) {
  standardPreview();
  page().requestConfirmation();
  EXPECT_FALSE(page().confirmTrash()) << "nothing selected";

  // One selection and the sheet expected for it: `revocable` lists paths that are moved to the
  // Trash, `permanent` those already in the Trash, which are deleted for good.
  struct Case {
    std::vector<std::string> selected;
    QString title;
    QString action;
    QStringList revocable;
    QStringList permanent;
  };
  const std::vector<Case> cases = {
      {{"app"},
       "cleanup.confirm.trash_title",
       "cleanup.confirm.trash_action",
       {"~/Library/Caches/App"},
       {}},
      {{"old"},
       "cleanup.confirm.empty_title",
       "cleanup.confirm.empty_action",
       {},
       {"~/.local/share/Trash/files/old"}},
      {{"web", "old", "app"},
       "cleanup.confirm.mixed_title",
       "cleanup.confirm.mixed_action",
       {"~/Library/Caches/App", "~/Library/Caches/Web"},
       {"~/.local/share/Trash/files/old"}},
  };
  for (const Case& entry : cases) {
    // Clears the ticks of the previous case; otherwise they would add up and the later sheets
    // would list too many paths.
    service().setAllSelected(false);
    for (const std::string& id : entry.selected) {
      page().setItemSelected(QString::fromStdString(id), true);
    }
    const QVariantMap sheet = page().confirmation();
    EXPECT_EQ(sheet.value("titleKey").toString(), entry.title);
    EXPECT_EQ(sheet.value("actionKey").toString(), entry.action);
    // The paths follow the preview's order, not the order of ticking: the last case ticks "web"
    // before "app", but App is listed first.
    EXPECT_EQ(sheet.value("revocableShownPaths").toStringList(), entry.revocable);
    EXPECT_EQ(sheet.value("permanentShownPaths").toStringList(), entry.permanent);
    EXPECT_EQ(page().selectedIncludesTrashEmpty(), !entry.permanent.isEmpty());
  }
  // The selection of the last case is still in place, so this time the request opens the sheet
  // that was refused at the start with nothing selected.
  page().requestConfirmation();
  EXPECT_TRUE(page().confirmTrash());
  page().cancelConfirmation();
  EXPECT_FALSE(page().confirmTrash());
  EXPECT_TRUE(page().isPreviewPhase()) << "cancelling only closes the sheet";
}

TEST_F(CleanupPageModelTests, ConfirmingMovesTheSelectionAndTheSummaryCountsIt) {
  standardPreview();
  // One item of each kind, so a single run takes both ways: "app" is moved to the Trash while
  // "old", already there, is deleted.
  const std::string app = home("Library/Caches/App");
  const std::string old = home(".local/share/Trash/files/old");
  page().setItemSelected(QStringLiteral("app"), true);
  page().setItemSelected(QStringLiteral("old"), true);
  page().requestConfirmation();
  page().confirmCleanup();
  EXPECT_FALSE(page().confirmTrash());
  EXPECT_EQ(page().content(), "cleaning");
  ASSERT_TRUE(pumpUntil([&] { return page().content() == "done"; }));

  EXPECT_FALSE(std::filesystem::exists(app));
  EXPECT_FALSE(std::filesystem::exists(old)) << "Trash items are removed for good";
  // A move to the Trash leaves two traces, the content under files and a .trashinfo record under
  // info, as the freedesktop.org Trash layout has it.
  EXPECT_TRUE(std::filesystem::exists(home(".local/share/Trash/files/App/content")));
  EXPECT_TRUE(std::filesystem::exists(home(".local/share/Trash/info/App.trashinfo")));

  const QVariantMap summary = page().doneSummary();
  EXPECT_EQ(summary.value("titleKey").toString(), "cleanup.done.title");
  EXPECT_EQ(summary.value("summaryKey").toString(), "cleanup.done.compact_mixed");
  // The moved item and the deleted one both count as succeeded, which also explains the "mixed"
  // summary text.
  EXPECT_EQ(summary.value("succeeded").toInt(), 2);
  EXPECT_EQ(summary.value("failureCount").toInt(), 0);

  page().finishSummary();
  EXPECT_FALSE(page().content() == "done");
  EXPECT_TRUE(page().doneSummary().isEmpty());
}

TEST_F(CleanupPageModelTests, RevealGoesThroughTheServicesHandlerAndTheSceneReconciles) {
  standardPreview();
  std::vector<std::string> revealed;
  service().setRevealHandler([&revealed](const std::string& path) { revealed.push_back(path); });
  page().reveal(QString::fromStdString(home("Library/Caches/App")));
  EXPECT_THAT(revealed, ElementsAre(home("Library/Caches/App")));

  // remove_all returns the number of entries removed, so a result above 0 proves that the folder
  // was there and the preview is now really out of date.
  ASSERT_TRUE(std::filesystem::remove_all(home("Library/Caches/Web")) > 0);
  // Becoming active makes the page compare its preview with the disk. The missing Web folder
  // invalidates it, and since the result comes later, the test pumps events until the page asks
  // for a rescan.
  page().sceneBecameActive();
  EXPECT_TRUE(pumpUntil([&] { return page().content() == "rescan"; }));
  EXPECT_EQ(page().preparationFailure(), "changedTargets");
}

}  // namespace
}  // namespace corvane
