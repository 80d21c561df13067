// The menu bar icon read back pixel by pixel: its sizes, the visor cut out of the head, the bar's
// minimum width, the reused silhouette and the tray's tint. The three icons are also written to
// the snapshot folder, enlarged on a grey ground, to be looked at.
#include <QPainter>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Services/MenuBar/MenuBarIconRenderer.hpp"

namespace corvane {
namespace {

namespace Renderer = MenuBarIconRenderer;

// The opacity at a point given in points, counted from the top left.
int alphaAt(const QImage& image, double x, double y) {
  return qAlpha(image.pixel(static_cast<int>(x * Renderer::pixelsPerPoint),
                            static_cast<int>(y * Renderer::pixelsPerPoint)));
}

TEST(MenuBarIconRendererTests, SizesInPointsFollowTheChips) {
  struct Case {
    const char* name;
    std::optional<double> cpu, ram;
    QSizeF points;
  };
  const std::vector<Case> cases{
      {"silhouette", std::nullopt, std::nullopt, {18, 18}},
      {"processor", 0.37, std::nullopt, {38, 18}},
      {"memory", std::nullopt, 0.62, {38, 18}},
      {"both", 0.37, 0.62, {77, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = Renderer::renderPack(c.cpu, c.ram);
    EXPECT_EQ(image.deviceIndependentSize(), c.points);
    EXPECT_EQ(image.size(), (c.points * 3).toSize());
  }
}

TEST(MenuBarIconRendererTests, TheVisorIsCutOutOfTheHead) {
  const QImage image = Renderer::renderPack(std::nullopt, std::nullopt);
  // Between the eyes, inside the visor: transparent; the head below it: solid black.
  EXPECT_EQ(alphaAt(image, 9, 8.4), 0);
  EXPECT_EQ(alphaAt(image, 9, 14), 255);
  EXPECT_EQ(qGray(image.pixel(27, 42)), 0);
  // The corner outside the figure stays clear.
  EXPECT_EQ(alphaAt(image, 0.5, 0.5), 0);
}

TEST(MenuBarIconRendererTests, TheSilhouetteIsDrawnOnceAndItsPixelSizeHasAFloor) {
  EXPECT_EQ(Renderer::renderPack(std::nullopt, std::nullopt).cacheKey(),
            Renderer::renderPack(std::nullopt, std::nullopt).cacheKey());
  EXPECT_EQ(Renderer::drawHalfBodyTemplate(10).width(), 54);
  EXPECT_EQ(Renderer::drawHalfBodyTemplate(18.5).width(), 56);
  EXPECT_EQ(Renderer::drawHalfBodyTemplate(10).deviceIndependentSize(), QSizeF(10, 10));
}

TEST(MenuBarIconRendererTests, ABarNeverGetsThinnerThanItsHeight) {
  EXPECT_DOUBLE_EQ(Renderer::chipBarWidth(0.004), 1.5);
  EXPECT_DOUBLE_EQ(Renderer::chipBarWidth(0.5), 16);
  EXPECT_DOUBLE_EQ(Renderer::chipBarWidth(1), 32);

  // The bar spans 3 to 4.5 points across, 16 to 17.5 points down; the track continues faintly.
  const QImage low = Renderer::renderPack(0.004, std::nullopt);
  EXPECT_GT(alphaAt(low, 3.7, 16.7), 200);
  EXPECT_LT(alphaAt(low, 8, 16.7), 80);
  EXPECT_GT(alphaAt(low, 8, 16.7), 20);

  // Out-of-range readings are clamped: a full bar and an empty one.
  const QImage full = Renderer::renderPack(1.7, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(full.deviceIndependentSize(), QSizeF(77, 18));
  EXPECT_GT(alphaAt(full, 30, 16.7), 200);
  EXPECT_LT(alphaAt(full, 39 + 30, 16.7), 80);
}

TEST(MenuBarIconRendererTests, TheTrayTintKeepsTheShape) {
  const QImage image = Renderer::renderPack(std::nullopt, std::nullopt);
  const QImage white = Renderer::tinted(image, Qt::white);
  EXPECT_EQ(white.deviceIndependentSize(), image.deviceIndependentSize());
  EXPECT_EQ(qAlpha(white.pixel(27, 25)), qAlpha(image.pixel(27, 25)));
  EXPECT_EQ(white.pixel(27, 42), qRgba(255, 255, 255, 255));
}

TEST(MenuBarIconRendererTests, SnapshotsOfTheThreeIcons) {
  const std::filesystem::path folder = CORVANE_SNAPSHOT_DIR;
  std::filesystem::create_directories(folder);
  const std::vector<std::pair<std::string, QImage>> icons{
      {"silhouette", Renderer::renderPack(std::nullopt, std::nullopt)},
      {"cpu", Renderer::renderPack(0.37, std::nullopt)},
      {"cpu-mem", Renderer::renderPack(0.37, 0.62)},
  };
  for (const auto& [name, icon] : icons) {
    for (const bool dark : {false, true}) {
      // The black drawing on a light bar, the tray's white one on a dark bar, 4 times enlarged.
      QImage sheet(icon.size() * 4 + QSize(48, 48), QImage::Format_ARGB32);
      sheet.fill(dark ? QColor(40, 40, 44) : QColor(236, 236, 236));
      QPainter painter(&sheet);
      const QImage shown = dark ? Renderer::tinted(icon, Qt::white) : icon;
      QImage plain = shown;
      plain.setDevicePixelRatio(1);
      painter.drawImage(QRect(QPoint(24, 24), icon.size() * 4), plain);
      painter.end();
      const auto file = folder / ("menubar-icon-" + name + (dark ? "-dark" : "-light") + ".png");
      EXPECT_TRUE(sheet.save(QString::fromStdString(file.string())));
    }
  }
}

}  // namespace
}  // namespace corvane
