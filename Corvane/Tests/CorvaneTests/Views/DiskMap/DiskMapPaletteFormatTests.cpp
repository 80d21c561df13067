// Disk map colours and texts: the family table with its per-path jitter and clamps, container
// fills, byte counts at the edges of the signed 64-bit range, the partial form, and shares in
// the locale given rather than the interface language.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/ByteCountFormatter.hpp>

#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/DiskMap/DiskMapFormat.hpp"
#include "Views/DiskMap/DiskMapPalette.hpp"

namespace corvane {
namespace {

// Builds an entry that carries a node, which sets it apart from the grouping entries in
// SyntheticAndContainerFills. The id is copied into the entry first and moved into the node's path
// last; moving it earlier would leave one of the two with an unspecified string.
DiskMapEntry fileEntry(std::string id, int hue) {
  DiskMapEntry entry;
  entry.id = id;
  entry.hueIndex = hue;
  // The node starts out empty and has to be filled before the path is written through the arrow
  // below.
  entry.node = DiskUsageNode{};
  entry.node->path = std::move(id);
  return entry;
}

void expectColor(const Rgba& color, double red, double green, double blue) {
  // The expected channels are sums and products of decimal fractions, which binary doubles hold
  // inexactly, so they get a tolerance. Alpha is compared exactly with 1.
  EXPECT_NEAR(color.red, red, 1e-9);
  EXPECT_NEAR(color.green, green, 1e-9);
  EXPECT_NEAR(color.blue, blue, 1e-9);
  EXPECT_EQ(color.alpha, 1);
}

TEST(DiskMapPaletteTests, StableHashIsAdditiveDjb2Wrapping) {
  // Without characters the loop never runs and the seed 5381 comes back. One character multiplies
  // by 33 and adds its code: 5381 * 33 + 101 = 177674 for "e".
  EXPECT_EQ(DiskMapPalette::stableHash(""), 5381u);
  EXPECT_EQ(DiskMapPalette::stableHash("e"), 177674u);
  // Above 2^63: a signed residue would be negative and pick a jitter outside the five steps.
  EXPECT_EQ(DiskMapPalette::stableHash("/home/ada/Videos/holiday-2026.mkv"), 14613244567453263223u);
}

TEST(DiskMapPaletteTests, LeafFillJitterAndClamps) {
  struct Case {
    const char* name;
    std::string id;
    int hue;
    double red, green, blue;
  };
  // The jitter is (residue - 2) * 0.026 on all three channels, the residue being the hash modulo
  // 5. For "e", 177674 leaves 4, so family 2 at 0.470, 0.380, 0.280 becomes 0.522, 0.432, 0.332.
  const Case cases[] = {
      // "e" hashes to residue 4: +0.052.
      {"family 2, +0.052", "e", 2, 0.522, 0.432, 0.332},
      // "a" hashes to residue 0: -0.052.
      {"family 0, -0.052", "a", 0, 0.148, 0.378, 0.418},
      // Residue 3 from an unsigned hash above 2^63: +0.026.
      {"hash above 2^63", "/home/ada/Videos/holiday-2026.mkv", 4, 0.326, 0.376, 0.526},
      {"hue 12 takes family 9", "e", 12, 0.342, 0.372, 0.422},
      {"hue -3 takes family 0", "e", -3, 0.252, 0.482, 0.522},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    expectColor(DiskMapPalette::leafFill(fileEntry(item.id, item.hue)), item.red, item.green,
                item.blue);
  }
}

TEST(DiskMapPaletteTests, SyntheticAndContainerFills) {
  DiskMapEntry grouping;
  grouping.id = std::string(DiskMapEntry::otherID);
  grouping.hueIndex = 9;
  // The grouping entry gets the colour of family 9 darkened by fixed factors, with no jitter from
  // its id.
  expectColor(DiskMapPalette::leafFill(grouping), 0.29 * 0.86, 0.32 * 0.86, 0.37 * 0.88);

  DiskMapEntry unaccounted = grouping;
  // The copy keeps the grouping id and hue 9, so this also shows that the unaccounted flag takes
  // precedence over both.
  unaccounted.isSystemUnaccounted = true;
  expectColor(DiskMapPalette::leafFill(unaccounted), 0.28, 0.31, 0.36);

  DiskMapEntry folder = fileEntry("/r/a", 3);
  expectColor(DiskMapPalette::containerFill(folder), 0.27, 0.20, 0.29);
  folder.depth = 2;
  expectColor(DiskMapPalette::containerFill(folder), 0.33, 0.25, 0.35);
  // Hue 3 and depth 2 are still set here; the neutral frame overrides them with a grey of its own.
  folder.usesNeutralWrapperFrame = true;
  expectColor(DiskMapPalette::containerFill(folder), 0.17, 0.19, 0.22);
}

TEST(DiskMapFormatTests, SizeClampsBeforeConverting) {
  // Both limits are taken from the formatter itself, so the cases check the clamping and not the
  // wording of huge or zero counts.
  const std::string largest = ByteCountFormatter::string(std::numeric_limits<std::int64_t>::max(),
                                                         ByteCountFormatter::CountStyle::file);
  const std::string zero = ByteCountFormatter::string(0, ByteCountFormatter::CountStyle::file);
  testing::LanguageFixture language(testing::builtInTables());
  struct Case {
    const char* name;
    double bytes;
    std::string expected;
  };
  // A double cannot hold 2^63 - 1 and rounds it up to 2^63, one past the largest signed value.
  // Converting that, an infinity or a NaN to an integer is undefined, so the clamp has to come
  // before the cast.
  const Case cases[] = {
      {"not a number", std::nan(""), largest},
      {"infinity", std::numeric_limits<double>::infinity(), largest},
      {"2^63", 9223372036854775808.0, largest},
      {"negative", -5, zero},
      {"truncated", 1999.9, "2 KB"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(DiskMapFormat::size(item.bytes, false, language.localizer), item.expected);
  }
  EXPECT_EQ(DiskMapFormat::size(1500000, true, language.localizer),
            language.localizer.format("diskmap.read_size", {"1.5 MB"}));
  // Guards the check above: if the table's text were the bare placeholder, both sides there would
  // read "1.5 MB" and the read form would look like the plain one.
  EXPECT_NE(DiskMapFormat::size(1500000, true, language.localizer), "1.5 MB");
}

TEST(DiskMapFormatTests, PercentInTheGivenLocale) {
  struct Case {
    double bytes;
    std::uint64_t total;
    const char* english;
    const char* german;
  };
  // Half a percent keeps one decimal while 30 has none. Shares are held between 0 and 100, NaN
  // counts as 0, and a zero total gives a dash instead of a division. German puts a no-break space
  // before the sign.
  const Case cases[] = {
      {5, 1000, "0.5%", "0,5\u00a0%"},
      {300, 1000, "30%", "30\u00a0%"},
      {2000, 1000, "100%", "100\u00a0%"},
      {-4, 1000, "0.0%", "0,0\u00a0%"},
      {std::nan(""), 1000, "0.0%", "0,0\u00a0%"},
      {5, 0, "\u2014", "\u2014"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(std::to_string(item.bytes) + " of " + std::to_string(item.total));
    EXPECT_EQ(DiskMapFormat::percent(item.bytes, item.total, "en-US"), item.english);
    EXPECT_EQ(DiskMapFormat::percent(item.bytes, item.total, "de-DE"), item.german);
  }
}

}  // namespace
}  // namespace corvane
