/*
 * Checks the avatar by probing pixels: the drawn knight's corners, middle and cross, the fitting
 * of supplied artwork into the square, and the sizes the image provider returns for its request
 * ids.
 */
#include <QColor>
#include <QImage>
#include <cmath>

#include <gtest/gtest.h>

#include "Services/Pet/TovikAvatar.hpp"
#include "Services/Pet/TovikAvatarImageProvider.hpp"

namespace corvane {
namespace {

// The width in pixels of the vertical cross line, from how far the row's pixels are lifted from
// the emblem's blue towards the cross's white.
double crossWidth(const QImage& image) {
  const int side = image.width();
  const int row = static_cast<int>((1.0 - (0.1 + 0.6 * 0.24)) * side);
  const int centre = side / 2;
  // Sampled just outside the summed range of 0.06 to either side, so the line itself does not
  // colour the reference.
  const double background = QColor(image.pixel(centre - static_cast<int>(0.07 * side), row)).redF();
  // The cross is white at 0.9 opacity over the emblem. Each pixel then counts by its coverage, so
  // soft edges add fractions of a pixel.
  const double cross = 0.9 + 0.1 * background;
  double width = 0;
  for (int x = centre - static_cast<int>(0.06 * side); x <= centre + static_cast<int>(0.06 * side);
       ++x) {
    width += (QColor(image.pixel(x, row)).redF() - background) / (cross - background);
  }
  return width;
}

TEST(TovikAvatarTests, TheKnightIsDrawnAtLeast40WideWithItsCrossScaled) {
  const QImage small = TovikAvatar::image(32, PetSkin::knight, nullptr);
  EXPECT_EQ(small.size(), QSize(40, 40));
  EXPECT_EQ(TovikAvatar::image(64, PetSkin::knight, nullptr).size(), QSize(64, 64));
  const QImage large = TovikAvatar::image(100, PetSkin::knight, nullptr);
  for (const QImage& image : {small, large}) {
    const int last = image.width() - 1;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)}) {
      EXPECT_EQ(qAlpha(image.pixel(corner)), 0)
          << image.width() << " at " << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.width() / 2)), 255) << "the visor";
  }
  // Both widths are 0.03 of the side; a line of fixed thickness would fail one of the two.
  EXPECT_NEAR(crossWidth(small), 1.2, 0.35);
  EXPECT_NEAR(crossWidth(large), 3.0, 0.35);
}

TEST(TovikAvatarTests, ArtworkIsFittedIntoTheSquareWithEqualClearBands) {
  QImage wide(200, 100, QImage::Format_ARGB32);
  wide.fill(Qt::red);
  // Starts as another mood, so finding `idle` afterwards proves that the lookup was called.
  PetMood asked = PetMood::sleep;
  const QImage avatar = TovikAvatar::image(32, PetSkin::knight, [&](PetMood mood, PetSkin) {
    asked = mood;
    return std::optional<QImage>(wide);
  });
  EXPECT_EQ(asked, PetMood::idle);
  ASSERT_EQ(avatar.size(), QSize(40, 40));
  for (int y = 0; y < 40; ++y) {
    // 200 × 100 shrinks to 40 × 20, which leaves (40 - 20) / 2 = 10 clear rows above and below.
    const bool inArtwork = y >= 10 && y < 30;
    EXPECT_EQ(qAlpha(avatar.pixel(0, y)), inArtwork ? 255 : 0) << y;
    EXPECT_EQ(qAlpha(avatar.pixel(39, y)), inArtwork ? 255 : 0) << y;
  }

  TovikAvatarImageProvider provider(nullptr);
  QSize size;
  EXPECT_EQ(provider.requestImage("knight/64", &size, {}).size(), QSize(64, 64));
  EXPECT_EQ(size, QSize(64, 64));
  // An unknown skin and a size that is no number still give an image, at the minimum of 40.
  EXPECT_EQ(provider.requestImage("other/abc", &size, {}).size(), QSize(40, 40));
}

}  // namespace
}  // namespace corvane
