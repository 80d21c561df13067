// The scan artwork's scenes, read back as shapes: their geometry at fixed sizes, the AI tools
// scene's reading of the journey, the scanning and transparency variants, and the fixed poses
// under reduced motion.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/RawRepresentable.hpp>

#include "Services/Artwork/ScanArtworkScene.hpp"

namespace corvane {
namespace {

using ArtworkKind = CVScanArtworkKind;

// Returns the first shape with the role and looks only at the top level, not inside layers. The
// pointer leads into the caller's vector, so a call that passes a temporary scene may only compare
// the result with nullptr.
const ArtworkShape* find(const std::vector<ArtworkShape>& shapes, const std::string& role) {
  const auto found = std::find_if(shapes.begin(), shapes.end(),
                                  [&](const ArtworkShape& shape) { return shape.role == role; });
  return found == shapes.end() ? nullptr : &*found;
}

// Returns a copy because the scene is a local vector. A missing role fails the test but does not
// stop it: the caller goes on with a default shape.
ArtworkShape shapeOf(const ScanArtworkInputs& inputs, const std::string& role) {
  const std::vector<ArtworkShape> shapes = scanArtworkScene(inputs);
  const ArtworkShape* shape = find(shapes, role);
  EXPECT_NE(shape, nullptr) << role;
  return shape != nullptr ? *shape : ArtworkShape{};
}

ScanArtworkInputs inputs(ArtworkKind kind, double width, double height) {
  ScanArtworkInputs result;
  result.kind = kind;
  result.size = QSizeF(width, height);
  return result;
}

// The expected numbers are products such as 0.13 * 126 = 16.38, which floating point need not hit
// exactly, hence the small tolerance.
void expectRect(const QRectF& actual, const QRectF& expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
  EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
  EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST(ScanArtworkSceneTests, ScenesMeasureRadiiAndWidthsInAnUnitThatDoesNotStretch) {
  ScanArtworkInputs compactCleanup = inputs(ArtworkKind::Cleanup, 126, 80);
  compactCleanup.compact = true;
  const ArtworkShape tray = shapeOf(compactCleanup, "tray.back");
  expectRect(tray.rect, QRectF(16.38, 35.2, 93.24, 32));
  EXPECT_NEAR(tray.radius, 8.4, 1e-9);
  EXPECT_DOUBLE_EQ(tray.stroke->width, 1.25);

  const ArtworkShape drive = shapeOf(inputs(ArtworkKind::Disk, 300, 200), "drive.body");
  expectRect(drive.rect, QRectF(24, 76, 105, 88));
  EXPECT_NEAR(drive.radius, 19.5, 1e-9);

  ScanArtworkInputs software = inputs(ArtworkKind::Software, 300, 200);
  software.reduceMotion = true;
  EXPECT_NEAR(shapeOf(software, "tile.4").rect.width(), 49.5, 1e-9);
  // The tile's 49.5 grows by 9 % to 53.955. Reduced motion holds the scene in its fixed pose, so
  // it is certain which tile is emphasised.
  EXPECT_NEAR(shapeOf(software, "tile.0").rect.width(), 49.5 * 1.09, 1e-9) << "the emphasised tile";
}

TEST(ScanArtworkSceneTests, ReducedTransparencyMakesOnlyTheTrayFillsOpaque) {
  for (const bool dark : {false, true}) {
    ScanArtworkInputs plain = inputs(ArtworkKind::Cleanup, 300, 200);
    plain.isDark = dark;
    ScanArtworkInputs opaque = plain;
    opaque.opaqueSupports = true;
    // QColor keeps its channels as 16-bit integers, so 0.88 comes back slightly rounded and needs
    // a tolerance, while 1.0 is exact.
    EXPECT_NEAR(shapeOf(plain, "tray.back").fill->alphaF(), dark ? 0.88 : 0.92, 1e-4);
    EXPECT_DOUBLE_EQ(shapeOf(opaque, "tray.back").fill->alphaF(), 1.0);
    EXPECT_EQ(shapeOf(plain, "tray.well").fill, shapeOf(opaque, "tray.well").fill);
    // rgb() leaves the alpha out, so this shows that the colour itself stays the same when the
    // fill turns opaque.
    EXPECT_EQ(shapeOf(plain, "tray.back").fill->rgb(), shapeOf(opaque, "tray.back").fill->rgb());
  }
}

// The journey is running and the scan is on, with no stage list set. Tests that need finished
// stages add them to the result.
ScanArtworkInputs aiTools(std::optional<std::string> active, double elapsed) {
  ScanArtworkInputs result = inputs(ArtworkKind::AITools, 400, 260);
  result.journey.status = ScanJourney::Status::running;
  result.journey.activeID = std::move(active);
  result.elapsed = elapsed;
  result.isScanning = true;
  return result;
}

// The card is laid out around its own origin, so mapping (0, 0) through its transform gives its
// centre on the canvas.
QPointF cardCentre(const ScanArtworkInputs& in) {
  return shapeOf(in, "card").transform.map(QPointF(0, 0));
}

TEST(ScanArtworkSceneTests, TheAIToolsCardFliesIntoTheSlotOfTheActiveStage) {
  const ScanArtworkPalette palette = ScanArtworkPalette::make(false, false);
  // At the end of every 1.35-second step the card rests on the models slot.
  for (const double step : {0.0, 1.0, 4.0}) {
    // 95 % into a step the flight is over: step 0 gives 1.2825 s and step 4 gives 6.6825 s. The
    // result must not depend on the step, since the named stage picks the slot, whose centre is at
    // 0.67 * 400 = 268.
    const ScanArtworkInputs in = aiTools("scan.stage.models", (step + 0.95) * 1.35);
    EXPECT_NEAR(cardCentre(in).x(), 0.67 * 400, 1e-6);
    EXPECT_EQ(shapeOf(in, "card.symbol").symbol, QStringLiteral("cube.box"));
    const ArtworkShape slot = shapeOf(in, "slot.3");
    EXPECT_EQ(slot.stroke->color, palette.accent);
    EXPECT_DOUBLE_EQ(slot.stroke->width, 2.0);
    EXPECT_TRUE(shapeOf(in, "slot.3.label").semibold);
  }
  // Waiting at the top centre for the first 8 % of a step.
  EXPECT_NEAR(cardCentre(aiTools("scan.stage.models", 0.05 * 1.35)).x(), 200, 1e-6);

  ScanArtworkInputs done = aiTools("scan.stage.models", 0.5);
  // The first two stages are finished and the third is not. The active stage belongs to slot 3, so
  // slot 2 is neither done nor current and keeps the hairline colour.
  done.journey.stages = {{"scan.stage.appData", true, false, 4, std::nullopt},
                         {"scan.stage.cliData", true, false, 1, std::nullopt},
                         {"scan.stage.conversations", false, false, std::nullopt, std::nullopt}};
  for (const char* role : {"slot.0", "slot.1"}) {
    EXPECT_EQ(shapeOf(done, role).stroke->color.rgb(), palette.emerald.rgb()) << role;
  }
  EXPECT_EQ(shapeOf(done, "slot.2").stroke->color, palette.hairline);
}

TEST(ScanArtworkSceneTests, VerificationDropsAShieldStraightDownAndMarksEverySlotDone) {
  const ScanArtworkPalette palette = ScanArtworkPalette::make(false, false);
  // 70 % into the step, at 0.945 s, the card is still at x = 200, half the width of 400, where a
  // card for the models stage would end at 268.
  const ScanArtworkInputs in = aiTools("scan.stage.verify", 0.7 * 1.35);
  EXPECT_NEAR(cardCentre(in).x(), 200, 1e-6);
  EXPECT_EQ(shapeOf(in, "card").stroke->color, palette.emerald);
  EXPECT_EQ(shapeOf(in, "card.symbol").symbol, QStringLiteral("checkmark.shield.fill"));
  // No stages were added to the journey, so the done look of all five slots has to follow from the
  // verify stage alone.
  for (int index = 0; index < 5; ++index) {
    EXPECT_EQ(shapeOf(in, "slot." + std::to_string(index)).fill,
              QColor::fromRgbF(16 / 255.0f, 185 / 255.0f, 129 / 255.0f, 0.14f))
        << index;
  }
}

TEST(ScanArtworkSceneTests, WithoutAKnownStageTheCardVisitsTheSlotsByTime) {
  const ScanArtworkPalette palette = ScanArtworkPalette::make(false, false);
  // The clock's last stage stands in for an absent active stage.
  ScanArtworkInputs remembered = aiTools(std::nullopt, 0.5);
  remembered.stageID = "scan.stage.cliData";
  EXPECT_EQ(shapeOf(remembered, "slot.1").stroke->color, palette.accent);
  for (const auto& stage :
       {std::optional<std::string>("scan.stage.other"), std::optional<std::string>()}) {
    // 3.5 steps are 4.725 s, in the middle of the fourth step, so slot 3 is current. An unknown
    // stage identifier must behave just like an absent one.
    const ScanArtworkInputs in = aiTools(stage, 3.5 * 1.35);
    EXPECT_EQ(shapeOf(in, "slot.3").stroke->color, palette.accent);
    EXPECT_EQ(shapeOf(in, "slot.2").stroke->color, palette.hairline);
  }
  // Under reduced motion the idle card rests over the middle slot, which is current only while
  // a scan runs.
  ScanArtworkInputs still = aiTools(std::nullopt, 9.0);
  // At 9.0 s the clock is in its seventh step, which would not lead to the middle slot if the five
  // took turns, so slot 2 shows that the time is ignored.
  still.reduceMotion = true;
  EXPECT_EQ(shapeOf(still, "slot.2").stroke->color, palette.accent);
  still.isScanning = false;
  for (int index = 0; index < 5; ++index) {
    EXPECT_NE(shapeOf(still, "slot." + std::to_string(index)).stroke->color, palette.accent);
  }
}

TEST(ScanArtworkSceneTests, SlotLabelsShowOnlyInTheFullLayoutAndNeverBelow8Points) {
  ScanArtworkInputs full = aiTools(std::nullopt, 0);
  // A canvas this small would push the label's size under the limit, so exactly 8 is the floor at
  // work. The compact copy keeps the same size, which leaves the flag as the only reason for its
  // labels to vanish.
  full.size = QSizeF(140, 93);
  const ArtworkShape label = shapeOf(full, "slot.0.label");
  EXPECT_DOUBLE_EQ(label.fontSize, 8);
  EXPECT_FALSE(label.text.isEmpty());
  ScanArtworkInputs compact = full;
  compact.compact = true;
  EXPECT_EQ(find(scanArtworkScene(compact), "slot.0.label"), nullptr);
}

TEST(ScanArtworkSceneTests, ScanningChangesTheDiskLightAndTheSoftwareRing) {
  // The palette must be made for the same colour scheme as the scene, here dark, or the colours
  // compared below would not match.
  const ScanArtworkPalette palette = ScanArtworkPalette::make(true, false);
  ScanArtworkInputs disk = inputs(ArtworkKind::Disk, 300, 200);
  disk.isDark = true;
  EXPECT_EQ(shapeOf(disk, "drive.light").fill, palette.accent);
  disk.isScanning = true;
  EXPECT_EQ(shapeOf(disk, "drive.light").fill, palette.emerald);

  ScanArtworkInputs software = inputs(ArtworkKind::Software, 300, 200);
  software.elapsed = 1.0;
  EXPECT_FALSE(shapeOf(software, "ring").stroke->dashes.isEmpty());
  software.isScanning = true;
  EXPECT_TRUE(shapeOf(software, "ring").stroke->dashes.isEmpty());
}

TEST(ScanArtworkSceneTests, ReducedMotionDrawsEachSceneInOneFixedPose) {
  // Going through every kind means that a scene added later is checked too. The inputs come from
  // the AI tools helper with only the kind replaced.
  for (const ArtworkKind kind : allCases<ArtworkKind>()) {
    ScanArtworkInputs early = aiTools(std::nullopt, 0.3);
    early.kind = kind;
    early.reduceMotion = true;
    ScanArtworkInputs late = early;
    late.elapsed = 17.3;
    const std::vector<ArtworkShape> first = scanArtworkScene(early);
    const std::vector<ArtworkShape> second = scanArtworkScene(late);
    // This has to stop the test on a mismatch, because the loop below uses one index for both
    // vectors.
    ASSERT_EQ(first.size(), second.size()) << rawValue(kind);
    for (std::size_t index = 0; index < first.size(); ++index) {
      EXPECT_EQ(first[index].rect, second[index].rect) << rawValue(kind) << first[index].role;
      EXPECT_EQ(first[index].transform, second[index].transform) << first[index].role;
      EXPECT_EQ(first[index].fill, second[index].fill) << first[index].role;
    }
    // Without reduced motion the same two frames differ.
    early.reduceMotion = late.reduceMotion = false;
    const std::vector<ArtworkShape> moving = scanArtworkScene(early);
    const std::vector<ArtworkShape> moved = scanArtworkScene(late);
    // A different number of shapes is proof enough; otherwise the loop ends at the first rect or
    // transform that differs. Fills are left out, so a scene that only changed colour would not
    // count as moving.
    bool differs = moving.size() != moved.size();
    for (std::size_t index = 0; !differs && index < moving.size(); ++index) {
      differs = moving[index].rect != moved[index].rect ||
                moving[index].transform != moved[index].transform;
    }
    EXPECT_TRUE(differs) << rawValue(kind);
  }
  ScanArtworkInputs disk = inputs(ArtworkKind::Disk, 300, 200);
  disk.reduceMotion = true;
  const std::vector<ArtworkShape> still = scanArtworkScene(disk);
  // Under reduced motion the moving dots, the halo and the ring are left out of the scene
  // altogether, not drawn standing still.
  EXPECT_EQ(find(still, "dataDot"), nullptr);
  EXPECT_EQ(find(still, "drive.halo"), nullptr);
  ScanArtworkInputs software = inputs(ArtworkKind::Software, 300, 200);
  software.reduceMotion = true;
  EXPECT_EQ(find(scanArtworkScene(software), "ring"), nullptr);
}

TEST(ScanArtworkSceneTests, EverySceneClearsAndPaintsWithinItsCanvas) {
  for (const ArtworkKind kind : allCases<ArtworkKind>()) {
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ScanArtworkInputs in = inputs(kind, 300, 200);
    in.elapsed = 1.1;
    paintArtworkShapes(painter, scanArtworkScene(in));
    // The painter has to finish before the image's pixels are read.
    painter.end();
    int painted = 0;
    // Every fourth pixel in both directions gives 75 * 50 = 3750 samples, so more than 300 painted
    // ones means that at least about 8 % of the canvas is covered.
    for (int y = 0; y < image.height(); y += 4) {
      for (int x = 0; x < image.width(); x += 4) {
        painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
      }
    }
    EXPECT_GT(painted, 300) << rawValue(kind);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << rawValue(kind) << ": the corner stays clear";
  }
  // A canvas without width yields an empty scene, so callers can pass a size that is not laid out
  // yet.
  EXPECT_TRUE(scanArtworkScene(inputs(ArtworkKind::Disk, 0, 200)).empty());
}

}  // namespace
}  // namespace corvane
