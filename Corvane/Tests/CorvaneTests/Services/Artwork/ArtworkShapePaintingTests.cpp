// Painting the artwork shapes that the desktop pet needs: a layer below full opacity lays its
// shapes down together, so they do not show through each other; gradients fill and stroke in the
// shape's coordinates; a softened shape spreads past its edge, and an unchanged one is taken from
// the cache instead of being blurred again.
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include "Services/Artwork/ScanArtworkShape.hpp"

namespace corvane {
namespace {

ArtworkShape square(const std::string& role, QRectF rect, QColor color) {
  ArtworkShape shape;
  shape.role = role;
  shape.kind = ArtworkShape::Kind::path;
  shape.path.addRect(rect);
  shape.fill = color;
  return shape;
}

QImage painted(const std::vector<ArtworkShape>& shapes, ArtworkImageCache* cache = nullptr) {
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintArtworkShapes(painter, shapes, cache);
  painter.end();
  return image;
}

TEST(ArtworkShapePaintingTests, ALayerLaysItsShapesDownTogetherAtItsOpacity) {
  ArtworkShape layer;
  layer.role = "layer";
  layer.kind = ArtworkShape::Kind::layer;
  layer.opacity = 0.5;
  layer.layer = {square("back", QRectF(0, 0, 20, 20), Qt::red),
                 square("front", QRectF(10, 10, 20, 20), Qt::blue)};
  layer.transform = QTransform::fromTranslate(5, 5);
  const QImage image = painted({layer});
  // Where the two overlap only the front one shows, at half opacity.
  const QColor overlap = image.pixelColor(20, 20);
  EXPECT_NEAR(overlap.alphaF(), 0.5, 0.01);
  EXPECT_EQ(overlap.red(), 0);
  EXPECT_EQ(image.pixelColor(8, 8).red(), 255);
  EXPECT_NEAR(image.pixelColor(8, 8).alphaF(), 0.5, 0.01);
  EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0) << "moved by its transform";
  const std::vector<ArtworkShape> scene = {layer};
  EXPECT_EQ(findArtworkShape(scene, "front"), &scene[0].layer[1]);
  const std::optional<QRectF> bounds = artworkShapeBounds(layer);
  ASSERT_TRUE(bounds.has_value());
  EXPECT_TRUE(bounds->contains(QRectF(5, 5, 30, 30)));
  ArtworkShape far = square("far", QRectF(50, 60, 5, 5), Qt::red);
  EXPECT_EQ(artworkShapeBounds(std::vector{layer, far}), bounds->united(QRectF(49, 59, 7, 7)));
  ArtworkShape label;
  label.kind = ArtworkShape::Kind::text;
  label.text = QStringLiteral("Cleanup");
  EXPECT_EQ(artworkShapeBounds(std::vector{layer, label}), std::nullopt)
      << "text may run past its box";
}

TEST(ArtworkShapePaintingTests, GradientsFillAndStrokeInTheShapesCoordinates) {
  ArtworkGradient across;
  across.start = QPointF(0, 0);
  across.end = QPointF(40, 0);
  across.stops = {{0, Qt::red}, {1, Qt::blue}};
  ArtworkShape line;
  line.kind = ArtworkShape::Kind::path;
  line.path.moveTo(0, 20);
  line.path.lineTo(40, 20);
  line.stroke = ArtworkStroke{Qt::green, 6, Qt::FlatCap, Qt::MiterJoin, {}, across};
  const QImage stroked = painted({line});
  EXPECT_GT(stroked.pixelColor(2, 20).red(), 200);
  EXPECT_GT(stroked.pixelColor(38, 20).blue(), 200);
  EXPECT_EQ(stroked.pixelColor(20, 20).green(), 0) << "the gradient, not the colour";

  ArtworkGradient ring;
  ring.type = ArtworkGradient::Type::radial;
  ring.start = QPointF(20, 20);
  ring.startRadius = 5;
  ring.endRadius = 15;
  ring.stops = {{0, Qt::white}, {1, Qt::black}};
  ArtworkShape disc = square("disc", QRectF(0, 0, 40, 40), Qt::green);
  disc.gradient = ring;
  const QImage filled = painted({disc});
  EXPECT_EQ(filled.pixelColor(22, 20).red(), 255) << "inside the start radius";
  EXPECT_EQ(filled.pixelColor(38, 20).red(), 0) << "beyond the end radius";
  // The pixel's centre lies 10.5 from the centre: 0.55 of the way out.
  EXPECT_NEAR(filled.pixelColor(30, 20).red(), 115, 6);
}

TEST(ArtworkShapePaintingTests, ASoftenedShapeSpreadsAndIsBlurredOnce) {
  ArtworkShape shadow = square("shadow", QRectF(10, 10, 20, 20), Qt::black);
  shadow.blur = 6;
  ArtworkImageCache cache;
  const QImage soft = painted({shadow}, &cache);
  const QImage sharp = painted({square("sharp", QRectF(10, 10, 20, 20), Qt::black)});
  EXPECT_GT(soft.pixelColor(8, 20).alpha(), 0) << "past the edge";
  EXPECT_EQ(sharp.pixelColor(8, 20).alpha(), 0);
  EXPECT_LT(soft.pixelColor(11, 20).alpha(), 255) << "the edge is soft";
  EXPECT_GT(soft.pixelColor(20, 20).alpha(), 240) << "the middle stays dark";
  ASSERT_NE(cache.find(shadow, 1.0), nullptr);

  // Moved and turned, the same shadow comes from the cache; another shape does not.
  ArtworkShape moved = shadow;
  moved.transform = QTransform().rotate(10).translate(3, 0);
  moved.opacity = 0.5;
  const ArtworkImageCache::Entry* before = cache.find(shadow, 1.0);
  const QImage movedImage = painted({moved}, &cache);
  EXPECT_EQ(cache.find(shadow, 1.0), before);
  EXPECT_EQ(cache.find(shadow, 1.0)->image.cacheKey(), before->image.cacheKey());
  ArtworkShape wider = shadow;
  wider.blur = 8;
  EXPECT_EQ(cache.find(wider, 1.0), nullptr);
  EXPECT_GT(movedImage.pixelColor(20, 24).alpha(), 0);
}

}  // namespace
}  // namespace corvane
