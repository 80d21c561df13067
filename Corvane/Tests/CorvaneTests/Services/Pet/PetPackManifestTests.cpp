/*
 * Covers the manifest's JSON form and the rules that settle a pack's id and grid. Decoding and
 * encoding work on text alone, while grid inference and resolution also read a sheet file. Those
 * sheets are bare PNG headers, enough because the grid is worked out from width and height without
 * any pixels. Resolution comes in two kinds, one for importing and one for listing, and the last
 * test sets them side by side on the same input.
 */
#include <string>

#include <PetArchiveTestSupport/PetArchiveFixtures.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/Pet/PetPackGrid.hpp"
#include "Services/Pet/PetPackManifest.hpp"

namespace corvane {
namespace {

using Grid = PetPackGrid::Grid;

TEST(PetPackManifestTests, DecodingIsStrictAboutTypes) {
  const auto minimal =
      PetPackManifest::decode(R"({"id":"fox","displayName":"Fox","spritesheetPath":""})");
  ASSERT_TRUE(minimal.has_value());
  // Fields that are absent from the text must stay unset, not become zero or an empty value.
  EXPECT_EQ(*minimal, (PetPackManifest{.id = "fox", .displayName = "Fox"}));

  struct Case {
    const char* json;
    bool decodes;
  };
  // A null counts as absent, and 3.0 passes because it is a whole number, while 3.5 does not. The
  // two large rows values do not fit a signed 64-bit integer and are refused, not cut down.
  // Unknown keys and unknown animation names do no harm, but a wrong type inside a known field
  // fails the whole manifest.
  const Case cases[] = {
      {R"({"id":"a","displayName":"","spritesheetPath":"","columns":"4"})", false},
      {R"({"id":"a","displayName":"","spritesheetPath":"","columns":null})", true},
      {R"({"id":"a","displayName":"","spritesheetPath":"","columns":3.0})", true},
      {R"({"id":"a","displayName":"","spritesheetPath":"","columns":3.5})", false},
      {R"({"id":"a","displayName":"","spritesheetPath":"","rows":1e30})", false},
      {R"({"id":"a","displayName":"","spritesheetPath":"","rows":18446744073709551615})", false},
      {R"({"id":"a","displayName":""})", false},
      {R"({"Id":"a","displayName":"","spritesheetPath":""})", false},
      {R"({"id":"a","displayName":"","spritesheetPath":"","moodFrames":{"idle":"0"}})", false},
      {R"({"id":"a","displayName":"","spritesheetPath":"","animations":{"idle":{"loop":1}}})",
       false},
      {R"({"id":"a","displayName":"","spritesheetPath":"","animations":{"x":{"fps":7}}})", true},
      {R"({"id":"a","displayName":"","spritesheetPath":"","unknown":[1,2]})", true},
      {R"(["id"])", false},
      {"not json", false},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(PetPackManifest::decode(item.json).has_value(), item.decodes) << item.json;
  }
  const auto floatColumns =
      PetPackManifest::decode(R"({"id":"a","displayName":"","spritesheetPath":"","columns":3.0})");
  EXPECT_EQ(floatColumns->columns, 3);
}

TEST(PetPackManifestTests, EncodingWritesPresentFieldsWithSortedKeysAndRoundTrips) {
  PetPackManifest manifest{.id = "fox", .displayName = "Fox", .spritesheetPath = "s.png"};
  manifest.rows = 2;
  manifest.columns = 4;
  manifest.animations = std::map<std::string, PetAnimClip>{{"idle", {.start = 1, .fps = 4.5}}};
  const std::string text = manifest.encoded();
  EXPECT_LT(text.find("\"animations\""), text.find("\"columns\""));
  EXPECT_LT(text.find("\"columns\""), text.find("\"displayName\""));
  EXPECT_EQ(text.find("description"), std::string::npos);
  // The clip sets only start and fps; its unset count must not be written, not even as null.
  EXPECT_EQ(text.find("count"), std::string::npos);
  EXPECT_EQ(PetPackManifest::decode(text), manifest);
}

TEST(PetPackManifestTests, GridInferenceFromTheSheetHeader) {
  testing::TemporaryDirectory folder;
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    std::optional<Grid> expected;
  };
  // Cell sizes follow from the division: 1536 / 8 = 192 and 1024 / 4 = 256. A 300 by 300 sheet
  // counts as a single cell, while 60 by 500 yields no grid at all.
  const Case cases[] = {
      {1024, 1024, Grid{4, 4, 256, 256}},
      {1536, 1024, Grid{8, 4, 192, 256}},
      {300, 300, Grid{1, 1, 300, 300}},
      {60, 500, std::nullopt},
  };
  for (const Case& item : cases) {
    const std::string sheet =
        folder.writeFile("sheet.png", testing::pngHeader(item.width, item.height));
    EXPECT_EQ(PetPackGrid::inferGrid(sheet), item.expected) << item.width << "x" << item.height;
  }
  EXPECT_EQ(PetPackGrid::inferGrid(folder.writeFile("text.png", "no image")), std::nullopt);
}

TEST(PetPackManifestTests, PackIdentifiers) {
  const std::string sixtyFour(64, 'a');
  struct Case {
    std::string raw;
    std::optional<std::string> expected;
  };
  // Surrounding blanks and line breaks are trimmed, but a space inside is refused. Sixty-four
  // letters are the longest accepted. The accented literal is split because the c after \xBC is a
  // hex digit and would be read as part of the escape.
  const Case cases[] = {
      {"  fox-1_a.b \n", "fox-1_a.b"},
      {sixtyFour, sixtyFour},
      {sixtyFour + "a", std::nullopt},
      {"f\xC3\xBC"
       "chs",
       "f\xC3\xBC"
       "chs"},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"a/b", std::nullopt},
      {"a b", std::nullopt},
      {"a!", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(PetPackGrid::sanitizedPackId(item.raw), item.expected) << item.raw;
  }
}

TEST(PetPackManifestTests, GridResolutionDiffersBetweenImportAndListing) {
  testing::TemporaryDirectory folder;
  const std::string square = folder.writeFile("square.png", testing::pngHeader(1024, 1024));
  const std::string unreadable = folder.writeFile("bad.png", "x");
  const PetPackManifest oneByOne{.id = "a", .displayName = "A", .columns = 1, .rows = 1};

  // Import does not take a one by one grid at its word: 1024 pixels are inferred as four cells of
  // 256. Listing below keeps the same manifest at one by one and adds no mood map.
  const auto imported = PetPackGrid::resolvedForImport(oneByOne, square);
  ASSERT_TRUE(imported.has_value());
  EXPECT_EQ(imported->columns, 4);
  EXPECT_EQ(imported->rows, 4);
  EXPECT_EQ(imported->frameWidth, 256);
  EXPECT_EQ(imported->moodFrames, PetPackManifest::defaultMoodFrames());

  const auto listed = PetPackGrid::resolvedForListing(oneByOne, square);
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->columns, 1);
  EXPECT_EQ(listed->rows, 1);
  EXPECT_FALSE(listed->moodFrames.has_value());

