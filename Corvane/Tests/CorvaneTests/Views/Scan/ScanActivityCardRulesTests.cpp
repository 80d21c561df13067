// The activity card's layout, animation and artwork size decisions, as tables.
#include <vector>

#include <gtest/gtest.h>

#include "Views/Scan/ScanActivityCardRules.hpp"

namespace corvane {
namespace {

using namespace ScanActivityCardRules;
using JourneyStatus = ScanJourney::Status;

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
  AnimationInputs running{true, true, false, JourneyStatus::running, false, true, false};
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
              in.status = JourneyStatus::stopped;
              in.activeOverride = true;
            }),
       false},
      {with(running,
            [](auto& in) {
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
              in.status = JourneyStatus::partial;
              in.hovered = true;
            }),
       true},
      {with(running,
            [](auto& in) {
              in.status = JourneyStatus::idle;
              in.hovered = true;
              in.reduceMotion = true;
            }),
       false},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    EXPECT_EQ(animating(cases[index].inputs), cases[index].expected) << "case " << index;
  }
}

TEST(ScanActivityCardRulesTests, SpeedAndFrameRateFollowTheScan) {
  EXPECT_EQ(speedFactor(JourneyStatus::running, false, false), 1.0);
  EXPECT_EQ(speedFactor(JourneyStatus::complete, true, false), 1.0);
  EXPECT_EQ(speedFactor(JourneyStatus::idle, false, true), 0.65);
  EXPECT_EQ(speedFactor(JourneyStatus::stopped, false, false), 0.35);
  EXPECT_DOUBLE_EQ(frameInterval(JourneyStatus::running, false), 1.0 / 30);
  EXPECT_DOUBLE_EQ(frameInterval(JourneyStatus::idle, true), 1.0 / 30);
  EXPECT_DOUBLE_EQ(frameInterval(JourneyStatus::partial, false), 1.0 / 24);
}

TEST(ScanActivityCardRulesTests, TheFullArtworkFitsTheCardBetween140And360PointsWide) {
  EXPECT_DOUBLE_EQ(fullArtworkWidth(300, 400), 252);
  EXPECT_DOUBLE_EQ(fullArtworkWidth(150, 220), 140);
  EXPECT_DOUBLE_EQ(fullArtworkWidth(1000, 1000), 360);
  EXPECT_DOUBLE_EQ(fullArtworkWidth(800, 260), 240) << "a low card is limited by its height";
}

}  // namespace
}  // namespace corvane
