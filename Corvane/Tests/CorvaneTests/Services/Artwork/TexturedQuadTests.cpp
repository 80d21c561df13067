// The part of a textured quad that covers a region: it lies on whole texels with one to spare
// on every side, stays inside the quad, and every point of it keeps the texture coordinate it
// has in the whole quad, so drawing it instead of the whole quad changes no pixel the region
// holds.
#include <QRandomGenerator>
#include <cmath>

#include <gtest/gtest.h>

#include "Services/Artwork/TexturedQuad.hpp"

namespace corvane {
namespace {

// Checks how a textured quad is cut down to the part a region needs. One suite compares the result
// with rectangles worked out by hand; a second test draws random regions and texture densities and
// checks properties instead of fixed numbers. Both lean on this card, 200 by 100 points showing a
// whole texture. To compare a cut quad with the whole one, a point is mapped through each of them
// to texels.
const TexturedQuad card{QRectF(0, 0, 200, 100), QRectF(0, 0, 1, 1)};

// The region is in the quad's own coordinates, the texel size is that of the whole texture, and an
// empty expectation means there is nothing to draw.
struct CoveringCase {
  const char* name;
  TexturedQuad quad;
  QSize texels;
  QRectF region;
  std::optional<TexturedQuad> expected;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the type.
void PrintTo(const CoveringCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class TexturedQuadCoveringTest : public ::testing::TestWithParam<CoveringCase> {};

TEST_P(TexturedQuadCoveringTest, CoversTheRegionInWholeTexels) {
  const CoveringCase& testCase = GetParam();
  const std::optional<TexturedQuad> covering =
      testCase.quad.covering(testCase.region, testCase.texels);
  // Stops the test on a mismatch, so the expected value below is never read from an empty
  // optional.
  ASSERT_EQ(covering.has_value(), testCase.expected.has_value());
  if (covering) {
    EXPECT_EQ(covering->rect, testCase.expected->rect);
    EXPECT_EQ(covering->source, testCase.expected->source);
  }
}

// Takes edges, where QRectF's four-number constructor takes a width and a height.
QRectF corners(double left, double top, double right, double bottom) {
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// In the first case the region spans x 50.3 to 60.3. Rounding outwards gives 50 and 61, the spare
// texel gives 49 and 62, and dividing by 200 gives 0.245 and 0.31. At two texels per point the
// same span is 100.6 to 120.6, so 99 to 122, or 49.5 to 61 points. Test names must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, TexturedQuadCoveringTest,
    ::testing::Values(
        CoveringCase{"OnePixelPerTexel", card, QSize(200, 100), QRectF(50.3, 20.7, 10, 5),
                     TexturedQuad{corners(49, 19, 62, 27), corners(0.245, 0.19, 0.31, 0.27)}},
        CoveringCase{"TwoTexelsPerPoint", card, QSize(400, 200), QRectF(50.3, 20.7, 10, 5),
                     TexturedQuad{corners(49.5, 20, 61, 26.5), corners(0.2475, 0.2, 0.305, 0.265)}},
        CoveringCase{"RegionOnTexelEdges", card, QSize(200, 100), QRectF(10, 10, 20, 20),
                     TexturedQuad{corners(9, 9, 31, 31), corners(0.045, 0.09, 0.155, 0.31)}},
        CoveringCase{"ClippedAtTheTopLeft", card, QSize(200, 100), QRectF(-5, -5, 10, 10),
                     TexturedQuad{corners(0, 0, 6, 6), corners(0, 0, 0.03, 0.06)}},
        CoveringCase{"RegionPastTheWholeQuad", card, QSize(200, 100), QRectF(-10, -10, 300, 200),
                     card},
        CoveringCase{"PartOfALargerTexture",
                     TexturedQuad{QRectF(10, 10, 200, 100), QRectF(0, 0, 0.5, 0.5)},
                     QSize(400, 200), QRectF(20.5, 30, 10, 10),
                     TexturedQuad{corners(19, 29, 32, 41), corners(0.0225, 0.095, 0.055, 0.155)}},
        CoveringCase{"RegionMissesTheQuad", card, QSize(200, 100), QRectF(300, 10, 10, 10),
                     std::nullopt},
        CoveringCase{"EmptyTexture", card, QSize(0, 0), QRectF(10, 10, 10, 10), std::nullopt}),
    [](const ::testing::TestParamInfo<CoveringCase>& info) { return info.param.name; });

// Where on the texture, in texels, the whole quad puts a point.
QPointF texelUnder(const TexturedQuad& quad, QSize texels, QPointF point) {
  // The point's share of the quad's width is scaled into the source rectangle: x 49 on the card
  // gives 0.245, which is texel 49 of 200.
  const double u =
      quad.source.left() + (point.x() - quad.rect.left()) / quad.rect.width() * quad.source.width();
  const double v =
      quad.source.top() + (point.y() - quad.rect.top()) / quad.rect.height() * quad.source.height();
  return {u * texels.width(), v * texels.height()};
}

// The tolerance absorbs floating-point rounding, since a product such as 0.245 * 200 need not be
// exactly whole.
bool onTexelEdge(double texel) {
  return std::abs(texel - std::round(texel)) < 1e-6;
}

TEST(TexturedQuadTest, EveryPointKeepsItsTextureCoordinate) {
  // The fixed seed repeats the same regions in each run, so a reported round can be reproduced.
  QRandomGenerator random(42);
  for (int round = 0; round < 200; ++round) {
    const int density = 1 + int(random.bounded(3));
    const QSize texels(200 * density, 100 * density);
    // Left runs from -10 to 210 and top from -10 to 110, so regions can hang over an edge or miss
    // the card entirely.
    const QRectF region(random.bounded(220.0) - 10, random.bounded(120.0) - 10,
                        1 + random.bounded(60.0), 1 + random.bounded(40.0));
    const std::optional<TexturedQuad> covering = card.covering(region, texels);
    if (!covering) {
      EXPECT_FALSE(region.intersects(card.rect)) << round;
      continue;
    }
    SCOPED_TRACE(round);
    EXPECT_TRUE(card.rect.contains(covering->rect));
    EXPECT_TRUE(covering->rect.contains(region.intersected(card.rect)));
    // Two opposite corners fix all four edges.
    for (const QPointF& corner : {covering->rect.topLeft(), covering->rect.bottomRight()}) {
      const QPointF texel = texelUnder(card, texels, corner);
      EXPECT_TRUE(onTexelEdge(texel.x()) && onTexelEdge(texel.y()));
    }
    // The covering quad's own mapping agrees with the whole quad's at its corners and centre.
    for (const QPointF& point :
         {covering->rect.topLeft(), covering->rect.center(), covering->rect.bottomRight()}) {
      // The mapping is linear on each axis, so agreement at opposite corners carries over to the
      // points between.
      const QPointF expected = texelUnder(card, texels, point);
      const QPointF actual = texelUnder(*covering, texels, point);
      EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
      EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
    }
  }
}

}  // namespace
}  // namespace corvane
