// The cleanup page model over a real cleanup service: what the page shows in each state of the
// service, which requests start scans, the preview list's rows and selection actions, the split
// of a confirmed selection, and the run to the Trash with its summary.
#include <QSignalSpy>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/Junk/JunkScanCategories.hpp>

#include "CleanupPageFixture.hpp"
#include "Foundation/Localization/L10n.hpp"

namespace corvane {
namespace {

using Content = CleanupPageModel::Content;

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// The ids of the preview's rows, as the list view's row model gives them.
QStringList rowIDs(CleanupPageModel& page) {
  const CleanupPreviewRowModel& model = *page.rowModel();
  QStringList ids;
  for (int position = 0; position < model.rowCount(); ++position) {
    ids.push_back(
        model.data(model.index(position), CleanupPreviewRowModel::role("rowID")).toString());
  }
  return ids;
}

// The row with `id`, or a row without an id.
CleanupPreviewRow rowWithID(const CleanupPageModel& page, const QString& id) {
  // A missing row comes back with an empty id, which is how a test can tell that the row is
  // absent.
  for (const CleanupPreviewRow& row : page.rows()) {
    if (row.id == id) {
      return row;
    }
  }
  return {};
}

// The helpers below use fatal assertions, which leave only the helper and not the test that called
// it. A test that cannot go on without the helper's outcome wraps the call in
// ASSERT_NO_FATAL_FAILURE.
class CleanupPageModelTests : public testing::CleanupPageFixture {
 protected:
  // A preview of a cache group (two safe items, one skipped in use) and a Trash group.
  void standardPreview() {
    CleanableItem busy =
        item("busy", "Library/Caches/Busy", CleanupCategory::userCache, 10, CleanupRisk::skip);
    // The refusal reason travels as a code in this text; the row's tag and refusal are derived
    // from it.
    busy.ifCleaned = "cleanup_blocked:inUse";
    // The tests count on these figures: three items in the cache group, two of them tickable, and
    // one in the Trash group.
    scanner.add({group(CleanupCategory::userCache,
                       {item("app", "Library/Caches/App", CleanupCategory::userCache, 4000),
                        item("web", "Library/Caches/Web", CleanupCategory::userCache, 3000), busy}),
                 group(CleanupCategory::trash, {item("old", ".local/share/Trash/files/old",
                                                     CleanupCategory::trash, 500)})});
    // The groups are queued before the scan starts, since a scan that finds the queue empty would
    // play nothing.
    page().runScan();
    ASSERT_TRUE(scanned());
  }

  // A scan that finds an application cache and then holds, until released, before it delivers an
  // item of the Trash.
  void startScanHeldAfterTheCaches() {
    // The order of the groups matters: the scanner holds after the first one it delivers, so the
    // caches arrive and the Trash stays outstanding.
    scanner.add({group(CleanupCategory::userCache,
                       {item("app", "Library/Caches/App", CleanupCategory::userCache)}),
                 group(CleanupCategory::trash,
                       {item("old", ".local/share/Trash/files/old", CleanupCategory::trash)})},
                /*holds=*/true);
    page().runScan();
    // Once the page has groups, the cache group has crossed the main queue while the Trash group
    // is still held back, so the test is surely in the middle of a scan.
    ASSERT_TRUE(pumpUntil([&] { return page().hasGroups(); }));
  }
};

// Xcode's data and the original platform's wallpaper downloads cannot exist on this desktop:
// their steps are not planned, and a scan lists one only when it found something.
TEST_F(CleanupPageModelTests, TheStepListLeavesOutPlatformLessCategoriesThatFoundNothing) {
  const QStringList planned = CleanupPageModel::stageIDs();
  EXPECT_FALSE(planned.contains("xcode"));
  EXPECT_FALSE(planned.contains("wallpaper"));
  // The planned steps are the scan categories less exactly the two checked above, so leaving out a
  // third would fail here.
  EXPECT_EQ(planned.size(), static_cast<qsizetype>(cleanupScanCategories.size()) - 2);
  EXPECT_EQ(planned.front(), "userCache");

  // Three kinds of outcome are played: a group with an item, a category without a platform that
  // has data after all, and one that is delivered but empty.
  scanner.add(
      {group(CleanupCategory::userCache,
             {item("app", "Library/Caches/App", CleanupCategory::userCache)}),
       group(CleanupCategory::xcode,
             {item("DerivedData", "Library/Developer/Xcode/DerivedData", CleanupCategory::xcode)}),
       group(CleanupCategory::wallpaper, {})});
  page().runScan();
  ASSERT_TRUE(scanned());
  std::vector<std::string> listed;
  for (const ScanJourney::Stage& stage : page().journey().value.stages) {
    listed.push_back(stage.id);
  }
  EXPECT_NE(std::find(listed.begin(), listed.end(), "xcode"), listed.end()) << "it found data";
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "wallpaper"), listed.end());
  // The scan never delivered a temp group, yet its step stays listed because it was planned; only
  // the steps outside the plan depend on a find.
  EXPECT_NE(std::find(listed.begin(), listed.end(), "temp"), listed.end()) << "found nothing";
}

