/*
 * Pins down the pet's small value types and lookups: the raw strings and order of moods and skins,
 * the placement of a popup beside the pet, and the search for a mood's picture. The first two are
 * checked against tables. The picture tests write one-colour PNGs under different names and
 * folders and read back one pixel, so the colour tells which file won. A library keeps the result
 * for each mood it has looked up, so a file must be written before the first request for it.
 */
#include <QColor>
#include <QImage>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/Pet/PetAssets.hpp"
#include "Services/Pet/PetMood.hpp"
#include "Services/Pet/PetOverlayGeometry.hpp"
#include "Services/Pet/PetSkin.hpp"

namespace corvane {
namespace {

TEST(PetTypesTests, RawValuesConvertExactlyAndInOrder) {
  const auto moods = allCases<PetMood>();
  ASSERT_EQ(moods.size(), 6U);
  const char* const raws[] = {"idle", "talk", "alert", "happy", "sleep", "scan"};
  for (std::size_t position = 0; position < moods.size(); ++position) {
    EXPECT_EQ(rawValue(moods[position]), raws[position]);
    // Each mood's number must equal its position in the list.
    EXPECT_EQ(static_cast<std::size_t>(moods[position]), position);
    EXPECT_EQ(fromRaw<PetMood>(raws[position]), moods[position]);
  }
  for (const char* raw : {"Idle", "", "IDLE", " idle", "knight"}) {
    EXPECT_FALSE(fromRaw<PetMood>(raw).has_value()) << raw;
  }
  EXPECT_EQ(fromRaw<PetSkin>("knight"), PetSkin::knight);
  EXPECT_FALSE(fromRaw<PetSkin>("Knight").has_value());
  EXPECT_EQ(allCases<PetSkin>().size(), 1U);
}

// Rectangles are x, y, width and height in the window's coordinates, with y growing downwards;
// `near` is what the popup is placed against.
struct PopupCase {
  const char* name;
  QRectF near;
  QSizeF window;
  QSizeF preferred;
  double margin;
  QRectF expected;
};

TEST(PetTypesTests, PopupFramePlacesAboveBelowBesideOrClamped) {
  // The first popup ends at 880 + 92 = 972, so it starts at 672, and a gap of 10 puts it at 700 -
  // 200 - 10 = 490. Beside the pet, the room on the left is 400 - 10 - 12 = 378, to which a width
  // of 420 is narrowed. A 200 wide popup needs 222 there: at 200 it goes right, to 200 + 92 + 10 =
  // 302, and at 230 it fits on the left, at 20.
  const PopupCase cases[] = {
      {"bottom right: above, right edges aligned",
       {880, 700, 92, 92},
       {1000, 800},
       {300, 200},
       12,
       {672, 490, 300, 200}},
      {"no room above: below, clamped to the left margin",
       {100, 20, 92, 92},
       {1000, 800},
       {300, 200},
       12,
       {12, 122, 300, 200}},
      {"short window: wide popup left, narrowed to the room",
       {400, 60, 92, 92},
       {1000, 240},
       {420, 200},
       12,
       {12, 12, 378, 200}},
      {"wide popup left at full width when it fits",
       {700, 60, 92, 92},
       {1000, 240},
       {420, 200},
       12,
       {270, 12, 420, 200}},
      {"narrow popup: right when the left lacks its width",
       {200, 60, 92, 92},
       {1000, 240},
       {200, 200},
       12,
       {302, 12, 200, 200}},
      {"narrow popup: left when its width fits there",
       {230, 60, 92, 92},
       {1000, 240},
       {200, 200},
       12,
       {20, 12, 200, 200}},
      {"no side fits: above, pulled down to the top margin",
       {100, 60, 92, 92},
       {300, 240},
       {420, 200},
       12,
       {12, 12, 276, 200}},
      {"window narrower than two margins",
       {0, 0, 10, 10},
       {20, 20},
       {100, 100},
       12,
       {12, 12, 1, 1}},
  };
  for (const PopupCase& c : cases) {
    EXPECT_EQ(PetOverlayGeometry::popupFrame(c.near, c.window, c.preferred, c.margin), c.expected)
        << c.name;
  }
}

class PetImageLookupTests : public ::testing::Test {
 protected:
  // `relative` needs a folder part: without a slash the whole name would be made into a folder.
  void writeImage(const std::string& relative, QColor colour) const {
    root.makeFolder(relative.substr(0, relative.rfind('/')));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(root / relative), "PNG")) << relative;
  }

