// The pack's sprites drawn by the pet's sprite view for an imported, selected pack, saved as
// snapshots/pack-pet-sprite-*.png for people to look at, and the pet view choosing them.
#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include <PetArchiveTestSupport/PetArchiveFixtures.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "App/ApplicationSetup.hpp"
#include "PetPackStoreFixture.hpp"
#include "Services/Pet/PackPetSpriteView.hpp"
#include "Services/Pet/PetPackStoreObject.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

// A sheet of 4 × 2 cells, each a round creature whose eyes and colour change from cell to cell.
QImage creatureSheet() {
  const int cell = 200;
  QImage sheet(4 * cell, 2 * cell, QImage::Format_ARGB32);
  sheet.fill(Qt::transparent);
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int index = 0; index < 8; ++index) {
    const QPointF origin((index % 4) * cell, (index / 4) * cell);
    const qreal bounce = 8 * (index % 4);
    painter.setPen(QPen(QColor(40, 40, 60), 6));
    painter.setBrush(QColor::fromHsv(30 + index * 12, 170, 240));
    painter.drawEllipse(QRectF(origin + QPointF(30, 40 - bounce), QSizeF(140, 140)));
    painter.setBrush(QColor(40, 40, 60));
    const qreal eye = index % 4 == 3 ? 4 : 14;  // a blink
    painter.drawEllipse(QRectF(origin + QPointF(70, 95 - bounce), QSizeF(14, eye)));
    painter.drawEllipse(QRectF(origin + QPointF(116, 95 - bounce), QSizeF(14, eye)));
  }
  return sheet;
}

bool spinUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return done();
}

// Imports the creature sheet as the pack "snapshot-blob", which the import selects.
void importBlob(testing::PetPackStoreFixture& fixture, PetPackStore& store) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  creatureSheet().save(&buffer, "PNG");
  testing::ZipFixture zip(fixture.temporary / "blob.zip");
  zip.file("pet.json", nlohmann::json{{"id", "snapshot-blob"},
                                      {"displayName", "Blob"},
                                      {"spritesheetPath", "sheet.png"},
                                      {"columns", 4},
                                      {"rows", 2}}
                           .dump())
      .file("sheet.png", png.toStdString());
  ASSERT_TRUE(store.importZip(zip.write()).hasValue());
  ASSERT_NE(store.activePack(), nullptr);
}

// A window of the view's size showing `pack`'s idle sprites at `size`, held still.
struct SpriteWindow {
  SpriteWindow(int size, const PetPack& pack) : view(window.contentItem()) {
    window.setColor(QColor(246, 244, 240));
    view.setNominalSize(size);
    view.setSize(QSizeF(size, size * 1.14));
    view.setIsActive(false);
    view.setMood(QStringLiteral("idle"));
    view.setPack(pack);
    window.resize(size, static_cast<int>(size * 1.14));
    window.show();
  }

  QQuickWindow window;
  PackPetSpriteView view;
};

TEST(PackPetSpriteViewTests, TheSelectedPackPlaysItsSprites) {
  testing::PetPackStoreFixture fixture;
  PetPackStore& store = fixture.open();
  importBlob(fixture, store);

  const std::filesystem::path folder = CORVANE_SNAPSHOT_DIR;
  std::filesystem::create_directories(folder);
  for (const int size : {92, 240}) {
    SpriteWindow shown(size, *store.activePack());
    QQuickWindow& window = shown.window;
    PackPetSpriteView& view = shown.view;
    ASSERT_TRUE(spinUntil([&] { return view.frameCount() == 4; })) << size;
    EXPECT_EQ(view.player().tick(), 0U);
    const QImage image = window.grabWindow();
    ASSERT_FALSE(image.isNull());
    // The creature's body fills the middle of the view.
    EXPECT_NE(image.pixelColor(size / 2, static_cast<int>(size * 0.75)), QColor(246, 244, 240));
    const std::string file = "pack-pet-sprite-idle-" + std::to_string(size) + ".png";
    EXPECT_TRUE(image.save(QString::fromStdString((folder / file).string()))) << file;

    if (size == 92) {
      view.setIsActive(true);
      EXPECT_TRUE(spinUntil([&] { return view.player().tick() != 0; }));
    }
  }
}

// How far apart the colour's channels are: 0 for a grey.
int channelSpread(const QColor& colour) {
  return std::max({colour.red(), colour.green(), colour.blue()}) -
         std::min({colour.red(), colour.green(), colour.blue()});
}

