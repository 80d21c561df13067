// The pet's outlines segment by segment (the cape at rest, with the hem shifted and in a breeze;
// the folds; the shield; the three arcs), the cape's hem value and opacity, the eye's geometry
// for gazes, blinks and the cheerful arch, and the iris gradient's stops.
#include <QPainterPath>
#include <vector>

#include <gtest/gtest.h>

#include "Services/Pet/KnightShieldBadge.hpp"
#include "Services/Pet/PetEyeView.hpp"
#include "Services/Pet/PetShapes.hpp"
#include "Services/Pet/TovikCapeView.hpp"

namespace corvane {
namespace {

// Width and height differ, so a fraction taken of the wrong one gives a wrong number and shows up.
constexpr double w = 200;
constexpr double h = 300;

// One segment of a path: its end point and, for a curve, its control point(s). A quadratic
// curve (which the path keeps as a cubic one) gives back its single control point.
struct Segment {
  QPointF end;
  // Empty for a move or a line, one point when read as quadratic, two when read as cubic.
  std::vector<QPointF> controls;
};

// Turns the path's flat element list into one entry per segment, so that indices match the shapes'
// tables. `quadratic` applies to the whole path, because QPainterPath does not record which kind a
// curve was.
std::vector<Segment> segments(const QPainterPath& path, bool quadratic) {
  std::vector<Segment> result;
  // Where the pen stands before each segment; recovering a quadratic control point starts from
  // here.
  QPointF current;
  for (int index = 0; index < path.elementCount(); ++index) {
    const QPainterPath::Element element = path.elementAt(index);
    if (element.type == QPainterPath::CurveToElement) {
      const QPointF first = element;
      const QPointF second = path.elementAt(index + 1);
      const QPointF end = path.elementAt(index + 2);
      // A curve takes three elements: its first control point, then two data elements. This skips
      // the data, and the loop's own increment moves on to the next segment.
      index += 2;
      if (quadratic) {
        // Undoes the conversion to a cubic, whose first control lies two thirds of the way from
        // the start to the quadratic control. With a start at 0 and a control at 30 the path holds
        // 20, and 1.5 × 20 gives 30 back.
        result.push_back({end, {current + 1.5 * (first - current)}});
      } else {
        result.push_back({end, {first, second}});
      }
      current = end;
      continue;
    }
    result.push_back({element, {}});
    current = element;
  }
  return result;
}

void expectPoint(QPointF actual, QPointF expected, const std::string& what) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

// The cape's segments 1 to 16 (index 0 is the move).
std::vector<Segment> cape(double hemTip, double breeze) {
  const QPainterPath path = IconCapeShape{hemTip, breeze}.path(QRectF(0, 0, w, h));
  // Quadratic and cubic curves alternate, so each is read back by its own kind.
  const std::vector<Segment> asCubic = segments(path, false);
  const std::vector<Segment> asQuadratic = segments(path, true);
  std::vector<Segment> result;
  for (std::size_t index = 0; index < asCubic.size(); ++index) {
    // Index 2 is a shoulder curve, 6 to 11 are the hem's scallops and 15 closes the outline. Both
    // readings have the same length and end points and differ only in their controls, so each
    // index can be taken from either.
    const bool quadratic = index == 2 || (index >= 6 && index <= 11) || index == 15;
    result.push_back(quadratic ? asQuadratic[index] : asCubic[index]);
  }
  return result;
}

TEST(PetShapesTests, TheCapeAtRestHasItsHemPointsAtTheTablesFractions) {
  const std::vector<Segment> rest = cape(0, 0);
  ASSERT_EQ(rest.size(), 16U);
  const std::vector<QPointF> hem = {{0.895, 0.84}, {0.75, 0.935}, {0.615, 0.89}, {0.49, 0.96},
                                    {0.365, 0.89}, {0.23, 0.935}, {0.085, 0.84}};
  for (std::size_t index = 0; index < hem.size(); ++index) {
    // The hem runs from right to left at indices 5 to 11, which the messages number from 6. The
    // middle point, index 8, lies at 0.49 × 200 = 98 across and 0.96 × 300 = 288 down.
    expectPoint(rest[5 + index].end, {hem[index].x() * w, hem[index].y() * h},
                "hem point " + std::to_string(index + 6));
  }
  expectPoint(rest[0].end, {0.42 * w, 0.006 * h}, "neck");
  expectPoint(rest[2].controls[0], {0.66 * w, 0.12 * h}, "shoulder control");
  expectPoint(rest[3].controls[1], {0.84 * w, 0.46 * h}, "side's second control");
  expectPoint(rest[15].end, {0.42 * w, 0.006 * h}, "closes at the neck");
}

TEST(PetShapesTests, AShiftedHemMovesTheHemAndFoldEndsButNotTheNeckAndShoulders) {
  const std::vector<Segment> rest = cape(0, 0);
  const std::vector<Segment> shifted = cape(0.5, 0);
  // A hem value of 0.5 gives a shift of 0.05 × 200 = 10, so the middle scallop, with a share of
  // 0.5, moves by 5.
  const double d = 0.05 * w;
  // Hem corners by D, the scallop points between them by their share of it.
  const std::vector<std::pair<std::size_t, double>> shares = {
      {5, 1.0}, {6, 0.9}, {7, 0.7}, {8, 0.5}, {9, 0.35}, {10, 0.9}, {11, 1.0}};
  for (const auto& [index, share] : shares) {
    EXPECT_NEAR(shifted[index].end.x() - rest[index].end.x(), share * d, 1e-9) << index + 1;
    // The hem value moves points sideways only; the drop comes from the breeze.
    EXPECT_NEAR(shifted[index].end.y(), rest[index].end.y(), 1e-9) << index + 1;
  }
  // Control points are compared here as well, because a curve can bend differently between fixed
  // ends. Segments 5, 13 and 14 are in neither list, so this test says nothing about them.
  for (const std::size_t index : {0U, 1U, 2U, 3U, 14U, 15U}) {
    expectPoint(shifted[index].end, rest[index].end, "segment " + std::to_string(index + 1));
    for (std::size_t control = 0; control < rest[index].controls.size(); ++control) {
      expectPoint(shifted[index].controls[control], rest[index].controls[control],
                  "control of segment " + std::to_string(index + 1));
    }
  }

  const QRectF frame(0, 0, w, h);
  const std::vector<Segment> foldsAtRest = segments(IconCapeFolds{0}.path(frame), true);
  const std::vector<Segment> foldsShifted = segments(IconCapeFolds{0.5}.path(frame), true);
  ASSERT_EQ(foldsAtRest.size(), 6U);
  // Each of the three folds is a move followed by one curve, so odd indices hold the curves and
  // the even ones before them the starts.
  for (const std::size_t end : {1U, 3U, 5U}) {
    // The lower end moves by 0.02 × 200 = 4 and the control by 0.3 of that, 1.2, while the start
    // stays put: the fold bends instead of sliding.
    EXPECT_NEAR(foldsShifted[end].end.x() - foldsAtRest[end].end.x(), 0.02 * w, 1e-9);
    EXPECT_NEAR(foldsShifted[end].controls[0].x() - foldsAtRest[end].controls[0].x(),
                0.3 * 0.02 * w, 1e-9);
    expectPoint(foldsShifted[end - 1].end, foldsAtRest[end - 1].end, "fold start");
  }
  expectPoint(foldsAtRest[1].end, {0.27 * w, 0.90 * h}, "left fold's end");
}

TEST(PetShapesTests, ABreezeDropsAndRipplesTheHem) {
  const std::vector<Segment> breezy = cape(0, 1);
  // Sideways drift, drop and ripple are 8, 6 and 3.3 here, and each point takes its own share of
  // them. The middle scallop lands at 98 + 4 = 102 across and 288 + 5.7 + 3.3 = 297 down.
  const double d = 0.04 * w;
  const double a = 0.02 * h;
  const double v = 0.011 * h;
  expectPoint(breezy[8].end, {0.49 * w + 0.5 * d, 0.96 * h + 0.95 * a + v}, "middle scallop");
  // The ripple changes sign along the hem: it lifts this point while it pushes the scallop beside
  // it down.
  expectPoint(breezy[9].end, {0.365 * w + 0.35 * d, 0.89 * h + 0.6 * a - 0.4 * v}, "inner point");
  expectPoint(breezy[12].end, {0.045 * w + 0.15 * d, 0.68 * h - 0.2 * v}, "left flare");
}

TEST(PetShapesTests, TheShieldAndTheArcsFollowTheirTables) {
  const std::vector<Segment> shield = segments(ShieldShape{}.path(QRectF(0, 0, w, h)), false);
  ASSERT_EQ(shield.size(), 5U);
  expectPoint(shield[0].end, {0.5 * w, 0}, "top");
  expectPoint(shield[2].end, {0.5 * w, h}, "point");
  expectPoint(shield[2].controls[0], {w, 0.55 * h}, "right side");
  expectPoint(shield[3].end, {0, 0.18 * h}, "left shoulder");

  // The box lies away from the origin, so a shape that ignored its rectangle's position would
  // fail.
  const QRectF box(10, 20, 40, 10);
  const std::vector<Segment> smile = segments(SmileShape{}.path(box), true);
  expectPoint(smile[0].end, {10, 25}, "smile starts mid left");
  expectPoint(smile[1].end, {50, 25}, "smile ends mid right");
  // A quadratic curve gets only halfway to its control, so with ends at 25 and the control at 30
  // the smile's lowest point is 27.5.
  expectPoint(smile[1].controls[0], {30, 30}, "smile sags to the bottom");
  const std::vector<Segment> eye = segments(HappyEyeArc{}.path(box), true);
  expectPoint(eye[0].end, {10, 30}, "arch starts bottom left");
  // The control may lie outside the box because the curve stays inside: with ends at 30 and the
  // control at 16.5 the arch peaks at 23.25.
  expectPoint(eye[1].controls[0], {30, 20 - 3.5}, "arch's control above the box");

  const QRectF chainBox(0, 0, 40, 10);
  const QPainterPath chain = ChainArcShape{}.path(chainBox);
  const std::vector<Segment> links = segments(chain, true);
  expectPoint(links[1].controls[0], {20, 16}, "control at 1.6 h");
  expectPoint(links[1].end, {40, 0}, "hangs from the top edge");
  // The curve's middle dips to 0.8 h.
  const QPointF first = chain.elementAt(1);
  const QPointF second = chain.elementAt(2);
  // A cubic curve's middle weighs its four points by 1/8, 3/8, 3/8 and 1/8. Both inner controls
  // lie at two thirds of 16, about 10.67, and 0.75 of that is 8.
  const QPointF middle =
      0.125 * QPointF(0, 0) + 0.375 * first + 0.375 * second + 0.125 * QPointF(chain.elementAt(3));
  EXPECT_NEAR(middle.y(), 8, 1e-9);
}

TEST(PetShapesTests, TheCapesHemValueIsClampedAndSleepDimsIt) {
  struct Case {
    double hemTip;
    double breeze;
    double hem;
  };
  // 0.55 + 0.15 = 0.7 passes unchanged, while 0.9 + 0.15 = 1.05 is cut to 1, and its mirror image
  // to -1.
  for (const Case& item :
       {Case{0.55, 1, 0.7}, Case{0.9, 1, 1}, Case{-0.9, -1, -1}, Case{0, 0, 0}}) {
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_NEAR((TovikCapeView{92, false, 0, item.hemTip, item.breeze}.hemValue()), item.hem, 1e-12)
        << item.hemTip << " + 0.15 × " << item.breeze;
  }
  EXPECT_EQ((TovikCapeView{92, true, 0, 0.2, 0.3}.shape({}).opacity), 0.52);
  EXPECT_EQ((TovikCapeView{92, false, 0, 0.2, 0.3}.shape({}).opacity), 0.94);
  // The swing is the host's to apply.
  EXPECT_TRUE(sameArtworkShape(TovikCapeView{92, false, 0, 0.2, 0.3}.shape({}),
                               TovikCapeView{92, false, 11, 0.2, 0.3}.shape({})));
  const ArtworkShape cape = TovikCapeView{92, false, 0, 0.55, 1}.shape({});
  const ArtworkShape* outline = findArtworkShape(cape.layer, "cape.cloth");
  ASSERT_NE(outline, nullptr);
  // The cloth is centred in a view 1.15 × 92 wide, so it moves right by half the difference in
  // width, 0.085 × 92 = 7.82. Its outline takes the combined hem value 0.7 and, separately, the
  // breeze itself.
  EXPECT_TRUE(outline->path == IconCapeShape({0.7, 1})
                                   .path(QRectF(0, 0, 0.98 * 92, 1.02 * 92))
                                   .translated((1.15 * 92 - 0.98 * 92) / 2, 0));
}

TEST(PetShapesTests, TheEyeFollowsTheGazeClosesToASlitAndCheersWithAnArch) {
  constexpr double size = 20;
  const std::vector<QColor> iris = {Qt::cyan, Qt::blue, Qt::black};
  struct Case {
    const char* what;
    QPointF look;
    bool blink;
    bool sleep;
    bool cheerful;
    QSizeF sclera;
    bool drawsIris;
    bool drawsArc;
    QPointF irisOffset;
  };
  // A sideways gaze, left or right, widens the sclera and lowers it; an upward one leaves its size
  // alone. Closing the eye, by blink or sleep, sets the height to 3.6 and hides iris and arch,
  // even when cheerful, while the width still follows the gaze. `look` counts up as positive but
  // the offset grows downwards, hence -4.76. A cheerful open eye swaps the iris for the arch and
  // drops the offset.
  const std::vector<Case> cases = {
      {"straight ahead", {0, 0}, false, false, false, {20, 21}, true, false, {0, 0}},
      {"to the right", {1, 0}, false, false, false, {22.4, 19.8}, true, false, {5.6, 0}},
      {"up", {0, 1}, false, false, false, {20, 21}, true, false, {0, -4.76}},
      {"blinking, cheerful", {0, 0}, true, false, true, {20, 3.6}, false, false, {0, 0}},
      {"asleep, to the left", {-1, 0}, false, true, false, {22.4, 3.6}, false, false, {0, 0}},
      {"cheerful", {1, 0}, false, false, true, {22.4, 19.8}, false, true, {0, 0}},
  };
  for (const Case& item : cases) {
    const PetEyeGeometry eye =
        PetEyeView{size, item.look, item.blink, item.sleep, false, item.cheerful, iris}.geometry();
    EXPECT_NEAR(eye.sclera.width(), item.sclera.width(), 1e-9) << item.what;
    EXPECT_NEAR(eye.sclera.height(), item.sclera.height(), 1e-9) << item.what;
    EXPECT_EQ(eye.drawsIris, item.drawsIris) << item.what;
    EXPECT_EQ(eye.drawsArc, item.drawsArc) << item.what;
    EXPECT_NEAR(eye.irisOffset.x(), item.irisOffset.x(), 1e-9) << item.what;
    EXPECT_NEAR(eye.irisOffset.y(), item.irisOffset.y(), 1e-9) << item.what;
    const std::vector<ArtworkShape> shapes =
        PetEyeView{size, item.look, item.blink, item.sleep, false, item.cheerful, iris}.shapes(
            {50, 50}, "eye");
    // A part that is not drawn has to be absent from the shapes, in step with the geometry's
    // flags.
    EXPECT_EQ(findArtworkShape(shapes, "eye.iris") != nullptr, item.drawsIris) << item.what;
    EXPECT_EQ(findArtworkShape(shapes, "eye.arc") != nullptr, item.drawsArc) << item.what;
  }
  // The arch is 0.6 size wide and never thinner than 1.6 points.
  const PetEyeGeometry cheerful = PetEyeView{size, {}, false, false, false, true, iris}.geometry();
  EXPECT_EQ(cheerful.arcFrame, QSizeF(12, 6.4));
  EXPECT_DOUBLE_EQ(cheerful.arcLineWidth, 3);
  // In proportion to the 3 at size 20, size 8 would give 1.2, so the minimum takes over.
  EXPECT_EQ((PetEyeView{8, {}, false, false, false, true, iris}.geometry().arcLineWidth), 1.6);
}

TEST(PetShapesTests, TheIrisHasThreeStopsAndTheSparkBrightensTheHighlight) {
  const QColor light = QColor::fromRgb(176, 220, 255);
  const QColor deep = QColor::fromRgb(58, 123, 255);
  const PetEyeGeometry two =
      PetEyeView{20, {}, false, false, false, false, {light, deep}}.geometry();
  // Two colours are not enough for the gradient, so a nearly opaque black is added as its outer
  // stop.
  ASSERT_EQ(two.irisStops.size(), 3);
  EXPECT_EQ(two.irisStops[0], QGradientStop(0.0, light));
  EXPECT_EQ(two.irisStops[1], QGradientStop(0.5, deep));
  EXPECT_EQ(two.irisStops[2].first, 1.0);
  // `rgb()` leaves the alpha out, so that is checked by itself. QColor stores it as an integer,
  // and 0.9 comes back only roughly.
  EXPECT_EQ(two.irisStops[2].second.rgb(), QColor(Qt::black).rgb());
  EXPECT_NEAR(two.irisStops[2].second.alphaF(), 0.9, 0.002);
  EXPECT_EQ(two.highlightOpacity, 0.85);

  const std::vector<QColor> four = {light, deep, Qt::blue, Qt::black};
  const PetEyeGeometry many = PetEyeView{20, {}, false, false, true, false, four}.geometry();
  // Four colours are used as given, with no black added.
  ASSERT_EQ(many.irisStops.size(), 4);
  EXPECT_EQ(many.irisStops[3].second, QColor(Qt::black));
  EXPECT_EQ(many.highlightOpacity, 0.98);
  EXPECT_EQ(many.iris, QSizeF(14.4, 14.4 * 1.02));
  // The offset is measured in iris widths, not eye sizes: about 2.0 to the right and 2.3 up.
  EXPECT_EQ(many.highlightOffset, QPointF(0.14 * 14.4, -0.16 * 14.4));
}

TEST(PetShapesTests, TheBadgeDrawsItsCrossOnlyWhenAsked) {
  const std::vector<ArtworkShape> plain =
      KnightShieldBadge{30, {Qt::red, Qt::blue}, false}.shapes({});
  const std::vector<ArtworkShape> crossed =
      KnightShieldBadge{30, {Qt::red, Qt::blue}, true}.shapes({});
  EXPECT_EQ(findArtworkShape(plain, "shield.cross.vertical"), nullptr);
  // Finding the rim shows that the cross is missing by choice and not because the list is empty.
  EXPECT_NE(findArtworkShape(plain, "shield.rim"), nullptr);
  const ArtworkShape* bar = findArtworkShape(crossed, "shield.cross.horizontal");
  ASSERT_NE(bar, nullptr);
  EXPECT_NEAR(bar->path.boundingRect().center().y(), -0.6, 1e-9) << "0.02 size up";
  // The rim lies just outside the body.
  const QRectF body = findArtworkShape(crossed, "shield.body")->path.boundingRect();
  const QRectF rim = findArtworkShape(crossed, "shield.rim")->path.boundingRect();
  EXPECT_TRUE(rim.contains(body));
  // 34.2 is 1.14 times the badge's size of 30.
  EXPECT_NEAR(rim.width(), 34.2, 1e-9);
}

}  // namespace
}  // namespace corvane