TEST_F(CleanupPageModelTests, ContentFollowsTheServiceThroughScanStopResumeAndPreview) {
  // Building the page starts no scan by itself.
  EXPECT_EQ(page().content(), Content::Idle);
  ASSERT_NO_FATAL_FAILURE(startScanHeldAfterTheCaches());
  EXPECT_EQ(page().content(), Content::Scanning);
  EXPECT_EQ(page().journeyStatus(), CVScanStatus::Status::Running);
  // The hint is the text of the scanner's latest progress call, which is the raw name of the
  // category it was delivering when it stopped to hold.
  EXPECT_EQ(page().scanHint(), "userCache");

  // Cancelling wakes the held scan, which returns an empty list. The caches survive because they
  // were delivered one group at a time, not through that return value.
  page().cancelScan();
  ASSERT_TRUE(pumpUntil([&] { return page().content() == Content::Stopped; }));
  EXPECT_TRUE(page().hasGroups()) << "a stopped scan keeps what it found";

  // Resuming skips the finished category.
  scanner.add({group(CleanupCategory::userCache, {}),
               group(CleanupCategory::trash,
                     {item("old", ".local/share/Trash/files/old", CleanupCategory::trash)})});
  page().resumeScan();
  ASSERT_TRUE(scanned());
  EXPECT_EQ(page().content(), Content::Preview);
  // One item is kept from the stopped scan and one comes from the resumed scan. The queued cache
  // group is empty, so the first can only be app from before the stop.
  EXPECT_EQ(page().foundCount(), 2);

  // 601 seconds is past the freshness limit. The clock moves by hand and the pumping runs what is
  // due, so the expiry costs no real time.
  clock->advance(601s);
  ASSERT_TRUE(pumpUntil([&] { return !service().hasFreshPreview(); }));
  EXPECT_EQ(page().content(), Content::Rescan);
  EXPECT_FALSE(page().showsActionBar());
}

TEST_F(CleanupPageModelTests, AChangedPreviewAsksForARescanAndClosesTheSheet) {
  standardPreview();
  page().setItemSelected(QStringLiteral("app"), true);
  page().requestConfirmation();
  // The sheet opens only with something selected, so the tick above is needed for the later check
  // to prove that the discard closed it.
  ASSERT_TRUE(page().confirmTrash());

  // The preview is dropped on the service directly, and the page is checked without pumping: it
  // has to follow the service within the same call.
  service().discardPreview(CleanupPreparationFailure::changedTargets);
  EXPECT_EQ(page().content(), Content::Rescan);
  EXPECT_EQ(page().preparationFailure(), CleanupPageModel::PreparationFailure::ChangedTargets);
  EXPECT_FALSE(page().confirmTrash());
}