  PetPackManifest twoByTwo = oneByOne;
  twoByTwo.columns = 2;
  twoByTwo.rows = 2;
  // Four cells get no default mood map, while the six cells of three by two do.
  EXPECT_FALSE(PetPackGrid::resolvedForImport(twoByTwo, square)->moodFrames.has_value());
  PetPackManifest threeByTwo = twoByTwo;
  threeByTwo.columns = 3;
  EXPECT_EQ(PetPackGrid::resolvedForImport(threeByTwo, square)->moodFrames,
            PetPackManifest::defaultMoodFrames());

  // Small frames ask for inference; an unreadable sheet leaves one cell without a frame size.
  PetPackManifest smallFrames = threeByTwo;
  smallFrames.frameWidth = 100;
  const auto fallback = PetPackGrid::resolvedForImport(smallFrames, unreadable);
  ASSERT_TRUE(fallback.has_value());
  EXPECT_EQ(fallback->columns, 1);
  EXPECT_FALSE(fallback->frameWidth.has_value());

  PetPackManifest tooMany = oneByOne;
  // This makes 220 cells, too many for listing, which falls back to one column instead of dropping
  // the pack.
  tooMany.columns = 20;
  tooMany.rows = 11;
  const auto crowded = PetPackGrid::resolvedForListing(tooMany, unreadable);
  ASSERT_TRUE(crowded.has_value());
  EXPECT_EQ(crowded->columns, 1);
  PetPackManifest badMap = twoByTwo;
  // Two by two cells are numbered 0 to 3, so a mood mapped to 4 makes the import refuse the
  // manifest.
  badMap.moodFrames = std::map<std::string, std::int64_t>{{"idle", 4}};
  EXPECT_FALSE(PetPackGrid::resolvedForImport(badMap, square).has_value());
  PetPackManifest zeroColumns = twoByTwo;
  // Zero is refused even in listing, unlike a grid with too many cells.
  zeroColumns.columns = 0;
  EXPECT_FALSE(PetPackGrid::resolvedForListing(zeroColumns, square).has_value());
}

}  // namespace
}  // namespace corvane
