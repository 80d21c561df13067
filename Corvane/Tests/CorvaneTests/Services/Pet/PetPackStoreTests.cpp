/*
 * Exercises PetPackStore against real folders: packs are laid out on disk through a
 * PetPackStoreFixture, the store is opened, and the listing, selection or removal is checked.
 * Packs and stored defaults are put in place before `open()`; a later change on disk is picked up
 * through `reload()`. The selection lives in two places that have to agree, the store's
 * `activePackId()` and the fixture's defaults under `activeIdKey`. The last test carries the
 * selected pack on to PetAssets, which cuts a still frame from its sheet.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PetPackStoreFixture.hpp"
#include "Services/Pet/PetAssets.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::PetPackStoreFixture;

// Keeps the store's own order, so one comparison checks sorting and duplicates as well as which
// packs were accepted.
std::vector<std::string> displayNames(const PetPackStore& store) {
  std::vector<std::string> names;
  for (const PetPack& pack : store.packs()) {
    names.push_back(pack.manifest.displayName);
  }
  return names;
}

TEST(PetPackStoreTests, TheFirstListingCreatesTheRootAndListsNothing) {
  PetPackStoreFixture fixture;
  EXPECT_TRUE(fixture.open().packs().empty());
  EXPECT_TRUE(fs::is_directory(fixture.root));
}

// Ten entries go in and five come out: the dot folder, the pack without a sheet, the two without a
// usable pet.json and the plain file drop out, and none of them stops the listing of the rest.
TEST(PetPackStoreTests, ListingSkipsWhatIsNoUsablePackAndSortsByName) {
  PetPackStoreFixture fixture;
  // The order needs a comparison that ignores case and reads digits as numbers. By plain bytes
  // "pack 10" would come after "Twin"; with case ignored but digits compared one by one it would
  // come before "Pack 9".
  fixture.addPack("p10", PetPackStoreFixture::manifest("p10", "pack 10"));
  fixture.addPack("p9", PetPackStoreFixture::manifest("p9", "Pack 9"));
  fixture.addPack("twin-a", PetPackStoreFixture::manifest("twin", "Twin"));
  fixture.addPack("twin-b", PetPackStoreFixture::manifest("twin", "Twin"));
  fixture.addPack(".hidden", PetPackStoreFixture::manifest("hidden", "Hidden"));
  fs::remove(fixture.addPack("nosheet", PetPackStoreFixture::manifest("nosheet", "No sheet")) +
             "/sheet.png");
  // This parses as JSON, so it is the manifest's content that rules the pack out.
  PetPackStoreFixture::writeText(
      fixture.addPack("badjson", PetPackStoreFixture::manifest("badjson", "x")) + "/pet.json",
      "{\"id\": 1}");
  fixture.addPack("nojson", PetPackStoreFixture::manifest("nojson", "x"));
  fs::remove(fixture.root + "/nojson/pet.json");
  auto badGrid = PetPackStoreFixture::manifest("badgrid", "Bad grid");
  badGrid["columns"] = 20;
  badGrid["rows"] = 11;
  badGrid["frameWidth"] = 200;
  fixture.addPack("badgrid", badGrid);  // 220 cells; the 400 × 200 sheet infers one cell
  PetPackStoreFixture::writeText(fixture.root + "/plainfile", "x");

  PetPackStore& store = fixture.open();
  EXPECT_EQ(displayNames(store),
            (std::vector<std::string>{"Bad grid", "Pack 9", "pack 10", "Twin", "Twin"}));
  // The twins tie on id and name, yet their order is fixed, and selecting by the shared id settles
  // on the first of them.
  EXPECT_EQ(store.packs()[3].directory, fixture.root + "/twin-a");
  store.selectPack("twin");
  ASSERT_NE(store.activePack(), nullptr);
  EXPECT_EQ(store.activePack()->directory, fixture.root + "/twin-a");
  // The declared 20 columns are not kept: the pack stays listed with the inferred grid.
  EXPECT_EQ(store.packs()[0].manifest.columns, 1);
}

// Three ways out of a pack's folder: a path through "..", an absolute path and a link. A real
// image lies at the end of each, so only its location can keep the pack off the list.
TEST(PetPackStoreTests, APackWhoseSheetLiesOutsideItsFolderIsNotListed) {
  PetPackStoreFixture fixture;
  const std::string outside = fixture.home / "elsewhere/sheet.png";
  testing::saveImage(testing::fixtureSheet(4, 2, 100, 100), outside);
  fixture.addPack("other", PetPackStoreFixture::manifest("other", "Other"));
  for (const auto& [name, path] :
       {std::pair{"escape", std::string("../other/sheet.png")}, std::pair{"absolute", outside},
        std::pair{"linked", std::string("link.png")}}) {
    auto manifest = PetPackStoreFixture::manifest(name, name);
    manifest["spritesheetPath"] = path;
    fixture.addPack(name, manifest);
  }
  // The link needs the folder that `addPack` creates in the loop, and must exist before the
  // listing, or the pack would be refused for a missing sheet instead.
  fs::create_symlink(outside, fixture.root + "/linked/link.png");
  EXPECT_EQ(displayNames(fixture.open()), (std::vector<std::string>{"Other"}));
}

TEST(PetPackStoreTests, SelectionIsStoredAndDroppedWithItsPack) {
  PetPackStoreFixture fixture;
  fixture.addPack("fox", PetPackStoreFixture::manifest("fox", "Fox"));
  // A stored id with no pack behind it: opening has to clear the stored value too, not just start
  // without a selection.
  ASSERT_TRUE(fixture.defaults.set(PetPackStore::activeIdKey, "gone").hasValue());
  PetPackStore& store = fixture.open();
  EXPECT_FALSE(store.activePackId().has_value());
  EXPECT_FALSE(fixture.defaults.string(PetPackStore::activeIdKey).hasValue());

  store.selectPack("unknown");
  EXPECT_FALSE(store.activePackId().has_value());
  store.selectPack("fox");
  EXPECT_EQ(fixture.defaults.string(PetPackStore::activeIdKey).valueOr(std::string()), "fox");
  // An unknown id is ignored rather than taken as a deselection, so the earlier choice survives.
  store.selectPack("unknown");
  EXPECT_EQ(store.activePackId(), "fox");
}

TEST(PetPackStoreTests, RemovalRefusesBadIdsLinksAndMissingFolders) {
  PetPackStoreFixture fixture;
  fixture.addPack("fox", PetPackStoreFixture::manifest("fox", "Fox"));
  const std::string outside = fixture.home.makeFolder("outside", 0700);
  fs::create_symlink(outside, fixture.root + "/escape");
  PetPackStore& store = fixture.open();
  store.selectPack("fox");
  struct Case {
    const char* id;
    int code;
  };
  // The first two ids are no single folder name and are refused as names. "escape" is a proper
  // name but a link, and "missing" has nothing behind it.
  const Case cases[] = {
      {"a/b", PetPackStore::fileReadInvalidFileName},
      {"..", PetPackStore::fileReadInvalidFileName},
      {"escape", PlatformError::fileReadNoPermission},
      {"missing", PlatformError::fileNoSuchFile},
  };
  for (const Case& item : cases) {
    const Status removed = store.removePack(item.id);
    ASSERT_FALSE(removed.hasValue()) << item.id;
    EXPECT_EQ(removed.error().domain, PlatformError::fileDomain) << item.id;
    EXPECT_EQ(removed.error().code, item.code) << item.id;
  }
  // Following the link would have taken away the folder outside, so both the link and its target
  // are checked. The refusals must also leave the selection and the listing alone.
  EXPECT_TRUE(fs::is_symlink(fixture.root + "/escape"));
  EXPECT_TRUE(fs::is_directory(outside));
  EXPECT_EQ(store.activePackId(), "fox");
  EXPECT_EQ(store.packs().size(), 1U);
}

TEST(PetPackStoreTests, RemovingTheActivePackMovesItToTheTrashAndClearsTheSelection) {
  PetPackStoreFixture fixture;
  fixture.addPack("fox", PetPackStoreFixture::manifest("fox", "Fox"));
  PetPackStore& store = fixture.open();
  store.selectPack("fox");
  ASSERT_TRUE(store.removePack("fox").hasValue());
  EXPECT_FALSE(store.activePackId().has_value());
  EXPECT_FALSE(fixture.defaults.string(PetPackStore::activeIdKey).hasValue());
  EXPECT_TRUE(store.packs().empty());
  EXPECT_FALSE(fs::exists(fixture.root + "/fox"));
  // The freedesktop.org Trash layout: the pack goes under `files`, and a record of the same name
  // in the sibling `info` folder tells a restore tool where it came from.
  const std::string trashed = fixture.trashFiles() + "/fox";
  EXPECT_TRUE(fs::exists(trashed + "/pet.json"));
  EXPECT_TRUE(fs::exists(fs::path(fixture.trashFiles()).parent_path() / "info/fox.trashinfo"));

  // A Trash client puts it back where it was.
  const std::string command = "cd '" + fixture.root + "' && printf 0 | env -i PATH=/usr/bin:/bin " +
                              "HOME='" + fixture.home.path() + "' XDG_DATA_HOME='" +
                              fixture.context.dataHome + "' trash-restore >/dev/null 2>&1";
  // `trash-restore` offers what was trashed from the current folder, hence the `cd`, and `printf
  // 0` picks the first entry. `env -i` with its own HOME and XDG_DATA_HOME keeps it to the
  // fixture's Trash. The tool must be installed in /usr/bin or /bin.
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(fs::exists(fixture.root + "/fox/pet.json"));
  // The folder came back without the store's doing, so the list has to be read again.
  store.reload();
  EXPECT_EQ(store.packs().size(), 1U);
}

TEST(PetPackStoreTests, ResolvedImageUsesTheActivePacksStillFrame) {
  PetPackStoreFixture fixture;
  auto manifest = PetPackStoreFixture::manifest("fox", "Fox");
  manifest["moodFrames"] = {{"happy", 6}};
  fixture.addPack("fox", manifest);
  PetPackStore& store = fixture.open();
  PetImageLibrary builtIn(PetImageLocations{});
  EXPECT_FALSE(PetAssets::resolvedImage(PetMood::happy, PetSkin::knight, true, store,
                                        fixture.frames, builtIn)
                   .has_value());
  store.selectPack("fox");
  ASSERT_NE(store.activePack(), nullptr);
  // `talk` has no entry in `moodFrames`, so cell 1 is its default.
  EXPECT_EQ(store.activePack()->frameIndex(PetMood::talk), 1);
  // A negative cell (which the listing would refuse) still names cell 0.
  PetPack negative = *store.activePack();
  negative.manifest.moodFrames = std::map<std::string, std::int64_t>{{"sleep", -3}};
  EXPECT_EQ(negative.frameIndex(PetMood::sleep), 0);
  const auto happy = PetAssets::resolvedImage(PetMood::happy, PetSkin::knight, true, store,
                                              fixture.frames, builtIn);
  ASSERT_TRUE(happy.has_value());
  // The centre's colour tells which cell was cut: 6, as mapped for `happy`.
  EXPECT_EQ(testing::centreColour(*happy), testing::cellColour(6));
  // With the flag off the selected pack is passed over, and the built-in library has nothing to
  // offer.
  EXPECT_FALSE(PetAssets::resolvedImage(PetMood::happy, PetSkin::knight, false, store,
                                        fixture.frames, builtIn)
                   .has_value());
}

}  // namespace
}  // namespace corvane