  [[nodiscard]] static std::optional<QColor> colour(const std::optional<QImage>& image) {
    if (!image.has_value()) {
      return std::nullopt;
    }
    return QColor(image->pixel(1, 1));
  }

  // Each call gives a library that has looked nothing up yet.
  [[nodiscard]] PetImageLibrary library() const {
    return PetImageLibrary(
        {QString::fromStdString(root / "named"), QString::fromStdString(root / "res")});
  }

  testing::TemporaryDirectory root;
};

TEST_F(PetImageLookupTests, ChoosesByTheNamesOrderAndFallsBackToIdle) {
  // Files meant to lose are green, so a green result would mean a wrong search order.
  writeImage("res/Pet/pet_b_idle.png", Qt::blue);
  writeImage("named/Pet_b_talk.png", Qt::red);
  writeImage("res/pet_b_talk.png", Qt::green);
  writeImage("named/PetAlert.png", Qt::yellow);
  writeImage("named/pet_b_alert.png", Qt::green);
  writeImage("res/pet_happy.png", Qt::cyan);
  writeImage("res/Pet/pet_happy.png", Qt::green);
  writeImage("res/Resources/Pet/PetScan.png", Qt::magenta);
  // Exists but does not load, so the search goes on to "Pet/".
  root.writeFile("res/pet_b_scan.png");
  root.writeFile("res/Pet/pet_b_scan.png", "not an image");

  PetImageLibrary images(library());
  EXPECT_EQ(colour(images.image(PetMood::talk, PetSkin::knight)), QColor(Qt::red));
  EXPECT_EQ(colour(images.image(PetMood::alert, PetSkin::knight)), QColor(Qt::yellow));
  EXPECT_EQ(colour(images.image(PetMood::happy, PetSkin::knight)), QColor(Qt::cyan));
  EXPECT_EQ(colour(images.image(PetMood::scan, PetSkin::knight)), QColor(Qt::magenta));
  // No file was written for `sleep`, so it takes the picture of `idle`.
  EXPECT_EQ(colour(images.image(PetMood::sleep, PetSkin::knight)), QColor(Qt::blue));
  EXPECT_EQ(colour(images.image(PetMood::idle, PetSkin::knight)), QColor(Qt::blue));
}

TEST_F(PetImageLookupTests, WithoutImagesNothingIsFoundAndResultsAreKept) {
  PetImageLibrary images(library());
  EXPECT_FALSE(images.image(PetMood::sleep, PetSkin::knight).has_value());
  EXPECT_FALSE(images.image(PetMood::idle, PetSkin::knight).has_value());

  // The earlier empty result for `idle` was kept, so a file that appears now goes unnoticed by
  // this library.
  writeImage("res/pet_b_idle.png", Qt::blue);
  // Each mood is looked up once.
  EXPECT_FALSE(images.image(PetMood::idle, PetSkin::knight).has_value());
  PetImageLibrary fresh(library());
  EXPECT_EQ(colour(fresh.image(PetMood::sleep, PetSkin::knight)), QColor(Qt::blue));
  root.writeFile("res/pet_b_idle.png", "gone");
  // The file no longer holds an image, so the blue can only be the `idle` picture kept from the
  // `sleep` request.
  EXPECT_EQ(colour(fresh.image(PetMood::talk, PetSkin::knight)), QColor(Qt::blue));
}

}  // namespace
}  // namespace corvane