TEST_F(CleanupPageModelTests, ScanRequestsKeepAFreshPreviewButRefreshRescansWithoutSelection) {
  standardPreview();
  page().setItemSelected(QStringLiteral("app"), true);
  ASSERT_EQ(scanner.calls(), 1);

  // The preview is still fresh, so the request neither reaches the scanner nor touches the tick.
  page().runScanIfNeeded();
  EXPECT_EQ(scanner.calls(), 1);
  EXPECT_TRUE(service().isItemSelected("app"));

  scanner.add({group(CleanupCategory::userCache,
                     {item("app", "Library/Caches/App", CleanupCategory::userCache)})});
  page().refresh();
  // The call count is part of the condition because the first preview was fresh too; without it
  // the wait could end before the second scan had run.
  ASSERT_TRUE(pumpUntil([&] { return scanner.calls() == 2 && service().hasFreshPreview(); }));
  EXPECT_FALSE(service().isItemSelected("app"));

  // The summary bar's rescan keeps the selection.
  page().setItemSelected(QStringLiteral("app"), true);
  scanner.add({group(CleanupCategory::userCache,
                     {item("app", "Library/Caches/App", CleanupCategory::userCache)})});
  // The new scan delivers an item with the same id, and it is by this id that the tick is found
  // again.
  page().runScan(/*preservingSelection=*/true);
  ASSERT_TRUE(pumpUntil([&] { return scanner.calls() == 3 && service().hasFreshPreview(); }));
  EXPECT_TRUE(service().isItemSelected("app"));

  // Past the freshness limit a scan request scans again.
  clock->advance(601s);
  // Draining first runs the work that fell due with the advance, so the request meets a preview
  // that has already expired.
  queue.drain();
  page().runScanIfNeeded();
  // No groups were queued for this fourth scan, so it finds nothing; only the fact that it started
  // is checked.
  EXPECT_TRUE(pumpUntil([&] { return scanner.calls() == 4; }));
}

TEST_F(CleanupPageModelTests, RefreshIsIgnoredWhileAScanRuns) {
  scanner.add({group(CleanupCategory::userCache,
                     {item("app", "Library/Caches/App", CleanupCategory::userCache)})},
              /*holds=*/true);
  page().runScan();
  ASSERT_TRUE(pumpUntil([&] { return page().hasGroups(); }));
  // The scan is held, so both requests are certain to arrive while it runs. The count of one after
  // the release shows that neither started a scan nor left one waiting for later.
  page().refresh();
  page().runScanIfNeeded();
  scanner.release();
  ASSERT_TRUE(scanned());
  EXPECT_EQ(scanner.calls(), 1);
}

TEST_F(CleanupPageModelTests, EveryScanThePageStartsRunsTheReviewAfterIt) {
  int reviews = 0;
  page().setReviewAfterScan([&reviews](bool useAI) {
    ++reviews;
    EXPECT_FALSE(useAI) << "without the test the assistant counts as unusable";
  });
  // The review is set before the first scan, so that scan is counted as well.
  standardPreview();
  EXPECT_EQ(reviews, 1);

  // A scan refused because a Trash run is under way still runs the review, at once.
  page().selectLowRisk();
  page().requestConfirmation();
  page().confirmCleanup();
  // Nothing has been drained since the confirmation, so the Trash run is still under way when the
  // next scan is asked for.
  ASSERT_TRUE(service().isDestructiveBusy());
  // The scanner is not called, but the review count rises from one to two without any pumping.
  page().runScan();
  EXPECT_EQ(reviews, 2);
  ASSERT_TRUE(pumpUntil([&] { return !service().isDestructiveBusy(); }));
  // Checked after the Trash run has ended: the refused scan was dropped, not put off until the
  // service was free.
  EXPECT_EQ(scanner.calls(), 1);

  // The chat's own scan is not the page's: no review follows it.
  clock->advance(std::chrono::seconds(601));
  scanner.add({group(CleanupCategory::userCache,
                     {item("web", "Library/Caches/Web", CleanupCategory::userCache)})});
  bool ready = false;
  // With the old preview expired, the chat's request has to scan, which takes the calls to two.
  // The reviews stay at two because the page did not start this scan.
  service().preparePreviewForChat([&ready](bool prepared) { ready = prepared; });
  ASSERT_TRUE(pumpUntil([&] { return ready; }));
  EXPECT_EQ(scanner.calls(), 2);
  EXPECT_EQ(reviews, 2);
}

