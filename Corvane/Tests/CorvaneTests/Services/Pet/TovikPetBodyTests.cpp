// The body's drag input: a report that differs in any field, however little, reaches the cape;
// the same report again redraws nothing; a drag swings the cape away from where a resting body's
// hangs.
#include <QSignalSpy>
#include <QSizeF>
#include <algorithm>

#include <gtest/gtest.h>

#include "Services/Pet/TovikPetBody.hpp"

namespace corvane {
namespace {

PetDragMotion dragged(double width, double height) {
  return {.translation = QSizeF(width, height), .velocity = QSizeF(120, -40), .isActive = true};
}

TEST(TovikPetBodyTests, EachDifferentReportAndOnlyThatIsAnInputChange) {
  TovikPetBody body;
  QSignalSpy inputs(&body, &TovikPetBody::inputsChanged);
  EXPECT_EQ(body.dragMotion(), PetDragMotion{}) << "at rest before any drag";

  body.setDragMotion(PetDragMotion{});
  EXPECT_EQ(inputs.count(), 0) << "the resting report it already has";

  struct Case {
    const char* what;
    PetDragMotion motion;
    int changes;
  };
  const PetDragMotion start = dragged(10, 4);
  PetDragMotion nudged = start;
  // Below QSizeF's fuzzy tolerance, yet a step of the drag.
  nudged.translation.setWidth(10 + 1e-9);
  PetDragMotion ended = nudged;
  ended.isActive = false;
  for (const Case& c : {Case{"a drag starts", start, 1}, Case{"the same report", start, 0},
                        Case{"a tiny step", nudged, 1}, Case{"the release", ended, 1}}) {
    inputs.clear();
    body.setDragMotion(c.motion);
    EXPECT_EQ(inputs.count(), c.changes) << c.what;
    EXPECT_EQ(body.dragMotion(), c.motion) << c.what;
  }
}

TEST(TovikPetBodyTests, ADragSwingsTheCape) {
  TovikPetBody resting;
  TovikPetBody carried;
  for (TovikPetBody* body : {&resting, &carried}) {
    body->setSize(92);
  }
  double time = 1000;
  for (int step = 0; step < 12; ++step, time += 1.0 / 30) {
    carried.setDragMotion(dragged(6.0 * step, -2.0 * step));
    resting.setFrameTime(time);
    carried.setFrameTime(time);
  }
  ASSERT_EQ(resting.scene().size(), carried.scene().size());
  EXPECT_FALSE(std::ranges::equal(resting.scene(), carried.scene(), {}, &ArtworkShape::transform,
                                  &ArtworkShape::transform))
      << "some part of the pet hangs differently";
}

}  // namespace
}  // namespace corvane
