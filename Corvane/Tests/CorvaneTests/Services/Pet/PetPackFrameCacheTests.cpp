/*
 * Exercises the cache that turns a cell index into an image, looking in memory first, then for a
 * frame file in the pack folder, and last cutting the cell from the sheet. Each cell of a fixture
 * sheet has its own flat colour, so the centre pixel shows which cell, and from which sheet, an
 * image came. Several tests delete or replace files between two requests to prove which of the
 * sources answered, so the order of requests and file changes is the point of them.
 */
#include <QImage>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <TestSupport/TemporaryDirectory.hpp>

#include "PetPackFixtures.hpp"
#include "Services/Pet/PetPackFrameCache.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::cellColour;
using testing::centreColour;

// The members build on each other from top to bottom, folder from root and sheet from folder, so
// their declaration order must stay. No sheet is written here; each test saves the one it needs.
struct Pack {
  testing::TemporaryDirectory root;
  std::string folder = root.makeFolder("fox", 0700);
  std::string sheet = folder + "/sheet.png";
  PetPackFrameCache cache;

  std::optional<QImage> frame(std::int64_t index, const PetPackManifest& manifest) {
    return cache.image("fox", folder, sheet, index, manifest);
  }
};

TEST(PetPackFrameCacheTests, CutsTheRequestedCellAndWritesItsFrameFile) {
  Pack pack;
  testing::saveImage(testing::fixtureSheet(4, 3, 256, 256), pack.sheet);
  // In a four-column sheet, index 5 is row 1, column 1.
  const auto fifth = pack.frame(5, testing::gridManifest(4, 3));
  ASSERT_TRUE(fifth.has_value());
  EXPECT_EQ(fifth->size(), QSize(256, 256));
  EXPECT_EQ(centreColour(*fifth), cellColour(5));
  EXPECT_TRUE(fs::exists(pack.folder + "/frames/f_005.png"));

  // Beyond the last cell: the last cell, filed under the index asked for.
  const auto beyond = pack.frame(20, testing::gridManifest(4, 3));
  ASSERT_TRUE(beyond.has_value());
  EXPECT_EQ(centreColour(*beyond), cellColour(11));
  EXPECT_TRUE(fs::exists(pack.folder + "/frames/f_020.png"));

  struct stat status {};
  ASSERT_EQ(::stat((pack.folder + "/frames").c_str(), &status), 0);
  // The mask drops the file type bits, leaving the permissions: the frames folder must be open to
  // its owner only.
  EXPECT_EQ(status.st_mode & 0777, 0700U);
}

TEST(PetPackFrameCacheTests, ItsOwnGridRuleInfersOrFallsBackToTheCentredSquare) {
  {
    Pack pack;  // 3 columns do not divide 1000: inferred 10 × 8 cells of 100 × 75
    testing::saveImage(testing::fixtureSheet(10, 8, 100, 75), pack.sheet);
    const auto frame = pack.frame(13, testing::gridManifest(3, std::nullopt));
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->size(), QSize(100, 75));
    EXPECT_EQ(centreColour(*frame), cellColour(13));
  }
  // Neither manifest gives a usable grid, so the largest centred square is expected: 800 wide in a
  // 1200 by 800 sheet, starting at x = (1200 - 800) / 2 = 200. Only that square is red, so red at
  // both opposite corners proves the exact cut. Such a picture gets no frame file.
  for (const auto& [label, manifest] :
       {std::pair{"no grid", testing::gridManifest(std::nullopt, std::nullopt)},
        std::pair{"400 cells", testing::gridManifest(20, 20)}}) {
    Pack pack;
    QImage sheet(1200, 800, QImage::Format_ARGB32);
    sheet.fill(Qt::black);
    QPainter(&sheet).fillRect(200, 0, 800, 800, Qt::red);
    testing::saveImage(sheet, pack.sheet);
    const auto frame = pack.frame(3, manifest);
    ASSERT_TRUE(frame.has_value()) << label;
    EXPECT_EQ(frame->size(), QSize(800, 800)) << label;
    EXPECT_EQ(frame->pixelColor(0, 0), QColor(Qt::red)) << label;
    EXPECT_EQ(frame->pixelColor(799, 799), QColor(Qt::red)) << label;
    EXPECT_FALSE(fs::exists(pack.folder + "/frames")) << label;
  }
}

