// The artwork's frames painted the way the item's texture is painted: the first whole, each later
// one only where it changed, over the previous frame's pixels. Every frame must have exactly the
// pixels of the same frame painted whole, the way the artwork was drawn before.
#include <QImage>
#include <QPainter>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/RawRepresentable.hpp>

#include "Services/Artwork/ScanArtworkFrames.hpp"
#include "Services/Artwork/ScanArtworkScene.hpp"

namespace corvane {
namespace {

using Kind = CVScanArtworkKind;

// The item-to-pixel scale of an item `size` points large drawn at `scale` pixels per point into
// a texture of whole pixels, as the painted item does it.
QImage textureFor(QSizeF size, double scale) {
  QImage image(static_cast<int>(std::ceil(size.width() * scale)),
               static_cast<int>(std::ceil(size.height() * scale)),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void prepare(QPainter& painter, const QImage& image, QSizeF size) {
  painter.scale(image.width() / size.width(), image.height() / size.height());
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
}

// The frame painted whole onto fresh pixels.
QImage paintedWhole(const std::vector<ArtworkShape>& shapes, QSizeF size, double scale) {
  QImage image = textureFor(size, scale);
  QPainter painter(&image);
  prepare(painter, image, size);
  paintArtworkShapes(painter, shapes);
  return image;
}

// Brings `image` to the next frame as the painted item does: the changed part (or all of it) is
// made transparent and painted again, clipped to that part.
void paintNext(ScanArtworkFrames& frames, QImage& image, std::vector<ArtworkShape> shapes,
               QSizeF size) {
  const std::vector<ArtworkShape> painted = shapes;
  const std::optional<QRect> changed = frames.request(std::move(shapes));
  if (changed && changed->isEmpty()) {
    return;
  }
  QPainter painter(&image);
  prepare(painter, image, size);
  const QRect area = changed.value_or(QRect(QPoint(0, 0), size.toSize() + QSize(1, 1)));
  if (changed) {
    painter.setClipRect(area);
  }
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(area, Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  frames.paint(painter, painted);
}

TEST(ScanArtworkFramesTests, FramesPaintedWhereTheyChangedMatchFramesPaintedWhole) {
  struct Case {
    Kind kind;
    QSizeF size;
    double scale;
    bool compact;
    bool dark;
    bool scanning;
    // Seconds of animation per frame: 0.35 of 1/24 s before a scan, 1/30 s during one.
    double step;
  };
  const Case cases[] = {
      {Kind::Cleanup, {252, 168}, 1, false, false, false, 0.35 / 24},
      {Kind::Cleanup, {126, 80}, 2, true, true, true, 1.0 / 30},
      {Kind::Cleanup, {340, 226.67}, 1.5, false, true, false, 0.35 / 24},
      {Kind::AITools, {252, 168}, 1, false, false, true, 1.0 / 30},
      {Kind::AITools, {126, 80}, 2, true, true, false, 0.65 / 24},
      {Kind::Disk, {340, 226.67}, 1, false, false, false, 0.35 / 24},
      {Kind::Disk, {126, 80}, 1.5, true, true, true, 1.0 / 30},
      {Kind::Software, {252, 168}, 2, false, true, false, 0.35 / 24},
      {Kind::Software, {126, 80}, 1, true, false, true, 1.0 / 30},
  };
  ScanJourneyValue journey;
  journey.activeID = "scan.stage.models";
  for (const Case& test : cases) {
    ScanArtworkInputs inputs;
    inputs.kind = test.kind;
    inputs.size = test.size;
    inputs.compact = test.compact;
    inputs.isDark = test.dark;
    inputs.isScanning = test.scanning;
    inputs.journey = journey;
    ScanArtworkFrames frames;
    QImage texture = textureFor(test.size, test.scale);
    // Frames across more than one cycle of every scene, the first two a jump apart.
    for (int frame = 0; frame < 90; ++frame) {
      inputs.elapsed = 0.8 + (frame == 0 ? 0 : 2.0 + frame * test.step * 3);
      const std::vector<ArtworkShape> shapes = scanArtworkScene(inputs);
      paintNext(frames, texture, shapes, test.size);
      ASSERT_EQ(texture, paintedWhole(shapes, test.size, test.scale))
          << rawValue(test.kind) << " " << test.size.width() << "x" << test.size.height()
          << " at scale " << test.scale << ", frame " << frame;
    }
    // Another colour scheme changes every shape at once.
    inputs.isDark = !inputs.isDark;
    const std::vector<ArtworkShape> shapes = scanArtworkScene(inputs);
    paintNext(frames, texture, shapes, test.size);
    EXPECT_EQ(texture, paintedWhole(shapes, test.size, test.scale)) << rawValue(test.kind);
  }
}

TEST(ScanArtworkFramesTests, OnlyWhatMovesIsPaintedAgain) {
  ScanArtworkInputs inputs;
  inputs.kind = Kind::Software;
  inputs.size = QSizeF(252, 168);
  ScanArtworkFrames frames;
  EXPECT_FALSE(frames.request(scanArtworkScene(inputs)));
  // The same frame again changes nothing.
  EXPECT_EQ(frames.request(scanArtworkScene(inputs)), QRect());
  // Within one hop the highlight and the ring move between the first two tiles of the top row;
  // the bottom row stands still.
  inputs.elapsed = 0.2;
  const std::optional<QRect> changed = frames.request(scanArtworkScene(inputs));
  ASSERT_TRUE(changed);
  EXPECT_FALSE(changed->isEmpty());
  EXPECT_LT(changed->bottom(), 0.5 * inputs.size.height());
  EXPECT_LT(changed->right(), 0.65 * inputs.size.width());
}

}  // namespace
}  // namespace corvane
