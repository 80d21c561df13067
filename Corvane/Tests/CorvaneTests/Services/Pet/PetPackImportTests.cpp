/*
 * Runs whole imports: each test builds a zip archive, hands it to a store over a private home, and
 * then looks at the outcome, the packs folder, the active pack and the temporary folder. An import
 * that succeeds installs one folder named after the pack id and makes that pack active; one that
 * is refused or cancelled must leave the packs folder and the active pack as they were. Sheets are
 * coloured by cell, with an offset to tell one pack's pictures from another's.
 */
#include <QBuffer>
#include <QByteArray>
#include <filesystem>
#include <string>
#include <vector>

#include <PetArchiveTestSupport/PetArchiveFixtures.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <PlatformKit/FileSystem.hpp>

#include "PetPackStoreFixture.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::PetPackStoreFixture;
using testing::ZipFixture;

// Encodes in memory, because the archive fixtures take a file's content as a string. The buffer
// writes straight into the byte array, which is then copied out.
std::string pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// A different offset gives every cell another colour, so two packs with the same id and layout can
// still be told apart.
std::string sheet(int offset = 0) {
  return pngBytes(testing::fixtureSheet(4, 2, 100, 100, offset));
}

json manifest(const std::string& id) {
  return {{"id", id},
          {"displayName", "Fox"},
          {"spritesheetPath", "sheet.png"},
          {"columns", 4},
          {"rows", 2}};
}