TEST_F(CleanupPageModelTests, TheReviewUsesTheAssistantAsFoundWhenAScanStartsOrAResumedScanEnds) {
  bool configured = true;
  // Counting the reads shows when the page asks, and the values passed to the review show which
  // answer it used.
  int reads = 0;
  std::vector<bool> reviews;
  page().setAIConfigured([&] {
    ++reads;
    return configured;
  });
  page().setReviewAfterScan([&reviews](bool useAI) { reviews.push_back(useAI); });

  // A forced scan reads the test before it asks the service.
  scanner.add({group(CleanupCategory::userCache,
                     {item("app", "Library/Caches/App", CleanupCategory::userCache)})},
              /*holds=*/true);
  page().runScan();
  EXPECT_EQ(reads, 1);
  // The answer changes while the scan is held. The review still receives true, so the value read
  // at the start was kept for the whole scan.
  configured = false;
  scanner.release();
  ASSERT_TRUE(scanned());
  EXPECT_THAT(reviews, ElementsAre(true));
  EXPECT_EQ(reads, 1);

  // A resumed scan reads it when the scan ends.
  startScanHeldAfterTheCaches();
  // This second forced scan makes the second read, which now gives false; the review after the
  // stop receives that value.
  EXPECT_EQ(reads, 2);
  page().cancelScan();
  ASSERT_TRUE(pumpUntil([&] { return page().content() == Content::Stopped; }));
  // The stopped scan's own end arrives first, so the last review is the resumed scan's.
  ASSERT_TRUE(pumpUntil([&] { return reviews.size() == 2; }));
  scanner.add({group(CleanupCategory::trash,
                     {item("old", ".local/share/Trash/files/old", CleanupCategory::trash)})});
  page().resumeScan();
  // Resuming alone reads nothing, unlike a forced scan.
  EXPECT_EQ(reads, 2);
  // The answer is switched after the resume but before the main queue is drained again. The last
  // review receives true, which it can only have from a read made when the scan ended.
  configured = true;
  ASSERT_TRUE(scanned());
  EXPECT_EQ(reads, 3);
  EXPECT_TRUE(reviews.back());
}

TEST_F(CleanupPageModelTests, RowsListOpenCategoriesUpToTheirLimitWithCautionAndMoreRows) {
  std::vector<CleanableItem> many;
  // 85 items at 40 per step give three stages: 45 left over, then 5, then none.
  for (int index = 0; index < 85; ++index) {
    const std::string id = "c" + std::to_string(index);
    many.push_back(item(id, "Library/Caches/" + id, CleanupCategory::userCache, 10));
  }
  scanner.add({group(CleanupCategory::userCache, many),
               group(CleanupCategory::trash,
                     {item("old", ".local/share/Trash/files/old", CleanupCategory::trash, 1)})});
  page().runScan();
  ASSERT_TRUE(scanned());
  // Categories start closed, so only their headers have rows.
  EXPECT_EQ(rowIDs(page()), QStringList({"header:userCache", "header:trash"}));

  page().toggleCategory(QStringLiteral("trash"));
  // An open Trash puts its caution row between the header and the items.
  EXPECT_EQ(rowIDs(page()),
            QStringList({"header:userCache", "header:trash", "caution:trash", "item:trash:old"}));
  EXPECT_TRUE(rowWithID(page(), "item:trash:old").last);
  EXPECT_FALSE(rowWithID(page(), "item:trash:old").separator);

  page().toggleCategory(QStringLiteral("userCache"));
  CleanupPreviewRow more = rowWithID(page(), "more:userCache");
  // 85 items less the 40 shown leave 45. The row also carries the limit in force, which is the
  // value a caller hands back to showMore.
  EXPECT_EQ(more.count, 45);
  EXPECT_EQ(more.limit, 40);
  EXPECT_TRUE(rowWithID(page(), "item:userCache:c39").separator == false);
  EXPECT_FALSE(rowWithID(page(), "item:userCache:c39").last);

  // The second argument is the limit shown so far, not the one wanted: from 40 the list grows to
  // 80 and leaves 5.
  page().showMore(QStringLiteral("userCache"), 40);
  EXPECT_EQ(rowWithID(page(), "more:userCache").count, 5);
  // From 80 the limit passes 85, so the row for more disappears and c84, the last item counting
  // from zero, closes the category.
  page().showMore(QStringLiteral("userCache"), 80);
  EXPECT_TRUE(rowWithID(page(), "more:userCache").id.isEmpty());
  EXPECT_TRUE(rowWithID(page(), "item:userCache:c84").last);

  // A new scan forgets the limits but keeps the open categories.
  scanner.add({group(CleanupCategory::userCache, many)});
  page().runScan(true);
  ASSERT_TRUE(pumpUntil([&] { return scanner.calls() == 2 && service().hasFreshPreview(); }));
  // The row for more exists only in an open category, so its presence shows that the category
  // stayed open, and 45 shows that the limit is back to 40.
  EXPECT_EQ(rowWithID(page(), "more:userCache").count, 45);
}

