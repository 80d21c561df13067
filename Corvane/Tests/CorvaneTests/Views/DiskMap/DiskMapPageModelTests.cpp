// The disk map page's model over a real disk map model: the first visit scans nothing, drilling in
// resets the page's picks while a mode switch keeps the selection, the refresh command is ignored
// during a scan, the folder chooser starts at the scope root and its choice becomes the scope, the
// space bar previews what exists, and leaving and returning keeps the map.
#include <QSignalSpy>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <TestSupport/TemporaryDirectory.hpp>

#include "DiskMapModelFixture.hpp"
#include "Views/DiskMap/DiskMapPageModel.hpp"

namespace corvane {
namespace {

using testing::DiskMapModelFixture;
using testing::DiskMapSnapshotBuilder;
using testing::TemporaryDirectory;

// The page sits on the inherited model, so a test can act through either one and read the outcome
// from the other. The callback passed to page appends to revealed, which is declared first so that
// it exists before page is built and outlives it.
struct PageFixture : DiskMapModelFixture {
  std::vector<std::string> revealed;
  DiskMapPageModel page{model, home, [this](const std::string& path) { revealed.push_back(path); }};
};

// Root of 1000 bytes split fully into folder a (600, all of it in x) and file f (400), so drilling
// into a leaves a single row.
DiskUsageSnapshot homeTree() {
  DiskMapSnapshotBuilder tree("/home/u", 1000);
  tree.folder("/home/u/a", 600).file("/home/u/a/x", 600).file("/home/u/f", 400);
  return tree.take();
}

TEST(DiskMapPageModelTests, FirstVisitShowsTheFullCardAndScansNothing) {
  PageFixture fixture;
  fixture.page.setPageShown(true);
  // Draining first makes the empty call list mean that no scan was requested, not that one is
  // still queued.
  fixture.queue.drain();
  EXPECT_TRUE(fixture.scanner.calls().empty());
  const DiskMapScanCard card = fixture.page.card();
  EXPECT_TRUE(card.shown);
  EXPECT_FALSE(card.compact);
  EXPECT_EQ(card.identifier, "diskmap.scanPrimary");
  EXPECT_FALSE(fixture.page.hasCurrent());

  fixture.scanner.set(homeTree());
  fixture.page.startScan();
  ASSERT_TRUE(fixture.waitForIdle());
  EXPECT_EQ(fixture.scanner.calls().size(), 1u);
  // The root comes from the scope in force, not from the prepared snapshot, which describes
  // /home/u.
  EXPECT_EQ(fixture.scanner.calls()[0].root, "/");
}

TEST(DiskMapPageModelTests, DrillingInClearsPicksAndModeSwitchKeepsSelection) {
  PageFixture fixture;
  fixture.page.setPageShown(true);
  fixture.scanTo(homeTree());
  ASSERT_EQ(fixture.page.currentPath(), "/home/u");

  // f is a file, so activating it selects it and leaves the current folder alone; the same call on
  // folder a below navigates.
  fixture.page.activate("/home/u/f");
  EXPECT_EQ(fixture.page.selectedPath(), "/home/u/f");
  // A hover is set up so that the mode switch has something to drop while the selection stays.
  fixture.page.hover("/home/u/a", true);
  fixture.page.setMode(DiskMapMode::List);
  EXPECT_EQ(fixture.page.selectedPath(), "/home/u/f");
  EXPECT_EQ(fixture.page.hoveredID(), "");
  // With the hover gone, the strip falls back to the selected path, and that state is the pinned
  // one.
  EXPECT_TRUE(fixture.page.hud().pinned);

  fixture.page.showMore();
  // One step adds 100 rows to the limit, even though this folder has only two children.
  EXPECT_EQ(fixture.page.displayLimit(), 200);
  fixture.page.activate("/home/u/a");
  fixture.queue.drain();
  EXPECT_EQ(fixture.page.currentPath(), "/home/u/a");
  EXPECT_EQ(fixture.page.selectedPath(), "");
  EXPECT_EQ(fixture.page.displayLimit(), 100);
  // Neither a selection nor a hover survived the move, so the strip has nothing to describe.
  EXPECT_FALSE(fixture.page.hud().shown);

  fixture.page.goUp();
  fixture.queue.drain();
  EXPECT_EQ(fixture.page.currentPath(), "/home/u");
}

// Each group of values announces itself only when one of its values changed, so a hover
// re-evaluates the strip and not the list, and a request that changes nothing repaints nothing.
TEST(DiskMapPageModelTests, EachGroupAnnouncesOnlyItsOwnChanges) {
  PageFixture fixture;
  fixture.page.setPageShown(true);
  fixture.scanTo(homeTree());
  DiskMapPageModel& page = fixture.page;
  // One spy per group signal. A fresh set starts every count at zero, so each step below is
  // measured alone.
  struct Spies {
    explicit Spies(DiskMapPageModel& page)
        : scan(&page, &DiskMapPageModel::scanChanged),
          volume(&page, &DiskMapPageModel::volumeChanged),
          folder(&page, &DiskMapPageModel::folderChanged),
          list(&page, &DiskMapPageModel::listChanged),
          hud(&page, &DiskMapPageModel::hudChanged) {}
    QSignalSpy scan, volume, folder, list, hud;
    // The order is scan, volume, folder, list, hud; the expected vectors below rely on it.
    [[nodiscard]] std::vector<qsizetype> counts() const {
      return {scan.count(), volume.count(), folder.count(), list.count(), hud.count()};
    }
  };
  // QSignalSpy cannot be copied or assigned, so each new set is held by pointer and replaces the
  // previous one.
  const auto spy = [&page] { return std::make_unique<Spies>(page); };

  auto spies = spy();
  page.hover("/home/u/a", true);
  EXPECT_EQ(spies->counts(), (std::vector<qsizetype>{0, 0, 0, 0, 1}));
  EXPECT_TRUE(page.hud().shown);
  EXPECT_FALSE(page.hud().pinned);

  spies = spy();
  page.selectPath("/home/u/f");
  // The hover on a is still active and outranks the selection, so the strip stays equal and only
  // the list row's selected flag changes.
  EXPECT_EQ(spies->counts(), (std::vector<qsizetype>{0, 0, 0, 1, 0}));
  ASSERT_EQ(page.listRows().size(), 2);
  EXPECT_EQ(page.listRows()[1].path, "/home/u/f");
  EXPECT_TRUE(page.listRows()[1].selected);
  EXPECT_FALSE(page.listRows()[0].selected);

  // Both children are listed already: more rows change nothing shown.
  spies = spy();
  page.showMore();
  // The language has not really changed here, so the rebuilt texts equal the old ones and no group
  // announces.
  page.languageChanged();
  EXPECT_EQ(spies->counts(), (std::vector<qsizetype>{0, 0, 0, 0, 0}));
  EXPECT_FALSE(page.listExtras().showsMore);

  spies = spy();
  page.activate("/home/u/a");
  fixture.queue.drain();
  EXPECT_EQ(page.currentPath(), "/home/u/a");
  // Drilling in reads the snapshot already held, so the scan group stays silent. The folder and
  // list counts are lower bounds, because one move may announce more than once.
  EXPECT_EQ(spies->scan.count(), 0);
  EXPECT_GE(spies->folder.count(), 1);
  EXPECT_GE(spies->list.count(), 1);
  // The trail begins at the scanned root: /home/u, then /home/u/a.
  EXPECT_EQ(page.toolbar().crumbs.size(), 2);
  EXPECT_TRUE(page.toolbar().crumbs.back().current);
  ASSERT_EQ(page.listRows().size(), 1);
  EXPECT_EQ(page.listRows()[0].name, "x");
}

TEST(DiskMapPageModelTests, RefreshDuringAScanDoesNothing) {
  PageFixture fixture;
  fixture.page.setPageShown(true);
  // Holding the scanner keeps the scan running until it is released, which gives the calls below a
  // scan to collide with.
  fixture.scanner.hold(true);
  fixture.scanner.set(homeTree());
  fixture.page.startScan();
  // Without this wait, refresh could arrive before the scanner was called, and the count of one
  // would prove little.
  ASSERT_TRUE(fixture.scanner.waitForRunning(1));
  fixture.page.refresh();
  fixture.page.startScan();
  EXPECT_EQ(fixture.scanner.calls().size(), 1u);
  EXPECT_TRUE(fixture.page.card().stops);
  fixture.scanner.hold(false);
  ASSERT_TRUE(fixture.waitForIdle());
  // Idle, the command is a forced rescan.
  fixture.page.refresh();
  ASSERT_TRUE(fixture.waitForIdle());
  EXPECT_EQ(fixture.scanner.calls().size(), 2u);
}

TEST(DiskMapPageModelTests, ChooserStartsAtTheScopeRootAndItsChoiceBecomesTheScope) {
  PageFixture fixture;
  std::vector<QString> starts;
  // The completion callback is stored, not called, so the test can inspect the model between
  // opening the chooser and choosing.
  std::function<void(const QString&)> finish;
  fixture.page.setFolderChooser(
      [&](const QString& start, std::function<void(const QString&)> done) {
        starts.push_back(start);
        finish = std::move(done);
      });
  // Choosing home first fixes the scope root at /home/u, which the chooser must then receive as
  // its start.
  fixture.page.chooseScope(DiskMapScope::Home);
  EXPECT_EQ(fixture.model.scanScopeURL(), "/home/u");
  fixture.page.chooseScope(DiskMapScope::Custom);
  ASSERT_EQ(starts, std::vector<QString>{"/home/u"});
  // A custom pill click only opens the chooser.
  EXPECT_EQ(fixture.model.scopeKind(), DiskScanScopeKind::home);
  finish("/data/Projects");
  EXPECT_EQ(fixture.model.scopeKind(), DiskScanScopeKind::custom);
  EXPECT_EQ(fixture.page.scopes().kind, DiskMapScope::Custom);
  fixture.page.chooseScope(DiskMapScope::Home);
  // Going back to home does not forget the custom folder; it stays available in the tooltip.
  EXPECT_EQ(fixture.page.scopes().customTooltip, "/data/Projects");
}

TEST(DiskMapPageModelTests, SpacePreviewsWhatExistsAndReturningKeepsTheMap) {
  TemporaryDirectory root;
  root.writeFile("notes.txt", "hello");
  root.writeFile("folder/inner.txt", std::string(5000, 'x'));
  PageFixture fixture;
  // Previewing depends on the file being on disk, so this test scans a real temporary directory.
  fixture.realScanner = true;
  fixture.page.setPageShown(true);
  fixture.model.scan(root.path(), false);
  ASSERT_TRUE(fixture.waitForIdle());
  ASSERT_TRUE(fixture.page.hasCurrent());

  // Nothing is selected or hovered yet, so there is no target.
  EXPECT_FALSE(fixture.page.previewCurrent());
  const std::string notes = root / "notes.txt";
  fixture.page.selectPath(QString::fromStdString(notes));
  EXPECT_TRUE(fixture.page.previewCurrent());
  EXPECT_EQ(fixture.page.quickLookPath().toStdString(), notes);
  EXPECT_EQ(fixture.page.quickLook().name, "notes.txt");
  fixture.page.closeQuickLook();

  // Gone from disk: nothing is shown.
  std::filesystem::remove(notes);
  EXPECT_FALSE(fixture.page.previewCurrent());

  // The snapshot and the number of completed scans are taken before leaving, so that a silent
  // rescan on return would show up in either.
  const auto shown = fixture.model.snapshot();
  const std::size_t scans = fixture.model.completedSnapshots().size();
  fixture.page.setPageShown(false);
  fixture.page.setPageShown(true);
  fixture.queue.drain();
  EXPECT_EQ(fixture.model.snapshot(), shown);
  EXPECT_EQ(fixture.model.completedSnapshots().size(), scans);
  EXPECT_FALSE(fixture.model.isScanning());
}

TEST(DiskMapPageModelTests, TilesFollowTheCanvas) {
  PageFixture fixture;
  fixture.page.setPercentLocale("en-US");
  fixture.page.setPageShown(true);
  fixture.scanTo(homeTree());
  // A finished scan alone lays out no tiles, because the canvas has no size yet.
  EXPECT_EQ(fixture.page.tiles()->rowCount(), 0);
  fixture.page.setCanvasSize(600, 400);
  // A lower bound, since folder a may be drawn as a container with x as an extra tile inside it.
  ASSERT_GE(fixture.page.tiles()->rowCount(), 2);
  EXPECT_EQ(fixture.page.tiles()->tiles()[0].id, "/home/u/a");
}

}  // namespace
}  // namespace corvane
