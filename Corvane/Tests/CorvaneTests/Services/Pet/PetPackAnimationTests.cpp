/*
 * Pins down how a mood and a pack manifest become a list of sheet cells with a pace, how long each
 * frame then stays up, and how a player steps through loaded images. The clip and delay tests are
 * tables of independent calls, so a row can be added without touching the others. The player test
 * is one sequence on a single player: each step starts from the counter, frames and pace left by
 * the step before, so its order matters.
 */
#include <QImage>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PetPackFixtures.hpp"
#include "Services/Pet/PetPackAnimation.hpp"
#include "Services/Pet/PetSpritePlayer.hpp"

namespace corvane {
namespace {

using Cells = std::vector<std::int64_t>;

// Both ends are included: run(8, 15) gives the eight cells of the second row in an eight-column
// sheet.
Cells run(std::int64_t from, std::int64_t to) {
  Cells cells;
  for (std::int64_t cell = from; cell <= to; ++cell) {
    cells.push_back(cell);
  }
  return cells;
}

TEST(PetPackAnimationTests, ClipsComeFromEntriesThenTheMoodMapThenTheDefaultRows) {
  PetPackManifest mapped = testing::gridManifest(8, 6);
  mapped.moodFrames = PetPackManifest::defaultMoodFrames();
  PetPackManifest happySix = testing::gridManifest(4, 2);
  happySix.moodFrames = std::map<std::string, std::int64_t>{{"happy", 6}};
  PetPackManifest happyNine = happySix;
  // The copied grid is four by two, cells 0 to 7, so 9 points outside the sheet while the 6 above
  // lies in its second row.
  happyNine.moodFrames = std::map<std::string, std::int64_t>{{"happy", 9}};
  PetPackManifest runEntry = testing::gridManifest(4, 2);
  runEntry.animations =
      std::map<std::string, PetAnimClip>{{"talk", {.start = 2, .count = 3, .fps = 12}}};
  PetPackManifest badList = testing::gridManifest(4, 2);
  // Cell 1 exists but 9 does not, and one bad cell voids the whole list: the expected clip is cell
  // 0, not cell 1.
  badList.animations = std::map<std::string, PetAnimClip>{{"talk", {.frames = Cells{1, 9}}}};

  struct Case {
    const char* label;
    PetPackManifest manifest;
    PetMood mood;
    PetSpriteClip expected;
  };
  // A mapped cell stands for its whole row: 6 in a four-column sheet is in row 1, hence cells 4 to
  // 7. With three rows there is none for sleep, which rests on cell 16, the first of the last row.
  // The run entry asks for a pace of 12 and gets 8.
  const Case cases[] = {
      {"8x6 idle", testing::gridManifest(8, 6), PetMood::idle, {run(0, 7), 4}},
      {"8x6 talk", testing::gridManifest(8, 6), PetMood::talk, {run(8, 15), 6}},
      {"8x6 alert", testing::gridManifest(8, 6), PetMood::alert, {run(16, 23), 6}},
      {"8x6 happy", testing::gridManifest(8, 6), PetMood::happy, {run(24, 31), 6}},
      {"8x6 sleep", testing::gridManifest(8, 6), PetMood::sleep, {run(32, 39), 1}},
      {"8x6 scan", testing::gridManifest(8, 6), PetMood::scan, {run(40, 47), 6}},
      {"8x6 default map, talk", mapped, PetMood::talk, {run(0, 7), 6}},
      {"8x6 default map, sleep", mapped, PetMood::sleep, {run(0, 7), 1}},
      {"8x3 idle", testing::gridManifest(8, 3), PetMood::idle, {run(0, 7), 4}},
      {"8x3 talk", testing::gridManifest(8, 3), PetMood::talk, {run(8, 15), 6}},
      {"8x3 scan", testing::gridManifest(8, 3), PetMood::scan, {run(16, 23), 6}},
      {"8x3 sleep", testing::gridManifest(8, 3), PetMood::sleep, {{16}, 1}},
      {"8 columns, idle", testing::gridManifest(8, std::nullopt), PetMood::idle, {run(0, 7), 4}},
      {"8 columns, alert", testing::gridManifest(8, std::nullopt), PetMood::alert, {run(0, 7), 6}},
      {"8 columns, sleep", testing::gridManifest(8, std::nullopt), PetMood::sleep, {{0}, 1}},
      {"happy mapped to 6", happySix, PetMood::happy, {run(4, 7), 6}},
      {"happy mapped outside", happyNine, PetMood::happy, {run(0, 7), 6}},
      {"run entry", runEntry, PetMood::talk, {run(2, 4), 8}},
      {"list entry that does not fit", badList, PetMood::talk, {{0}, 5}},
      {"no grid", testing::gridManifest(std::nullopt, std::nullopt), PetMood::talk, {{0}, 1}},
      {"too many cells", testing::gridManifest(20, 20), PetMood::idle, {{0}, 1}},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(PetPackAnimation::clip(item.mood, item.manifest), item.expected) << item.label;
  }
}

TEST(PetPackAnimationTests, FrameDelayFollowsThePace) {
  const std::pair<double, double> cases[] = {{5, 0.2},  {2, 0.5}, {4, 0.25},
                                             {8, 0.18}, {1, 1.0}, {6, 1.0 / 6}};
  for (const auto& [fps, delay] : cases) {
    // The floor of 0.18 seconds applies to quick paces: 1/8 is 0.125 and 1/6 about 0.167, so both
    // are raised, while 1/5 stays 0.2.
    EXPECT_NEAR(PetPackAnimation::frameDelay(fps), std::max(delay, 0.18), 1e-9) << fps;
  }
}

std::vector<QImage> frames(int count) {
  std::vector<QImage> list;
  for (int index = 0; index < count; ++index) {
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(index * 20, 255, 255));
    list.push_back(image);
  }
  return list;
}

TEST(PetPackAnimationTests, PlayerKeepsItsCounterAcrossClipsAndDropsOvertakenLoads) {
  PetSpritePlayer player;
  ASSERT_TRUE(player.applyLoad(player.beginLoad(), 8, frames(16)));
  EXPECT_EQ(player.fps(), 6);
  for (int step = 0; step < 12; ++step) {
    player.advance();
  }
  EXPECT_EQ(player.tick(), 12U);
  // Position 12 is past the end of four frames, so the counter moves to the last index, 3, and not
  // to 12 % 4 = 0. The next advance then wraps to 0.
  ASSERT_TRUE(player.applyLoad(player.beginLoad(), 4, frames(4)));
  EXPECT_EQ(player.tick(), 3U);
  player.advance();
  EXPECT_EQ(player.tick(), 0U);

  // Nothing loaded: the earlier frames stay.
  ASSERT_TRUE(player.applyLoad(player.beginLoad(), 1, {}));
  EXPECT_EQ(player.frames().size(), 4U);
  EXPECT_EQ(player.fps(), 1);

  // Two quick mood changes: the first load finishes last and is dropped.
  const auto talk = player.beginLoad();
  const auto sleep = player.beginLoad();
  EXPECT_TRUE(player.applyLoad(sleep, 1, frames(1)));
  // The talk token is older than the one already applied, so its eight frames must not replace the
  // sleep frame.
  EXPECT_FALSE(player.applyLoad(talk, 6, frames(8)));
  EXPECT_EQ(player.frames().size(), 1U);
  EXPECT_FALSE(player.cycles(true));

  ASSERT_TRUE(player.applyLoad(player.beginLoad(), 4, frames(3)));
  EXPECT_FALSE(player.cycles(false));
  EXPECT_TRUE(player.cycles(true));
}

}  // namespace
}  // namespace corvane