TEST_F(CleanupPageModelTests, HeaderAndItemRowsShowSelectionTagsAndPaths) {
  standardPreview();
  page().toggleCategory(QStringLiteral("userCache"));
  CleanupPreviewRow header = rowWithID(page(), "header:userCache");
  // The count takes in app, web and the busy item, while the tick mark looks only at the first
  // two.
  EXPECT_EQ(header.count, 3) << "skipped items are counted";
  EXPECT_FALSE(header.checked);
  EXPECT_FALSE(header.partial);

  page().setItemSelected(QStringLiteral("app"), true);
  header = rowWithID(page(), "header:userCache");
  EXPECT_FALSE(header.checked);
  EXPECT_TRUE(header.partial) << "one of two tickable items";
  page().setItemSelected(QStringLiteral("web"), true);
  header = rowWithID(page(), "header:userCache");
  EXPECT_TRUE(header.checked) << "a category is ticked once every item but the skipped ones is";
  EXPECT_FALSE(header.partial);

  const CleanupPreviewRow busy = rowWithID(page(), "item:userCache:busy");
  EXPECT_EQ(busy.tag.text.toStdString(), L10n::string("cleanup.tag.in_use"));
  EXPECT_EQ(busy.tag.tone, CVTone::Tone::Warning);
  // A refused item cannot be ticked and must say why, so the disabled box and the refusal text go
  // together.
  EXPECT_FALSE(busy.checkEnabled);
  EXPECT_FALSE(busy.refusal.isEmpty());
  EXPECT_EQ(busy.paths, QStringList({"~/Library/Caches/Busy"}));

  // Actions take the item's own id; the row's id adds the kind and the category in front of it.
  page().toggleItemPaths(QStringLiteral("app"));
  EXPECT_TRUE(rowWithID(page(), "item:userCache:app").pathsExpanded);
}

TEST_F(CleanupPageModelTests, ATickAnnouncesOnlyTheGroupsOfValuesItChanged) {
  standardPreview();
  // The first tick comes before the spies are attached, because it also brings up the action bar
  // and would be counted as more than a selection change.
  page().setItemSelected(QStringLiteral("app"), true);
  QSignalSpy phase(&page(), &CleanupPageModel::phaseChanged);
  QSignalSpy preview(&page(), &CleanupPageModel::previewChanged);
  QSignalSpy selection(&page(), &CleanupPageModel::selectionChanged);
  QSignalSpy journey(&page(), &CleanupPageModel::journeyChanged);
  QSignalSpy progress(&page(), &CleanupPageModel::progressChanged);
  QSignalSpy rowsChanged(page().rowModel(), &QAbstractItemModel::dataChanged);

  // A second tick: the action bar was already shown, so only the selection changed.
  page().setItemSelected(QStringLiteral("web"), true);
  EXPECT_EQ(selection.count(), 1);
  // Counts are never negative, so a sum of zero means that none of the four signals was sent.
  EXPECT_EQ(phase.count() + preview.count() + journey.count() + progress.count(), 0);
  EXPECT_EQ(page().selectedCount(), 2);
  // The header's tick mark (now partial) and the item's, nothing else: the other rows keep every
  // field.
  page().toggleCategory(QStringLiteral("userCache"));
  // Opening the category gave the items their rows; clearing drops what the spy recorded until
  // then, so only the next tick is measured.
  rowsChanged.clear();
  page().setItemSelected(QStringLiteral("web"), false);
  // App and web were both ticked, so unticking web turns the header from checked to partial and
  // changes two of its roles, while web's own row changes one.
  ASSERT_EQ(rowsChanged.count(), 2);
  for (const QList<QVariant>& arguments : rowsChanged) {
    // dataChanged carries the first index, the last index and the changed roles; the first index
    // identifies the row and the third argument is compared below.
    const QString id =
        arguments.at(0).toModelIndex().data(CleanupPreviewRowModel::role("rowID")).toString();
    const QList<int> expected = id == QStringLiteral("header:userCache")
                                    ? QList<int>{CleanupPreviewRowModel::role("checked"),
                                                 CleanupPreviewRowModel::role("partial")}
                                    : QList<int>{CleanupPreviewRowModel::role("checked")};
    EXPECT_EQ(arguments.at(2).value<QList<int>>(), expected) << id.toStdString();
  }
}