// A missing folder reads as an empty list, so a check for no installed packs also passes when the
// packs folder was never created. Sorting is needed because directory iteration has no fixed
// order.
std::vector<std::string> names(const std::string& folder) {
  std::vector<std::string> found;
  if (fs::is_directory(folder)) {
    for (const auto& item : fs::directory_iterator(folder)) {
      found.push_back(item.path().filename().string());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// No working folder of an import is left in either place.
void expectNoLeftovers(const PetPackStoreFixture& fixture, const std::string& label) {
  // Both places are searched because a working folder may sit in the temporary folder or, under a
  // hidden name, beside the installed packs.
  for (const std::string& folder : {fixture.temporary.path(), fixture.root}) {
    for (const std::string& name : names(folder)) {
      EXPECT_FALSE(name.starts_with("PetPackImport-") || name.starts_with(".import-"))
          << label << ": " << name;
    }
  }
}

// The store is owned by the fixture and only referred to here, so the fixture must be declared
// first. Calling open() again would destroy the store this reference points to.
struct Importer {
  PetPackStoreFixture fixture;
  PetPackStore& store = fixture.open();

  PetPackOutcome<PetPack> run(ZipFixture& zip, std::stop_token stop = {}) {
    return store.importZip(zip.write(), std::move(stop));
  }
  ZipFixture zip(const std::string& name = "pack.zip") const {
    return ZipFixture(fixture.temporary / name);
  }
};

TEST(PetPackImportTests, InstallsOnlyTheNormalisedManifestAndTheSheetAndSelectsThePack) {
  Importer importer;
  // One key the manifest does not know and one it does: the first must be gone from the installed
  // pet.json, the second must survive.
  json written = manifest("fox");
  written["unknown"] = "dropped";
  written["description"] = "kept";
  auto zip = importer.zip();
  zip.folder("Fox/")
      .file("Fox/pet.json", written.dump())
      .file("Fox/sheet.png", sheet())
      .file("Fox/readme.txt", "ignored");
  const auto installed = importer.run(zip);
  ASSERT_TRUE(installed.hasValue());
  EXPECT_EQ(installed->manifest.id, "fox");
  const std::string folder = importer.fixture.root + "/fox";
  EXPECT_EQ(names(folder), (std::vector<std::string>{"pet.json", "sheet.png"}));
  const std::string text = FileSystem::readFile(folder + "/pet.json").valueOr(std::string());
  const json stored = json::parse(text);
  EXPECT_FALSE(stored.contains("unknown"));
  EXPECT_EQ(stored["description"], "kept");
  EXPECT_EQ(stored["spritesheetPath"], "sheet.png");
  EXPECT_EQ(stored["moodFrames"], json(PetPackManifest::defaultMoodFrames()));
  // The keys are written in sorted order, so the installed text does not depend on how the
  // archive's manifest was laid out.
  EXPECT_LT(text.find("\"columns\""), text.find("\"description\""));
  EXPECT_EQ(importer.store.activePackId(), "fox");
  // The choice is also saved in the defaults and not just held by the store.
  EXPECT_EQ(importer.fixture.defaults.string(PetPackStore::activeIdKey).valueOr(std::string()),
            "fox");
  expectNoLeftovers(importer.fixture, "success");
}

TEST(PetPackImportTests, ManifestAndSheetAreFoundWhereTheArchiveKeepsThem) {
  {
    Importer importer;  // another .json file, a sheet path in a subfolder, a blank display name
    json written = manifest("fox");
    // The archive has no art folder; the sheet is found by its file name alone and installed
    // beside pet.json.
    written["spritesheetPath"] = "art/b.png";
    written["displayName"] = "";
    auto zip = importer.zip();
    zip.file("meta.json", written.dump()).file("b.png", sheet());
    const auto installed = importer.run(zip);
    ASSERT_TRUE(installed.hasValue());
    EXPECT_EQ(installed->manifest.displayName, "fox");
    EXPECT_EQ(names(importer.fixture.root + "/fox"),
              (std::vector<std::string>{"b.png", "pet.json"}));
  }
  {
    Importer importer;  // the named sheet is missing: the first ".png" beside the manifest
    auto zip = importer.zip("Blue-Fox.zip");
    json written = manifest(" ");
    // The manifest names sheet.png, which is absent. The picture in the subfolder z is passed
    // over, and a.PNG is taken although its extension is in capitals. The blank id gives way to
    // the archive's name without its extension, Blue-Fox.
    zip.file("p/pet.json", written.dump()).file("p/z/second.png", sheet()).file("p/a.PNG", sheet());
    const auto installed = importer.run(zip);
    ASSERT_TRUE(installed.hasValue());
    EXPECT_EQ(installed->manifest.id, "Blue-Fox");
    EXPECT_EQ(installed->manifest.spritesheetPath, "a.PNG");
  }
}

TEST(PetPackImportTests, RefusalsLeaveNoWorkingFolderAndInstallNothing) {
  struct Case {
    const char* label;
    std::string archive;
    std::vector<std::pair<std::string, std::string>> files;
    PetPackError expected;
  };
  // The lengths are passed explicitly because a plain literal would end at its first zero byte.
  // The file is found under the name the manifest gives, so the failure expected is importFailed
  // and not missingSpritesheet.
  const std::string heic = std::string("\0\0\0\x10", 4) + "ftypheic" + std::string(4, '\0') +
                           std::string("\0\0\0\x30", 4) + "meta" + std::string(4, '\0') +
                           std::string("\0\0\0\x24", 4) + "iprp" + std::string("\0\0\0\x1C", 4) +
                           "ipco" + std::string("\0\0\0\x14", 4) + "ispe" + std::string(4, '\0') +
                           std::string("\0\0\x01\0\0\0\x01\0", 8);
  json hidden = manifest(".fox");
  json heicManifest = manifest("fox");
  heicManifest["spritesheetPath"] = "sheet.heic";
  // The blank id in the second archive falls back to the archive's name, and "My Fox" is no valid
  // id because of its space. An entry that climbs out with ".." makes the whole archive fail; it
  // is not merely skipped.
  const Case cases[] = {
      {"no manifest", "pack.zip", {{"sheet.png", sheet()}}, PetPackError::invalidManifest},
      {"undecodable manifest",
       "pack.zip",
       {{"pet.json", "{}"}, {"sheet.png", sheet()}},
       PetPackError::invalidManifest},
      {"archive name with a space",
       "My Fox.zip",
       {{"pet.json", manifest("").dump()}, {"sheet.png", sheet()}},
       PetPackError::invalidManifest},
      {"hidden id",
       "pack.zip",
       {{"pet.json", hidden.dump()}, {"sheet.png", sheet()}},
       PetPackError::invalidManifest},
      {"no sheet",
       "pack.zip",
       {{"pet.json", manifest("fox").dump()}},
       PetPackError::missingSpritesheet},
      {"undecodable sheet",
       "pack.zip",
       {{"pet.json", heicManifest.dump()}, {"sheet.heic", heic}},
       PetPackError::importFailed},
      {"unsafe entry",
       "pack.zip",
       {{"pet.json", manifest("fox").dump()}, {"../sheet.png", sheet()}},
       PetPackError::unzipFailed},
  };
  for (const Case& item : cases) {
    // A fresh importer for every case keeps a pack or an active id left by one case from hiding a
    // failure in the next.
    Importer importer;
    auto zip = importer.zip(item.archive);
    for (const auto& [name, content] : item.files) {
      zip.file(name, content);
    }
    const auto outcome = importer.run(zip);
    ASSERT_FALSE(outcome.hasValue()) << item.label;
    EXPECT_EQ(packError(outcome.error()), item.expected) << item.label;
    EXPECT_TRUE(names(importer.fixture.root).empty()) << item.label;
    EXPECT_FALSE(importer.store.activePackId().has_value()) << item.label;
    expectNoLeftovers(importer.fixture, item.label);
  }
}

TEST(PetPackImportTests, ASecondImportOfTheSameIdIsRefusedAndACancelledOneInstallsNothing) {
  Importer importer;
  auto first = importer.zip("first.zip");
  first.file("pet.json", manifest("fox").dump()).file("sheet.png", sheet());
  ASSERT_TRUE(importer.run(first).hasValue());
  // The second archive carries other colours, so comparing the sheet's bytes shows whether the
  // refused import overwrote anything.
  const std::string before =
      FileSystem::readFile(importer.fixture.root + "/fox/sheet.png").valueOr(std::string());
  auto second = importer.zip("second.zip");
  second.file("pet.json", manifest("fox").dump()).file("sheet.png", sheet(5));
  const auto again = importer.run(second);
  ASSERT_FALSE(again.hasValue());
  EXPECT_EQ(packError(again.error()), PetPackError::packExists);
  EXPECT_EQ(FileSystem::readFile(importer.fixture.root + "/fox/sheet.png").valueOr(std::string()),
            before);
  expectNoLeftovers(importer.fixture, "pack exists");

  auto other = importer.zip("other.zip");
  other.file("pet.json", manifest("owl").dump()).file("sheet.png", sheet());
  std::stop_source stop;
  // The stop is requested before the import starts, so the outcome is certain and needs no timing.
  // Cancelling is reported as its own type, apart from the pack errors.
  stop.request_stop();
  const auto cancelled = importer.run(other, stop.get_token());
  ASSERT_FALSE(cancelled.hasValue());
  EXPECT_TRUE(std::holds_alternative<PetPackCancelled>(cancelled.error()));
  EXPECT_EQ(names(importer.fixture.root), (std::vector<std::string>{"fox"}));
  EXPECT_EQ(importer.store.activePackId(), "fox");
}

TEST(PetPackImportTests, APackImportedAgainAfterRemovalShowsItsOwnFrames) {
  Importer importer;
  auto first = importer.zip("first.zip");
  first.file("pet.json", manifest("fox").dump()).file("sheet.png", sheet());
  ASSERT_TRUE(importer.run(first).hasValue());
  const PetPack old = *importer.store.activePack();
  // Asking the cache that the store also uses fills it with the first pack's frame and decoded
  // sheet, which the second pack must not inherit.
  auto frame =
      importer.fixture.frames.image("fox", old.directory, old.spritesheetURL, 0, old.manifest);
  ASSERT_EQ(testing::centreColour(*frame), testing::cellColour(0));
  ASSERT_TRUE(importer.store.removePack("fox").hasValue());

  auto second = importer.zip("second.zip");
  second.file("pet.json", manifest("fox").dump()).file("sheet.png", sheet(30));
  ASSERT_TRUE(importer.run(second).hasValue());
  const PetPack fresh = *importer.store.activePack();
  // Index 0 was requested from the first pack and could come back from memory; index 1 was not,
  // and would be cut from the old sheet if that were still held. The right colours are 30 and 31.
  for (const std::int64_t index : {0, 1}) {
    frame = importer.fixture.frames.image("fox", fresh.directory, fresh.spritesheetURL, index,
                                          fresh.manifest);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(testing::centreColour(*frame), testing::cellColour(30 + static_cast<int>(index)));
  }
  const QImage written(QString::fromStdString(fresh.directory + "/frames/f_001.png"));
  EXPECT_EQ(testing::centreColour(written), testing::cellColour(31));
}

}  // namespace
}  // namespace corvane
