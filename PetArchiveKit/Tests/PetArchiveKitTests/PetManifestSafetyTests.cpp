/*
 * Checks, with small tables of numbers, how PetManifestSafety turns a frame list or a start and
 * count into cells, and which frame maps and grid sizes it accepts.
 */
#include <gtest/gtest.h>

#include <PetArchiveKit/PetManifestSafety.hpp>

namespace corvane {
namespace {

using Cells = std::vector<std::int64_t>;

TEST(PetManifestSafetyTests, ResolvedFramesKeepsListsAndCutsRuns) {
  struct Case {
    const char* label;
    std::optional<Cells> frames;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> count;
    std::int64_t total;
    std::optional<Cells> expected;
  };
  // A non-empty list wins over start and count; an empty one counts as absent. Start 2 and count 5
  // with 4 cells are cut to 2 and 3, but a run whose end overflows gives nothing. A total of 201
  // is refused even though the default run needs just cell 0.
  const Case cases[] = {
      {"list with repeats", Cells{3, 3, 0}, std::nullopt, std::nullopt, 4, Cells{3, 3, 0}},
      {"empty list: run cut at the end", Cells{}, 2, 5, 4, Cells{2, 3}},
      {"start past the end", std::nullopt, 4, std::nullopt, 4, std::nullopt},
      {"count 0", std::nullopt, 0, 0, 4, std::nullopt},
      {"negative cell", Cells{-1}, std::nullopt, std::nullopt, 4, std::nullopt},
      {"201 cells", std::nullopt, std::nullopt, std::nullopt, 201, std::nullopt},
      {"no start, no count", std::nullopt, std::nullopt, std::nullopt, 4, Cells{0}},
      {"overflowing run", std::nullopt, 1, INT64_MAX, 4, std::nullopt},
      {"list ignores start", Cells{1}, 9, 9, 4, Cells{1}},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(PetManifestSafety::resolvedFrames(item.frames, item.start, item.count, item.total),
              item.expected)
        << item.label;
  }
}

TEST(PetManifestSafetyTests, FrameMapAndCellCountBounds) {
  using Map = std::map<std::string, std::int64_t>;
  EXPECT_TRUE(PetManifestSafety::frameMapIsValid(std::nullopt, 1));
  // Cells count from 0, so with one cell index 1 is already outside.
  EXPECT_FALSE(PetManifestSafety::frameMapIsValid(Map{{"idle", 1}}, 1));
  EXPECT_FALSE(PetManifestSafety::frameMapIsValid(Map{{"idle", 0}}, 0));
  EXPECT_FALSE(PetManifestSafety::frameMapIsValid(std::nullopt, 0));
  EXPECT_TRUE(PetManifestSafety::frameMapIsValid(Map{{"other", 3}}, 4));

  // The product may equal the limit: 10 x 20 passes, 10 x 21 doesn't. INT64_MAX x 2 must be caught
  // as an overflow, not judged by a wrapped product.
  EXPECT_EQ(PetManifestSafety::cellCount(10, 20, 200), 200);
  EXPECT_EQ(PetManifestSafety::cellCount(10, 21, 200), std::nullopt);
  EXPECT_EQ(PetManifestSafety::cellCount(0, 5, 200), std::nullopt);
  EXPECT_EQ(PetManifestSafety::cellCount(INT64_MAX, 2, INT64_MAX), std::nullopt);
}

}  // namespace
}  // namespace corvane
