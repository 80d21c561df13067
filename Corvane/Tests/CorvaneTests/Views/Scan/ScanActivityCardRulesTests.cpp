// The activity card's layout, animation and artwork size decisions, as tables.
#include <vector>

#include <gtest/gtest.h>

#include "Views/Scan/ScanActivityCardRules.hpp"

namespace corvane {
namespace {

using namespace ScanActivityCardRules;
using JourneyStatus = ScanJourney::Status;

// The first five rows leave both flags off: running and stopped are compact by status alone, while
// idle, complete and partial are not. The last two set one flag each on a status that would
// otherwise be full, so either flag is enough by itself.
TEST(ScanActivityCardRulesTests, TheCompactLayoutIsForRunningStoppedForcedOrRequestedCards) {
  struct Case {
    JourneyStatus status;
    bool compact;
    bool activeOverride;
    bool expected;
  };
  const std::vector<Case> cases = {
      {JourneyStatus::idle, false, false, false},    {JourneyStatus::complete, false, false, false},
      {JourneyStatus::partial, false, false, false}, {JourneyStatus::running, false, false, true},
      {JourneyStatus::stopped, false, false, true},  {JourneyStatus::idle, true, false, true},
      {JourneyStatus::complete, false, true, true},
  };
  for (const Case& testCase : cases) {
    // googletest prints a bool as a word, so a failed row reads as the status number followed by
    // two words, such as truefalse, for compact and activeOverride.
    EXPECT_EQ(usesCompactLayout(testCase.status, testCase.compact, testCase.activeOverride),
              testCase.expected)
        << static_cast<int>(testCase.status) << testCase.compact << testCase.activeOverride;
  }
}

TEST(ScanActivityCardRulesTests, TheArtworkMovesByTheseRulesInThisOrder) {
  struct Case {
    AnimationInputs inputs;
    bool expected;
  };
  // The baseline is a visible, compact, running card that moves. It is filled by position and most
  // of its members are bools, so reordering the fields of AnimationInputs could still compile
  // while changing what every row starts from.
  AnimationInputs running{true, true, false, JourneyStatus::running, false, true, false};
  // Takes the inputs by value, so each row edits its own copy and the baseline stays as it was for
  // the next one.
  const auto with = [](AnimationInputs inputs, auto change) {
    change(inputs);
    return inputs;
  };
  const std::vector<Case> cases = {
      {running, true},
      {with(running, [](auto& in) { in.visible = false; }), false},
      {with(running, [](auto& in) { in.sceneActive = false; }), false},
      {with(running, [](auto& in) { in.reduceMotion = true; }), false},
      {with(running,
            [](auto& in) {
              // Stopped outranks the override: the card stands still although activeOverride is
              // set.
              in.status = JourneyStatus::stopped;
              in.activeOverride = true;
            }),
       false},
      {with(running,
            [](auto& in) {
              // The override moves an idle card even in the compact layout that the baseline gives
              // it.
              in.status = JourneyStatus::idle;
              in.activeOverride = true;
            }),
       true},
      // The full, inviting layout always moves; a compact finished card only under the pointer.
      {with(running,
            [](auto& in) {
              in.status = JourneyStatus::complete;
              in.compactLayout = false;
            }),
       true},
      {with(running, [](auto& in) { in.status = JourneyStatus::complete; }), false},
      {with(running,
            [](auto& in) {
              // Hovering is what moves this compact card; the row before has a finished status
              // without the pointer and stands still.
              in.status = JourneyStatus::partial;
              in.hovered = true;
            }),
       true},
      {with(running,
            [](auto& in) {
              // Reduced motion is decided before hovering, so the pointer cannot bring the artwork
              // back to life.
              in.status = JourneyStatus::idle;
              in.hovered = true;
              in.reduceMotion = true;
            }),
       false},
  };
  // The index is the only clue to a failed row. It counts from zero, so case 0 is the unchanged
  // baseline and case 9 is the hovered card with reduced motion.
  for (std::size_t index = 0; index < cases.size(); ++index) {
    EXPECT_EQ(animating(cases[index].inputs), cases[index].expected) << "case " << index;
  }
}

TEST(ScanActivityCardRulesTests, SpeedAndFrameRateFollowTheScan) {
  EXPECT_EQ(speedFactor(JourneyStatus::running, false, false), 1.0);
  EXPECT_EQ(speedFactor(JourneyStatus::complete, true, false), 1.0);
  EXPECT_EQ(speedFactor(JourneyStatus::idle, false, true), 0.65);
  EXPECT_EQ(speedFactor(JourneyStatus::stopped, false, false), 0.35);
  // A running scan, or a true second argument, gives 30 frames a second; other states get 24.
  EXPECT_DOUBLE_EQ(frameInterval(JourneyStatus::running, false), 1.0 / 30);
  EXPECT_DOUBLE_EQ(frameInterval(JourneyStatus::idle, true), 1.0 / 30);
  EXPECT_DOUBLE_EQ(frameInterval(JourneyStatus::partial, false), 1.0 / 24);
}

TEST(ScanActivityCardRulesTests, IdleCardsDrawHalfAsOftenInSoftwareAndHoldStillWhenLeftAlone) {
  // The third argument selects software drawing, where the idle interval doubles from 1/24 to
  // 1/12.
  EXPECT_DOUBLE_EQ(frameInterval(JourneyStatus::idle, false, true), 1.0 / 12);
  EXPECT_DOUBLE_EQ(frameInterval(JourneyStatus::complete, false, true), 1.0 / 12);
  EXPECT_DOUBLE_EQ(frameInterval(JourneyStatus::running, false, true), 1.0 / 30)
      << "a scan keeps its full rate";
  // A true second argument keeps the full rate in software too, even for an idle card.
  EXPECT_DOUBLE_EQ(frameInterval(JourneyStatus::idle, true, true), 1.0 / 30);
  struct Case {
    JourneyStatus status;
    bool activeOverride;
    bool userActive;
    bool expected;
  };
  // Holding still takes three things at once: a scan that is not running, no override and an
  // inactive user. The last three rows each break one of them.
  const std::vector<Case> cases = {
      {JourneyStatus::idle, false, false, true},     {JourneyStatus::complete, false, false, true},
      {JourneyStatus::partial, false, false, true},  {JourneyStatus::idle, false, true, false},
      {JourneyStatus::running, false, false, false}, {JourneyStatus::idle, true, false, false},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(holdsStill(testCase.status, testCase.activeOverride, testCase.userActive),
              testCase.expected)
        << static_cast<int>(testCase.status) << testCase.activeOverride << testCase.userActive;
  }
}

TEST(ScanActivityCardRulesTests, TheArtworkRestsAtTheEndOfItsCurrentCycle) {
  // The idle speed of 0.35: the AI tools card (1.35 s a flight) at clock 10 s is at 3.5 s of
  // artwork, two thirds into its third flight, which ends at 4.05 s of artwork.
  EXPECT_DOUBLE_EQ(restingTime(10, 0.35, restCycle(CVScanArtworkKind::AITools)), 4.05 / 0.35);
  // At a cycle's end already, or a rounding hair past it, it rests where it is.
  EXPECT_DOUBLE_EQ(restingTime(2.7 / 0.35, 0.35, 1.35), 2.7 / 0.35);
  EXPECT_DOUBLE_EQ(restingTime(0, 0.35, restCycle(CVScanArtworkKind::Disk)), 0);
  // One second at 0.65 is 0.65 s of artwork. The next cycle end is at 0.9 s, which divided by the
  // speed is about 1.385 s on the clock.
  EXPECT_DOUBLE_EQ(restingTime(1, 0.65, restCycle(CVScanArtworkKind::Software)), 0.45 / 0.65 * 2);
  // The result is divided by the speed to get back to clock time, so a speed of zero needs its own
  // answer: the time passed in.
  EXPECT_DOUBLE_EQ(restingTime(3, 0, 2.4), 3) << "an artwork that does not move rests now";
  for (const CVScanArtworkKind kind : {CVScanArtworkKind::Cleanup, CVScanArtworkKind::AITools,
                                       CVScanArtworkKind::Disk, CVScanArtworkKind::Software}) {
    // Whatever the cycle length, the rest may not lie in the past and must come less than one
    // cycle ahead. The cycle is in artwork seconds, hence the division by 0.35 in the upper bound.
    const double rest = restingTime(5.5, 0.35, restCycle(kind));
    EXPECT_GE(rest, 5.5);
    EXPECT_LT(rest, 5.5 + restCycle(kind) / 0.35);
  }
}

TEST(ScanActivityCardRulesTests, TheFullArtworkFitsTheCardBetween140And360PointsWide) {
  // The first card falls between the limits, the second lands on the lower one and the third on
  // the upper one.
  EXPECT_DOUBLE_EQ(fullArtworkWidth(300, 400), 252);
  EXPECT_DOUBLE_EQ(fullArtworkWidth(150, 220), 140);
  EXPECT_DOUBLE_EQ(fullArtworkWidth(1000, 1000), 360);
  EXPECT_DOUBLE_EQ(fullArtworkWidth(800, 260), 240) << "a low card is limited by its height";
}

}  // namespace
}  // namespace corvane
