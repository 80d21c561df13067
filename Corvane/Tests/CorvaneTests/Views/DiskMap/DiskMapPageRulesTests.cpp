// The disk map page's decisions: tile kinds and label classes at their size thresholds, the scan
// card across the page's situations, activation and hover, list length, the space bar, the
// detail strip, the volume texts and bar, the issue line, the custom pill and the toolbar trail.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/ByteCountFormatter.hpp>

#include "DiskMapSnapshotBuilder.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/DiskMap/DiskMapFormat.hpp"
#include "Views/DiskMap/DiskMapPageRules.hpp"
#include "Views/DiskMap/DiskMapPalette.hpp"
#include "Views/DiskMap/DiskTreemapTiles.hpp"

namespace corvane {
namespace {

namespace MapRules = DiskMapPageRules;
using testing::DiskMapSnapshotBuilder;
using ActivationKind = MapRules::Activation::Kind;
using JourneyStatus = ScanJourney::Status;

// Only the path, the directory flag and the allocated bytes are set; everything else keeps its
// default. The default of 100 bytes serves tests in which size plays no part.
DiskUsageNode nodeAt(std::string path, bool directory, std::uint64_t bytes = 100) {
  DiskUsageNode node;
  node.path = std::move(path);
  node.isDirectory = directory;
  node.allocatedBytes = bytes;
  return node;
}

// Wraps a node as a map entry whose id is the node's path and whose weight is its allocated bytes.
// The container path is /r whatever the node's path, so tests in which the container matters set
// it themselves.
DiskMapEntry entryFor(DiskUsageNode node, int depth = 0) {
  DiskMapEntry entry;
  entry.id = node.path;
  entry.containerPath = "/r";
  entry.weight = static_cast<double>(node.allocatedBytes);
  entry.depth = depth;
  // The node is moved last because the id and the weight are read from it above.
  entry.node = std::move(node);
  return entry;
}

TEST(DiskMapPageRulesTests, TileKindsAtTheirThresholds) {
  // Both sides must reach a minimum that grows with depth: 116 by 80 at depth 0, 138 by 90 at
  // depth 1 and 164 by 102 at depth 2. The minimum itself counts as enough.
  EXPECT_TRUE(MapRules::drawsAsContainer(true, 0, 116, 80));
  EXPECT_FALSE(MapRules::drawsAsContainer(true, 0, 115.9, 80));
  EXPECT_FALSE(MapRules::drawsAsContainer(true, 0, 116, 79.9));
  EXPECT_TRUE(MapRules::drawsAsContainer(true, 1, 138, 90));
  EXPECT_FALSE(MapRules::drawsAsContainer(true, 1, 137, 90));
  EXPECT_TRUE(MapRules::drawsAsContainer(true, 2, 164, 102));
  // At depth 3 even a huge folder is drawn as a leaf, which bounds the nesting.
  EXPECT_FALSE(MapRules::drawsAsContainer(true, 3, 1000, 1000));
  // A file is not a container at any of these sizes, however large.
  EXPECT_FALSE(MapRules::drawsAsContainer(false, 0, 1000, 1000));

  // Both sides must qualify for a class. At 101 by 300 the height is ample, but the width is one
  // short of the 102 that large needs, so the tile drops to medium.
  EXPECT_EQ(MapRules::leafClass(101, 300), MapRules::LeafClass::medium);
  EXPECT_EQ(MapRules::leafClass(102, 70), MapRules::LeafClass::large);
  EXPECT_EQ(MapRules::leafClass(52, 34), MapRules::LeafClass::medium);
  EXPECT_EQ(MapRules::leafClass(51, 34), MapRules::LeafClass::small);
  EXPECT_EQ(MapRules::leafClass(32, 18), MapRules::LeafClass::small);
  // Below 32 wide the tile gets no label at all.
  EXPECT_EQ(MapRules::leafClass(31, 18), MapRules::LeafClass::none);

  // A preview needs a height of 137 and a third argument of at least 2. The last case fails on
  // width alone, since 101 is too narrow however tall the tile is.
  EXPECT_TRUE(MapRules::showsPreview(200, 137, 2));
  EXPECT_FALSE(MapRules::showsPreview(200, 136, 2));
  EXPECT_FALSE(MapRules::showsPreview(200, 137, 1));
  EXPECT_FALSE(MapRules::showsPreview(101, 300, 5));

  DiskMapEntry top = entryFor(nodeAt("/r/a", false));
  // The share appears from a height of 105 on a wide enough top-level tile; 101 wide is too narrow
  // even at 300 high.
  EXPECT_TRUE(MapRules::showsShare(top, 200, 105));
  EXPECT_FALSE(MapRules::showsShare(top, 200, 104));
  EXPECT_FALSE(MapRules::showsShare(top, 101, 300));
  // Depth alone rules the share out here, because 400 by 400 is more than enough room.
  DiskMapEntry nested = entryFor(nodeAt("/r/a", false), 1);
  EXPECT_FALSE(MapRules::showsShare(nested, 400, 400));
  // A partial entry shows no share even when it is large and at the top level.
  top.isPartial = true;
  EXPECT_FALSE(MapRules::showsShare(top, 400, 400));
}

TEST(DiskMapPageRulesTests, LaidOutTilesNestContainersAndLeaves) {
  testing::LanguageFixture language(testing::builtInTables());
  // The folder weighs 900, split 600 and 300 between its children, and the file weighs 100.
  // Together they make the total of 1000 passed to layout, so the percentages come out whole.
  DiskMapEntry folder = entryFor(nodeAt("/r/a", true, 900));
  folder.childrenEntries = {entryFor(nodeAt("/r/a/x", false, 600), 1),
                            entryFor(nodeAt("/r/a/y", false, 300), 1)};
  const DiskMapEntry file = entryFor(nodeAt("/r/b", false, 100));
  const std::vector<DiskTreemapTileView> tiles =
      DiskTreemapTiles::layout({folder, file}, {0, 0, 600, 400}, 1000, language.localizer, "en-US");
  // The result is one flat list in depth-first order: the folder, its two children, then the file.
  ASSERT_EQ(tiles.size(), 4u);
  EXPECT_EQ(tiles[0].id, "/r/a");
  EXPECT_TRUE(tiles[0].container);
  EXPECT_EQ(tiles[0].headerHeight, 23);
  // Depth 0 leaves half its 3-point gap on every side.
  EXPECT_DOUBLE_EQ(tiles[0].frame.x, 1.5);
  EXPECT_DOUBLE_EQ(tiles[0].frame.y, 1.5);
  // 900 of 1000 gives 90%. The locale is passed in so that the percent sign is formatted the same
  // way on every machine.
  EXPECT_EQ(tiles[0].sizeText, "900 bytes · 90%");
  // The children follow their container and lie inside its nested area.
  EXPECT_EQ(tiles[1].id, "/r/a/x");
  EXPECT_EQ(tiles[2].id, "/r/a/y");
  // Children start below the 23-point header, and their right edge stops at least 3.5 points
  // before the container's.
  for (const std::size_t index : {1u, 2u}) {
    EXPECT_FALSE(tiles[index].container);
    EXPECT_GE(tiles[index].frame.y, tiles[0].frame.y + 23);
    EXPECT_LE(tiles[index].frame.x + tiles[index].frame.width,
              tiles[0].frame.x + tiles[0].frame.width - 3.5);
  }
  EXPECT_EQ(tiles[3].id, "/r/b");
  // The tooltip has three lines: name, full path, then size with share, here 100 of 1000.
  EXPECT_EQ(tiles[3].tooltip, "b\n/r/b\n100 bytes · 10%");
  // Leaves tell a screen reader their size, share and what a click does; containers their size.
  EXPECT_EQ(tiles[3].accessibleValue, "100 bytes, 10%");
  EXPECT_EQ(tiles[3].accessibleHint, language.localizer.string("diskmap.hint.item"));
  EXPECT_EQ(tiles[0].accessibleValue, "900 bytes");
  EXPECT_EQ(tiles[0].accessibleHint, "");
  DiskMapEntry partial = file;
  partial.isPartial = true;
  const std::vector<DiskTreemapTileView> partialTiles =
      DiskTreemapTiles::layout({partial}, {0, 0, 600, 400}, 1000, language.localizer, "en-US");
  ASSERT_EQ(partialTiles.size(), 1u);
  // For a partial entry the value is the partial form of the size with no percentage after it.
  EXPECT_EQ(partialTiles[0].accessibleValue, DiskMapFormat::size(100, true, language.localizer));
}

TEST(DiskMapPageRulesTests, ScanCardAcrossTheSituations) {
  testing::LanguageFixture language(testing::builtInTables());
  Localizer& l10n = language.localizer;
  // One situation and the card expected for it. There is no field for stops, because the loop
  // derives it as the opposite of startsScan.
  struct Case {
    const char* name;
    MapRules::ScanCardInputs inputs;
    std::string title;
    std::string detail;
    bool compact;
    std::string identifier;
    bool startsScan;
  };
  // Formatted here with the same formatter and style the card is expected to use, so the live
  // bytes case does not depend on a spelled-out size.
  const std::string bytes =
      ByteCountFormatter::string(5'000'000, ByteCountFormatter::CountStyle::file);
  // Built by a function: a table of aggregates holding optionals trips a false warning in GCC.
  const auto inputs = [](bool scanning, bool background, JourneyStatus status, const char* activeID,
                         std::int64_t entries, std::uint64_t bytes, bool hasCurrent) {
    MapRules::ScanCardInputs made;
    made.isScanning = scanning;
    made.isBackgroundRefresh = background;
    made.status = status;
    // A null activeID leaves the optional empty, which is how a scan with no active stage yet is
    // expressed.
    if (activeID != nullptr) {
      made.activeID = activeID;
    }
    made.scannedEntries = entries;
    made.liveScannedBytes = bytes;
    made.hasCurrent = hasCurrent;
    return made;
  };
  // The title follows the stage: no active stage reads as waiting, otherwise the stage's own text
  // is used. The detail follows the counts: 3 entries and no bytes gives the files-read text, 7
  // entries with 5,000,000 bytes gives both numbers, and a background refresh of 9 entries gives
  // the refreshing text. A stopped scan offers a rescan and mentions saved data only when a folder
  // is on screen.
  const std::vector<Case> cases = {
      {"first visit", inputs(false, false, JourneyStatus::idle, nullptr, 0, 0, false),
       l10n.string("scan.card.start"), l10n.string("scan.card.disk_detail"), false,
       "diskmap.scanPrimary", true},
      {"cold scan waiting for the permit",
       inputs(true, false, JourneyStatus::running, nullptr, 3, 0, false),
       l10n.string("scan.waiting"), l10n.format("scan.files_read", {3}), true,
       "diskmap.scanActivity", false},
      {"live bytes",
       inputs(true, false, JourneyStatus::running, "scan.stage.space_map", 7, 5'000'000, false),
       l10n.string("scan.stage.space_map"), l10n.format("diskmap.scanning_inline", {7, bytes}),
       true, "diskmap.scanActivity", false},
      {"background refresh",
       inputs(true, true, JourneyStatus::running, "scan.stage.space_map", 9, 0, true),
       l10n.string("scan.stage.space_map"), l10n.format("diskmap.refreshing_inline", {9}), true,
       "diskmap.scanActivity", false},
      {"stopped without a folder",
       inputs(false, false, JourneyStatus::stopped, nullptr, 0, 0, false),
       l10n.string("scan.card.rescan"), "", true, "diskmap.scanActivity", true},
      {"stopped with a folder", inputs(false, false, JourneyStatus::stopped, nullptr, 0, 0, true),
       l10n.string("scan.card.rescan"), l10n.string("scan.card.saved"), true,
       "diskmap.scanActivity", true},
  };
  for (const Case& item : cases) {
    // Names the failing situation, since all of them share the same expectations below.
    SCOPED_TRACE(item.name);
    const MapRules::ScanCard card = MapRules::scanCard(item.inputs, l10n);
    EXPECT_TRUE(card.shown);
    EXPECT_EQ(card.title, item.title);
    EXPECT_EQ(card.detail, item.detail);
    EXPECT_EQ(card.compact, item.compact);
    EXPECT_EQ(card.identifier, item.identifier);
    EXPECT_EQ(card.startsScan, item.startsScan);
    // Every card shown here has exactly one action, either starting a scan or stopping it.
    EXPECT_EQ(card.stops, !item.startsScan);
  }
  // A complete map shows no card.
  EXPECT_FALSE(
      MapRules::scanCard(inputs(false, false, JourneyStatus::complete, nullptr, 0, 0, true), l10n)
          .shown);
}

TEST(DiskMapPageRulesTests, ActivationAndHover) {
  DiskMapEntry chain = entryFor(nodeAt("/r/a", true));
  // A collapsed chain is one entry standing for nested folders, so activating it opens the target
  // /r/a/b/c and not the entry's own path /r/a.
  chain.collapsedTargetNode = nodeAt("/r/a/b/c", true);
  DiskMapEntry file = entryFor(nodeAt("/r/f", false));
  DiskMapEntry other;
  other.id = std::string(DiskMapEntry::otherID);
  other.containerPath = "/r";
  // This remainder belongs to /r/a while the current folder is /r. Activating it opens its
  // container, whereas the remainder of the current folder itself switches to list mode.
  DiskMapEntry nestedOther = other;
  nestedOther.id = "/r/a/#other";
  nestedOther.containerPath = "/r/a";
  nestedOther.depth = 1;
  // Copies of the remainder entry that keep its id, so the flags must be checked before the id, or
  // these would switch to list mode.
  DiskMapEntry metadata = other;
  metadata.isMetadata = true;
  DiskMapEntry unaccounted = other;
  unaccounted.isSystemUnaccounted = true;
  const std::optional<std::string> current = "/r";
  EXPECT_EQ(MapRules::activate(chain, current),
            (MapRules::Activation{ActivationKind::open, "/r/a/b/c"}));
  EXPECT_EQ(MapRules::activate(file, current),
            (MapRules::Activation{ActivationKind::select, "/r/f"}));
  EXPECT_EQ(MapRules::activate(other, current),
            (MapRules::Activation{ActivationKind::listMode, {}}));
  EXPECT_EQ(MapRules::activate(nestedOther, current),
            (MapRules::Activation{ActivationKind::open, "/r/a"}));
  EXPECT_EQ(MapRules::activate(metadata, current),
            (MapRules::Activation{ActivationKind::showInfo, {}}));
  EXPECT_EQ(MapRules::activate(unaccounted, current),
            (MapRules::Activation{ActivationKind::showInfo, {}}));

  // A screen reader hears what activation does.
  EXPECT_EQ(MapRules::tileHintKey(chain), "diskmap.hint.folder");
  EXPECT_EQ(MapRules::tileHintKey(file), "diskmap.hint.item");
  EXPECT_EQ(MapRules::tileHintKey(other), "diskmap.list_mode");
  EXPECT_EQ(MapRules::tileHintKey(metadata), "diskmap.about");
  EXPECT_EQ(MapRules::tileHintKey(unaccounted), "diskmap.about");

  // A late exit of A after entering B keeps B.
  std::optional<std::string> hovered = MapRules::hover(std::nullopt, "A", true);
  hovered = MapRules::hover(hovered, "B", true);
  hovered = MapRules::hover(hovered, "A", false);
  EXPECT_EQ(hovered, "B");
  EXPECT_EQ(MapRules::hover(hovered, "B", false), std::nullopt);
}

TEST(DiskMapPageRulesTests, ListRowsAndMore) {
  // The number shown is the smaller of the row count and the limit, and the more button appears
  // only when rows are left over. With 101 rows, a limit of 100 hides one and a limit of 200 hides
  // none.
  EXPECT_EQ(MapRules::listRows(100, 100).shown, 100u);
  EXPECT_FALSE(MapRules::listRows(100, 100).showsMore);
  EXPECT_EQ(MapRules::listRows(101, 100).shown, 100u);
  EXPECT_TRUE(MapRules::listRows(101, 100).showsMore);
  EXPECT_EQ(MapRules::listRows(101, 200).shown, 101u);
  EXPECT_FALSE(MapRules::listRows(101, 200).showsMore);
}

TEST(DiskMapPageRulesTests, SpaceBarTargets) {
  // The snapshot holds /r/a/x, but the presentation below does not, so a target can be resolved
  // from either source.
  DiskMapSnapshotBuilder tree("/r", 300);
  tree.folder("/r/a", 200).file("/r/a/x", 200).file("/r/f", 100);
  const DiskUsageSnapshot snapshot = tree.take();
  DiskMapPresentation presentation;
  DiskMapEntry other;
  other.id = std::string(DiskMapEntry::otherID);
  presentation.setEntries({entryFor(nodeAt("/r/f", false)), other});
  // When both paths are given, the first one wins.
  EXPECT_EQ(MapRules::spaceBarTarget("/r/f", "/r/a/x", presentation, &snapshot), "/r/f");
  // x is missing from the entries, so it is found through the snapshot.
  EXPECT_EQ(MapRules::spaceBarTarget(std::nullopt, "/r/a/x", presentation, &snapshot), "/r/a/x");
  // The remainder entry is in the presentation but stands for no single file, so there is nothing
  // to preview.
  EXPECT_EQ(MapRules::spaceBarTarget(other.id, std::nullopt, presentation, &snapshot),
            std::nullopt);
  // A path known to neither the entries nor the snapshot gives no target, so a stale path is
  // dropped.
  EXPECT_EQ(MapRules::spaceBarTarget("/r/zz", std::nullopt, presentation, &snapshot), std::nullopt);
  EXPECT_EQ(MapRules::spaceBarTarget(std::nullopt, std::nullopt, presentation, &snapshot),
            std::nullopt);
  // The same x that resolved above is lost once the snapshot is null, because the entries alone do
  // not contain it.
  EXPECT_EQ(MapRules::spaceBarTarget("/r/a/x", std::nullopt, presentation, nullptr), std::nullopt);
}

TEST(DiskMapPageRulesTests, DetailStripPrefersHoverAndExplainsUnaccounted) {
  testing::LanguageFixture language(testing::builtInTables());
  const DiskUsageNode current = nodeAt("/home/u", true, 1000);
  DiskMapPresentation presentation;
  // Shares in the strip are taken of this value, so b's 400 bytes read as 40%.
  presentation.denominatorBytes = 1000;
  // This entry has a weight but no node, so it has no path of its own to show as a location.
  DiskMapEntry unaccounted;
  unaccounted.id = std::string(DiskMapEntry::unaccountedID);
  unaccounted.isSystemUnaccounted = true;
  unaccounted.weight = 100;
  presentation.setEntries({entryFor(nodeAt("/home/u/a", false, 600)),
                           entryFor(nodeAt("/home/u/b", false, 400)), unaccounted});

  // The first id is the selection and the second the hover. With both set, the strip describes b
  // and is not pinned, and the home prefix is shortened to a tilde.
  const MapRules::Hud both = MapRules::hud("/home/u/a", "/home/u/b", presentation, nullptr, current,
                                           "/home/u", language.localizer, "en-US");
  EXPECT_TRUE(both.shown);
  EXPECT_FALSE(both.pinned);
  EXPECT_EQ(both.title, "b");
  EXPECT_EQ(both.sizeText, "400 bytes (40%)");
  EXPECT_EQ(both.location, "~/b");

  // Without a hover the strip describes the selection and reports itself pinned, with the full
  // path kept beside the title.
  const MapRules::Hud pinned = MapRules::hud("/home/u/a", std::nullopt, presentation, nullptr,
                                             current, "/home/u", language.localizer, "en-US");
  EXPECT_TRUE(pinned.pinned);
  EXPECT_EQ(pinned.title, "a");
  EXPECT_EQ(pinned.path, "/home/u/a");

  // The explanatory hint takes the place of the location.
  const MapRules::Hud hint = MapRules::hud(std::nullopt, unaccounted.id, presentation, nullptr,
                                           current, "/home/u", language.localizer, "en-US");
  EXPECT_EQ(hint.location, language.localizer.string("diskmap.unaccounted_strip_hint"));
  EXPECT_FALSE(MapRules::hud(std::nullopt, std::nullopt, presentation, nullptr, current, "/home/u",
                             language.localizer, "en-US")
                   .shown);
}

TEST(DiskMapPageRulesTests, VolumeTextsBarAndIssues) {
  testing::LanguageFixture language(testing::builtInTables());
  Localizer& l10n = language.localizer;
  const auto bytes = [](std::uint64_t count) {
    return ByteCountFormatter::clampedString(count, ByteCountFormatter::CountStyle::file);
  };
  // Purgeable space is mentioned from 67,108,864 bytes, which is 64 times 1024 times 1024. One
  // byte less and only the available space is given.
  EXPECT_EQ(MapRules::freeSpaceText(1000, 67'108'863, l10n),
            l10n.format("diskmap.volume.avail_only", {bytes(1000)}));
  EXPECT_EQ(MapRules::freeSpaceText(1000, 67'108'864, l10n),
            l10n.format("diskmap.volume.avail_with_purgeable", {bytes(1000), bytes(67'108'864)}));

  // Each width is a fraction of the first argument, and the second bar gets only what the first
  // leaves: 600 of 1000 is 0.6, and 500 would be 0.5 but is cut to 0.4.
  EXPECT_EQ(MapRules::barWidths(1000, 600, 500), (MapRules::BarWidths{0.6, 0.4}));
  // 1500 of 1000 is capped at 1, which leaves no room for the second bar.
  EXPECT_EQ(MapRules::barWidths(1000, 1500, 10), (MapRules::BarWidths{1, 0}));
  // A zero total gives empty bars, so nothing is divided by zero.
  EXPECT_EQ(MapRules::barWidths(0, 600, 500), (MapRules::BarWidths{}));

  // The line has its own order, with cancelled before unreadable although the input has them
  // reversed, and inProgress adds no text.
  EXPECT_EQ(
      MapRules::issueLine(
          {DiskScanIssue::unreadable, DiskScanIssue::inProgress, DiskScanIssue::cancelled}, l10n),
      l10n.string("diskmap.issue.cancelled") + " · " + l10n.string("diskmap.issue.unreadable"));
  EXPECT_EQ(MapRules::issueLine({}, l10n), "");
}

TEST(DiskMapPageRulesTests, CustomPillAndToolbarTrail) {
  testing::LanguageFixture language(testing::builtInTables());
  Localizer& l10n = language.localizer;
  const std::optional<std::string> projects = "/home/u/Projects";
  // The active pill shows only the last component of the path.
  EXPECT_EQ(MapRules::customScopeTitle(true, projects, l10n),
            l10n.format("diskmap.scope.custom_active", {"Projects"}));
  // After a switch to home the pill reads the plain title again.
  EXPECT_EQ(MapRules::customScopeTitle(false, projects, l10n), l10n.string("diskmap.scope.custom"));
  // Custom can be active before a folder is known, and the plain title covers that case.
  EXPECT_EQ(MapRules::customScopeTitle(true, std::nullopt, l10n),
            l10n.string("diskmap.scope.custom"));

  // The root has no last path component to show, so its title is passed in. As the only crumb it
  // is also the current one, and its remaining flags are off.
  const std::vector<MapRules::Crumb> one = MapRules::crumbs({"/"}, "/", false, "Root");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (MapRules::Crumb{"/", "Root", true, false, false}));