TEST_F(CleanupPageModelTests, TickingACategoryOpensItAndSelectionActionsOpenWhatTheySelect) {
  standardPreview();
  page().setCategorySelected(QStringLiteral("trash"), true);
  EXPECT_TRUE(page().isExpanded(QStringLiteral("trash")));
  EXPECT_TRUE(service().isItemSelected("old"));
  page().setCategorySelected(QStringLiteral("trash"), false);
  EXPECT_TRUE(page().isExpanded(QStringLiteral("trash"))) << "unticking leaves it open";

  // The two safe cache items are selected and their category opens with them. The skipped item
  // stays unticked although it sits in the same group.
  page().selectLowRisk();
  EXPECT_TRUE(page().isExpanded(QStringLiteral("userCache")));
  EXPECT_FALSE(service().isItemSelected("busy"));
  page().clearSelection();
  EXPECT_EQ(page().selectedCount(), 0);
  EXPECT_TRUE(page().isExpanded(QStringLiteral("userCache")));

  // While the preview cannot be edited nothing changes.
  clock->advance(601s);
  queue.drain();
  // The selection was cleared above and the preview has now expired, so both calls must leave the
  // count at zero.
  page().selectAll();
  page().setItemSelected(QStringLiteral("app"), true);
  EXPECT_EQ(page().selectedCount(), 0);
}

TEST_F(CleanupPageModelTests, AFocusRequestWaitsForItsCategoryThenOpensAndScrollsOnce) {
  QSignalSpy scrolls(&page(), &CleanupPageModel::scrollToRow);
  // The request comes before any scan, so there is no row to scroll to and the page has to
  // remember it.
  page().focusCategory(QStringLiteral("trash"));
  EXPECT_EQ(scrolls.count(), 0);

  ASSERT_NO_FATAL_FAILURE(startScanHeldAfterTheCaches());
  EXPECT_EQ(scrolls.count(), 0) << "the category has not arrived yet";
  scanner.release();
  ASSERT_TRUE(scanned());
  // Exactly one scroll: the request is used up when its category arrives, and the end of the scan
  // does not repeat it.
  ASSERT_EQ(scrolls.count(), 1);
  EXPECT_EQ(scrolls.at(0).at(0).toString(), "header:trash");
  EXPECT_TRUE(page().isExpanded(QStringLiteral("trash")));
  EXPECT_FALSE(page().isExpanded(QStringLiteral("userCache")));
}

