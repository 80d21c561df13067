/*
 * Drives the cape simulation through tick with a clock value, a size, a drag and a sleep flag, and
 * checks the snapshots it returns. A simulation keeps its motion and its last time between ticks,
 * so the order of calls is part of each expectation. Some tests compare with fixed numbers or
 * limits; others run two or three simulations in lockstep and require equal snapshots.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Services/Pet/CapeClothSim.hpp"

namespace corvane {
namespace {

PetDragMotion drag(double width, double height, bool active = true) {
  return {QSizeF(width, height), QSizeF(), active};
}

const PetDragMotion released{};

// Allows only a few units of rounding, so both runs must do practically the same arithmetic. A NaN
// on either side fails, since it equals nothing.
void expectSame(const CapeClothSnapshot& a, const CapeClothSnapshot& b, const char* what) {
  EXPECT_DOUBLE_EQ(a.angle, b.angle) << what;
  EXPECT_DOUBLE_EQ(a.hemTip, b.hemTip) << what;
  EXPECT_DOUBLE_EQ(a.breeze, b.breeze) << what;
  EXPECT_DOUBLE_EQ(a.energy, b.energy) << what;
  EXPECT_EQ(a.dragging, b.dragging) << what;
}

TEST(CapeClothSimTests, FirstStepsMatchTheReferenceValues) {
  CapeClothSim awake;
  const CapeClothSnapshot first = awake.tick(12345.6, 40, 50, released, false);
  EXPECT_EQ(first.angle, 0);
  EXPECT_EQ(first.hemTip, 0);
  EXPECT_EQ(first.energy, 0);
  EXPECT_FALSE(first.dragging);
  EXPECT_NEAR(first.breeze, 0.41414, 1e-5);
  EXPECT_NEAR(awake.angularVelocity(), 0.30370, 1e-5);
  EXPECT_NEAR(awake.hemVelocity(), 0.069306, 1e-5);

  CapeClothSim asleep;
  EXPECT_NEAR(asleep.tick(0, 40, 50, released, true).breeze, 0.18171, 1e-5);

  CapeClothSim dragged;
  const CapeClothSnapshot held = dragged.tick(100, 40, 50, drag(0, 0), false);
  EXPECT_EQ(held.angle, 0);
  EXPECT_EQ(held.hemTip, 0);
  // A tenth of the 0.41414 of the free cape above, although the clocks read 100 and 12345.6:
  // holding the pet damps the breeze.
  EXPECT_NEAR(held.breeze, 0.041414, 1e-5);
  EXPECT_TRUE(held.dragging);
  const CapeClothSnapshot moved = dragged.tick(100.02, 40, 50, drag(10, 0), false);
  // The drag carries zero velocity, so this swing has to come from the translation. The hem moves
  // with the opposite sign to the angle.
  EXPECT_NEAR(moved.angle, 0.56798, 1e-5);
  EXPECT_NEAR(moved.hemTip, -0.0049667, 1e-5);
  EXPECT_NEAR(moved.energy, 0.21337, 1e-5);
}

// A step that stands still, runs backwards or is NaN counts as 1/90 s, and a gap of 5 s counts as
// 0.05 s. The 0.03 s step passes unchanged.
TEST(CapeClothSimTests, TimeStepsAreClamped) {
  struct Case {
    const char* name;
    double secondNow;
    double equivalentNow;
  };
  // The second step behaves as if it came `equivalentNow` after a first step at 10.
  const Case cases[] = {{"same time", 10, 10 + 1.0 / 90},
                        {"long gap", 15, 10.05},
                        {"backwards", 9, 10 + 1.0 / 90},
                        {"not a number", std::nan(""), 10 + 1.0 / 90},
                        {"within range", 10.03, 10.03}};
  for (const Case& c : cases) {
    CapeClothSim measured;
    CapeClothSim reference;
    measured.tick(10, 40, 50, released, false);
    reference.tick(10, 40, 50, released, false);
    // The breeze is compared too, so it must advance by the clamped step: read from the raw clock,
    // 15 and 10.05 would give different values.
    expectSame(measured.tick(c.secondNow, 40, 50, released, false),
               reference.tick(c.equivalentNow, 40, 50, released, false), c.name);
  }
}

TEST(CapeClothSimTests, StaysBoundedFiniteAndSettlesAfterAViolentDrag) {
  CapeClothSim sim;
  double now = 0;
  double x = 0;
  for (int step = 0; step < 400; ++step) {
    now += 0.016;
    // Back and forth by up to 400 points a frame, with a stray value that is not a number.
    x = (step % 2 == 0 ? 400.0 : -400.0) * (1 + step % 7);
    // The swing grows over seven steps, such as -800 at step 1 and 2800 at step 6. The NaN comes
    // once, so the 349 steps after it show that it does not stay in the state.
    const double y = step == 50 ? std::nan("") : -0.5 * x;
    const CapeClothSnapshot snapshot = sim.tick(now, 40, 50, drag(x, y), step % 3 == 0);
    ASSERT_TRUE(std::isfinite(snapshot.angle) && std::isfinite(snapshot.hemTip) &&
                std::isfinite(snapshot.energy) && std::isfinite(snapshot.breeze))
        << step;
    EXPECT_LE(std::abs(snapshot.angle), CapeClothSim::maxAngle);
    EXPECT_LE(std::abs(snapshot.hemTip), CapeClothSim::maxHem);
    EXPECT_LE(std::abs(snapshot.breeze), 0.1 + 1e-12);
    EXPECT_GE(snapshot.energy, 0);
    EXPECT_LE(snapshot.energy, 1);
    // Only the forcing of one step can carry the velocity past its limit.
    EXPECT_LE(std::abs(sim.angularVelocity()), 90 + 22 * 0.05);
  }
  CapeClothSnapshot last;
  // 600 steps of 1/30 s. That length lies inside the clamp range, so twenty seconds of clock are
  // also twenty simulated seconds.
  for (int step = 0; step < 30 * 20; ++step) {
    now += 1.0 / 30;
    last = sim.tick(now, 40, 50, released, true);
  }
  // Twenty seconds later only the slow breeze of sleep moves it.
  EXPECT_LT(std::abs(last.angle), 1.0);
  EXPECT_LT(std::abs(last.hemTip), 0.1);
  EXPECT_LT(last.energy, 0.1);
  EXPECT_LE(std::abs(last.breeze), 0.5);
}

TEST(CapeClothSimTests, ResetAndIgnoredInputsChangeNothing) {
  const std::vector<std::pair<double, PetDragMotion>> frames = {{1, drag(0, 0)},
                                                                {1.02, drag(12, -4)},
                                                                {1.05, drag(30, 2)},
                                                                {1.08, released},
                                                                {1.1, released}};
  CapeClothSim fresh;
  CapeClothSim reused;
  CapeClothSim resized;
  for (const auto& [now, body] : frames) {
    reused.tick(now + 50, 40, 50, body, true);
  }
  // The replay goes from 51.1 back to 1, so reset has to forget the clock along with the motion;
  // otherwise the first step would count as a backwards one.
  reused.reset();
  for (const auto& [now, body] : frames) {
    PetDragMotion fast = body;
    fast.velocity = QSizeF(5000, -5000);
    const CapeClothSnapshot expected = fresh.tick(now, 40, 50, body, false);
    expectSame(reused.tick(now, 40, 50, body, false), expected, "after reset");
    expectSame(resized.tick(now, 400, 7, fast, false), expected, "size and velocity");
  }
}

}  // namespace
}  // namespace corvane
