// The pet view's derived values and life motion, and frames of the built-in body read back by
// role: the sleeping knight's fading, the talking antenna and mouth, the happy face, the stroke
// floors of a small pet, the cape's and the figure's placement, and the dimmed pet's colours.
#include <QTransform>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Services/Pet/KnightFigure.hpp"
#include "Services/Pet/PetLifeMotion.hpp"
#include "Services/Pet/PetViewDerived.hpp"
#include "Services/Pet/TovikPetScene.hpp"

namespace corvane {
namespace {

// Each row changes one thing from an ordinary animated pet, so a failure names the rule that
// broke. Size and dimming decide whether the look is enabled; animating, active and visible must
// all hold for the view to be live.
TEST(TovikPetSceneTests, DerivedValuesFollowSizeDimmingSleepAndLiveness) {
  struct Case {
    const char* what;
    PetViewInputs inputs;
    bool live;
    bool lookEnabled;
    QPointF lookVector;
    bool isBlink;
  };
  // Not zero in either direction, so a gaze that is passed through can be told from one that was
  // cleared.
  const QPointF gaze(0.4, -0.2);
  // Takes the arguments in another order than the PetViewInputs initializer below, where dimmed
  // comes after animates. The third member, the request to track the look, is fixed to true here
  // and switched off separately at the end.
  const auto inputs = [&](double size, bool dimmed, PetMood mood, bool animates, bool active,
                          bool visible, bool blink) {
    return PetViewInputs{mood, size, true, animates, dimmed, active, visible, gaze, blink};
  };
  // The size limit is inclusive: 47 is too small and 48 is enough. Sleep clears the gaze and
  // forces the blink although the look stays enabled, while a pet that is too small, dimmed or not
  // live still reports the gaze it was given.
  const std::vector<Case> cases = {
      {"47 points", inputs(47, false, PetMood::idle, true, true, true, false), true, false, gaze,
       false},
      {"48 points", inputs(48, false, PetMood::idle, true, true, true, false), true, true, gaze,
       false},
      {"dimmed", inputs(92, true, PetMood::idle, true, true, true, false), true, false, gaze,
       false},
      {"asleep", inputs(92, false, PetMood::sleep, true, true, true, false), true, true, {}, true},
      {"blinking", inputs(92, false, PetMood::talk, true, true, true, true), true, true, gaze,
       true},
      {"not animating", inputs(92, false, PetMood::idle, false, true, true, false), false, false,
       gaze, false},
      {"inactive", inputs(92, false, PetMood::idle, true, false, true, false), false, false, gaze,
       false},
      {"window hidden", inputs(92, false, PetMood::idle, true, true, false, false), false, false,
       gaze, false},
  };
  for (const Case& item : cases) {
    const PetViewDerived derived = derivePetView(item.inputs);
    EXPECT_EQ(derived.live, item.live) << item.what;
    EXPECT_EQ(derived.lookEnabled, item.lookEnabled) << item.what;
    EXPECT_EQ(derived.lookVector, item.lookVector) << item.what;
    EXPECT_EQ(derived.isBlink, item.isBlink) << item.what;
  }
  // Starts from the 48 point row, whose look is enabled, so the withdrawn request alone must turn
  // it off.
  PetViewInputs notAsked = cases[1].inputs;
  notAsked.tracksLook = false;
  EXPECT_FALSE(derivePetView(notAsked).lookEnabled);
}

// The ground scale follows from the bob with a factor of the mood's own. For scan at time 0 it is
// 1 - 0.025 * 0.294515 = 0.992637, so a negative bob gives a scale above 1, as for happy at 1.3.
TEST(TovikPetSceneTests, LifeMotionOfEachMoodAtTwoTimes) {
  struct Case {
    PetMood mood;
    double t;
    double bob;
    double tilt;
    double pulse;
    double groundScale;
  };
  // Worked out from the motion table by hand.
  const std::vector<Case> cases = {
      {PetMood::idle, 0, 0.430830, 0.155767, 0.3, 0.987937},
      {PetMood::idle, 1.3, 0.311833, 0.760400, 0.3, 0.991269},
      {PetMood::talk, 0, 0.214180, 0, 0.5, 0.993575},
      {PetMood::talk, 1.3, 1.202102, 1.237195, 0.242059, 0.963937},
      {PetMood::alert, 0, 0, 0, 0.6, 1},
      {PetMood::alert, 1.3, -0.519848, -1.321910, 0.6, 1.010397},
      {PetMood::happy, 0, 0.335598, 0, 0.4, 0.989932},
      {PetMood::happy, 1.3, -1.266390, -1.289363, 0.4, 1.037992},
      {PetMood::sleep, 0, 0, 0, 0, 1},
      {PetMood::sleep, 1.3, 0.685229, 0, 0, 0.989722},
      {PetMood::scan, 0, 0.294515, 0, 0.5, 0.992637},
      {PetMood::scan, 1.3, -0.301208, 0.074820, 0.881136, 1.007530},
  };
  for (const Case& item : cases) {
    const PetLifeMotion motion = lifeMotion(item.mood, item.t);
    const std::string what = std::string(rawValue(item.mood)) + " at " + std::to_string(item.t);
    // The table holds six decimals, so a closer tolerance would fail on its rounding.
    EXPECT_NEAR(motion.bob, item.bob, 1e-6) << what;
    EXPECT_NEAR(motion.tilt, item.tilt, 1e-6) << what;
    EXPECT_NEAR(motion.pulse, item.pulse, 1e-6) << what;
    EXPECT_NEAR(motion.groundScale, item.groundScale, 1e-6) << what;
  }
  // Asleep the pet only rises and falls, whenever it is drawn.
  for (const double t : {12.0, 788000000.25}) {
    const PetLifeMotion sleep = lifeMotion(PetMood::sleep, t);
    EXPECT_EQ(sleep.tilt, 0);
    // Near 788000000 the product 1.05 * t has a spacing of about 1.2e-7, more than the tolerance.
    // The expected value therefore has to be computed in the same form as in lifeMotion; a
    // regrouped formula could differ by more than 1e-9.
    EXPECT_NEAR(sleep.bob, 0.7 * std::sin(1.05 * t), 1e-9);
    // Computed from the returned bob rather than from the time, so only the link between the two
    // values is tested here.
    EXPECT_NEAR(sleep.groundScale, 1 - 0.015 * sleep.bob, 1e-12);
  }
}

// Builds a frame at motion time 0 with a pulse chosen by the caller, which replaces the mood's
// own: alert would have 0.6 but gets 0.3 by default. For sleep it clears the look and sets the
// blink, the same result derivePetView gives, since the scene is called without it.
TovikPetFrame frame(PetMood mood, double size = 92, double pulse = 0.3) {
  TovikPetFrame result;
  result.size = size;
  result.mood = mood;
  result.motion = lifeMotion(mood, 0);
  result.motion.pulse = pulse;
  result.lookVector = mood == PetMood::sleep ? QPointF() : QPointF(0.5, 0);
  result.isBlink = mood == PetMood::sleep;
  return result;
}

// Looks a role up at any depth: the eyes and mouth are found although the scene has only three top
// shapes. A missing role fails the test but returns an empty shape, so the other checks still run.
// The reference points into the given vector, so with a temporary scene it must be used within the
// same statement.
const ArtworkShape& find(const std::vector<ArtworkShape>& shapes, const std::string& role) {
  const ArtworkShape* shape = findArtworkShape(shapes, role);
  static const ArtworkShape none;
  EXPECT_NE(shape, nullptr) << role;
  return shape != nullptr ? *shape : none;
}

// Measures the path alone, before the shape's transform and without its stroke width. Sizes can
// thus be compared with plain fractions of the pet's size, whatever the bob or tilt.
QRectF box(const std::vector<ArtworkShape>& shapes, const std::string& role) {
  return find(shapes, role).path.boundingRect();
}

TEST(TovikPetSceneTests, TheSleepingKnightFadesUnlessTheWholePetIsDimmed) {
  const std::vector<ArtworkShape> asleep = tovikPetScene(frame(PetMood::sleep));
  EXPECT_EQ(find(asleep, "knight").opacity, 0.82);
  EXPECT_EQ(find(asleep, "cape").opacity, 0.52);
  EXPECT_EQ(findArtworkShape(asleep, "eye.left.iris"), nullptr) << "closed eyes";
  // A closed eye keeps a thin slit: 0.18 of 0.125 * 92 = 11.5 is 2.07 points high.
  EXPECT_NEAR(box(asleep, "eye.left.sclera").height(), 0.18 * 0.125 * 92, 1e-9);
  EXPECT_EQ(find(asleep, "antenna.ball").gradient->stops.back().second,
            QColor::fromRgb(174, 174, 178));
  EXPECT_NEAR(box(asleep, "mouth").width(), 0.05 * 92, 1e-9);

  TovikPetFrame dimmed = frame(PetMood::sleep);
  dimmed.dimmed = true;
  // The dimmed flag cancels the sleeping knight's own fade, so its opacity is 1 again although the
  // mood is still sleep.
  EXPECT_EQ(find(tovikPetScene(dimmed), "knight").opacity, 1);
  EXPECT_EQ(find(tovikPetScene(frame(PetMood::idle)), "knight").opacity, 1);
  EXPECT_EQ(find(tovikPetScene(frame(PetMood::idle)), "cape").opacity, 0.94);
}

TEST(TovikPetSceneTests, TheTalkingAntennaAndMouthBreatheWithThePulse) {
  const double s = 92;
  const std::vector<ArtworkShape> closed = tovikPetScene(frame(PetMood::talk, s, 0));
  const std::vector<ArtworkShape> open = tovikPetScene(frame(PetMood::talk, s, 1));
  EXPECT_NEAR(box(closed, "antenna.ball").width(), 0.96 * 0.095 * s, 1e-9);
  EXPECT_NEAR(box(open, "antenna.ball").width(), 1.08 * 0.095 * s, 1e-9);
  EXPECT_NEAR(find(closed, "antenna.ball").opacity, 0.88, 1e-12);
  EXPECT_NEAR(find(open, "antenna.ball").opacity, 1, 1e-12);
  EXPECT_NEAR(box(closed, "mouth").height(), 0.88 * 0.035 * s, 1e-9);
  EXPECT_NEAR(box(open, "mouth").height(), 1.2 * 0.035 * s, 1e-9);
  EXPECT_NEAR(box(open, "mouth").width(), 0.08 * s, 1e-9);
  // The ball must grow evenly to both sides instead of drifting away from the top of its stalk.
  EXPECT_NEAR(box(open, "antenna.ball").center().x(), box(closed, "antenna.ball").center().x(),
              1e-9);

  // Scanning, only the antenna breathes; the mouth is three bars.
  const std::vector<ArtworkShape> scanning = tovikPetScene(frame(PetMood::scan, s, 1));
  EXPECT_NEAR(box(scanning, "antenna.ball").width(), 1.08 * 0.095 * s, 1e-9);
  EXPECT_NEAR(box(scanning, "mouth").height(), 0.04 * s, 1e-9);
  EXPECT_NEAR(box(scanning, "mouth.3").height(), 0.03 * s, 1e-9);
  // Every other mood keeps a steady antenna.
  EXPECT_NEAR(box(tovikPetScene(frame(PetMood::alert, s, 1)), "antenna.ball").width(), 0.095 * s,
              1e-9);
}

TEST(TovikPetSceneTests, TheHappyKnightSmilesWithCheerfulEyes) {
  const std::vector<ArtworkShape> happy = tovikPetScene(frame(PetMood::happy));
  const ArtworkShape& mouth = find(happy, "mouth");
  ASSERT_TRUE(mouth.stroke.has_value());
  EXPECT_FALSE(mouth.fill.has_value()) << "a stroke, no capsule";
  EXPECT_EQ(mouth.stroke->cap, Qt::RoundCap);
  EXPECT_NEAR(mouth.stroke->width, 0.02 * 92, 1e-9);
  // rgb() reports the colour as opaque, so the alpha is checked separately, with a tolerance for
  // QColor's 16 bit channels.
  EXPECT_EQ(mouth.stroke->color.rgb(), QColor::fromRgb(126, 200, 255).rgb());
  EXPECT_NEAR(mouth.stroke->color.alphaF(), 0.85, 1e-4);
  EXPECT_NE(findArtworkShape(happy, "mouth.shadow"), nullptr);
  EXPECT_NE(findArtworkShape(happy, "eye.left.arc"), nullptr);
  EXPECT_NE(findArtworkShape(happy, "eye.right.arc"), nullptr);
  EXPECT_EQ(findArtworkShape(happy, "eye.left.iris"), nullptr);
}

// Two kinds of width are told apart by drawing at 28 and 200 points. The chain is 0.013 of the
// size but at least 1.2: 0.364 is raised to 1.2 at 28, and 200 gives 2.6. The helmet's rim stays 1
// at both sizes.
TEST(TovikPetSceneTests, ASmallPetKeepsItsStrokeFloorsAndFixedWidths) {
  const std::vector<ArtworkShape> small = tovikPetScene(frame(PetMood::happy, 28));
  EXPECT_EQ(find(small, "mouth").stroke->width, 1.2);
  EXPECT_EQ(find(small, "chain").stroke->width, 1.2);
  EXPECT_EQ(find(small, "chain").stroke->cap, Qt::RoundCap);
  EXPECT_EQ(find(small, "helmet.rim").stroke->width, 1);
  EXPECT_EQ(find(small, "pauldron.left.trim").stroke->width, 1.1);
  EXPECT_EQ(find(small, "belt.line").stroke->width, 0.6);
  EXPECT_EQ(find(small, "arm.right.line").stroke->width, 0.5);
  const std::vector<ArtworkShape> large = tovikPetScene(frame(PetMood::happy, 200));
  EXPECT_NEAR(find(large, "chain").stroke->width, 0.013 * 200, 1e-9);
  EXPECT_EQ(find(large, "helmet.rim").stroke->width, 1);
}

TEST(TovikPetSceneTests, TheFigureLeansAndTheCapeSwingsAboutItsTop) {
  TovikPetFrame leaning = frame(PetMood::idle, 100);
  leaning.motion = PetLifeMotion{2, 3, 0.3, 1};
  leaning.cape.angle = 10;
  leaning.controllerLook = QPointF(0.5, 0);
  leaning.origin = QPointF(40, 40);
  // The rotation is in degrees and sums the tilt of 3 and two smaller terms, here 3.1 in all. The
  // knight's placed transform must show the same angle below.
  EXPECT_NEAR(tovikPetBodyRotation(leaning), 3 + 1.6 - 1.5, 1e-12);
  const std::vector<ArtworkShape> shapes = tovikPetScene(leaning);
  ASSERT_EQ(shapes.size(), 3U);
  EXPECT_EQ(shapes[0].role, "cape");
  EXPECT_EQ(shapes[1].role, "ground");
  EXPECT_EQ(shapes[2].role, "knight");
  // The knight turns about the figure's centre, bobbed down and moved to the origin.
  const QPointF center = shapes[2].transform.map(QPointF(50, 54));
  EXPECT_NEAR(center.x(), 40 + 62.5, 1e-9);
  EXPECT_NEAR(center.y(), 40 + 52.5 + 2, 1e-9);
  const QPointF top = shapes[2].transform.map(QPointF(50, 0));
  // The angle is read from two mapped points, so origin and bob cancel out. With y pointing down,
  // a positive angle leans the top to the right.
  EXPECT_NEAR(std::atan2(top.x() - center.x(), center.y() - top.y()) * 180 / M_PI, 3.1, 1e-9);
  // The cape turns by 0.35 tilt + its swing about its top centre.
  const QPointF pivot(62.5, 20 + 0.04 * 118);
  const QPointF pivotPlaced = shapes[0].transform.map(pivot);
  EXPECT_NEAR(pivotPlaced.x(), 40 + 62.5, 1e-9);
  EXPECT_NEAR(pivotPlaced.y(), 40 + pivot.y() + 2, 1e-9);
  const QPointF below = shapes[0].transform.map(pivot + QPointF(0, 50));
  // The differences are swapped compared with the knight's check because this point lies below its
  // pivot: the same clockwise turn moves it to the left. The expected 11.05 degrees are 0.35 * 3 +
  // 10.
  EXPECT_NEAR(std::atan2(pivotPlaced.x() - below.x(), below.y() - pivotPlaced.y()) * 180 / M_PI,
              1.05 + 10, 1e-9);
  // The ground shadow moves with the tilt but does not turn.
  const QRectF ground = shapes[1].transform.mapRect(shapes[1].path.boundingRect());
  EXPECT_NEAR(ground.center().x(), 40 + 62.5 + 0.45, 1e-9);
  // A turned ellipse would have a taller bounding box, so a height of exactly 7 shows that no
  // rotation reached the ground.
  EXPECT_NEAR(ground.height(), 7, 1e-9);
}

TEST(TovikPetSceneTests, ADimmedPetIsAlmostGrey) {
  TovikPetFrame grey = frame(PetMood::alert);
  grey.saturation = 0;
  const std::vector<ArtworkShape> shapes = tovikPetScene(grey);
  const QColor mouth = *find(shapes, "mouth").fill;
  EXPECT_NEAR(mouth.redF(), mouth.blueF(), 1e-3);
  EXPECT_NEAR(mouth.redF(), mouth.greenF(), 1e-3);
  // Removing the colour must keep the transparency. The tolerance leaves room for an alpha rounded
  // to 8 bits, where 0.9 becomes 230 / 255 = 0.902.
  EXPECT_NEAR(mouth.alphaF(), 0.9, 0.003);
  const QColor cape = find(shapes, "cape.cloth").gradient->stops.front().second;
  EXPECT_NEAR(cape.redF(), cape.greenF(), 1e-3);
  // Full colour stays as it is.
  const QColor colour = *find(tovikPetScene(frame(PetMood::alert)), "mouth").fill;
  EXPECT_EQ(colour.rgb(), QColor::fromRgb(255, 179, 64).rgb());
  EXPECT_NEAR(colour.alphaF(), 0.9, 1e-4);
}

}  // namespace
}  // namespace corvane