  const std::vector<MapRules::Crumb> three =
      MapRules::crumbs({"/", "/home", "/home/u"}, "/home/u", false, "Root");
  ASSERT_EQ(three.size(), 3u);
  // Ancestors are enabled and not current, while the last crumb is current and not enabled, so the
  // folder on screen is not a link to itself.
  EXPECT_EQ(three[0], (MapRules::Crumb{"/", "Root", false, true, true}));
  EXPECT_EQ(three[1], (MapRules::Crumb{"/home", "home", false, true, true}));
  EXPECT_EQ(three[2], (MapRules::Crumb{"/home/u", "u", true, false, false}));
  // A foreground scan disables every crumb; a background refresh is no foreground scan.
  for (const MapRules::Crumb& crumb :
       MapRules::crumbs({"/", "/home", "/home/u"}, "/home/u", true, "Root")) {
    EXPECT_FALSE(crumb.enabled);
  }

  // The data volume is listed first below, so picking System shows that the root flag decides and
  // not the position.
  DiskVolumeSpaceOverview data{.volumeName = "Data", .mountPath = "/data"};
  DiskVolumeSpaceOverview system{.volumeName = "System", .mountPath = "/"};
  system.isRootFileSystem = true;
  const OperatingSystemRelease debian{.name = "Debian GNU/Linux"};
  EXPECT_EQ(MapRules::rootVolumeName({data, system}, std::nullopt, debian), "System");
  // With no root volume in the list, the label comes next, ahead of the operating system's name.
  EXPECT_EQ(MapRules::rootVolumeName({data}, "Label", debian), "Label");
  EXPECT_EQ(MapRules::rootVolumeName({}, std::nullopt, debian), "Debian GNU/Linux")
      << "no volume describes the root: the installed system names it";
  // An empty release has no name either, so a fixed word ends the chain and the title is not
  // blank.
  EXPECT_EQ(MapRules::rootVolumeName({}, std::nullopt, {}), "Linux");
}

}  // namespace
}  // namespace corvane