TEST(PetPackFrameCacheTests, MemoryThenFrameFileThenSheet) {
  Pack pack;
  testing::saveImage(testing::fixtureSheet(4, 1, 100, 100), pack.sheet);
  const auto first = pack.frame(1, testing::gridManifest(4, 1));
  ASSERT_TRUE(first.has_value());
  fs::remove_all(pack.folder + "/frames");
  fs::remove(pack.sheet);
  const auto again = pack.frame(1, testing::gridManifest(4, 1));
  ASSERT_TRUE(again.has_value());
  // Equal cache keys mean both images share the same contents in memory; a second decoding would
  // have a key of its own.
  EXPECT_EQ(again->cacheKey(), first->cacheKey());

  // A frame file already in place wins over a missing sheet.
  testing::saveImage(testing::fixtureSheet(1, 1, 40, 40, 9), pack.folder + "/frames/f_003.png");
  const auto filed = pack.frame(3, testing::gridManifest(4, 1));
  ASSERT_TRUE(filed.has_value());
  EXPECT_EQ(centreColour(*filed), cellColour(9));
}

TEST(PetPackFrameCacheTests, TheMemoryIsEmptiedWhenItWouldPassFiveHundredAndOneFrames) {
  Pack pack;
  testing::saveImage(testing::fixtureSheet(1, 1, 8, 8), pack.folder + "/frames/f_000.png");
  // Every id is new but the folder is the same, so each request reads the one frame file and adds
  // an entry of its own. No sheet is needed. The 502nd entry empties the memory first, which
  // leaves a count of 1.
  for (int index = 0; index < 501; ++index) {
    ASSERT_TRUE(pack.cache.image("p" + std::to_string(index), pack.folder, pack.sheet, 0,
                                 testing::gridManifest(1, 1)));
  }
  EXPECT_EQ(pack.cache.memoryCount(), 501U);
  ASSERT_TRUE(pack.cache.image("last", pack.folder, pack.sheet, 0, testing::gridManifest(1, 1)));
  EXPECT_EQ(pack.cache.memoryCount(), 1U);
}

TEST(PetPackFrameCacheTests, ALoadOutlivingItsPackNeverRecreatesThePackFolder) {
  Pack pack;
  testing::saveImage(testing::fixtureSheet(4, 1, 100, 100), pack.sheet);
  ASSERT_TRUE(pack.frame(0, testing::gridManifest(4, 1))
                  .has_value());  // the sheet is now decoded in memory
  fs::remove_all(pack.folder);
  // Cell 2 was not requested before, so it has to be cut from the decoded sheet. Writing its frame
  // file must not bring the removed folder back.
  const auto late = pack.frame(2, testing::gridManifest(4, 1));
  ASSERT_TRUE(late.has_value());
  EXPECT_FALSE(fs::exists(pack.folder));
}

TEST(PetPackFrameCacheTests, ForgettingAPackDropsItsFramesAndDecodedSheet) {
  Pack pack;
  testing::saveImage(testing::fixtureSheet(4, 1, 100, 100), pack.sheet);
  ASSERT_EQ(centreColour(*pack.frame(0, testing::gridManifest(4, 1))), cellColour(0));
  // The pack is replaced by another with the same id and sheet name.
  fs::remove_all(pack.folder);
  testing::saveImage(testing::fixtureSheet(4, 1, 100, 100, 20), pack.sheet);
  // Cell 0 could still come from the remembered frame and cell 1 from the old decoded sheet, so
  // both are checked. Keeping either would show colour 0 or 1 in place of 20 or 21.
  pack.cache.forget("fox", pack.folder);
  EXPECT_EQ(centreColour(*pack.frame(0, testing::gridManifest(4, 1))), cellColour(20));
  EXPECT_EQ(centreColour(*pack.frame(1, testing::gridManifest(4, 1))), cellColour(21));
  const QImage written(QString::fromStdString(pack.folder + "/frames/f_001.png"));
  EXPECT_EQ(centreColour(written), cellColour(21));
}

}  // namespace
}  // namespace corvane
