/*
 * Checks where the pet's eyes look and when they blink. The first tests cover the plain
 * arithmetic: turning a pointer position into a gaze, and the steps and curve of eased moves. The
 * rest run a controller on a manual clock, with functions that report the pointer, the window's
 * frame and whether the application is active. A test changes those values and runs the clock on,
 * and the controller picks them up at its next tick; an observer collects each gaze it publishes.
 */
#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>

#include "ScriptedRandomSource.hpp"
#include "Services/Pet/PetLookController.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

void expectLook(QPointF actual, QPointF expected, const char* what = "") {
  // The gaze comes from floating-point divisions, so it is compared with a small tolerance.
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

TEST(PetLookMathTests, LookFollowsThePointerWithinTheRadius) {
  struct Case {
    const char* name;
    double petSize;
    QPointF pointer;
    QPointF expected;
  };
  const QPointF c(100, 100);
  // The radius is 1.35 times the pet's size, so 92 gives 124.2 and an offset of 62.1 gives 0.5.
  // For size 30 the product is 40.5, and the floor of 48 applies. Window y grows downward and gaze
  // y upward, so a pointer above gives a positive y. Each axis is limited to 1 by itself, which is
  // why the far corner gives (1, 1). Past the dead zone the value is not rescaled: 0.061 stays
  // 0.061.
  const Case cases[] = {
      {"one radius right", 92, {100 + 92 * 1.35, 100}, {1, 0}},
      {"far right stays at 1", 92, {900, 100}, {1, 0}},
      {"far up and right", 92, {900, -900}, {1, 1}},
      {"above looks up", 92, {100, 100 - 62.1}, {0, 0.5}},
      {"below and left", 92, {100 - 62.1, 100 + 62.1}, {-0.5, -0.5}},
      {"small pet: radius floor 48", 30, {148, 100}, {1, 0}},
      {"small pet: half the floor", 30, {124, 100}, {0.5, 0}},
      {"inside the dead zone", 92, {100 + 0.059 * 124.2, 100}, {0, 0}},
      {"just past the dead zone", 92, {100 + 0.061 * 124.2, 100}, {0.061, 0}},
  };
  for (const Case& k : cases) {
    expectLook(PetLookController::trackedLook(k.pointer, c, k.petSize), k.expected, k.name);
  }
  EXPECT_NEAR(PetLookController::trackingRadius(92), 124.2, 1e-9);
  EXPECT_EQ(PetLookController::trackingRadius(30), 48);
  // At this size the product just meets the floor.
  EXPECT_EQ(PetLookController::trackingRadius(48 / 1.35), 48);
}

TEST(PetLookMathTests, EasedMovesTakeTheirStepCounts) {
  // The counts fit steps of 32 ms, rounded up: 0.45 / 0.032 = 14.06 gives 15, while 0.32 / 0.032
  // is exactly 10 and must not become 11.
  const std::pair<double, int> cases[] = {{0.28, 9}, {0.3, 10},  {0.32, 10}, {0.35, 11}, {0.38, 12},
                                          {0.4, 13}, {0.45, 15}, {0.5, 16},  {0.1, 4},   {0.25, 8}};
  for (const auto& [duration, steps] : cases) {
    EXPECT_EQ(PetLookController::easedStepCount(duration), steps) << duration;
  }
  EXPECT_EQ(PetLookController::ease(0), 0);
  // The curve is quadratic at both ends: 2 * 0.25² = 0.125 here, and 1 - 2 * 0.25² = 0.875 at
  // 0.75.
  EXPECT_EQ(PetLookController::ease(0.25), 0.125);
  EXPECT_EQ(PetLookController::ease(0.5), 0.5);
  EXPECT_EQ(PetLookController::ease(0.75), 0.875);
  EXPECT_EQ(PetLookController::ease(1), 1);
}

class PetLookControllerTests : public ::testing::Test {
 protected:
  PetLookControllerTests() {
    controller.setPetCenterInWindow(QPointF(200, 150));
    looks.reserve(64);
    // Connected in the constructor's body, when every member is built, although the list is
    // declared after the controller.
    observer = controller.changed().connect([this](PetLookController::Property property) {
      if (property == PetLookController::Property::look) {
        looks.push_back(controller.look());
      }
    });
  }

  void runFor(std::chrono::milliseconds span) {
    // Steps of 1 ms let the tests stop just before a blink falls due, as at 2399 ms.
    for (auto passed = 0ms; passed < span; passed += 1ms) {
      clock->advance(1ms);
      queue.drain();
    }
  }

  // The pointer at a point of the window (y downward).
  void pointAt(double x, double y) { pointer = frame.topLeft() + QPointF(x, y); }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  testing::ScriptedRandomSource random{0.99};
  QRectF frame{1000, 500, 400, 300};
  std::optional<QPointF> pointer;
  bool applicationActive = true;
  // The functions read the fixture's fields at each call, so a test can change them while the
  // controller runs.
  PetLookController controller{{queue, random, [this] { return pointer; },
                                [this] { return std::optional<QRectF>(frame); },
                                [this] { return applicationActive; }}};
  std::vector<QPointF> looks;
  Connection observer;
};

TEST_F(PetLookControllerTests, TracksInsideAndIgnoresSmallMovesAndInactiveTimes) {
  pointAt(200 + 62.1, 150);
  controller.start(true);
  // 33 ms is long enough for a tracking tick to see the new pointer.
  runFor(33ms);
  expectLook(controller.look(), {0.5, 0});
  const std::size_t published = looks.size();
  pointAt(200 + 62.1 + 0.003 * 124.2, 150);
  runFor(33ms);
  EXPECT_EQ(looks.size(), published) << "moves of 0.004 or less are not republished";
  // The move is measured against the published 0.5: a step of 0.003 was dropped, and 0.005 passes
  // and gives 0.505.
  pointAt(200 + 62.1 + 0.005 * 124.2, 150);
  runFor(33ms);
  expectLook(controller.look(), {0.505, 0});

  applicationActive = false;
  pointAt(200, 150 - 124.2);
  runFor(100ms);
  // An inactive application freezes the gaze and does not centre it. The same holds below while
  // the pet's centre is unknown.
  expectLook(controller.look(), {0.505, 0});
  applicationActive = true;
  controller.setPetCenterInWindow(std::nullopt);
  runFor(100ms);
  expectLook(controller.look(), {0.505, 0});
  controller.setPetCenterInWindow(QPointF(200, 150));
  runFor(33ms);
  expectLook(controller.look(), {0, 1});
}

TEST_F(PetLookControllerTests, LeavingEasesToTheCentreAndComingBackContinuesWithoutAJump) {
  pointAt(200 + 62.1, 150 - 62.1);
  controller.start(true);
  runFor(33ms);
  expectLook(controller.look(), {0.5, 0.5});
  looks.clear();
  // Within 1 point of the window's edge counts as outside.
  pointAt(399.5, 150);
  runFor(33ms);
  EXPECT_FALSE(controller.mouseInsideWindow());
  EXPECT_TRUE(controller.isIdlePlaying());
  runFor(350ms);
  ASSERT_GE(looks.size(), 11U);
  for (std::size_t step = 0; step < 11; ++step) {
    // The way back takes 0.35 s in 11 steps and ends exactly at the centre. At the sixth,
    // ease(6/11) is 1 - 2 * (5/11)² = 0.587, so about 0.207 of the first 0.5 is left on each axis.
    const double e = PetLookController::ease(static_cast<double>(step + 1) / 11);
    expectLook(looks[step], QPointF(0.5, 0.5) * (1 - e), "eased step");
  }
  // A glance is under way after the first pause; coming back stops it where it is.
  runFor(700ms);
  const QPointF glancing = controller.look();
  EXPECT_NE(glancing, QPointF(0, 0));
  pointAt(200 - 62.1, 150);
  runFor(33ms);
  EXPECT_TRUE(controller.mouseInsideWindow());
  EXPECT_FALSE(controller.isIdlePlaying());
  expectLook(controller.look(), {-0.5, 0});
  looks.clear();
  // The pointer rests, so tracking has nothing to publish, and any new gaze would have to come
  // from a glance still running.
  runFor(3s);
  EXPECT_TRUE(looks.empty()) << "the glance stopped";
}

TEST_F(PetLookControllerTests, TheLeaveEventCountsAsOutsideWhereThePointerIsUnknown) {
  pointAt(200 + 62.1, 150);
  controller.start(true);
  runFor(33ms);
  // The known pointer position is still inside the window, but the leave flag overrules it until
  // it is cleared.
  controller.setPointerLeftWindow(true);
  runFor(33ms);
  EXPECT_FALSE(controller.mouseInsideWindow());
  controller.setPointerLeftWindow(false);
  runFor(33ms);
  EXPECT_TRUE(controller.mouseInsideWindow());
  expectLook(controller.look(), {0.5, 0});
}

TEST_F(PetLookControllerTests, BlinksAndTurningTrackingOffCentresTheGaze) {
  // With draws of 0 the first blink comes after exactly 2.4 s.
  random.setFallback(0);
  pointAt(200 + 62.1, 150);
  controller.start(true);
  runFor(2399ms);
  EXPECT_FALSE(controller.blink());
  expectLook(controller.look(), {0.5, 0});
  controller.setTracksLook(false);
  // Turning tracking off centres the gaze at once, without easing or a tick.
  expectLook(controller.look(), {0, 0});
  runFor(1ms);
  EXPECT_TRUE(controller.blink()) << "blinking goes on";
  EXPECT_FALSE(controller.spark());
  runFor(100ms);
  EXPECT_FALSE(controller.blink());
  // The spark changes when the eyes open again, not when they close.
  EXPECT_TRUE(controller.spark());
  // The next pause of 2.4 s counts from the eyes opening at 2500 ms, so this blink comes at 4900
  // ms.
  runFor(2399ms);
  EXPECT_FALSE(controller.blink());
  runFor(1ms);
  EXPECT_TRUE(controller.blink());
  // Deactivating mid-blink opens the eyes and stops the loop.
  controller.setActive(false);
  EXPECT_FALSE(controller.blink());
  runFor(10s);
  EXPECT_FALSE(controller.blink());
  // The blink was cut short, so it did not change the spark.
  EXPECT_TRUE(controller.spark());
}

TEST_F(PetLookControllerTests, InactiveControllersNeitherTrackNorPlay) {
  controller.setActive(false);
  pointAt(200 + 62.1, 150);
  controller.setTracksLook(true);
  runFor(1s);
  expectLook(controller.look(), {0, 0});
  // Tracking was switched on while inactive and is remembered, so activating starts it without a
  // call to start().
  controller.setActive(true);
  runFor(33ms);
  expectLook(controller.look(), {0.5, 0});

  // Deactivating mid-glance leaves the gaze where it was.
  pointer.reset();
  runFor(1200ms);
  ASSERT_TRUE(controller.isIdlePlaying());
  const QPointF where = controller.look();
  controller.setActive(false);
  runFor(3s);
  // Unlike turning tracking off, deactivating does not centre the gaze.
  EXPECT_EQ(controller.look(), where);
  EXPECT_FALSE(controller.isIdlePlaying());
}

}  // namespace
}  // namespace corvane