TEST_F(CleanupPageModelTests, TheConfirmationSplitsTrashItemsFromItemsMovedToTheTrash) {
  standardPreview();
  // Asking with an empty selection leaves the sheet closed.
  page().requestConfirmation();
  EXPECT_FALSE(page().confirmTrash()) << "nothing selected";

  struct Case {
    std::vector<std::string> selected;
    QString title;
    QString action;
    QStringList revocable;
    QStringList permanent;
  };
  // The cases are one item to move, one item already in the Trash, and both kinds together. The
  // last ticks web before app, yet the sheet lists App first, so the shown order does not follow
  // the ticking.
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
    // Each case starts from an empty selection, otherwise the ticks of the case before would turn
    // it into a mixed one.
    service().setAllSelected(false);
    for (const std::string& id : entry.selected) {
      page().setItemSelected(QString::fromStdString(id), true);
    }
    // The value is read without opening the sheet; it follows the current selection.
    const CleanupConfirmationValue sheet = page().confirmation();
    EXPECT_EQ(sheet.titleKey, entry.title);
    EXPECT_EQ(sheet.actionKey, entry.action);
    EXPECT_EQ(sheet.revocableShownPaths, entry.revocable);
    EXPECT_EQ(sheet.permanentShownPaths, entry.permanent);
    EXPECT_EQ(page().selectedIncludesTrashEmpty(), !entry.permanent.isEmpty());
  }
  // The mixed selection of the last case is still in place, so this time the request opens the
  // sheet.
  page().requestConfirmation();
  EXPECT_TRUE(page().confirmTrash());
  page().cancelConfirmation();
  EXPECT_FALSE(page().confirmTrash());
  EXPECT_TRUE(page().isPreviewPhase()) << "cancelling only closes the sheet";
}

TEST_F(CleanupPageModelTests, ConfirmingMovesTheSelectionAndTheSummaryCountsIt) {
  standardPreview();
  // The paths are taken now because the checks below need them after the items have left the
  // preview.
  const std::string app = home("Library/Caches/App");
  const std::string old = home(".local/share/Trash/files/old");
  page().setItemSelected(QStringLiteral("app"), true);
  page().setItemSelected(QStringLiteral("old"), true);
  page().requestConfirmation();
  page().confirmCleanup();
  // The sheet closes and the page shows the cleaning state within the confirming call, before the
  // queue is drained.
  EXPECT_FALSE(page().confirmTrash());
  EXPECT_EQ(page().content(), Content::Cleaning);
  ASSERT_TRUE(pumpUntil([&] { return page().content() == Content::Done; }));

  EXPECT_FALSE(std::filesystem::exists(app));
  EXPECT_FALSE(std::filesystem::exists(old)) << "Trash items are removed for good";
  // Following the freedesktop Trash layout, the folder lands under files with its content, and a
  // trashinfo record of the same name lies under info.
  EXPECT_TRUE(std::filesystem::exists(home(".local/share/Trash/files/App/content")));
  EXPECT_TRUE(std::filesystem::exists(home(".local/share/Trash/info/App.trashinfo")));

  const CleanupDoneSummaryValue summary = page().doneSummary();
  EXPECT_EQ(summary.titleKey, "cleanup.done.title");
  EXPECT_EQ(summary.summaryKey, "cleanup.done.compact_mixed");
  // One item moved to the Trash and one removed from it both count as succeeded, which also makes
  // the summary a mixed one.
  EXPECT_EQ(summary.succeeded, 2);
  EXPECT_EQ(summary.failureCount, 0);

  // Finishing takes the page out of the done state and hides the summary value as well.
  page().finishSummary();
  EXPECT_FALSE(page().content() == Content::Done);
  EXPECT_FALSE(page().doneSummary().shown);
}

TEST_F(CleanupPageModelTests, RevealGoesThroughTheServicesHandlerAndTheSceneReconciles) {
  standardPreview();
  std::vector<std::string> revealed;
  // The handler replaces the real opening of a file manager and records the path, which must
  // arrive in full and not in its shortened form.
  service().setRevealHandler([&revealed](const std::string& path) { revealed.push_back(path); });
  page().reveal(QString::fromStdString(home("Library/Caches/App")));
  EXPECT_THAT(revealed, ElementsAre(home("Library/Caches/App")));

  // The count returned by remove_all must be above zero, which proves that the folder was there
  // before and the preview has really lost a target.
  ASSERT_TRUE(std::filesystem::remove_all(home("Library/Caches/Web")) > 0);
  // Becoming active makes the page look at its targets again. The outcome may need the main queue,
  // so it is awaited and not read at once.
  page().sceneBecameActive();
  EXPECT_TRUE(pumpUntil([&] { return page().content() == Content::Rescan; }));
  EXPECT_EQ(page().preparationFailure(), CleanupPageModel::PreparationFailure::ChangedTargets);
}

}  // namespace
}  // namespace corvane