// A dimmed pet greys the pack's frames to the knight's saturation, not only fades them; saved as
// snapshots/pack-pet-sprite-dimmed-{light,dark}.png.
TEST(PackPetSpriteViewTests, DimmingGreysThePacksFrames) {
  testing::PetPackStoreFixture fixture;
  PetPackStore& store = fixture.open();
  importBlob(fixture, store);

  const int size = 160;
  SpriteWindow shown(size, *store.activePack());
  QQuickWindow& window = shown.window;
  PackPetSpriteView& view = shown.view;
  ASSERT_TRUE(spinUntil([&] { return view.frameCount() == 4; }));
  const QPoint body(size / 2, static_cast<int>(size * 0.75));
  const QColor full = window.grabWindow().pixelColor(body);
  EXPECT_GT(channelSpread(full), 100) << "the creature is orange";

  view.setSaturation(0.12);
  const QColor grey = window.grabWindow().pixelColor(body);
  EXPECT_LT(channelSpread(grey), 0.2 * channelSpread(full)) << "almost grey";
  // Rec. 709 luminance, as the knight keeps it.
  const double luminance = 0.2126 * full.redF() + 0.7152 * full.greenF() + 0.0722 * full.blueF();
  EXPECT_NEAR(grey.greenF(), luminance + 0.12 * (full.greenF() - luminance), 0.02);
  // As the dimmed pet view shows it, faded too, on the window's content colour of either
  // appearance.
  const std::filesystem::path folder = CORVANE_SNAPSHOT_DIR;
  std::filesystem::create_directories(folder);
  view.setOpacity(0.78);
  for (const auto& [appearance, content] : {std::pair{"light", QColor(0xF7, 0xF8, 0xFB)},
                                            std::pair{"dark", QColor(0x20, 0x20, 0x23)}}) {
    window.setColor(content);
    const std::string file = std::string("pack-pet-sprite-dimmed-") + appearance + ".png";
    EXPECT_TRUE(window.grabWindow().save(QString::fromStdString((folder / file).string()))) << file;
  }
  view.setOpacity(1);
  window.setColor(QColor(246, 244, 240));

  view.setSaturation(1);
  EXPECT_EQ(window.grabWindow().pixelColor(body), full) << "undimmed, the colours come back";
}

// The pet view shows the selected pack's player when packs are preferred (a sleeping pet with the
// idle clip), the knight otherwise or once no pack is selected.
TEST(PackPetSpriteViewTests, ThePetViewShowsTheSelectedPackInPlaceOfTheKnight) {
  testing::PetPackStoreFixture fixture;
  PetPackStore& store = fixture.open();
  importBlob(fixture, store);
  PetPackStoreObject packs(store);

  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  QList<QQmlError> warnings;
  QObject::connect(&engine, &QQmlEngine::warnings, &engine,
                   [&warnings](const QList<QQmlError>& more) { warnings += more; });
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
import Corvane
TovikPetView {
    size: 92
    preferCustomPack: true
    applicationActive: true
}
)",
                    QUrl());
  QQuickWindow window;
  window.resize(120, 150);
  std::unique_ptr<QObject> object(component.create());
  ASSERT_NE(object, nullptr) << component.errorString().toStdString();
  auto* pet = qobject_cast<QQuickItem*>(object.get());
  pet->setProperty("packStore", QVariant::fromValue(static_cast<QObject*>(&packs)));
  pet->setParentItem(window.contentItem());
  window.show();

  // Through the item tree, which a replaced body leaves at once (its object goes later).
  const auto sprites = [pet] {
    return qobject_cast<PackPetSpriteView*>(testing::findItem(pet, "petPackSprites"));
  };
  const auto knight = [pet] { return testing::findItem(pet, "petArtwork"); };
  ASSERT_TRUE(spinUntil([&] { return sprites() != nullptr; }));
  EXPECT_EQ(knight(), nullptr);
  EXPECT_EQ(sprites()->packId(), "snapshot-blob");
  pet->setProperty("mood", QStringLiteral("sleep"));
  EXPECT_EQ(sprites()->mood(), "idle");
  pet->setProperty("mood", QStringLiteral("happy"));
  EXPECT_EQ(sprites()->mood(), "happy");

  // The pet view greys the pack as it greys the knight.
  pet->setProperty("dimmed", true);
  EXPECT_TRUE(spinUntil([&] { return sprites()->saturation() == 0.12; }));
  pet->setProperty("dimmed", false);
  EXPECT_TRUE(spinUntil([&] { return sprites()->saturation() == 1; }));

  pet->setProperty("preferCustomPack", false);
  EXPECT_TRUE(spinUntil([&] { return sprites() == nullptr && knight() != nullptr; }));
  pet->setProperty("preferCustomPack", true);
  ASSERT_TRUE(spinUntil([&] { return sprites() != nullptr; }));
  store.setActivePackId(std::nullopt);
  EXPECT_TRUE(spinUntil([&] { return sprites() == nullptr && knight() != nullptr; }));
  for (const QQmlError& warning : warnings) {
    ADD_FAILURE() << warning.toString().toStdString();
  }
}

}  // namespace
}  // namespace corvane
